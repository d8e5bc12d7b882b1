// The high-score entry at the end of a game: the results go into the table
// of the game's mode, "hs" is stored, and the three tables are shown.
#pragma once

#include "rules/screens.h"

struct Machine;

namespace rules {

Screen enter_high_scores(Machine& m);

// Reads "hs" into the in-memory table: a missing file leaves the table as
// it is, a damaged one gives way to the built-in table.
void read_high_scores(Machine& m);
// Stores the in-memory table as "hs", creating the file when it is missing.
void store_high_scores(Machine& m);

}  // namespace rules
