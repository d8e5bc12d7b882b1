// The high-score entry at the end of a game: the results go into the table
// of the game's mode, "hs" is stored, and the three tables are shown.
#pragma once

#include "rules/screens.h"

struct Machine;

namespace rules {

Screen enter_high_scores(Machine& m);

enum class HighScoreRead {
    read,        // a sound file, now the in-memory table
    missing,     // no file: the table stays as it is, and a store creates one
    damaged,     // not a table of the game: it gives way to the built-in table
    unreadable,  // there, but it cannot be opened or read: the table stays as it is
};

// Reads "hs" into the in-memory table.
HighScoreRead read_high_scores(Machine& m);
// Stores the in-memory table as "hs" after the read said what lies there: a
// damaged file is first kept beside it as "hs.bad", and one that could not
// be read is never written over.
void store_high_scores(Machine& m, HighScoreRead before);

}  // namespace rules
