// The two hidden functions of the travel screen: showing the running game's
// number, and reading a number typed by the player into the random state.
#pragma once

struct Machine;

namespace rules {

// Clears the text window, prints game_number as four upper-case hexadecimal
// digits (table position first, then value) and waits for any key. The
// caller then shows the travel screen again from its start.
void show_game_number(Machine& m);

// Reads a line at the text cursor and converts its first four characters,
// two by two, into the high and the low byte of random_state. With fewer
// than four characters typed, the carriage return and whatever earlier
// entries left in the line buffer take the missing places. The caller then
// sets the game up again, which makes random_state the game number.
void enter_game_number(Machine& m);

}  // namespace rules
