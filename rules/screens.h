// The game's screens. Each screen runs until it hands control on, and says
// which screen comes next; one dispatch loop runs them, so the call stack
// stays flat however long a game goes on.
#pragma once

#include <cstdint>

struct Machine;

namespace rules {

enum class Screen : uint8_t {
    start_new_game,
    new_game_or_quit,
    quit,
};

// Runs screens from `first` until one says quit.
void run_screens(Machine& m, Screen first);

}  // namespace rules
