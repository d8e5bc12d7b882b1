// The scoring formula: a player's total is their score, 64 for each unit of
// budget left and 512 for each capture not traded, less 8 for each completed
// round. In team mode the total is the sum over all players.
#pragma once

#include <cstdint>

struct Machine;

namespace rules {

constexpr uint32_t largest_total = 0xFFFFFF;

// Leaves the current player's total (the team's in team mode) in
// number_register and returns it. A total below zero counts as 0 and one
// beyond 24 bits as the largest 24-bit number, so what shows and what ranks
// is never a wrapped value.
uint32_t player_total(Machine& m);

// Points per landmark letter still hidden at a won case: 1750 divided by the
// name's length, rounded to the nearest whole number (0 for an empty name).
uint32_t letter_bonus(uint8_t landmark_length);

}  // namespace rules
