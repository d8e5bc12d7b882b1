// The one random generator: a 16-bit state (low byte the value, high byte the
// table position) stepped through the 256-byte table of the case data.
#pragma once

#include <cstdint>

struct Machine;

namespace rules {

uint8_t random_byte(Machine& m);
void seed_random(Machine& m);

}  // namespace rules
