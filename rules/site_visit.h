// Site visits: the sites of the current city, where informants give tips,
// agents are caught by tracking or for money, finds are recorded, and a
// capture is traded at a find for letters of the hidden landmark name.
#pragma once

#include <array>
#include <cstdint>

#include "rules/screen_places.h"
#include "rules/screens.h"

struct Machine;

namespace rules {

// Arrival at the current player's site of the current city.
Screen site_visit(Machine& m);
Screen site_menu(Machine& m);

// "Press any key" at its place, then the key.
void press_key_prompt(Machine& m);

constexpr std::array<uint16_t, 10> capture_reward{1000, 1000, 1000, 1000, 900, 800, 700, 600, 500, 400};

// How many letters a redeem reveals: the hidden letters times the players'
// factor (the number of players in competitive mode, else 1), divided by the
// letters pool and rounded up, but never more than are hidden.
uint8_t letters_to_reveal(uint8_t hidden, uint8_t factor, uint8_t pool);

// A position 0 to 14 where `shown` still hides a letter ('-'), drawn from
// the generator's low four bits.
uint8_t draw_letter_position(Machine& m, const uint8_t* shown);

}  // namespace rules
