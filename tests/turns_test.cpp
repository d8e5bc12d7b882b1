#include <gtest/gtest.h>

#include "graphics/display_geometry.h"
#include "picture_support.h"
#include "support/screen_capture.h"
#include "rules/totals.h"
#include "rules/screen_places.h"
#include "rules/turns.h"
#include "rules_fixture.h"

namespace {

using namespace testing_support;
using rules::Screen;

TEST(NextTurn, SkipsRetiredPlayersAndCountsARoundWhenTheOrderWraps) {
    TestMachine t;
    start_fixture_game(t, rules::mode_competitive, 3, 0x0042);
    rules::GameState& g = t.m().game;
    g.player_active[0] = 0;
    g.current_player = 2;
    g.round_count = 254;
    EXPECT_EQ(rules::next_turn(t.m()), Screen::turn_start);
    EXPECT_EQ(g.current_player, 1);
    EXPECT_EQ(g.round_count, 255);
    rules::next_turn(t.m());
    EXPECT_EQ(g.current_player, 2);
    EXPECT_EQ(g.round_count, 255);
    // The count holds at its top, and with it the round charge of every total.
    uint32_t total = rules::player_total(t.m());
    rules::next_turn(t.m());
    rules::next_turn(t.m());
    EXPECT_EQ(g.round_count, 255);
    EXPECT_EQ(rules::player_total(t.m()), total);
}

TEST(NextTurn, AgesTrackedUncapturedTipsByOneRoundUpToNine) {
    TestMachine t;
    start_fixture_game(t, rules::mode_team, 2, 0x0042);
    Machine& m = t.m();
    rules::GameState& g = m.game;
    clear_placement(m);
    struct Agent {
        uint8_t post;
        uint16_t tracker, age, aged;
    };
    const Agent agents[] = {
        {4, 0, 0, 1},        // tracked: one round older
        {5, 1, 8, 9},        // reaches the cap
        {6, 1, 9, 9},        // stays at the cap
        {0x84, 0, 3, 3},     // captured: no longer ages
        {7, 0xFFFF, 5, 5},   // nobody tracks it
    };
    for (unsigned k = 0; k < 5; ++k) {
        g.agent_post[k] = agents[k].post;
        g.agent_tracker[k] = agents[k].tracker;
        g.agent_age[k] = agents[k].age;
    }
    g.current_player = 0;
    rules::next_turn(m);  // player 1: no round end yet
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(g.agent_age[k], agents[k].age) << k;
    rules::next_turn(m);
    for (unsigned k = 0; k < 5; ++k) EXPECT_EQ(g.agent_age[k], agents[k].aged) << k;
    EXPECT_EQ(g.round_count, 1);
}

struct TravelFixture : ::testing::Test {
    TestMachine t;
    Machine& m = t.m();
    void SetUp() override { start_fixture_game(t, rules::mode_solo, 1, 0x0A0B); }
    Screen travel(const std::string& keys) {
        t.set_keys(keys);
        return step(m, Screen::travel_menu);
    }
};

TEST_F(TravelFixture, EnterOnADestinationMovesThePlayerAndEndsTheTurn) {
    // City 0's routes lead to 1, 5 and 7: items 1 to 3.
    EXPECT_EQ(travel("{space}{space}{enter}"), Screen::next_turn);
    EXPECT_EQ(m.game.player_city[0], 5);
}

TEST(TravelScreen, ThePlayersCityIsMarkedWithTheSamePatternOnEitherCard) {
    // On a white map, city 0's marker (seed 0, 10) fills the map with
    // pattern 0x32, white and magenta, on both cards: the map's own pixels
    // are what make it show on the Hercules card.
    struct Case {
        pc::MachineKind kind;
        unsigned even_pixel, odd_pixel;  // the pixels at (1, 20) and (1, 21)
    };
    for (Case c : {Case{pc::MachineKind::cga, 3, 2}, Case{pc::MachineKind::hercules, 3, 2}}) {
        TestMachine t("", c.kind);
        Machine& m = t.m();
        graphics::select_adapter(m, c.kind == pc::MachineKind::hercules);
        graphics::enter_graphics_mode(m);
        start_fixture_game(t, rules::mode_solo, 1, 0x0A0B);
        const uint8_t white_map[] = {0x60, 0x00, 0xF3, 0x00};
        std::copy(std::begin(white_map), std::end(white_map), m.pictures.map_picture.begin());
        rules::turn_start(m);
        t.set_keys("");
        step(m, Screen::travel_menu);
        EXPECT_EQ(picture_support::pixel(m, 1, 20), c.even_pixel) << int(c.kind);
        EXPECT_EQ(picture_support::pixel(m, 1, 21), c.odd_pixel) << int(c.kind);
    }
}

TEST_F(TravelFixture, TheMarkWrapsAndTheItemsSitInTwoColumns) {
    travel("{space}{space}{space}{space}");
    EXPECT_EQ(m.rules.travel_item, 0);
    EXPECT_EQ(m.rules.travel_last_item, 3);
    auto rows = support::screen_text(m.pc);
    EXPECT_EQ(rows[21][0], '>');
    EXPECT_EQ(rows[21][20], ' ');
    EXPECT_EQ(rules::places::travel_item(3).row, 22);
    EXPECT_EQ(rules::places::travel_item(3).column, 20);
}

TEST_F(TravelFixture, KeysChooseTheNextScreen) {
    struct Case {
        const char* keys;
        Screen next;
    };
    for (Case c : {Case{"{enter}", Screen::site_visit}, Case{"{esc}", Screen::status_screen},
                   Case{"{ctrl-t}{esc}", Screen::status_screen}, Case{"4{enter}", Screen::site_visit},
                   Case{"s{esc}", Screen::travel_screen}, Case{"R{esc}", Screen::travel_screen},
                   Case{"qz{esc}", Screen::status_screen}}) {
        EXPECT_EQ(travel(c.keys), c.next) << c.keys;
        EXPECT_EQ(m.game.player_city[0], 0);
    }
}

TEST_F(TravelFixture, TheHiddenKeysShowAndSetTheGameNumber) {
    m.game.game_number = 0x0A0B;
    travel("4%");
    EXPECT_EQ(support::screen_text(m.pc)[20].substr(0, 4), "0A0B");
    // '5' '&' and four digits set the game up again from that number.
    EXPECT_EQ(travel("5&00FF{enter}"), Screen::turn_start);
    EXPECT_EQ(m.game.game_number, 0x00FF);
    travel("{ctrl-u}&1a2b{enter}");
    EXPECT_EQ(m.game.game_number, 0xFFFF);
}

}  // namespace
