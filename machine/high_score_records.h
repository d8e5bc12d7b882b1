// The high-score tables: the 234 bytes of "hs", held in memory in the file's
// own layout. Three tables of three entries, best first: solo at 0, team at
// 30, competitive at 60; the team entries point to name blocks at 90, 138
// and 186.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace rules {

constexpr size_t high_score_file_size = 234;
using HighScoreTable = std::array<uint8_t, high_score_file_size>;

constexpr size_t solo_scores_offset = 0;
constexpr size_t team_scores_offset = 30;
constexpr size_t competitive_scores_offset = 60;
constexpr size_t score_entry_size = 10;
constexpr size_t team_name_block_size = 48;
constexpr std::array<uint8_t, 3> team_name_block_offsets{90, 138, 186};

// The tables a game starts with, before any "hs" is read.
HighScoreTable built_in_high_scores();

}  // namespace rules
