#include "rules/turns.h"

#include "graphics/picture_files.h"
#include "message_names.h"
#include "rules/game_number.h"
#include "rules/save_restore.h"
#include "rules/setup.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

void put_mark(Machine& m, uint8_t item, uint8_t code) {
    TravelPlace place = travel_item_place(item);
    text::set_cursor(m, place.row, place.column);
    text::put_char(m, code);
}

uint8_t destination(const Machine& m, uint8_t item) {
    return m.case_data.route(m.rules.current_city, static_cast<uint8_t>(item - 1));
}

void show_mark(Machine& m) {
    uint8_t item = m.rules.travel_item;
    put_mark(m, item, '>');
    if (item >= 1) graphics::draw_map_marker(m, marker_destination, destination(m, item));
}

// Steps 2 to 8 of the travel screen: the map is in the picture area.
Screen travel_over_map(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    m.messages.field_selector = static_cast<uint8_t>(g.current_player);
    graphics::draw_map_marker(m, marker_current_city, r.current_city);
    graphics::save_picture_area(m);

    text::clear_text_window(m);
    text::print_message(m, msg::you_are_in);
    text::print_city_message(m, r.current_city, 0);
    r.travel_last_item = static_cast<uint8_t>(m.case_data.route_last(r.current_city) + 1);
    TravelPlace first = travel_item_place(0);
    text::set_cursor(m, first.row, first.column);
    text::print_message(m, msg::travel_explore_city);
    for (uint8_t i = 1; i <= r.travel_last_item; ++i) {
        put_mark(m, i, ' ');
        text::print_city_message(m, destination(m, i), 0);
    }
    r.travel_item = 0;
    show_mark(m);

    uint8_t key = text::wait_key(m);
    for (;;) {
        if (key == text::key_escape) return Screen::status_screen;
        if (key == text::key_space) {
            graphics::restore_picture_area(m);
            put_mark(m, r.travel_item, ' ');
            r.travel_item = static_cast<uint8_t>(r.travel_item < r.travel_last_item ? r.travel_item + 1 : 0);
            show_mark(m);
            key = text::wait_key(m);
            continue;
        }
        if (key == text::key_enter) {
            if (r.travel_item == 0) return Screen::site_visit;
            g.player_city[g.current_player] = destination(m, r.travel_item);
            return Screen::next_turn;
        }
        switch (key & 0x5F) {
        case 'S':
            save_prompt(m);
            return Screen::travel_screen;
        case 'R':
            return restore_prompt(m) == RestoreResult::restored ? Screen::turn_start : Screen::travel_screen;
        case 0x14:  // Ctrl-T, or '4': '%' must follow
            key = text::wait_key(m);
            if (key != '%') continue;
            show_game_number(m);
            return Screen::travel_screen;
        case 0x15:  // Ctrl-U, or '5': '&' must follow
            key = text::wait_key(m);
            if (key != '&') continue;
            enter_game_number(m);
            init_game(m);
            return Screen::turn_start;
        default:
            break;
        }
        key = text::wait_key(m);
    }
}

}  // namespace

TravelPlace travel_item_place(uint8_t item) {
    return {static_cast<uint8_t>(21 + item / 2), static_cast<uint8_t>(item % 2 ? 20 : 0)};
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
