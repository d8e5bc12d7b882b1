#include <gtest/gtest.h>

#include "rules/money.h"
#include "rules/turns.h"
#include "rules_fixture.h"
#include "text/fields.h"

namespace {

using namespace testing_support;
using rules::Screen;

// Player 0 of a solo game; city 0 of the fixture keeps the home currency
// (rate 0), city c > 0 has the rate 3c.
struct MoneyFixture : ::testing::Test {
    TestMachine t;
    Machine& m = t.m();
    rules::GameState& g = m.game;
    void SetUp() override { start_fixture_game(t, rules::mode_solo, 1, 0x2718); }
    void stand_in(uint8_t city, uint8_t budget) {
        g.player_city[0] = city;
        g.budget[0] = budget;
        rules::turn_start(m);
    }
};

TEST_F(MoneyFixture, TheBudgetInTheCitysCurrency) {
    struct Case {
        uint8_t city, budget;
        uint32_t money;
        bool rate;
    };
    // One unit of the home currency is worth 10; elsewhere it is worth the
    // city's rate.
    for (Case c : {Case{0, 41, 410, false}, Case{0, 1, 10, false}, Case{1, 41, 123, true}, Case{11, 16, 528, true}}) {
        stand_in(c.city, c.budget);
        m.messages.field_selector = 0;
        EXPECT_EQ(rules::local_money(m), c.rate) << int(c.city);
        EXPECT_EQ(rules::read24(g.number_register), c.money) << int(c.city);
        EXPECT_EQ(m.messages.field_selector, text::field_number);
    }
}

}  // namespace
