/*
 * Plays visits to a site through scripted keys and checks what they change in the game state: tips
 * from informants, captures, recorded finds, the site menu and the trade of a capture for landmark
 * letters. Each test places its agents and cells by hand in a cleared game, then runs the site
 * screen until the script is used up and reads the state or the screen reached. In the scripts the
 * first key leads to the menu, space moves down a row and enter chooses. The last tests call the
 * letter arithmetic and the letter draw directly, without a screen.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "rules/draw_limit.h"
#include "rules/site_visit.h"
#include "rules_fixture.h"

namespace {

using namespace testing_support;
using rules::Screen;

// Player 0 of a solo game stands at site 0 of city 0 (three sites, home
// currency) with nothing placed; each test puts what it needs there.
struct SiteFixture : ::testing::Test {
    // The order of these members matters: m refers into t, and g into m, and members are
    // initialised in the order they are declared.
    TestMachine t;
    Machine& m = t.m();
    rules::GameState& g = m.game;

    void SetUp() override {
        start_fixture_game(t, rules::mode_solo, 1, 0x3141);
        clear_placement(m);
    }
    Screen visit(const std::string& keys) {
        t.set_keys(keys);
        return run_until_keys_end(m, Screen::site_visit);
    }
};

// Of two agents with the same post the higher-numbered one, 5, is tipped first. The tip sets its
// tracker to player 0 and its age to 0, and uses up the informant in that cell.
TEST_F(SiteFixture, AnInformantTipsOnAnUntrackedAgentWithItsPost) {
    // Two agents share post 4; the informant at cell 0 knows it.
    g.agent_post[3] = 4;
    g.agent_post[5] = 4;
    g.site_state[0] = 4 ^ 0xFF;
    g.site_state[1] = 4 ^ 0xFF;
    visit("x{enter}k");
    EXPECT_EQ(g.agent_tracker[5], 0);
    EXPECT_EQ(g.agent_age[5], 0);
    EXPECT_EQ(g.agent_tracker[3], 0xFFFF);
    EXPECT_EQ(g.site_state[0], 0);

    // The second tip, at the next site, goes to the other agent, even once
    // it is captured.
    g.agent_post[3] |= 0x80;
    // The second informant stands at site 1. Agent 3 now has post 0x84, and the tip must still
    // find it by the post without the 0x80 of a capture.
    g.player_site[0] = 1;
    visit("x{enter}k");
    EXPECT_EQ(g.agent_tracker[3], 0);
    EXPECT_EQ(g.site_state[1], 0);
}

TEST_F(SiteFixture, ATrackedCapturePaysByTheAgeOfTheTip) {
    struct Case {
        uint16_t age;
        uint32_t reward;
    };
    // The reward stays at 1000 up to age 3 and then drops by 100 for each step of age: 900 at 4,
    // 500 at 8, 400 at 9.
    for (Case c : {Case{0, 1000}, Case{3, 1000}, Case{4, 900}, Case{8, 500}, Case{9, 400}}) {
        SCOPED_TRACE(c.age);
        clear_placement(m);
        // Starting from 7 instead of 0 shows that the reward is added to the score and does not
        // replace it.
        rules::write24(g.score[0], 7);
        g.captures[0] = 0;
        g.agent_post[2] = 1;  // city 0, site 1: only the city counts
        g.agent_tracker[2] = 0;
        g.agent_age[2] = c.age;
        g.site_state[0] = rules::site_agent;
        visit("x{enter}k");
        EXPECT_EQ(rules::read24(g.score[0]), 7 + c.reward);
        // A captured agent keeps its post and gains the top bit, so 1 becomes 0x81.
        EXPECT_EQ(g.agent_post[2], 0x81);
        EXPECT_EQ(g.captures[0], 1);
        EXPECT_EQ(g.site_state[0], 0);
    }
}

// Agents 1 and 4 both have posts in city 0, and agent 1 is taken although the post of agent 4 is
// the very site visited. Unlike a tracked capture, this one asks first, hence the Y in the script,
// and it costs 10 and adds nothing to the score.
TEST_F(SiteFixture, APaidCaptureTakesTheLowestNumberedAgentOfTheCity) {
    g.agent_post[1] = 2;
    g.agent_post[4] = 0;
    g.agent_tracker[4] = 1;  // tracked by another player: no tracked capture for player 0
    g.agent_post[6] = 3;     // city 1
    g.site_state[0] = rules::site_agent;
    g.budget[0] = 10;  // exactly enough
    visit("x{enter}Yk");
    EXPECT_EQ(g.agent_post[1], 0x82);
    EXPECT_EQ(g.agent_post[4], 0);
    EXPECT_EQ(g.agent_tracker[1], 0xFFFF);
    EXPECT_EQ(g.budget[0], 0);
    EXPECT_EQ(g.captures[0], 1);
    EXPECT_EQ(rules::read24(g.score[0]), 0u);
    EXPECT_EQ(g.site_state[0], 0);
}

TEST_F(SiteFixture, APaidCaptureIsRefusedOrDeclinedWithoutChange) {
    g.agent_post[1] = 2;
    g.site_state[0] = rules::site_agent;
    // A budget of 9 is one short of the price, so no question is asked and the script has no
    // answer for it. With 30 the question comes and n declines it.
    for (auto [budget, keys] : {std::pair<uint8_t, const char*>{9, "x{enter}k"}, {30, "x{enter}nk"}}) {
        g.budget[0] = budget;
        visit(keys);
        EXPECT_EQ(g.budget[0], budget);
        EXPECT_EQ(g.agent_post[1], 2);
        EXPECT_EQ(g.captures[0], 0);
        EXPECT_EQ(g.site_state[0], rules::site_agent);
    }
}

TEST_F(SiteFixture, AFindIsRecordedWhenTheMenuShowsAndKeptWhenLeaving) {
    g.site_state[0] = rules::site_find_unseen;
    EXPECT_EQ(visit("x{space}{space}{space}{enter}"), Screen::travel_screen);
    EXPECT_EQ(g.site_state[0], rules::site_find_known);
    // find_last is the index of the newest find and is 0xFF in a new game, so 0 means that exactly
    // one is recorded.
    EXPECT_EQ(g.find_last, 0);
    EXPECT_EQ(g.find_list[0], m.case_data.site_code(0));
    // Seen again, it is a known find: nothing is recorded twice.
    visit("x");
    EXPECT_EQ(g.find_last, 0);
}

TEST_F(SiteFixture, TheMenuListsTheOtherSitesAndWraps) {
    g.player_site[0] = 1;
    visit("x");
    // The rows are the current site, the two other sites and the leave row, numbered 0 to 3.
    // site_choices holds only the other sites, so with the player at site 1 it reads 0, 2.
    EXPECT_EQ(m.rules.site_menu_last_row, 3);
    EXPECT_EQ(m.rules.site_choices[0], 0);
    EXPECT_EQ(m.rules.site_choices[1], 2);
    // Row 2 is site 2.
    EXPECT_EQ(visit("x{space}{space}{enter}"), Screen::site_visit);
    EXPECT_EQ(g.player_site[0], 2);

    // City 5 has one site: the site and the leave row.
    g.player_city[0] = 5;
    run_until_keys_end(m, Screen::turn_start);
    visit("x{space}{space}");
    EXPECT_EQ(m.rules.site_menu_last_row, 1);
    // Two presses of space go from row 0 to row 1 and, past the last row, back to 0.
    EXPECT_EQ(m.rules.site_menu_row, 0);
}

TEST_F(SiteFixture, EscapeGoesToTheStatusScreen) {
    EXPECT_EQ(visit("x{esc}"), Screen::status_screen);
}

struct RedeemFixture : SiteFixture {
    // Builds the state just before a trade: player 0 has one capture, a known find at site 0, and
    // a landmark whose letters are all hidden. The name may have at most 15 characters, because
    // byte 15 is then overwritten with the closing zero.
    void place(const char* name, unsigned players, uint8_t pool) {
        start_fixture_game(t, players == 1 ? rules::mode_solo : rules::mode_competitive, players, 0x2718);
        clear_placement(m);
        std::memset(g.landmark_name[0], ' ', 15);
        std::memcpy(g.landmark_name[0], name, std::strlen(name));
        g.landmark_name[0][15] = 0;
        uint8_t letters = 0;
        // Byte 15 is zero, not a space, so this loop would mark it as a hidden letter. The test j
        // < 15 keeps it out of the count, and the line after the loop puts the zero back.
        for (unsigned j = 0; j < 16; ++j) {
            g.landmark_shown[0][j] = g.landmark_name[0][j] == ' ' ? ' ' : '-';
            if (g.landmark_name[0][j] != ' ' && j < 15) ++letters;
        }
        g.landmark_shown[0][15] = 0;
        g.landmark_length[0] = g.landmark_hidden[0] = letters;
        g.letters_pool = pool;
        g.captures[0] = 1;
        g.site_state[0] = rules::site_find_known;
        g.find_list[0] = m.case_data.site_code(0);
        g.find_last = 0;
    }
    // Counts the letters that show and checks that each stands at its own position in the name.
    // Spaces are visible from the start and are not counted. The name must not contain a dash
    // itself, as that would read as hidden.
    unsigned revealed() const {
        unsigned n = 0;
        for (unsigned j = 0; j < 15; ++j) {
            if (g.landmark_shown[0][j] == '-') continue;
            EXPECT_EQ(g.landmark_shown[0][j], g.landmark_name[0][j]) << j;
            if (g.landmark_name[0][j] != ' ') ++n;
        }
        return n;
    }
};

// 10 hidden letters times 3 players over a pool of 10 gives 3. The trade takes one from the pool,
// spends the capture, empties the cell and sets the top bit of the entry in the find list.
TEST_F(RedeemFixture, ThreeCompetitorsTenLettersAndAPoolOfTenRevealThree) {
    place("ABCDEFGHIJ", 3, 10);
    visit("x{enter}k");
    EXPECT_EQ(revealed(), 3u);
    EXPECT_EQ(g.landmark_hidden[0], 7);
    EXPECT_EQ(g.letters_pool, 9);
    EXPECT_EQ(g.captures[0], 0);
    EXPECT_EQ(g.find_list[0], 0x80 | m.case_data.site_code(0));
    EXPECT_EQ(g.site_state[0], 0);
}

TEST_F(RedeemFixture, APoolOfOneRevealsEveryLetterAndNeverASpace) {
    place("A B C D E", 1, 1);
    visit("x{enter}k");
    EXPECT_EQ(revealed(), 5u);
    EXPECT_EQ(g.landmark_hidden[0], 0);
    EXPECT_EQ(std::memcmp(g.landmark_shown[0], g.landmark_name[0], 16), 0);
}

// With nothing to reveal the pool stays at 5, but the capture and the find are used up all the
// same.
TEST_F(RedeemFixture, NoHiddenLettersLeftStillSpendsTheCapture) {
    place("ABC", 1, 5);
    std::memcpy(g.landmark_shown[0], g.landmark_name[0], 16);
    g.landmark_hidden[0] = 0;
    visit("x{enter}k");
    EXPECT_EQ(g.captures[0], 0);
    EXPECT_EQ(g.letters_pool, 5);
    EXPECT_EQ(g.site_state[0], 0);
}

TEST(LetterSharing, IsTheHiddenLettersTimesTheFactorOverThePoolRoundedUp) {
    struct Case {
        uint8_t hidden, factor, pool, count;
    };
    // Rounding up means 9 * 1 / 4 = 2.25 gives 3, and 5 * 1 / 10 = 0.5 still gives 1. The result
    // is capped at the hidden letters: 15 * 6 / 2 = 45 gives 15.
    for (Case c : {Case{10, 3, 10, 3}, Case{10, 1, 10, 1}, Case{5, 1, 10, 1}, Case{9, 1, 4, 3},
                   Case{12, 1, 7, 2}, Case{7, 1, 1, 7}, Case{15, 6, 2, 15}, Case{3, 6, 10, 2}}) {
        EXPECT_EQ(rules::letters_to_reveal(c.hidden, c.factor, c.pool), c.count)
            << int(c.hidden) << " x " << int(c.factor) << " / " << int(c.pool);
    }
}

TEST(LetterSharing, TheDrawLandsOnlyOnHiddenLettersAndGivesUpWhenItNeverCan) {
    TestMachine t;
    write_fixture_world(t);
    Machine& m = t.m();
    uint8_t shown[16] = "AB-D E-G-      ";
    // The dashes stand at 2, 6 and 8. Many starting states are tried, since a single one could
    // reach a dash by luck on its first draw.
    for (uint16_t s = 0; s < 2000; s += 7) {
        m.random_state = s;
        uint8_t at = rules::draw_letter_position(m, shown);
        EXPECT_TRUE(at == 2 || at == 6 || at == 8) << int(at);
    }
    // A table of zeros keeps the value: a state whose low four bits are 15
    // never draws again.
    auto table = rules::CaseData::random_table_offset;
    std::fill(m.case_data.bytes.begin() + table, m.case_data.bytes.begin() + table + 256, 0);
    m.random_state = 0x000F;
    EXPECT_THROW(rules::draw_letter_position(m, shown), rules::EndlessDraw);
}

}  // namespace
