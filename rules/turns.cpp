#include "rules/turns.h"

#include <string>

#include "graphics/picture_files.h"
#include "message_names.h"
#include "rules/game_number.h"
#include "rules/menu.h"
#include "rules/noted_drawing.h"
#include "rules/save_restore.h"
#include "rules/screen_text.h"
#include "rules/setup.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

uint8_t destination(const Machine& m, uint8_t item) {
    return m.case_data.route(m.rules.current_city, static_cast<uint8_t>(item - 1));
}

// The travel menu: moving the mark puts the saved map back, and a marked
// route paints its destination's marker.
Menu travel_menu_of(const Machine& m) {
    Menu menu{m.rules.travel_last_item, places::travel_item};
    menu.leaving = [](Machine& mm, uint8_t) { graphics::restore_picture_area(mm); };
    menu.marked = [](Machine& mm, uint8_t item) {
        if (item < 1) return;
        uint8_t city = destination(mm, item);
        draw_noted(mm, noted::destination, [&] { return city_name(mm, city); },
                   [&] { graphics::draw_map_marker(mm, marker_destination, city); });
    };
    return menu;
}

// The travel menu's own keys: Escape, S and R (either case), and the two
// game-number commands, Ctrl-T '%' and Ctrl-U '&' (or '4' '%' and '5' '&').
// A key that does not complete a command is taken as the next key.
MenuKey travel_key(Machine& m, uint8_t key) {
    if (key == text::key_escape) return MenuKey::leave(Screen::status_screen);
    switch (key & 0x5F) {
    case 'S':
        save_prompt(m);
        return MenuKey::leave(Screen::travel_screen);
    case 'R':
        return MenuKey::leave(restore_prompt(m) == RestoreResult::restored ? Screen::turn_start : Screen::travel_screen);
    case 0x14: {
        uint8_t next = text::wait_key(m);
        if (next != '%') return MenuKey::next_key(next);
        show_game_number(m);
        return MenuKey::leave(Screen::travel_screen);
    }
    case 0x15: {
        uint8_t next = text::wait_key(m);
        if (next != '&') return MenuKey::next_key(next);
        enter_game_number(m);
        init_game(m);
        return MenuKey::leave(Screen::turn_start);
    }
    default: return MenuKey::dropped();
    }
}

// Steps 2 to 8 of the travel screen: the map is in the picture area.
Screen travel_over_map(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    m.messages.field_selector = static_cast<uint8_t>(g.current_player);
    draw_noted(m, noted::current_city, [&] { return city_name(m, r.current_city); },
               [&] { graphics::draw_map_marker(m, marker_current_city, r.current_city); });
    graphics::save_picture_area(m);

    text::clear_text_window(m);
    r.travel_last_item = static_cast<uint8_t>(m.case_data.route_last(r.current_city) + 1);
    ConsoleText out(m);
    travel_text(m, out);
    const Menu menu = travel_menu_of(m);
    r.travel_item = 0;
    MenuEnd end = run_menu(m, menu, r.travel_item, [&m](uint8_t key) { return travel_key(m, key); });
    if (!end.chosen) return end.screen;
    if (r.travel_item == 0) return Screen::site_visit;
    g.player_city[g.current_player] = destination(m, r.travel_item);
    return Screen::next_turn;
}

}  // namespace

void travel_text(Machine& m, ScreenText& out) {
    const RulesState& r = m.rules;
    out.at(places::travel_player_line, "the player's line");
    out.message(msg::you_are_in, Field::player);
    out.city_text(r.current_city, 0);
    TextPlace first = places::travel_item(0);
    out.row_item(first, "the first travel item", half_last_column(first));
    out.message(msg::travel_explore_city);
    for (uint8_t i = 1; i <= r.travel_last_item; ++i) {
        TextPlace place = places::travel_item(i);
        out.row_item(place, "travel item " + std::to_string(i), half_last_column(place));
        out.put(' ');
        out.city_text(destination(m, i), 0);
    }
}

Screen turn_start(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    uint16_t p = g.current_player;
    g.player_site[p] = 0;
    r.current_city = g.player_city[p];
    r.first_cell = static_cast<uint8_t>(r.current_city * 3);
    r.first_route_slot = static_cast<uint8_t>(r.current_city * 5);
    r.score_entry = static_cast<uint8_t>(p);
    graphics::draw_map_picture(m);
    return Screen::travel_menu;
}

Screen travel_menu(Machine& m) { return travel_over_map(m); }

Screen travel_screen(Machine& m) {
    graphics::restore_picture_area(m);
    return travel_over_map(m);
}

void age_tracked_agents(Machine& m) {
    GameState& g = m.game;
    for (int k = g.agent_count - 1; k >= 0; --k)
        if (g.agent_tracker[k] != no_tracker && g.agent_post[k] < 0x80 && g.agent_age[k] < 9) ++g.agent_age[k];
}

Screen next_turn(Machine& m) {
    GameState& g = m.game;
    // At least one player is active whenever a turn passes on; the bound
    // only keeps a record that breaks this from looping.
    for (unsigned step = 0; step < 2u * max_players + 2; ++step) {
        if (++g.current_player > g.last_player) {
            g.current_player = 0;
            // The count stops at its top: a wrap would take the round
            // penalty back and raise every total at once.
            if (g.round_count < 0xFF) ++g.round_count;
            age_tracked_agents(m);
        }
        if (g.player_active[g.current_player]) return Screen::turn_start;
    }
    return Screen::enter_high_scores;
}

}  // namespace rules
