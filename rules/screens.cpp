#include "rules/screens.h"

#include "startup/machine.h"
#include "startup/startup.h"
#include "text/console.h"

namespace rules {

namespace {
// Placeholder until the game rules land: a new game goes straight to the
// new-game-or-quit choice.
Screen start_new_game(Machine& m) {
    text::clear_screen(m);
    return Screen::new_game_or_quit;
}
}  // namespace

void run_screens(Machine& m, Screen next) {
    for (;;) {
        switch (next) {
        case Screen::start_new_game: next = start_new_game(m); break;
        case Screen::new_game_or_quit: next = startup::new_game_or_quit(m); break;
        case Screen::quit: return;
        }
    }
}

}  // namespace rules
