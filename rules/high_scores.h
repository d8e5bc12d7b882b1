// Everything the rules do with the high scores, "hs" (its layout is in
// machine/high_score_records.h): checking a file, entering a game's results,
// reading and storing the file, and the screen at the end of a game, where
// the results go into the table of the game's mode, "hs" is stored, and the
// three tables are shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/high_score_records.h"
#include "rules/screens.h"

struct Machine;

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

Screen enter_high_scores(Machine& m);

class ScreenText;
// What the high-score screen prints on the cleared screen: the three tables
// under their headings, as the in-memory table holds them.
void high_scores_text(Machine& m, ScreenText& out);

enum class HighScoreRead {
    read,        // a sound file, now the in-memory table
    missing,     // no file: the table stays as it is, and a store creates one
    damaged,     // not a table of the game: the table stays as it is
    unreadable,  // there, but it cannot be opened or read: the table stays as it is
};

// Reads "hs" into the in-memory table.
HighScoreRead read_high_scores(Machine& m);
// Stores the in-memory table as "hs" after the read said what lies there: a
// damaged file is first kept beside it as "hs.bad", and one that could not
// be read is never written over.
void store_high_scores(Machine& m, HighScoreRead before);

}  // namespace rules
