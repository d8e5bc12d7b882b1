#include "rules/site_visit.h"

#include <algorithm>

#include "graphics/picture_files.h"
#include "message_names.h"
#include "rules/cases.h"
#include "rules/draw_limit.h"
#include "rules/menu.h"
#include "rules/noted_drawing.h"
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

uint8_t& site_state_here(Machine& m) { return m.game.site_state[m.rules.current_cell % cell_count]; }


// The end of most actions: the prompt, and the site picture drawn again
// over the overlay.
Screen prompt_and_redraw(Machine& m) {
    press_key_prompt(m);
    graphics::draw_site_picture(m, m.rules.current_site_code);
    return Screen::site_menu;
}

Screen nothing_here(Machine& m) {
    ConsoleText out(m);
    nothing_text(m, out);
    press_key_prompt(m);
    return Screen::site_menu;
}

Screen tip(Machine& m) {
    GameState& g = m.game;
    uint8_t post = static_cast<uint8_t>(site_state_here(m) ^ 0xFF);
    ConsoleText out(m);
    tip_text(m, out, post);
    for (int k = g.agent_count - 1; k >= 0; --k) {
        if ((g.agent_post[k] & 0x7F) == post && g.agent_tracker[k] == no_tracker) {
            g.agent_tracker[k] = g.current_player;
            g.agent_age[k] = 0;
            break;
        }
    }
    site_state_here(m) = site_empty;
    text::wait_key(m);
    return Screen::site_menu;
}

Screen tracked_capture(Machine& m, unsigned k) {
    GameState& g = m.game;
    g.agent_post[k] |= 0x80;
    add24(g.score[g.current_player], capture_reward[std::min<unsigned>(g.agent_age[k], 9)]);
    ConsoleText out(m);
    capture_text(m, out);
    ++g.captures[g.current_player];
    site_state_here(m) = site_empty;
    press_key_prompt(m);
    return Screen::site_menu;
}

Screen paid_capture_offer(Machine& m) {
    GameState& g = m.game;
    draw_noted(m, noted::offer, [] { return std::string(); }, [&] { graphics::draw_overlay_picture(m); });
    ConsoleText out(m);
    if (!offer_text(m, out)) return prompt_and_redraw(m);
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key == 'N' || key == 'n') {
            text::clear_text_window(m);
            offer_answer_text(m, out, false);
            return prompt_and_redraw(m);
        }
        if (key == 'Y' || key == 'y') {
            text::clear_text_window(m);
            offer_answer_text(m, out, true);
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
    ConsoleText out(m);
    redeem_text(m, out);
    uint8_t q = case_index(m);
    if (g.landmark_hidden[q] == 0) return prompt_and_redraw(m);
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

void press_key_prompt_text(ScreenText& out) {
    Stretch prompt{places::press_key_prompt, "the press-key prompt", true, true};
    prompt.whole_row = true;
    out.begin(prompt);
    out.message(msg::press_any_key);
}

void arrival_text(Machine& m, ScreenText& out) {
    out.at(places::text_window, "the arrival");
    out.site_text(m.rules.current_site_code, 1);
}

void site_menu_text(Machine& m, ScreenText& out) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    out.row_item(places::site_item(0), "the site menu's first row");
    out.put(' ');
    if (site_state_here(m) == site_find_known && g.captures[g.current_player] != 0)
        out.message(msg::trade_capture);
    else
        out.site_text(r.current_site_code, 2);

    uint8_t site_last = m.case_data.site_last(r.current_city);
    uint8_t here = g.player_site[g.current_player];
    uint8_t row = 1;
    for (uint8_t site = 0; site <= site_last && row <= 2; ++site) {
        if (site == here) continue;
        r.site_choices[row - 1] = site;
        out.row_item(places::site_item(row), "the site menu");
        out.put(' ');
        out.message(msg::go_to_site);
        out.city_text(r.current_city, static_cast<uint8_t>(3 + site));
        ++row;
    }
    r.site_menu_last_row = row;
    out.row_item(places::site_item(row), "the site menu's last row");
    out.put(' ');
    out.message(msg::site_back_to_map);
}

void nothing_text(Machine& m, ScreenText& out) {
    out.at(places::text_window, "the text");
    out.site_text(m.rules.current_site_code, 4);
}

void tip_text(Machine& m, ScreenText& out, uint8_t post) {
    out.at(places::text_window, "the tip");
    out.site_text(m.rules.current_site_code, 3);
    out.put(text::key_enter);
    out.message(msg::informant_tip);
    out.put(text::key_enter);
    out.tip(post);
}

void capture_text(Machine& m, ScreenText& out) {
    out.at(places::text_window, "the capture");
    out.site_text(m.rules.current_site_code, 3);
    out.message(msg::tracked_agent_caught);
}

bool offer_text(Machine& m, ScreenText& out) {
    GameState& g = m.game;
    uint8_t city = m.rules.current_city;
    uint32_t rate = m.case_data.city_rate(city);
    out.at(places::text_window, "the offer");
    write24(g.number_register, rate == 0 ? 100 : 10 * rate);
    m.messages.field_selector = text::field_number;
    out.message(msg::fixer_offer, Field::number);
    out.city_text(city, 1);
    out.put('.');
    local_money(m);
    if (g.budget[g.current_player] < 10) {
        out.message(msg::fixer_short_of_money, Field::number);
        out.city_text(city, 1);
        return false;
    }
    out.message(msg::you_have_money, Field::number);
    out.city_text(city, 1);
    out.put('.');
    out.message(msg::pay_fixer_question);
    return true;
}

void offer_answer_text(Machine&, ScreenText& out, bool paid) {
    out.at(places::text_window, "the answer");
    out.message(paid ? msg::agent_delivered : msg::offer_declined);
}

void redeem_text(Machine& m, ScreenText& out) {
    out.at(places::text_window, "the redeem");
    select_villain_field(m);
    out.message(msg::capture_traded, Field::villain);
    if (m.game.landmark_hidden[case_index(m)] == 0) out.message(msg::landmark_known, Field::villain);
}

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
    ConsoleText out(m);
    press_key_prompt_text(out);
    text::wait_key(m);
}

Screen site_visit(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    r.current_cell = static_cast<uint8_t>(r.first_cell + g.player_site[g.current_player]);
    r.current_site_code = m.case_data.site_code(r.current_cell);
    text::clear_text_window(m);
    ConsoleText out(m);
    arrival_text(m, out);
    graphics::draw_site_picture(m, r.current_site_code);
    r.overlay_shown = 0;
    press_key_prompt(m);
    return Screen::site_menu;
}

Screen site_menu(Machine& m) {
    GameState& g = m.game;
    RulesState& r = m.rules;
    text::clear_text_window(m);

    uint8_t& state = site_state_here(m);
    if (state == site_find_unseen && (g.find_last == empty_find_list || g.find_last + 1 < max_agents)) {
        state = site_find_known;
        ++g.find_last;
        g.find_list[g.find_last] = r.current_site_code;
    }
    if (state == site_find_known && !r.overlay_shown) {
        draw_noted(m, noted::find, [] { return std::string(); }, [&] { graphics::draw_overlay_picture(m); });
        r.overlay_shown = 1;
    }
    ConsoleText out(m);
    site_menu_text(m, out);

    Menu menu{r.site_menu_last_row, places::site_item};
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
