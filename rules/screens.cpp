#include "rules/screens.h"

#include "rules/draw_limit.h"
#include "rules/end_of_case.h"
#include "rules/high_scores.h"
#include "rules/setup.h"
#include "rules/site_visit.h"
#include "rules/status_screen.h"
#include "rules/turns.h"
#include "machine/machine.h"

namespace rules {

Screen run_screen(Machine& m, Screen screen) {
    switch (screen) {
    case Screen::start_new_game: return start_new_game(m);
    case Screen::turn_start: return turn_start(m);
    case Screen::travel_screen: return travel_screen(m);
    case Screen::travel_menu: return travel_menu(m);
    case Screen::next_turn: return next_turn(m);
    case Screen::site_visit: return site_visit(m);
    case Screen::site_menu: return site_menu(m);
    case Screen::status_screen: return status_screen(m);
    case Screen::end_of_case: return end_of_case(m);
    case Screen::enter_high_scores: return enter_high_scores(m);
    case Screen::new_game_or_quit: break;
    case Screen::quit: break;
    }
    return screen;
}

Screen run_screens(Machine& m, Screen next) {
    try {
        while (next != Screen::new_game_or_quit && next != Screen::quit) next = run_screen(m, next);
    } catch (const EndlessDraw&) {
        end_endless_draw(m);
    }
    return next;
}

}  // namespace rules
