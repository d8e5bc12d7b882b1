#include "rules_fixture.h"

#include <algorithm>
#include <cstring>

namespace testing_support {

namespace {
// Sites per city: 3 3 3 2 3 1 3 3 2 3 3 2 = 31.
constexpr uint8_t site_last_of[fixture_cities] = {2, 2, 2, 1, 2, 0, 2, 2, 1, 2, 2, 1};
}  // namespace

std::string fixture_landmark(unsigned city, unsigned k) {
    static const char* const words[4] = {"OLD TOWER", "RED GATE", "HARBOUR", "NORTH HALL"};
    std::string name = words[k];
    name += static_cast<char>('A' + city);
    return name;
}

void write_fixture_world(TestMachine& t) {
    auto& b = t.m().case_data.bytes;
    b.fill(0);
    b[0] = fixture_cities;
    for (uint8_t c = 0; c < fixture_cities; ++c) {
        b[rules::CaseData::site_last_offset + c] = site_last_of[c];
        for (unsigned s = 0; s < 3; ++s) b[rules::CaseData::site_code_offset + 3 * c + s] = static_cast<uint8_t>((3 * c + s) % 20);
        // Two routes, three for even cities.
        uint8_t routes[3] = {static_cast<uint8_t>((c + 1) % fixture_cities), static_cast<uint8_t>((c + 5) % fixture_cities),
                             static_cast<uint8_t>((c + 7) % fixture_cities)};
        uint8_t last = c % 2 == 0 ? 2 : 1;
        b[rules::CaseData::route_last_offset + c] = last;
        for (unsigned r = 0; r <= last; ++r) b[rules::CaseData::route_table_offset + 5 * c + r] = routes[r];
        // City 0 keeps the home currency; the others have rates.
        uint32_t rate = c == 0 ? 0 : 3u * c;
        b[rules::CaseData::city_rate_offset + 3 * c] = static_cast<uint8_t>(rate);
    }
    size_t at = rules::CaseData::marker_table_offset;
    for (uint8_t c = 0; c < fixture_cities; ++c) {
        b[at++] = 0;
        b[at++] = static_cast<uint8_t>(20 * c);
        b[at++] = 0;
        b[at++] = static_cast<uint8_t>(10 + 10 * c);
    }
    // The rest of the random table: a simple mix, with an odd sum.
    unsigned sum = 0;
    size_t table_end = rules::CaseData::random_table_offset + rules::CaseData::random_table_size;
    for (size_t i = rules::CaseData::random_table_offset; i < table_end; ++i) {
        if (i >= at) b[i] = static_cast<uint8_t>((i * 73 + 41) ^ (i >> 3));
        sum += b[i];
    }
    if (sum % 2 == 0) b[table_end - 1] ^= 1;
    t.m().case_data.set_message_directory(static_cast<uint16_t>(table_end));

    std::vector<uint8_t> xa;
    for (unsigned c = 0; c < fixture_cities; ++c) {
        for (unsigned k = 0; k < 4; ++k) {
            std::string name = fixture_landmark(c, k);
            name.resize(15, ' ');
            xa.insert(xa.end(), name.begin(), name.end());
            xa.push_back(0);
        }
    }
    t.folder.write("xa", xa);
}

void set_up_players(Machine& m, uint16_t mode, unsigned players) {
    rules::GameState& g = m.game;
    g.game_mode = mode;
    g.last_player = static_cast<uint16_t>(players - 1);
    g.agent_count = static_cast<uint16_t>(std::min(players + 6, 10u));
    std::memset(g.player_name, ' ', sizeof g.player_name);
    for (unsigned p = 0; p < players; ++p) {
        g.player_name[p][0] = static_cast<uint8_t>('A' + p);
        g.player_name[p][1] = 0;
        g.player_city[p] = static_cast<uint8_t>(p % fixture_cities);
    }
}

}  // namespace testing_support

#include "rules/setup.h"
#include "rules/turns.h"
#include "startup/startup.h"

namespace testing_support {

void start_fixture_game(TestMachine& t, uint16_t mode, unsigned players, uint16_t number) {
    write_fixture_world(t);
    set_up_players(t.m(), mode, players);
    t.m().random_state = number;
    rules::init_game(t.m());
    rules::turn_start(t.m());
}

namespace {
// One screen of the rules, or the spine's new-game-or-quit choice.
rules::Screen run_game_screen(Machine& m, rules::Screen screen) {
    if (screen == rules::Screen::new_game_or_quit) return startup::new_game_or_quit(m);
    return rules::run_screen(m, screen);
}
}  // namespace

rules::Screen run_until_keys_end(Machine& m, rules::Screen first) {
    rules::Screen next = first;
    try {
        while (next != rules::Screen::quit) next = run_game_screen(m, next);
    } catch (const pc::ProgramExit&) {
    }
    return next;
}

rules::Screen step(Machine& m, rules::Screen screen) {
    try {
        return run_game_screen(m, screen);
    } catch (const pc::ProgramExit&) {
        return rules::Screen::quit;
    }
}

void clear_placement(Machine& m) {
    rules::GameState& g = m.game;
    std::memset(g.site_state, 0, sizeof g.site_state);
    std::memset(g.agent_post, 0x7F, sizeof g.agent_post);  // a cell of no city
    std::fill(std::begin(g.agent_tracker), std::end(g.agent_tracker), rules::no_tracker);
    std::memset(g.find_list, 0, sizeof g.find_list);
    g.find_last = rules::empty_find_list;
}

}  // namespace testing_support
