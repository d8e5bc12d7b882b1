// The game's screens. Each screen runs until it hands control on, and says
// which screen comes next; one dispatch loop runs them, so the call stack
// stays flat however long a game goes on.
#pragma once

#include <cstdint>

struct Machine;

namespace rules {

enum class Screen : uint8_t {
    start_new_game,     // setup, then the first turn (or a restored one)
    turn_start,         // the current player's turn begins: the map is drawn
    travel_screen,      // the travel screen again: the saved map is put back first
    travel_menu,        // the travel screen over a freshly drawn map
    next_turn,          // on to the next active player
    site_visit,         // arrival at the current player's site
    site_menu,          // the site menu, shown again after every action
    status_screen,      // the status screen and turn menu
    end_of_case,        // the arrest attempt closed the case
    enter_high_scores,  // the game is over
    new_game_or_quit,   // the program's spine takes over again (startup/)
    quit,
};

// Runs one screen and returns the screen it hands on to. The screens the
// rules do not own (new_game_or_quit, quit) are returned as they are.
Screen run_screen(Machine& m, Screen screen);

// Runs screens from `first` until one hands on to a screen the rules do not
// own, and returns that one.
Screen run_screens(Machine& m, Screen first);

}  // namespace rules
