// What the rules do with the high-score tables (their layout is in
// machine/high_score_table.h): checking a file, entering a game's results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/high_score_table.h"

namespace rules {

struct GameState;

// True when the bytes can stand as the table: exactly 234 of them, and the
// three team entries point to the three different name blocks.
bool high_score_file_sound(std::span<const uint8_t> bytes);

// The table a game of this mode enters: its offset in the file.
size_t table_offset_for_mode(uint16_t game_mode);

// A final total as the tables hold it: 16 bits, capped at 65535.
uint16_t table_score(uint32_t total);

// Enters the finished game's results: one team entrant with score[0], or
// one entrant per player from last_player down to 0.
void enter_results(HighScoreTable& table, const GameState& g);

}  // namespace rules
