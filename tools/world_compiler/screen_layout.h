// The layout check: every message of the world laid out on the game's text
// console (40 columns by 25 rows, wrapping in the middle of a word, never
// scrolling) as the rules print it, with the widest value of every field.
// Each screen is read from the rules' own code: the functions that print it
// through rules::ScreenText run on a machine set up for every city, site
// kind, site and tip, and a recorder takes down what they print where.
#pragma once

#include "tools/world_sources/diagnostics.h"
#include "tools/world_sources/world_sources.h"

namespace data_tools {

// Reports, at the text that causes it, every line that would break a word at
// the right edge, leave a row empty after filling the row above, run into a
// fixed line (a prompt, a menu row, a list) or run off the bottom row; a
// substitution mark where the rules choose no field; and a fixed message that
// a screen prints but the sources do not write.
void check_screen_layout(const World& world, Diagnostics& diagnostics);

}  // namespace data_tools
