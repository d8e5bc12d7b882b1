// The high-score tables: the 234 bytes of "hs", held in memory in the file's
// own layout. Three tables of three entries, best first: solo at 0, team at
// 30, competitive at 60; the team entries point to name blocks at 90, 138
// and 186.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace rules {

struct GameState;

constexpr size_t high_score_file_size = 234;
using HighScoreTable = std::array<uint8_t, high_score_file_size>;

constexpr size_t solo_scores_offset = 0;
constexpr size_t team_scores_offset = 30;
constexpr size_t competitive_scores_offset = 60;
constexpr size_t score_entry_size = 10;
constexpr size_t team_name_block_size = 48;
constexpr std::array<uint8_t, 3> team_name_block_offsets{90, 138, 186};

HighScoreTable built_in_high_scores();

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
