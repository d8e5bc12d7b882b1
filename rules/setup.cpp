#include "rules/setup.h"

#include <cstring>
#include <string>
#include <string_view>

#include "message_names.h"
#include "rules/case_data.h"
#include "rules/cases.h"
#include "rules/draw_limit.h"
#include "rules/menu.h"
#include "rules/save_restore.h"
#include "rules/screen_text.h"
#include "machine/machine.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/keyboard.h"
#include "text/messages.h"

namespace rules {

namespace {

uint8_t wait_key_between(Machine& m, uint8_t lowest, uint8_t highest) {
    for (;;) {
        uint8_t key = text::wait_key(m);
        if (key >= lowest && key <= highest) return key;
    }
}

// The answers the player types at the setup questions.
class KeyboardAnswers final : public SetupAnswers {
public:
    uint8_t players(Machine& m) override { return wait_key_between(m, '2', '6'); }
    void name(Machine& m, uint8_t number) override {
        text::read_line(m);
        copy_player_name(m, number);
    }
};

// The heading of the starting-city list: the choosing player's name starts
// at its column, where the previous one is blanked, and nothing follows it
// on the row but one sign.
void city_list_heading(ScreenText& out) {
    Stretch heading{places::page_top, "the heading"};
    heading.last_column = places::city_list_name.column + places::city_list_name_width - 1;
    heading.mark_column = places::city_list_name.column;
    out.begin(heading);
    out.message(msg::choose_starting_city, Field::player);
}

// Each player in turn picks a starting city from the list.
void choose_starting_cities(Machine& m) {
    GameState& g = m.game;
    uint8_t cities = m.case_data.city_count();
    const Menu list{static_cast<uint8_t>(cities ? cities - 1 : 0), places::city_list_item};
    m.messages.field_selector = 0;
    text::clear_screen(m);
    ConsoleText out(m);
    city_list_text(m, out);
    for (uint8_t p = 0; p <= g.last_player; ++p) {
        uint8_t marked = 0;
        run_menu(m, list, marked);
        g.player_city[p] = marked;
        if (p == g.last_player) return;
        put_menu_mark(m, list, marked, ' ');
        text::set_cursor(m, places::city_list_name.row, places::city_list_name.column);
        text::print_string(m, std::string(places::city_list_name_width, ' ').c_str());
        m.messages.field_selector = static_cast<uint8_t>(p + 1);
        city_list_heading(out);
    }
}

void place_landmark(Machine& m, uint8_t c, uint8_t city) {
    GameState& g = m.game;
    uint8_t k = random_byte(m) & 0x03;
    read_landmark(m, static_cast<uint8_t>(city * 4 + k));
    for (unsigned j = 0; j < 15; ++j) {
        uint8_t ch = m.rules.landmark_record[j];
        g.landmark_name[c][j] = ch;
        if (ch != ' ') {
            ++g.landmark_length[c];
            ++g.landmark_hidden[c];
            g.landmark_shown[c][j] = '-';
        } else {
            g.landmark_shown[c][j] = ' ';
        }
    }
    g.landmark_name[c][15] = 0;
    g.landmark_shown[c][15] = 0;
}

uint8_t draw_city(Machine& m) {
    uint8_t cities = m.case_data.city_count();
    return draw_until(m, 0x1F, [cities](uint8_t v) { return v < cities; });
}

}  // namespace

void mode_question_text(Machine&, ScreenText& out) {
    out.at(places::page_top, "the mode question");
    out.message(msg::mode_question);
    out.row_item(places::mode_answer, "the answer echoed at row " + std::to_string(places::mode_answer.row));
    out.typed("4");  // the answer, echoed once it is chosen
}

void name_prompts_text(Machine& m, ScreenText& out, uint8_t mode_key, SetupAnswers& answers) {
    GameState& g = m.game;
    constexpr std::string_view widest_name = "WWWWWWW";  // the longest line input takes
    out.at(places::mode_answer, mode_key == '1' ? "the name prompt" : "the name prompts");
    out.put(mode_key);
    if (mode_key == '1') {
        g.last_player = 0;
        out.message(msg::solo_name_prompt);
        answers.name(m, 1);
        out.typed(widest_name);
        return;
    }
    out.message(msg::player_count_question);
    uint8_t players = answers.players(m);
    out.put(players);
    g.last_player = static_cast<uint16_t>(players - '0' - 1);
    for (uint8_t k = 1; k <= g.last_player + 1; ++k) {
        m.messages.field_selector = text::field_number;
        write24(g.number_register, k);
        out.message(msg::player_name_prompt, Field::number);
        answers.name(m, k);
        out.typed(widest_name);
    }
}

void city_list_text(Machine& m, ScreenText& out) {
    uint8_t cities = m.case_data.city_count();
    city_list_heading(out);
    for (uint8_t i = 0; i < cities; ++i) {
        TextPlace place = places::city_list_item(i);
        out.row_item(place, "the list of cities", half_last_column(place));
        out.put(' ');
        out.city_text(i, 0);
    }
}

void hiding_text(Machine&, ScreenText& out) {
    out.at(places::page_top, "the hiding message");
    out.message(msg::agents_hiding);
}

void copy_player_name(Machine& m, uint8_t number) {
    uint8_t* name = m.game.player_name[(number - 1) % max_players];
    unsigned i = 0;
    while (i < 7 && m.line.bytes[i] != text::key_enter) {
        name[i] = m.line.bytes[i];
        ++i;
    }
    name[i] = 0;
}

SetupResult new_game_setup(Machine& m) {
    GameState& g = m.game;
    uint8_t key;
    for (;;) {
        text::clear_screen(m);
        std::memset(g.player_name, ' ', sizeof g.player_name);
        ConsoleText out(m);
        mode_question_text(m, out);
        key = wait_key_between(m, '1', '4');
        if (key != '4') break;
        if (restore_prompt(m) == RestoreResult::restored) {
            text::clear_screen(m);
            return SetupResult::restored;
        }
    }
    g.game_mode = static_cast<uint8_t>(key - '0' - 2);
    ConsoleText out(m);
    KeyboardAnswers answers;
    name_prompts_text(m, out, key, answers);
    g.agent_count = static_cast<uint16_t>(g.last_player + 7 < max_agents ? g.last_player + 7 : max_agents);
    choose_starting_cities(m);
    init_game(m);
    return SetupResult::new_game;
}

Screen start_new_game(Machine& m) {
    if (new_game_setup(m) == SetupResult::new_game) text::clear_screen(m);
    return Screen::turn_start;
}

FreeSite random_free_site(Machine& m) {
    DrawAttempts attempts;
    for (;;) {
        uint8_t city = draw_city(m);
        uint8_t last = m.case_data.site_last(city);
        uint8_t site = draw_until(m, 0x03, [last](uint8_t v) { return v <= last; });
        uint8_t first = static_cast<uint8_t>(city * 3);
        uint8_t cell = static_cast<uint8_t>(first + site);
        if (m.game.site_state[cell] == site_empty) return {cell, first};
        attempts.failed();
    }
}

void init_game(Machine& m) {
    GameState& g = m.game;

    // Initial values.
    g.game_number = m.random_state;
    g.letters_pool = static_cast<uint8_t>(g.agent_count);
    uint8_t budget = static_cast<uint8_t>(46 - 5 * (g.last_player + 1));
    for (unsigned p = 0; p <= g.last_player; ++p) {
        g.budget[p] = budget;
        g.player_active[p] = 1;
        g.player_site[p] = 0;
        g.captures[p] = 0;
        g.arrest_tries[p] = 3;
        g.landmark_length[p] = 0;
        g.landmark_hidden[p] = 0;
    }
    g.find_last = empty_find_list;
    g.round_count = 0;
    g.current_player = 0;

    // The hidden placement; the order of the draws fixes the game.
    std::memset(g.site_state, 0, sizeof g.site_state);
    text::clear_screen(m);
    ConsoleText hiding(m);
    hiding_text(m, hiding);
    for (int k = g.agent_count - 1; k >= 0; --k) {
        FreeSite a = random_free_site(m);
        g.site_state[a.cell] = site_agent;
        uint8_t site = draw_until(m, 0x03, [](uint8_t v) { return v != 3; });
        g.agent_post[k] = static_cast<uint8_t>(a.first_cell + site);
        FreeSite b = random_free_site(m);
        g.site_state[b.cell] = static_cast<uint8_t>(g.agent_post[k] ^ 0xFF);
        FreeSite c = random_free_site(m);
        g.site_state[c.cell] = site_find_unseen;
    }
    for (int c = highest_case(m); c >= 0; --c) {
        uint8_t city = draw_city(m);
        g.hideout_city[c] = city;
        place_landmark(m, static_cast<uint8_t>(c), city);
    }
    for (unsigned k = 0; k < max_agents; ++k) {
        g.agent_tracker[k] = no_tracker;
        g.find_list[k] = 0;
    }
    for (auto& s : g.score) write24(s, 0);
}

}  // namespace rules
