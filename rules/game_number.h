// The game number: the generator state at setup, shown and entered as four
// hexadecimal digits through two hidden keys of the travel screen.
#pragma once

struct Machine;

namespace rules {

// Shows the game number in the text window and waits for a key.
void show_game_number(Machine& m);
// Reads four hexadecimal digits into the generator state.
void enter_game_number(Machine& m);

}  // namespace rules
