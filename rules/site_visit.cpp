#include "rules/site_visit.h"

#include <algorithm>

#include "graphics/picture_files.h"
#include "message_names.h"
#include "rules/cases.h"
#include "rules/draw_limit.h"
#include "rules/menu.h"
#include "rules/money.h"
#include "rules/save_restore.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

uint8_t& site_state_here(Machine& m) { return m.game.site_state[m.rules.current_cell % cell_count]; }

void site_message(Machine& m, uint8_t k) { text::print_site_message(m, m.rules.current_site_code, k); }
void city_message(Machine& m, uint8_t k) { text::print_city_message(m, m.rules.current_city, k); }


// The end of most actions: the prompt, and the site picture drawn again
// over the overlay.
Screen prompt_and_redraw(Machine& m) {
    press_key_prompt(m);
    graphics::draw_site_picture(m, m.rules.current_site_code);
    return Screen::site_menu;
}

Screen nothing_here(Machine& m) {
    site_message(m, 4);
    press_key_prompt(m);
    return Screen::site_menu;
}

Screen tip(Machine& m) {
    GameState& g = m.game;
    site_message(m, 3);
    text::put_char(m, text::key_enter);
    text::print_message(m, msg::informant_tip);
    uint8_t post = static_cast<uint8_t>(site_state_here(m) ^ 0xFF);
    for (int k = g.agent_count - 1; k >= 0; --k) {
        if ((g.agent_post[k] & 0x7F) == post && g.agent_tracker[k] == no_tracker) {
            g.agent_tracker[k] = g.current_player;
            g.agent_age[k] = 0;
            break;
        }
    }
    site_state_here(m) = site_empty;
    text::put_char(m, text::key_enter);
    text::print_resident_message(m, post);
    text::wait_key(m);
    return Screen::site_menu;
}

Screen tracked_capture(Machine& m, unsigned k) {
    GameState& g = m.game;
    g.agent_post[k] |= 0x80;
    add24(g.score[g.current_player], capture_reward[std::min<unsigned>(g.agent_age[k], 9)]);
    site_message(m, 3);
    text::print_message(m, msg::tracked_agent_caught);
    ++g.captures[g.current_player];
    site_state_here(m) = site_empty;
    press_key_prompt(m);
    return Screen::site_menu;
}

Screen paid_capture_offer(Machine& m) {
    GameState& g = m.game;
    graphics::draw_overlay_picture(m);
    uint32_t rate = m.case_data.city_rate(m.rules.current_city);
    write24(g.number_register, rate == 0 ? 100 : 10 * rate);
    m.messages.field_selector = text::field_number;
    text::print_message(m, msg::fixer_offer);
    city_message(m, 1);
    text::put_char(m, '.');
    local_money(m);
    if (g.budget[g.current_player] < 10) {
        text::print_message(m, msg::fixer_short_of_money);
        city_message(m, 1);
        return prompt_and_redraw(m);
    }
    text::print_message(m, msg::you_have_money);
    city_message(m, 1);
    text::put_char(m, '.');
    text::print_message(m, msg::pay_fixer_question);
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key == 'N' || key == 'n') {
            text::clear_text_window(m);
            text::print_message(m, msg::offer_declined);
            return prompt_and_redraw(m);
        }
        if (key == 'Y' || key == 'y') {
            text::clear_text_window(m);
            text::print_message(m, msg::agent_delivered);
            g.agent_post[m.rules.capture_candidate] |= 0x80;
            g.budget[g.current_player] = static_cast<uint8_t>(g.budget[g.current_player] - 10);
            ++g.captures[g.current_player];
            site_state_here(m) = site_empty;
            return prompt_and_redraw(m);
        }
    }
}

Screen agent_search(Machine& m) {
    GameState& g = m.game;
    unsigned first = m.rules.first_cell;
    m.rules.capture_candidate = no_agent;
    for (int k = g.agent_count - 1; k >= 0; --k) {
        if (g.agent_post[k] < first || g.agent_post[k] > first + 2) continue;
        m.rules.capture_candidate = static_cast<uint8_t>(k);
        if (g.agent_tracker[k] == g.current_player) return tracked_capture(m, static_cast<unsigned>(k));
    }
    // A hiding place always has an agent of its city; a record that breaks
    // this shows an empty site rather than selling a capture of nobody.
    if (m.rules.capture_candidate == no_agent) return nothing_here(m);
    return paid_capture_offer(m);
}

