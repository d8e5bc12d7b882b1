#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include <cstring>

#include "rules/high_scores.h"
#include "rules_fixture.h"

namespace {

using namespace testing_support;

uint16_t score_at(const rules::HighScoreTable& t, size_t table, size_t k) {
    return static_cast<uint16_t>(t[table + 10 * k] | t[table + 10 * k + 1] << 8);
}

std::string name_at(const rules::HighScoreTable& t, size_t table, size_t k) {
    return std::string(reinterpret_cast<const char*>(&t[table + 10 * k + 2]), 7);
}

// A finished game whose players end with the given totals.
rules::GameState finished(uint16_t mode, std::initializer_list<uint32_t> totals) {
    rules::GameState g{};
    g.game_mode = mode;
    g.last_player = static_cast<uint16_t>(totals.size() - 1);
    std::memset(g.player_name, ' ', sizeof g.player_name);
    unsigned p = 0;
    for (uint32_t total : totals) {
        rules::write24(g.score[p], total);
        g.player_name[p][0] = static_cast<uint8_t>('A' + p);
        g.player_name[p][1] = 0;
        ++p;
    }
    return g;
}

TEST(HighScoreTable, TheBuiltInTableIsSoundAndEmpty) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    EXPECT_TRUE(rules::high_score_file_sound(t));
    EXPECT_EQ(name_at(t, 0, 0), "---    ");
    EXPECT_EQ(t[9], 0);
    EXPECT_EQ(t[30 + 2], 90);
    EXPECT_EQ(t[40 + 2], 138);
    EXPECT_EQ(t[50 + 2], 186);
    EXPECT_EQ(t[35], 0xFF);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&t[90]), 4), "--- ");
    EXPECT_EQ(t[90 + 23], 0);
    EXPECT_EQ(t[90 + 47], 0);
    EXPECT_EQ(score_at(t, 60, 2), 0);
}

TEST(HighScoreTable, AnEqualScoreGoesBelowAndOneAboveTheThirdReplacesIt) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    for (uint32_t s : {500u, 300u, 300u}) rules::enter_results(t, finished(rules::mode_solo, {s}));
    EXPECT_EQ(score_at(t, 0, 0), 500);
    EXPECT_EQ(score_at(t, 0, 2), 300);
    rules::HighScoreTable before = t;
    rules::enter_results(t, finished(rules::mode_solo, {300}));
    EXPECT_EQ(t, before);
    rules::enter_results(t, finished(rules::mode_solo, {301}));
    EXPECT_EQ(score_at(t, 0, 1), 301);
    EXPECT_EQ(score_at(t, 0, 2), 300);
    EXPECT_EQ(name_at(t, 0, 1), "A      ");  // the name's zero byte shows as a space
}

TEST(HighScoreTable, CompetitorsEnterFromTheLastPlayerDown) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    // Players 1 and 2 tie: player 2 enters first and stays above.
    rules::GameState g = finished(rules::mode_competitive, {100, 250, 250});
    g.player_name[2][0] = 'Z';
    rules::enter_results(t, g);
    EXPECT_EQ(name_at(t, 60, 0)[0], 'Z');
    EXPECT_EQ(name_at(t, 60, 1)[0], 'B');
    EXPECT_EQ(score_at(t, 60, 2), 100);
    // Later entrants of four push earlier ones of the same game out.
    t = rules::built_in_high_scores();
    rules::enter_results(t, finished(rules::mode_competitive, {900, 200, 300, 400}));
    EXPECT_EQ(score_at(t, 60, 0), 900);
    EXPECT_EQ(score_at(t, 60, 1), 400);
    EXPECT_EQ(score_at(t, 60, 2), 300);
}

TEST(HighScoreTable, ATeamAtTheTopTakesTheDroppedEntrysNameBlock) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    rules::enter_results(t, finished(rules::mode_team, {700, 0}));
    rules::enter_results(t, finished(rules::mode_team, {600, 0, 0}));
    uint8_t dropped_block = t[50 + 2];
    rules::GameState g = finished(rules::mode_team, {800, 0, 0, 0});
    rules::enter_results(t, g);
    EXPECT_EQ(score_at(t, 30, 0), 800);
    EXPECT_EQ(score_at(t, 30, 1), 700);
    EXPECT_EQ(score_at(t, 30, 2), 600);
    EXPECT_EQ(t[30 + 2], dropped_block);
    EXPECT_EQ(t[30 + 4], 3);  // players - 1
    EXPECT_TRUE(rules::high_score_file_sound(t));
    std::string line1(reinterpret_cast<const char*>(&t[dropped_block]), 24);
    EXPECT_EQ(line1, std::string("A       B       C      ") + '\0');
    std::string line2(reinterpret_cast<const char*>(&t[dropped_block + 24]), 24);
    EXPECT_EQ(line2, std::string("D                      ") + '\0');
}

TEST(HighScoreTable, TotalsBeyondSixteenBitsEnterAsTheLargest) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    rules::enter_results(t, finished(rules::mode_solo, {70000}));
    rules::enter_results(t, finished(rules::mode_solo, {65536 + 5}));
    EXPECT_EQ(score_at(t, 0, 0), 65535);
    EXPECT_EQ(score_at(t, 0, 1), 65535);
}

