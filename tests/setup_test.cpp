/*
 * Starts new games from chosen random states and checks what init_game leaves in the game state:
 * starting values, the cells of agents, informants and finds, and the hideout and landmark of each
 * case. A placement test writes the fixture world first, then sets up the players, then sets
 * random_state, and only then calls init_game, which takes its draws from that state and the
 * random table in the case data. Overwriting that table with one repeated value gives draws that
 * cannot end, which the rules must give up on and the table check must find beforehand. Copying a
 * typed player name is tested on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "tools/world_compiler/draw_check.h"
#include "rules/draw_limit.h"
#include "rules/setup.h"
#include "rules_fixture.h"

namespace {

using namespace testing_support;

struct Config {
    uint16_t mode;
    unsigned players;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of Config. Without it a failure would show the raw bytes of the struct.
void PrintTo(const Config& c, std::ostream* out) {
    *out << (c.mode == rules::mode_solo ? "solo" : c.mode == rules::mode_team ? "team" : "competitive") << " of "
         << c.players;
}

class Placement : public ::testing::TestWithParam<Config> {};

// For many game numbers: the initial values, and the invariants the rules
// rely on (distinct cells, agents' hiding places in their own city,
// informants that know an agent, hideouts and landmarks of the cases).
TEST_P(Placement, KeepsEveryInvariantOfANewGame) {
    Config config = GetParam();
    TestMachine t;
    write_fixture_world(t);
    Machine& m = t.m();
    // A reference, not a copy, so it shows the new game after each init_game in the loop.
    const rules::GameState& g = m.game;
    for (uint16_t number : {0x0000, 0x1234, 0x8001, 0xFFFF, 0x7E3C}) {
        set_up_players(m, config.mode, config.players);
        // Set after the players and right before init_game, because the value found there becomes
        // the game number checked below.
        m.random_state = number;
        rules::init_game(m);
        SCOPED_TRACE(number);
        unsigned agents = g.agent_count;
        EXPECT_EQ(g.game_number, number);
        EXPECT_EQ(g.letters_pool, agents);
        EXPECT_EQ(g.find_last, 0xFF);
        EXPECT_EQ(g.round_count, 0);
        EXPECT_EQ(g.current_player, 0);
        for (unsigned p = 0; p < config.players; ++p) {
            // The starting budget shrinks as players join: 41 for one player, 31 for three, 16 for
            // six.
            EXPECT_EQ(g.budget[p], 46 - 5 * config.players);
            EXPECT_EQ(g.player_active[p], 1);
            EXPECT_EQ(g.arrest_tries[p], 3);
            EXPECT_EQ(g.captures[p], 0);
        }
        // The 96 cells are three per city, and zero means empty. Each agent accounts for three
        // used cells: one of value 1 where it hides, one of value 2 and one informant. Had two
        // things landed on the same cell, the count would fall short of 3 * agents.
        unsigned used = static_cast<unsigned>(std::count_if(g.site_state, g.site_state + 96, [](uint8_t s) { return s != 0; }));
        EXPECT_EQ(used, 3 * agents);
        for (unsigned cell = 0; cell < 96; ++cell)
            if (g.site_state[cell] != 0) {
                // A city may have fewer than three sites, so a used cell must not lie past the
                // last site of its city. Cell 16, for example, is site 1 of city 5.
                EXPECT_LE(cell % 3, m.case_data.site_last(cell / 3)) << "cell " << cell;
            }
        for (unsigned c = 0; c < fixture_cities; ++c) {
            // Cells that hold 1 do not say which agent hides there, so the comparison is by
            // number: as many hiding cells in a city as agents whose post lies in it.
            unsigned hiding = static_cast<unsigned>(std::count(g.site_state + 3 * c, g.site_state + 3 * c + 3, 1));
            unsigned posted = static_cast<unsigned>(
                std::count_if(g.agent_post, g.agent_post + agents, [c](uint8_t p) { return p / 3 == c; }));
            EXPECT_EQ(hiding, posted) << "city " << c;
        }
        for (unsigned k = 0; k < agents; ++k) {
            // An informant cell holds the post of its agent with every bit flipped, so post 4 is
            // stored as 0xFB. Agents may share a post, and then there must be as many such cells
            // as agents sharing it; hence the count is compared with with_post and not with 1.
            uint8_t informant = static_cast<uint8_t>(g.agent_post[k] ^ 0xFF);
            unsigned with_post = static_cast<unsigned>(std::count(g.agent_post, g.agent_post + agents, g.agent_post[k]));
            EXPECT_EQ(std::count(g.site_state, g.site_state + 96, informant), with_post);
            EXPECT_EQ(g.agent_tracker[k], 0xFFFF);
        }
        EXPECT_EQ(std::count(g.site_state, g.site_state + 96, 2), agents);
        // A team works on a single case, while in the other modes each player has one.
        unsigned cases = config.mode == rules::mode_team ? 1 : config.players;
        for (unsigned c = 0; c < cases; ++c) {
            EXPECT_LT(g.hideout_city[c], fixture_cities);
            std::string name(reinterpret_cast<const char*>(g.landmark_name[c]));
            // Cuts only the padding at the end and keeps the spaces inside a name. For a name of
            // nothing but spaces the search gives npos, npos + 1 wraps to 0, and the empty result
            // matches no landmark.
            std::string trimmed = name.substr(0, name.find_last_not_of(' ') + 1);
            bool known = false;
            for (unsigned k = 0; k < 4; ++k) known = known || trimmed == fixture_landmark(g.hideout_city[c], k);
            EXPECT_TRUE(known) << name;
            EXPECT_EQ(g.landmark_length[c], std::count_if(name.begin(), name.end(), [](char ch) { return ch != ' '; }));
            EXPECT_EQ(g.landmark_hidden[c], g.landmark_length[c]);
            // Letters start as dashes, but spaces show from the beginning, which is why the length
            // above counts only characters that are not spaces.
            for (unsigned j = 0; j < 15; ++j) EXPECT_EQ(g.landmark_shown[c][j], name[j] == ' ' ? ' ' : '-');
            EXPECT_EQ(g.landmark_shown[c][15], 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, Placement,
                         ::testing::Values(Config{rules::mode_solo, 1}, Config{rules::mode_team, 2},
                                           Config{rules::mode_team, 6}, Config{rules::mode_competitive, 3},
                                           Config{rules::mode_competitive, 6}));

TEST(Placement, TheSameGameNumberGivesTheSamePlacement) {
    TestMachine t;
    write_fixture_world(t);
    Machine& m = t.m();
    set_up_players(m, rules::mode_competitive, 4);
    m.random_state = 0x4C2A;
    rules::init_game(m);
    rules::GameState first = m.game;
    m.random_state = 0x0101;
    rules::init_game(m);
    // The game in between must differ. This shows that the comparison can fail, and that the third
    // game does not owe its match to what the first one left behind.
    EXPECT_NE(std::memcmp(&first, &m.game, sizeof first), 0);
    m.random_state = 0x4C2A;
    rules::init_game(m);
    EXPECT_EQ(std::memcmp(&first, &m.game, sizeof first), 0);
}

TEST(Placement, TheCasesAreDrawnFromTheHighestDown) {
    // With three competitors the hideout of case 2 is drawn first: the draws
    // after the agents are case 2's city, its landmark, then case 1's...
    TestMachine t;
    write_fixture_world(t);
    Machine& m = t.m();
    set_up_players(m, rules::mode_competitive, 3);
    m.random_state = 0x2222;
    rules::init_game(m);
    rules::GameState three = m.game;
    // With the same number and player count, the draws for the agents repeat. The team game has
    // only case 0, which therefore takes the draws that gave the competitive game its case 2.
    set_up_players(m, rules::mode_team, 3);
    m.random_state = 0x2222;
    rules::init_game(m);
    EXPECT_EQ(m.game.hideout_city[0], three.hideout_city[2]);
    EXPECT_EQ(std::memcmp(m.game.landmark_name[0], three.landmark_name[2], 16), 0);
}

TEST(Placement, ADrawThatCanNeverSucceedGivesUpInsteadOfHanging) {
    // A table of zeros never changes the generator's value: the city draw
    // repeats one value for ever.
    TestMachine t;
    write_fixture_world(t);
    Machine& m = t.m();
    auto table = rules::CaseData::random_table_offset;
    std::fill(m.case_data.bytes.begin() + table, m.case_data.bytes.begin() + table + 256, 0);
    set_up_players(m, rules::mode_solo, 1);
    m.random_state = 0x00FF;  // value 0xFF: city 31, beyond the twelve
    // The exception also lets the test itself finish; a draw without a limit would loop here.
    EXPECT_THROW(rules::init_game(m), rules::EndlessDraw);
}

TEST(Setup, CopyPlayerNameTakesUpToSevenCharactersAndEndsThem) {
    TestMachine t;
    Machine& m = t.m();
    std::memset(m.game.player_name, ' ', sizeof m.game.player_name);
    std::memcpy(m.line.bytes.data(), "Bob\rxyz", 8);
    // Players are counted from 1 here, so player 2 fills entry 1. The copy stops at the carriage
    // return and writes a zero in its place; the spaces behind it show that the rest of the entry
    // is left alone.
    rules::copy_player_name(m, 2);
    EXPECT_EQ(std::memcmp(m.game.player_name[1], "Bob\0    ", 8), 0);
    std::memcpy(m.line.bytes.data(), "Abcdefg\r", 8);
    rules::copy_player_name(m, 6);
    // Seven letters and the zero fill the eight bytes of the entry completely.
    EXPECT_EQ(std::memcmp(m.game.player_name[5], "Abcdefg\0", 8), 0);
    EXPECT_EQ(std::memcmp(m.game.player_name[4], "        ", 8), 0);
}

}  // namespace

namespace {

TEST(DrawCheck, ProvesASoundTableAndFindsAnEndlessDraw) {
    testing_support::TestMachine t;
    testing_support::write_fixture_world(t);
    // A copy of the case data, so the table can be overwritten without touching the machine.
    rules::CaseData data = t.m().case_data;
    EXPECT_EQ(data_tools::endless_draw_fault(data), std::nullopt);
    // A table of twos moves the generator's value by even steps only: from
    // an even state the odd positions are never drawn.
    auto table = rules::CaseData::random_table_offset;
    std::fill(data.bytes.begin() + table, data.bytes.begin() + table + 256, 2);
    auto fault = data_tools::endless_draw_fault(data);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("never"), std::string::npos) << *fault;
}

TEST(Placement, EveryCityDrawsEachOfItsFourLandmarks) {
    TestMachine t;
    write_fixture_world(t);
    Machine& m = t.m();
    set_up_players(m, rules::mode_competitive, 6);
    bool seen[fixture_cities][4] = {};
    // The largest state is 599 * 97 + 5 = 58108, which fits in 16 bits, so the 600 games start
    // from 600 different states. With six cases each they draw 3600 landmarks, enough for every
    // one to turn up.
    for (unsigned number = 0; number < 600; ++number) {
        m.random_state = static_cast<uint16_t>(number * 97 + 5);
        rules::init_game(m);
        // last_player is an index, so the loop includes it; in a competitive game each player has
        // a case.
        for (unsigned c = 0; c <= m.game.last_player; ++c) {
            std::string name(reinterpret_cast<const char*>(m.game.landmark_name[c]));
            name = name.substr(0, name.find_last_not_of(' ') + 1);
            for (unsigned k = 0; k < 4; ++k)
                if (name == fixture_landmark(m.game.hideout_city[c], k)) seen[m.game.hideout_city[c]][k] = true;
        }
    }
    for (unsigned city = 0; city < fixture_cities; ++city)
        for (unsigned k = 0; k < 4; ++k) EXPECT_TRUE(seen[city][k]) << "city " << city << ", landmark " << k;
}

}  // namespace