Screen redeem(Machine& m) {
    GameState& g = m.game;
    int last = g.find_last == empty_find_list ? -1 : std::min<int>(g.find_last, max_agents - 1);
    for (int i = last; i >= 0; --i) {
        if (g.find_list[i] == m.rules.current_site_code) {
            g.find_list[i] |= 0x80;
            break;
        }
    }
    --g.captures[g.current_player];
    site_state_here(m) = site_empty;
    select_villain_field(m);
    text::print_message(m, msg::capture_traded);
    uint8_t q = case_index(m);
    if (g.landmark_hidden[q] == 0) {
        text::print_message(m, msg::landmark_known);
        return prompt_and_redraw(m);
    }
    uint8_t factor = static_cast<uint8_t>(g.game_mode == mode_competitive ? g.last_player + 1 : 1);
    uint8_t count = letters_to_reveal(g.landmark_hidden[q], factor, g.letters_pool);
    if (g.letters_pool > 0) --g.letters_pool;
    g.landmark_hidden[q] = static_cast<uint8_t>(g.landmark_hidden[q] - count);
    for (uint8_t n = 0; n < count; ++n) {
        uint8_t at = draw_letter_position(m, g.landmark_shown[q]);
        g.landmark_shown[q][at] = g.landmark_name[q][at];
    }
    return prompt_and_redraw(m);
}

Screen act_on_site(Machine& m) {
    text::clear_text_window(m);
    uint8_t state = site_state_here(m);
    if (state == site_find_known) {
        if (m.game.captures[m.game.current_player] != 0) return redeem(m);
        return nothing_here(m);
    }
    // An unseen find is recorded when the menu shows; one left unseen (a
    // full find list) holds nothing to act on.
    if (state == site_empty || state == site_find_unseen) return nothing_here(m);
    if (state >= 0x80) return tip(m);
    return agent_search(m);
}

}  // namespace

uint8_t letters_to_reveal(uint8_t hidden, uint8_t factor, uint8_t pool) {
    unsigned n = static_cast<unsigned>(hidden) * factor;
    unsigned divisor = pool == 0 ? 1 : pool;  // the pool is at least 1 whenever letters are hidden
    unsigned count = (n + divisor - 1) / divisor;
    return static_cast<uint8_t>(count > hidden ? hidden : count);
}

uint8_t draw_letter_position(Machine& m, const uint8_t* shown) {
    return draw_until(m, 0x0F, [shown](uint8_t at) { return at != 15 && shown[at] == '-'; });
}

void press_key_prompt(Machine& m) {
    text::set_cursor(m, places::press_key_prompt.row, places::press_key_prompt.column);
    text::print_message(m, msg::press_any_key);
    text::wait_key(m);
}

Screen site_visit(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    r.current_cell = static_cast<uint8_t>(r.first_cell + g.player_site[g.current_player]);
    r.current_site_code = m.case_data.site_code(r.current_cell);
    text::clear_text_window(m);
    site_message(m, 1);
    graphics::draw_site_picture(m, r.current_site_code);
    r.overlay_shown = 0;
    press_key_prompt(m);
    return Screen::site_menu;
}

Screen site_menu(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    text::clear_text_window(m);

    Menu menu{0, places::site_item};
    put_menu_mark(m, menu, 0, ' ');
    uint8_t& state = site_state_here(m);
    if (state == site_find_unseen && (g.find_last == empty_find_list || g.find_last + 1 < max_agents)) {
        state = site_find_known;
        ++g.find_last;
        g.find_list[g.find_last] = r.current_site_code;
    }
    if (state == site_find_known) {
        if (!r.overlay_shown) {
            graphics::draw_overlay_picture(m);
            r.overlay_shown = 1;
        }
        if (g.captures[g.current_player] != 0) text::print_message(m, msg::trade_capture);
        else site_message(m, 2);
    } else {
        site_message(m, 2);
    }

    uint8_t site_last = m.case_data.site_last(r.current_city);
    uint8_t here = g.player_site[g.current_player];
    uint8_t row = 1;
    for (uint8_t site = 0; site <= site_last && row <= 2; ++site) {
        if (site == here) continue;
        r.site_choices[row - 1] = site;
        put_menu_mark(m, menu, row, ' ');
        text::print_message(m, msg::go_to_site);
        city_message(m, static_cast<uint8_t>(3 + site));
        ++row;
    }
    r.site_menu_last_row = row;
    put_menu_mark(m, menu, row, ' ');
    text::print_message(m, msg::site_back_to_map);

    menu.last_item = r.site_menu_last_row;
    r.site_menu_row = 0;
    MenuEnd end = run_menu(m, menu, r.site_menu_row, [&m](uint8_t key) {
        if (key == text::key_escape) return MenuKey::leave(Screen::status_screen);
        if (key == 'S' || key == 's') {
            save_prompt(m);
            return MenuKey::leave(Screen::site_menu);
        }
        if (key == 'R' || key == 'r')
            return MenuKey::leave(restore_prompt(m) == RestoreResult::restored ? Screen::turn_start : Screen::site_menu);
        return MenuKey::dropped();
    });
    if (!end.chosen) return end.screen;
    if (r.site_menu_row == r.site_menu_last_row) return Screen::travel_screen;
    if (r.site_menu_row == 0) return act_on_site(m);
    g.player_site[g.current_player] = r.site_choices[r.site_menu_row - 1];
    return Screen::site_visit;
}

}  // namespace rules