TEST(HighScoreTable, AFileIsSoundOnlyWhole234BytesWithThreeDifferentBlocks) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    EXPECT_FALSE(rules::high_score_file_sound(std::span<const uint8_t>(t).first(233)));
    rules::HighScoreTable twice = t;
    twice[40 + 2] = 90;
    EXPECT_FALSE(rules::high_score_file_sound(twice));
    rules::HighScoreTable high = t;
    high[30 + 3] = 1;  // 90 + 256
    EXPECT_FALSE(rules::high_score_file_sound(high));
    rules::HighScoreTable swapped = t;
    std::swap(swapped[30 + 2], swapped[50 + 2]);
    EXPECT_TRUE(rules::high_score_file_sound(swapped));
}

struct HighScoreFile : ::testing::Test {
    TestMachine t;
    Machine& m = t.m();
    void SetUp() override {
        start_fixture_game(t, rules::mode_solo, 1, 0x0202);
        rules::write24(m.game.score[0], 1234);
        t.set_keys("k");
    }
};

TEST_F(HighScoreFile, AMissingFileIsCreatedWithTheResults) {
    EXPECT_EQ(step(m, rules::Screen::enter_high_scores), rules::Screen::new_game_or_quit);
    auto bytes = t.folder.read("hs");
    ASSERT_EQ(bytes.size(), 234u);
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 1234);
    for (const auto& name : t.folder.names()) EXPECT_EQ(name.size(), 2u) << name;  // no temporary
    EXPECT_EQ(m.messages.fixed_width_numbers, 0);
}

TEST_F(HighScoreFile, ADamagedFileIsKeptBesideItAndTheTableOfThisRunStays) {
    rules::HighScoreTable old = rules::built_in_high_scores();
    old[0] = 0x10;
    old[1] = 0x27;  // 10000 at the top
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    const std::pair<const char*, Damage> damages[] = {
        {"a byte longer", [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"a byte shorter", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"two entries on one block", [](std::vector<uint8_t>& b) { b[40 + 2] = 90; }},
        {"a block outside", [](std::vector<uint8_t>& b) { b[30 + 3] = 1; }},
    };
    for (const auto& [what, damage] : damages) {
        // A game ends on a sound file: 10000, then this game's 1234.
        t.folder.write("hs", std::vector<uint8_t>(old.begin(), old.end()));
        t.set_keys("k");
        step(m, rules::Screen::enter_high_scores);
        // The next game of the run ends on a damaged file: the table read
        // before stays, and takes the second 1234 below the first.
        std::vector<uint8_t> bytes(old.begin(), old.end());
        damage(bytes);
        t.folder.write("hs", bytes);
        t.set_keys("k");
        step(m, rules::Screen::enter_high_scores);
        auto stored = t.folder.read("hs");
        ASSERT_EQ(stored.size(), 234u) << what;
        EXPECT_EQ(stored[0] | stored[1] << 8, 10000) << what;
        EXPECT_EQ(stored[10] | stored[11] << 8, 1234) << what;
        EXPECT_EQ(stored[20] | stored[21] << 8, 1234) << what;
        EXPECT_TRUE(std::equal(stored.begin(), stored.end(), m.rules.high_scores.begin())) << what;
        EXPECT_EQ(t.folder.read("hs.bad"), bytes) << what;  // the player's file is not lost
    }
}

TEST_F(HighScoreFile, ADamagedFileAtTheRunsFirstGameGivesTheBuiltInTable) {
    std::vector<uint8_t> bytes(100, 0x7F);
    t.folder.write("hs", bytes);
    step(m, rules::Screen::enter_high_scores);
    rules::HighScoreTable wanted = rules::built_in_high_scores();
    wanted[0] = 1234 & 0xFF;
    wanted[1] = 1234 >> 8;
    std::copy_n("A      ", 7, wanted.begin() + 2);  // the name "A", its NUL as a space
    auto stored = t.folder.read("hs");
    EXPECT_TRUE(std::equal(stored.begin(), stored.end(), wanted.begin(), wanted.end()));
    EXPECT_EQ(t.folder.read("hs.bad"), bytes);
}

TEST_F(HighScoreFile, AFileThatCannotBeReadIsNeverWrittenOver) {
    // Something that is not a file at the name, and a file without read permission.
    std::filesystem::create_directory(t.folder.path() / "hs");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(step(m, rules::Screen::enter_high_scores), rules::Screen::new_game_or_quit);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not save hs: the file there cannot be read"), std::string::npos) << said;  // told
    EXPECT_TRUE(std::filesystem::is_directory(t.folder.path() / "hs"));
    std::filesystem::remove(t.folder.path() / "hs");

    rules::HighScoreTable old = rules::built_in_high_scores();
    t.folder.write("hs", std::vector<uint8_t>(old.begin(), old.end()));
    std::filesystem::permissions(t.folder.path() / "hs", std::filesystem::perms::none);
    if (::geteuid() == 0) {
        // Permissions do not bind root: read as another user in a child.
        pid_t child = ::fork();
        if (child == 0) {
            bool dropped = ::setgid(65534) == 0 && ::setuid(65534) == 0;
            ::_exit(dropped && rules::read_high_scores(m) == rules::HighScoreRead::unreadable ? 0 : 1);
        }
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_EQ(status, 0);
    } else {
        EXPECT_EQ(rules::read_high_scores(m), rules::HighScoreRead::unreadable);
        t.set_keys("k");
        step(m, rules::Screen::enter_high_scores);
    }
    std::filesystem::permissions(t.folder.path() / "hs", std::filesystem::perms::owner_read);
    EXPECT_EQ(t.folder.read("hs"), std::vector<uint8_t>(old.begin(), old.end()));
    EXPECT_FALSE(t.folder.exists("hs.bad"));
}

}  // namespace
