#include <gtest/gtest.h>

#include "text/console.h"

#include <cstring>

#include "support/screen_capture.h"
#include "rules/end_of_case.h"
#include "rules/setup.h"
#include "rules/totals.h"
#include "rules_fixture.h"
#include "test_world.h"

namespace {

using namespace testing_support;
using rules::Screen;

TEST(PlayerTotal, AddsBudgetAndCapturesAndChargesTheRounds) {
    TestMachine t;
    start_fixture_game(t, rules::mode_solo, 1, 0x0001);
    Machine& m = t.m();
    rules::GameState& g = m.game;
    g.round_count = 10;
    EXPECT_EQ(rules::player_total(m), 2544u);  // 64 x 41 - 80
    EXPECT_EQ(rules::read24(g.number_register), 2544u);
    g.captures[0] = 2;
    rules::write24(g.score[0], 1000);
    EXPECT_EQ(rules::player_total(m), 2544u + 1024 + 1000);
}

TEST(PlayerTotal, NeverWrapsBelowZeroOrPast24Bits) {
    TestMachine t;
    start_fixture_game(t, rules::mode_solo, 1, 0x0001);
    Machine& m = t.m();
    rules::GameState& g = m.game;
    g.budget[0] = 0;
    g.round_count = 200;
    EXPECT_EQ(rules::player_total(m), 0u);
    rules::write24(g.score[0], 0xFFFFF0);
    g.budget[0] = 200;
    g.round_count = 0;
    EXPECT_EQ(rules::player_total(m), 0xFFFFFFu);
}

TEST(PlayerTotal, InTeamModeSumsEveryPlayerWithTheRoundChargeEachTime) {
    TestMachine t;
    start_fixture_game(t, rules::mode_team, 3, 0x0001);
    Machine& m = t.m();
    rules::GameState& g = m.game;
    g.round_count = 4;
    g.current_player = 2;
    g.player_active[1] = 0;  // active or not, every player counts
    rules::write24(g.score[1], 500);
    EXPECT_EQ(rules::player_total(m), 3u * (64 * 31 - 32) + 500);
}

TEST(LetterBonus, Is1750OverTheLengthRounded) {
    const uint32_t table[] = {250, 219, 194, 175, 159, 146, 135, 125, 117};
    for (uint8_t length = 7; length <= 15; ++length) EXPECT_EQ(rules::letter_bonus(length), table[length - 7]);
    EXPECT_EQ(rules::letter_bonus(6), 292u);
    EXPECT_EQ(rules::letter_bonus(4), 438u);
    EXPECT_EQ(rules::letter_bonus(1), 1750u);
    EXPECT_EQ(rules::letter_bonus(0), 0u);
}

struct EndFixture : ::testing::Test {
    TestMachine t;
    Machine& m = t.m();
    rules::GameState& g = m.game;
    void end_case(uint16_t mode, unsigned players, uint8_t won, const std::string& keys) {
        start_fixture_game(t, mode, players, 0x5A5A);
        m.rules.case_won = won;
        t.set_keys(keys);
    }
};

TEST_F(EndFixture, AWinOnTheFirstTryWithAHiddenSevenLetterName) {
    end_case(rules::mode_solo, 1, 1, "kk");  // the total, then the final list
    g.landmark_length[0] = g.landmark_hidden[0] = 7;
    g.round_count = 2;
    EXPECT_EQ(step(m, Screen::end_of_case), Screen::enter_high_scores);
    EXPECT_EQ(rules::read24(g.score[0]), 1536u + 1750 + 64 * 41 - 16);
    EXPECT_EQ(g.player_active[0], 0);
    EXPECT_EQ(std::memcmp(g.landmark_shown[0], g.landmark_name[0], 16), 0);
}

TEST_F(EndFixture, ALostCaseEarnsNoBonusButKeepsBudgetAndCaptures) {
    end_case(rules::mode_solo, 1, 0, "kk");
    g.arrest_tries[0] = 0;
    g.captures[0] = 1;
    EXPECT_EQ(step(m, Screen::end_of_case), Screen::enter_high_scores);
    EXPECT_EQ(g.landmark_hidden[0], 0);
    EXPECT_EQ(rules::read24(g.score[0]), 64u * 41 + 512);
}

TEST_F(EndFixture, ACompetitorRetiresAndTheOthersPlayOn) {
    end_case(rules::mode_competitive, 3, 1, "k");
    g.current_player = 1;
    EXPECT_EQ(step(m, Screen::end_of_case), Screen::next_turn);
    EXPECT_EQ(g.player_active[1], 0);
    EXPECT_EQ(g.player_active[0], 1);
}

TEST_F(EndFixture, NothingOfAnEndedCaseStaysBesideTheNextTurnsPicture) {
    end_case(rules::mode_competitive, 2, 1, "k");
    // Text wherever the end of the case may have put it.
    for (uint8_t row = 0; row < 25; ++row) {
        text::set_cursor(m, row, 0);
        for (int col = 0; col < 39; ++col) text::put_char(m, 'X');
    }
    EXPECT_EQ(step(m, Screen::end_of_case), Screen::next_turn);
    EXPECT_EQ(step(m, Screen::next_turn), Screen::turn_start);
    step(m, Screen::turn_start);
    auto rows = support::screen_text(m.pc);
    for (unsigned row = 0; row < 20; ++row) EXPECT_EQ(rows[row].find('X'), std::string::npos) << row << ": " << rows[row];
}

TEST_F(EndFixture, ATeamCaseCollectsTheJointTotalInPlayerZero) {
    end_case(rules::mode_team, 2, 1, "k");
    g.current_player = 1;
    g.arrest_tries[0] = 2;
    uint32_t letters = g.landmark_hidden[0] * rules::letter_bonus(g.landmark_length[0]);
    EXPECT_EQ(step(m, Screen::end_of_case), Screen::enter_high_scores);
    EXPECT_EQ(g.current_player, 0);
    EXPECT_EQ(rules::read24(g.score[0]), 1024u + letters + 2 * 64 * 36);
    EXPECT_EQ(g.player_active[1], 1);
}

TEST(Summary, TenFindsLeaveTheCapturesAndTheTotalBelowThem) {
    TestMachine t;
    install_test_world(t);
    Machine& m = t.m();
    set_up_players(m, rules::mode_competitive, 4);
    m.random_state = 0x1357;
    rules::init_game(m);
    rules::GameState& g = m.game;
    const uint8_t codes[10] = {0, 1, 2, 3, 4, 5, 6, 7, 50, 0x80 | 1};
    std::memcpy(g.find_list, codes, 10);
    g.find_last = 9;
    t.set_keys("k");
    rules::summary_screen(m);
    auto rows = support::screen_text(m.pc);
    EXPECT_EQ(rows[17].substr(0, 10), " Hotel key");
    EXPECT_EQ(rows[17].substr(20, 14), " Museum ticket");
    EXPECT_EQ(rows[21].substr(0, 11), " Star chart");
    EXPECT_EQ(rows[21].substr(20, 14), "*Museum ticket");
    EXPECT_EQ(rows[22].substr(0, 14), "Captures: none");
    EXPECT_EQ(rows[23].substr(0, 11), "Total: " + std::to_string(64 * 26));
}

TEST(Summary, FewerFindsKeepTheCapturesOnRow21AndTheTotalIsTheSoundOne) {
    TestMachine t;
    install_test_world(t);
    Machine& m = t.m();
    set_up_players(m, rules::mode_solo, 1);
    rules::init_game(m);
    m.game.budget[0] = 0;
    m.game.captures[0] = 2;
    m.game.round_count = 200;  // 1024 - 1600: below zero, it shows as 0
    t.set_keys("k");
    rules::summary_screen(m);
    auto rows = support::screen_text(m.pc);
    EXPECT_EQ(rows[21].substr(0, 11), "Captures: 2");
    EXPECT_EQ(rows[22].substr(0, 8), "Total: 0");
}

}  // namespace
