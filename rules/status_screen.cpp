#include "rules/status_screen.h"

#include "message_names.h"
#include "rules/cases.h"
#include "rules/end_of_case.h"
#include "rules/menu.h"
#include "rules/money.h"
#include "rules/save_restore.h"
#include "rules/screen_text.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

const Menu turn_menu{places::status_last_item, places::status_item};

void show_status(Machine& m) {
    text::clear_screen(m);
    ConsoleText out(m);
    status_text(m, out);
}

Screen save_from_status(Machine& m) {
    text::clear_screen(m);
    save_prompt(m);
    return Screen::status_screen;
}

}  // namespace

void status_text(Machine& m, ScreenText& out) {
    GameState& g = m.game;
    uint8_t city = m.rules.current_city;
    out.at(places::page_top, "the status lines");
    out.message(msg::field_report_from);
    out.city_text(city, 0);
    out.put(text::key_enter);
    out.put(text::key_enter);
    out.city_text(city, 2);
    bool rate = local_money(m);
    out.message(msg::your_funds, Field::number);
    out.city_text(city, 1);
    if (rate) {
        write24(g.number_register, g.budget[g.current_player]);
        m.messages.field_selector = text::field_number;
        out.message(msg::funds_in_dollars, Field::number);
    }

    static constexpr uint16_t item_messages[] = {msg::read_case_notes, msg::status_back_to_map, msg::status_explore_city,
                                                   msg::arrest_here, msg::status_save_game};
    for (uint8_t item = 0; item <= places::status_last_item; ++item) {
        out.row_item(turn_menu.place(item), "the turn menu");
        out.put(' ');
        if (item == 3) select_villain_field(m);
        out.message(item_messages[item], item == 3 ? Field::villain : Field::none);
        if (item != 3) continue;
        uint8_t tries = g.arrest_tries[case_index(m)];
        if (tries != 1) {
            write24(g.number_register, tries);
            m.messages.field_selector = text::field_number;
            out.message(msg::tries_left, Field::number);
        } else {
            out.message(msg::last_try);
        }
    }
}

Screen status_screen(Machine& m) {
    show_status(m);
    uint8_t& row = m.rules.status_menu_row;
    row = 0;
    MenuEnd end = run_menu(m, turn_menu, row, [&m](uint8_t key) {
        if (key == 'S' || key == 's') return MenuKey::leave(save_from_status(m));
        if (key == 'R' || key == 'r') {
            text::clear_screen(m);
            if (restore_prompt(m) == RestoreResult::cancelled) return MenuKey::leave(Screen::status_screen);
            text::clear_screen(m);
            return MenuKey::leave(Screen::turn_start);
        }
        return MenuKey::dropped();
    });
    if (!end.chosen) return end.screen;
    switch (row) {
    case 0:
        summary_screen(m);
        return Screen::status_screen;
    case 1:
        text::clear_screen(m);
        return Screen::travel_screen;
    case 2:
        text::clear_screen(m);
        return Screen::site_visit;
    case 3: return arrest_attempt(m);
    default: return save_from_status(m);
    }
}

bool arrest_text(Machine& m, ScreenText& out) {
    GameState& g = m.game;
    uint8_t c = case_index(m);
    m.messages.field_selector = static_cast<uint8_t>(g.current_player);
    if (g.hideout_city[c] == g.player_city[g.current_player]) {
        out.at(places::page_top, "the arrest");
        out.message(msg::congratulations, Field::player);
        select_villain_field(m);
        out.message(msg::villain_arrested, Field::villain);
        return true;
    }
    out.at(places::page_top, "the failed arrest");
    out.message(msg::false_arrest, Field::player);
    return false;
}

void last_try_text(Machine& m, ScreenText& out) {
    out.message(msg::last_try_lost);
    select_villain_field(m);
    out.message(msg::hideout_of, Field::villain);
    out.city_text(m.game.hideout_city[case_index(m)], 0);
}

void lost_case_text(Machine&, ScreenText& out) {
    out.at(places::page_top, "the end of the case");
    out.message(msg::case_not_solved);
}

Screen arrest_attempt(Machine& m) {
    GameState& g = m.game;
    uint8_t c = case_index(m);
    text::clear_screen(m);
    ConsoleText out(m);
    if (arrest_text(m, out)) {
        m.rules.case_won = 1;
        return Screen::end_of_case;
    }
    --g.arrest_tries[c];
    if (g.arrest_tries[c] != 0) {
        text::wait_key(m);
        return Screen::status_screen;
    }
    text::wait_key(m);
    last_try_text(m, out);
    text::wait_key(m);
    text::clear_screen(m);
    lost_case_text(m, out);
    m.rules.case_won = 0;
    return Screen::end_of_case;
}

}  // namespace rules
