#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "rules/save_restore.h"
#include "rules_fixture.h"

namespace {

using namespace testing_support;

std::vector<uint8_t> bytes_of(const rules::GameState& g) {
    auto b = g.bytes();
    return {b.begin(), b.end()};
}

struct SaveFixture : ::testing::Test {
    TestMachine t;
    Machine& m = t.m();
    void SetUp() override { start_fixture_game(t, rules::mode_competitive, 3, 0x7777); }
    void save(const std::string& keys) {
        t.set_keys(keys);
        try {
            rules::save_prompt(m);
        } catch (const pc::ProgramExit&) {
        }
    }
    rules::RestoreResult restore(const std::string& keys) {
        t.set_keys(keys);
        return rules::restore_prompt(m);
    }
};

TEST_F(SaveFixture, SavingCreatesAMissingSlotAndLeavesNoTemporary) {
    save("2");
    EXPECT_EQ(t.folder.read("g2"), bytes_of(m.game));
    auto names = t.folder.names();
    EXPECT_TRUE(std::find(names.begin(), names.end(), "g2") != names.end());
    for (const auto& name : names) EXPECT_TRUE(name == "g2" || name.size() == 2) << name;  // no temporary
    EXPECT_FALSE(t.folder.exists("g1"));
}

TEST_F(SaveFixture, SavingKeepsTheBytesAfterTheRecord) {
    std::vector<uint8_t> old(600, 0xAB);
    t.folder.write("g3", old);
    save("3");
    auto stored = t.folder.read("g3");
    ASSERT_EQ(stored.size(), 600u);
    EXPECT_TRUE(std::equal(stored.begin(), stored.begin() + 484, bytes_of(m.game).begin()));
    EXPECT_TRUE(std::all_of(stored.begin() + 484, stored.end(), [](uint8_t b) { return b == 0xAB; }));
}

TEST_F(SaveFixture, EscapeCancelsAndOtherKeysAreIgnored) {
    save("04{esc}1");
    EXPECT_FALSE(t.folder.exists("g1"));
    EXPECT_EQ(restore("0{esc}"), rules::RestoreResult::cancelled);
}

TEST_F(SaveFixture, ARestoreBringsBackEveryByteOfTheRecord) {
    m.game.player_name[5][3] = 'q';  // stale entries come back too
    rules::write24(m.game.number_register, 0x123456);
    save("1");
    auto saved = bytes_of(m.game);
    m.game.round_count = 99;
    m.game.budget[0] = 1;
    EXPECT_EQ(restore("1"), rules::RestoreResult::restored);
    EXPECT_EQ(bytes_of(m.game), saved);
}

TEST_F(SaveFixture, AMissingOrWrongSizedFileChangesNothing) {
    auto before = bytes_of(m.game);
    EXPECT_EQ(restore("1"), rules::RestoreResult::cancelled);
    for (size_t size : {0u, 483u, 485u, 968u}) {
        std::vector<uint8_t> file = before;
        file.resize(size, 0);
        t.folder.write("g1", file);
        EXPECT_EQ(restore("1"), rules::RestoreResult::cancelled) << size;
        EXPECT_EQ(bytes_of(m.game), before);
    }
}

TEST_F(SaveFixture, ARecordTheRulesCannotPlayOnIsRefused) {
    using Damage = std::function<void(rules::GameState&)>;
    const std::pair<const char*, Damage> damages[] = {
        {"seven players", [](rules::GameState& g) { g.last_player = 6; }},
        {"current player beyond the last", [](rules::GameState& g) { g.current_player = 3; }},
        {"unknown mode", [](rules::GameState& g) { g.game_mode = 2; }},
        {"agent count", [](rules::GameState& g) { g.agent_count = 10; }},
        {"player city", [](rules::GameState& g) { g.player_city[2] = 12; }},
        {"hideout city", [](rules::GameState& g) { g.hideout_city[1] = 200; }},
        {"site index", [](rules::GameState& g) { g.player_site[0] = 3; }},
        {"find list", [](rules::GameState& g) { g.find_last = 10; }},
        {"name end", [](rules::GameState& g) { std::memset(g.player_name[1], 'x', 8); }},
        {"landmark end", [](rules::GameState& g) { g.landmark_shown[2][15] = '-'; }},
        {"hidden letters", [](rules::GameState& g) { ++g.landmark_hidden[0]; }},
        {"tip age", [](rules::GameState& g) { g.agent_tracker[0] = 1; g.agent_age[0] = 10; }},
        {"nobody active", [](rules::GameState& g) { std::memset(g.player_active, 0, 6); }},
    };
    auto before = bytes_of(m.game);
    EXPECT_FALSE(rules::game_state_fault(m.game, m.case_data));
    for (const auto& [what, damage] : damages) {
        rules::GameState bad = m.game;
        damage(bad);
        EXPECT_TRUE(rules::game_state_fault(bad, m.case_data)) << what;
        t.folder.write("g2", bytes_of(bad));
        EXPECT_EQ(restore("2"), rules::RestoreResult::cancelled) << what;
        EXPECT_EQ(bytes_of(m.game), before) << what;
    }
    // The stale entries of players beyond the last are never looked at.
    rules::GameState stale = m.game;
    stale.player_city[5] = 250;
    std::memset(stale.player_name[4], 'x', 8);
    EXPECT_FALSE(rules::game_state_fault(stale, m.case_data));
}

}  // namespace
