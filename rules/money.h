// The money rule: a player's budget counts units, and each city shows it in
// its own currency at its rate (a rate of 0 is the home currency, where a
// unit is worth 10).
#pragma once

#include <cstdint>

struct Machine;

namespace rules {

// Puts the current player's budget in the current city's currency into
// number_register and selects number display. Returns the rate flag: true
// when the city's rate is not zero.
bool local_money(Machine& m);

}  // namespace rules
