#include "rules/end_of_case.h"

#include <cstring>
#include <string>

#include "message_names.h"
#include "rules/cases.h"
#include "rules/screen_places.h"
#include "rules/screen_text.h"
#include "rules/totals.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

void show_number(Machine& m, ScreenText& out, uint32_t value, uint16_t message) {
    write24(m.game.number_register, value);
    m.messages.field_selector = text::field_number;
    out.message(message, Field::number);
}

}  // namespace

void case_end_text(Machine& m, ScreenText& out) {
    GameState& g = m.game;
    if (g.game_mode == mode_team) g.current_player = 0;
    uint8_t c = case_index(m);
    uint16_t p = g.current_player;

    select_villain_field(m);
    out.message(msg::villain_was_hiding_at, Field::villain);

    std::memcpy(g.landmark_shown[c], g.landmark_name[c], 16);
    m.messages.field_selector = static_cast<uint8_t>(text::field_landmark + c);
    out.message(msg::landmark_line, Field::landmark);

    uint32_t arrest_bonus = g.arrest_tries[c] * 512u;
    add24(g.score[p], arrest_bonus);
    show_number(m, out, arrest_bonus, msg::arrest_bonus);
    out.put(text::key_enter);

    if (m.rules.case_won == 0) g.landmark_hidden[c] = 0;
    uint32_t bonus = g.landmark_hidden[c] * letter_bonus(g.landmark_length[c]);
    add24(g.score[p], bonus);
    show_number(m, out, bonus, msg::letter_bonus);

    write24(g.score[p], player_total(m));
    m.messages.field_selector = text::field_number;
    out.message(msg::final_score, Field::number);
}

void final_scores_text(Machine& m, ScreenText& out) {
    out.at(places::page_top, "the final scores");
    out.message(msg::final_scores);
    for (unsigned i = 0; i <= m.game.last_player; ++i) {
        m.messages.field_selector = static_cast<uint8_t>(i);
        out.message(msg::you_are_in, Field::player);
        m.messages.field_selector = static_cast<uint8_t>(text::field_score + i);
        out.message(msg::final_tally, Field::number);
    }
}

Screen end_of_case(Machine& m) {
    GameState& g = m.game;
    ConsoleText out(m);
    case_end_text(m, out);
    text::wait_key(m);

    if (g.game_mode == mode_team) return Screen::enter_high_scores;
    g.player_active[g.current_player] = 0;
    // Play goes on: the next turn draws only the picture and the text
    // window, so nothing of this case may stay beside them.
    for (unsigned i = 0; i <= g.last_player; ++i) {
        if (g.player_active[i]) {
            text::clear_screen(m);
            return Screen::next_turn;
        }
    }

    text::clear_screen(m);
    final_scores_text(m, out);
    text::wait_key(m);
    return Screen::enter_high_scores;
}

void summary_text(Machine& m, ScreenText& out) {
    GameState& g = m.game;
    uint8_t c = case_index(m);
    out.at(places::page_top, "the tips");
    out.message(msg::case_notes_tips);
    for (unsigned i = 0; i < g.agent_count; ++i) {
        if (g.agent_tracker[i] != g.current_player) continue;
        out.put(g.agent_post[i] >= 0x80 ? '*' : ' ');
        out.tip(g.agent_post[i] & 0x7F);
        out.put(text::key_enter);
    }

    out.fixed_line(places::summary_landmark,
                   "the landmark line at row " + std::to_string(places::summary_landmark.row));
    select_villain_field(m);
    out.message(msg::villain_hiding_at, Field::villain);
    m.messages.field_selector = static_cast<uint8_t>(text::field_landmark + c);
    out.message(msg::landmark_line, Field::landmark);
    out.message(msg::finds_so_far);

    // Finds fill rows 17 to 21, two to a row; with nine or ten of them the
    // fifth row is taken, and the captures and the total move down one row.
    unsigned finds = g.find_last == empty_find_list ? 0 : std::min<unsigned>(g.find_last + 1u, max_agents);
    for (unsigned i = 0; i < finds; ++i) {
        TextPlace place = places::summary_find(i);
        out.row_item(place, "the list of finds", half_last_column(place));
        out.put(g.find_list[i] & 0x80 ? '*' : ' ');
        out.site_text(g.find_list[i] & 0x7F, 0);
    }

    out.at(places::summary_captures(finds), "the captures");
    uint8_t captures = g.captures[g.current_player];
    if (captures == 0) {
        out.message(msg::no_captures_held, Field::landmark);  // the landmark's field is still chosen
    } else if (captures == 1) {
        out.message(msg::one_capture_held, Field::landmark);
    } else {
        write24(g.number_register, captures);
        m.messages.field_selector = text::field_number;
        out.message(msg::captures_held, Field::number);
    }
    out.put(text::key_enter);

    player_total(m);
    m.messages.field_selector = text::field_number;
    out.message(msg::running_score, Field::number);
}

void summary_screen(Machine& m) {
    text::clear_screen(m);
    ConsoleText out(m);
    summary_text(m, out);
    text::wait_key(m);
}

}  // namespace rules
