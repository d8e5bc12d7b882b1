#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <tuple>

#include "rules/save_restore.h"
#include "rules/screens.h"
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

TEST_F(SaveFixture, ASlotFileFarLargerThanAnySaveIsKeptAsideNotCopied) {
    // A sparse file of 3 GiB: copying its tail at each save would fill the disk.
    t.folder.write("g1", std::vector<uint8_t>(484, 0x11));
    std::filesystem::resize_file(t.folder.path() / "g1", 3ull << 30);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(restore("1"), rules::RestoreResult::cancelled);
    save("1");
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(t.folder.read("g1"), bytes_of(m.game));
    EXPECT_EQ(std::filesystem::file_size(t.folder.path() / "g1.bad"), 3ull << 30);
    EXPECT_NE(said.find("g1 could not be used; it is kept as "), std::string::npos) << said;
    // Up to the bound a tail is kept as before.
    t.folder.write("g2", std::vector<uint8_t>(64 * 1024, 0x22));
    save("2");
    EXPECT_EQ(t.folder.read("g2").size(), 64u * 1024);
    EXPECT_FALSE(t.folder.exists("g2.bad"));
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

TEST_F(SaveFixture, AShortFileChangesNothingAndALongerOneRestoresItsFirstRecord) {
    auto before = bytes_of(m.game);
    EXPECT_EQ(restore("1"), rules::RestoreResult::cancelled);
    for (size_t size : {0u, 1u, 483u}) {
        std::vector<uint8_t> file = before;
        file.resize(size);
        t.folder.write("g1", file);
        EXPECT_EQ(restore("1"), rules::RestoreResult::cancelled) << size;
        EXPECT_EQ(bytes_of(m.game), before);
    }
    // What a save leaves over an older, longer file, up to 64 KiB; a file far
    // larger than any save is none, also one whose size would read as 100 in
    // 32 bits.
    rules::GameState other = m.game;
    other.round_count = 7;
    for (uint64_t size : {485ull, 968ull, 65536ull, 65537ull, (1ull << 32) + 100}) {
        std::vector<uint8_t> file = bytes_of(other);
        t.folder.write("g1", file);
        std::filesystem::resize_file(t.folder.path() / "g1", size);
        m.game = rules::GameState{};
        bool save = size <= 65536;
        EXPECT_EQ(restore("1"), save ? rules::RestoreResult::restored : rules::RestoreResult::cancelled) << size;
        EXPECT_EQ(bytes_of(m.game), save ? bytes_of(other) : bytes_of(rules::GameState{})) << size;
    }
}

// The first cell of the record whose state satisfies `test`.
template <class Test>
unsigned cell_where(const rules::GameState& g, Test test) {
    for (unsigned cell = 0; cell < 96; ++cell)
        if (test(g.site_state[cell])) return cell;
    ADD_FAILURE() << "no such cell";
    return 0;
}

unsigned informant_cell(const rules::GameState& g) { return cell_where(g, [](uint8_t s) { return s >= 0x80; }); }
unsigned unseen_find_cell(const rules::GameState& g) { return cell_where(g, [](uint8_t s) { return s == 2; }); }

// Records what the find at `cell` would be once seen, with the site code `code`.
void see_find(rules::GameState& g, unsigned cell, uint8_t code) {
    g.site_state[cell] = rules::site_find_known;
    g.find_last = 0;
    g.find_list[0] = code;
}

TEST_F(SaveFixture, ARecordNoGameCanReachIsRefused) {
    using Damage = std::function<void(rules::GameState&)>;
    const rules::CaseData& data = m.case_data;
    const std::tuple<const char*, const char*, Damage> damages[] = {
        {"seven players", "more than six players", [](rules::GameState& g) { g.last_player = 6; }},
        {"current player beyond the last", "a current player who does not play",
         [](rules::GameState& g) { g.current_player = 3; }},
        {"unknown mode", "an unknown game mode", [](rules::GameState& g) { g.game_mode = 2; }},
        {"a one-player game of three", "a one-player game with several players",
         [](rules::GameState& g) { g.game_mode = rules::mode_solo; }},
        {"a shared game of one", "a shared game of one player", [](rules::GameState& g) { g.last_player = 0; }},
        {"a player neither active nor retired", "a player neither active nor retired",
         [](rules::GameState& g) { g.player_active[2] = 2; }},
        {"the turn of a retired player", "a turn for a player who has retired",
         [](rules::GameState& g) { g.player_active[0] = 0; }},
        {"a team with a retired player", "a team game with a retired player", [](rules::GameState& g) {
             g.game_mode = rules::mode_team;
             g.player_active[2] = 0;
         }},
        {"more hidden letters than the name", "more hidden letters than the landmark has",
         [](rules::GameState& g) { g.landmark_hidden[1] = g.landmark_length[1] + 1; }},
        {"a lost case with letters to pay", "a lost case with a letter bonus", [](rules::GameState& g) {
             g.player_active[1] = 0;
             g.arrest_tries[1] = 0;
             std::memcpy(g.landmark_shown[1], g.landmark_name[1], 16);
         }},
        {"agent count", "a wrong number of agents", [](rules::GameState& g) { g.agent_count = 10; }},
        {"player city", "a player in a city that does not exist", [](rules::GameState& g) { g.player_city[2] = 12; }},
        {"hideout city", "a hideout in a city that does not exist",
         [](rules::GameState& g) { g.hideout_city[1] = 200; }},
        {"site index", "a player at a site that does not exist", [](rules::GameState& g) { g.player_site[0] = 3; }},
        {"find list", "a find list past its end", [](rules::GameState& g) { g.find_last = 10; }},
        {"name end", "a name that line input cannot give",
         [](rules::GameState& g) { std::memset(g.player_name[1], 'x', 8); }},
        {"empty name", "a name that line input cannot give", [](rules::GameState& g) { g.player_name[1][0] = 0; }},
        {"an empty name as setup would leave it", "a name that line input cannot give", [](rules::GameState& g) {
             std::memset(g.player_name[2], ' ', 8);
             g.player_name[2][0] = 0;  // its zero byte, then seven spaces
         }},
        {"name of a control key", "a name that line input cannot give",
         [](rules::GameState& g) { g.player_name[0][0] = 0x01; }},
        {"name tail", "a name that line input cannot give", [](rules::GameState& g) { g.player_name[0][5] = 'x'; }},
        {"landmark end", "a landmark without its end", [](rules::GameState& g) { g.landmark_shown[2][15] = '-'; }},
        {"hidden letters", "a landmark whose hidden letters do not match",
         [](rules::GameState& g) { g.landmark_shown[0][0] = g.landmark_name[0][0]; }},
        {"landmark length", "a landmark of a wrong length", [](rules::GameState& g) { ++g.landmark_length[1]; }},
        {"the hideout moved", "a landmark that is not one of its city's",
         [&data](rules::GameState& g) { g.hideout_city[0] = static_cast<uint8_t>((g.hideout_city[0] + 1) % data.city_count()); }},
        {"a hidden letter changed", "a landmark that is not one of its city's", [](rules::GameState& g) {
             uint8_t* letter = g.landmark_name[2];
             while (*letter == ' ') ++letter;
             *letter = *letter == 'Q' ? 'R' : 'Q';
         }},
        {"a letter the name lacks", "a landmark shown with letters it does not have", [](rules::GameState& g) {
             g.landmark_shown[0][0] = 'q';
             --g.landmark_hidden[0];
         }},
        {"four arrest tries", "more than three arrest tries", [](rules::GameState& g) { g.arrest_tries[0] = 4; }},
        {"no arrest try in play", "a case in play without an arrest try",
         [](rules::GameState& g) { g.arrest_tries[1] = 0; }},
        {"ended case not shown", "an ended case whose landmark is not shown whole",
         [](rules::GameState& g) { g.player_active[1] = 0; }},
        {"tip age", "a tip older than the reward table",
         [](rules::GameState& g) { g.agent_tracker[0] = 1; g.agent_age[0] = 10; }},
        {"tip held by nobody", "a tip held by nobody who plays", [](rules::GameState& g) { g.agent_tracker[0] = 3; }},
        {"nobody active", "a turn for a player who has retired",
         [](rules::GameState& g) { std::memset(g.player_active, 0, 6); }},
        {"post 96", "an agent at a post that does not exist", [](rules::GameState& g) { g.agent_post[0] = 96; }},
        {"post past the cities", "an agent at a post that does not exist",
         [](rules::GameState& g) { g.agent_post[0] = 36 | 0x80; }},
        {"informant 0x80", "an informant on an agent post that does not exist",
         [](rules::GameState& g) { g.site_state[informant_cell(g)] = 0x80; }},
        {"informant past the cities", "an informant on an agent post that does not exist",
         [](rules::GameState& g) { g.site_state[informant_cell(g)] = 0xFF ^ 40; }},
        {"informant on a tracked agent", "informants that do not match the agents nobody tracks",
         [](rules::GameState& g) {
             for (unsigned k = 0; k < g.agent_count; ++k) g.agent_tracker[k] = 0;
         }},
        {"site state 4", "a site of an unknown kind",
         [](rules::GameState& g) { g.site_state[cell_where(g, [](uint8_t s) { return s == 0; })] = 4; }},
        {"site state 0x7F", "a site of an unknown kind",
         [](rules::GameState& g) { g.site_state[cell_where(g, [](uint8_t s) { return s == 0; })] = 0x7F; }},
        {"a site of no city", "something at a site that does not exist",
         [](rules::GameState& g) { g.site_state[95] = 1; }},
        {"a site past the city's last", "something at a site that does not exist",
         [](rules::GameState& g) { g.site_state[3 * 5 + 2] = 2; }},
        {"a capture without its hiding place cleared", "hiding places that do not match the agents at large",
         [](rules::GameState& g) { g.agent_post[0] |= 0x80; }},
        {"find code 0x7F", "a find at a kind of site that does not exist",
         [](rules::GameState& g) { see_find(g, unseen_find_cell(g), 0x7F); }},
        {"find of another kind of site", "recorded finds that do not match the known finds",
         [&data](rules::GameState& g) {
             unsigned cell = unseen_find_cell(g);
             see_find(g, cell, static_cast<uint8_t>((data.site_code(cell) + 1) % 20));
         }},
        {"a find seen but not listed", "finds that do not match the agents",
         [](rules::GameState& g) { g.site_state[unseen_find_cell(g)] = 3; }},
        {"a find redeemed but still known", "recorded finds that do not match the known finds",
         [&data](rules::GameState& g) {
             unsigned cell = unseen_find_cell(g);
             see_find(g, cell, static_cast<uint8_t>(data.site_code(cell) | 0x80));
         }},
        {"a capture from nowhere", "captures that do not match the captured agents",
         [](rules::GameState& g) { g.captures[0] = 1; }},
        {"letter pool below the finds", "a letter pool that does not match the finds",
         [](rules::GameState& g) { g.letters_pool = static_cast<uint8_t>(g.agent_count - 1); }},
        {"letter pool above the agents", "a letter pool that does not match the finds",
         [](rules::GameState& g) { g.letters_pool = static_cast<uint8_t>(g.agent_count + 1); }},
        {"budget above the start", "a budget that paid captures cannot leave",
         [](rules::GameState& g) { g.budget[0] = 41; }},
        {"budget no payment leaves", "a budget that paid captures cannot leave",
         [](rules::GameState& g) { g.budget[0] = 30; }},
        {"score of an active player", "a score that captures cannot make",
         [](rules::GameState& g) { rules::write24(g.score[1], 50); }},
    };
    auto before = bytes_of(m.game);
    EXPECT_FALSE(rules::game_state_fault(m.game, m.case_data, t.folder.read("xa")));
    // Each damage trips the rule it is meant for, not some other one.
    for (const auto& [what, reason, damage] : damages) {
        rules::GameState bad = m.game;
        damage(bad);
        EXPECT_EQ(rules::game_state_fault(bad, m.case_data, t.folder.read("xa")), std::optional<std::string>(reason)) << what;
        t.folder.write("g2", bytes_of(bad));
        EXPECT_EQ(restore("2"), rules::RestoreResult::cancelled) << what;
        EXPECT_EQ(bytes_of(m.game), before) << what;
    }
}

TEST_F(SaveFixture, RecordsThatPlayMakesAreAccepted) {
    using Change = std::function<void(rules::GameState&)>;
    const rules::CaseData& data = m.case_data;
    const std::pair<const char*, Change> changes[] = {
        // The stale entries of players beyond the last are never looked at.
        {"stale entries", [](rules::GameState& g) {
             g.player_city[5] = 250;
             std::memset(g.player_name[4], 'x', 8);
             g.agent_post[9] = 0xEE;
         }},
        {"a rival won with letters hidden", [](rules::GameState& g) {
             g.player_active[1] = 0;
             std::memcpy(g.landmark_shown[1], g.landmark_name[1], 16);
             rules::write24(g.score[1], 4321);
         }},
        {"a rival lost", [](rules::GameState& g) {
             g.player_active[0] = 0;
             g.current_player = 1;
             g.arrest_tries[0] = 0;
             g.landmark_hidden[0] = 0;
             std::memcpy(g.landmark_shown[0], g.landmark_name[0], 16);
         }},
        {"a find seen", [&data](rules::GameState& g) {
             unsigned cell = unseen_find_cell(g);
             see_find(g, cell, data.site_code(cell));
         }},
        {"a tip, a tracked capture, a redeem", [&data](rules::GameState& g) {
             unsigned cell = informant_cell(g);
             uint8_t post = g.site_state[cell] ^ 0xFF;
             g.site_state[cell] = 0;
             unsigned k = 0;
             while ((g.agent_post[k] & 0x7F) != post || g.agent_tracker[k] != 0xFFFF) ++k;
             g.agent_tracker[k] = 2;
             g.agent_age[k] = 9;
             g.agent_post[k] |= 0x80;
             // The capture clears a hiding place of the agent's city.
             unsigned c = 3 * (post / 3);
             while (g.site_state[c] != 1) ++c;
             g.site_state[c] = 0;
             rules::write24(g.score[2], 400);
             unsigned find = unseen_find_cell(g);
             g.site_state[find] = 0;
             g.find_last = 0;
             g.find_list[0] = static_cast<uint8_t>(data.site_code(find) | 0x80);
             --g.letters_pool;
             g.budget[2] = 1;
         }},
        {"many rounds", [](rules::GameState& g) { g.round_count = 255; }},
    };
    for (const auto& [what, change] : changes) {
        rules::GameState good = m.game;
        change(good);
        EXPECT_EQ(rules::game_state_fault(good, m.case_data, t.folder.read("xa")), std::nullopt) << what;
    }
}

// A player pressing keys at random through whole games of every mode, one
// after another: every save the game writes must restore.
class RandomPlayer : public pc::Host {
public:
    RandomPlayer(TestMachine& t, uint32_t seed, unsigned keys) : t_(t), state_(seed), left_(keys) {}
    // A key is always waiting: each one is typed as the last is read.
    bool service(pc::Pc& pc) override {
        if (!pc.keyboard().buffer().empty()) return false;
        check_slots();
        if (left_-- == 0) throw pc::ProgramExit{0};
        static const uint8_t keys[] = {'\r', '\r', '\r', '\r', '\r', '\r', ' ', ' ', ' ', ' ', ' ', ' ', 0x1B, 0x1B,
                                       '1', '2', '3', '1', '2', '3', 's', 'S', 'y', 'y', 'n', 'a'};
        state_ = state_ * 1103515245u + 12345u;
        pc.keyboard().push(keys[(state_ >> 16) % sizeof keys]);
        return false;
    }
    unsigned saves = 0, saves_with_a_rival_retired = 0;
    std::array<unsigned, 3> saves_by_mode{};

private:
    void check_slots() {
        for (unsigned slot = 0; slot < 3; ++slot) {
            std::string name = "g" + std::to_string(slot + 1);
            if (!t_.folder.exists(name)) continue;
            auto bytes = t_.folder.read(name);
            if (bytes == last_[slot]) continue;
            last_[slot] = bytes;
            ++saves;
            ASSERT_EQ(bytes.size(), 484u);
            rules::GameState g;
            std::memcpy(&g, bytes.data(), 484);
            auto fault = rules::game_state_fault(g, t_.m().case_data, t_.folder.read("xa"));
            EXPECT_EQ(fault, std::nullopt) << "save " << saves;
            ++saves_by_mode[static_cast<uint8_t>(g.game_mode + 1)];
            bool rival_retired = std::count(g.player_active, g.player_active + g.last_player + 1, 0) > 0;
            if (g.game_mode == rules::mode_competitive && rival_retired) ++saves_with_a_rival_retired;
        }
    }
    TestMachine& t_;
    uint32_t state_;
    unsigned left_;
    std::array<std::vector<uint8_t>, 3> last_;
};

TEST(SaveRestore, EverySaveOfWholeGamesPlayedAtRandomIsRestored) {
    for (uint32_t seed : {1u, 2u, 3u}) {
        TestMachine t;
        write_fixture_world(t);
        RandomPlayer player(t, seed, 20000);
        t.m().pc.set_host(&player);
        try {
            // A game that ends in quitting is followed by a new one.
            for (;;) rules::run_screens(t.m(), rules::Screen::start_new_game);
        } catch (const pc::ProgramExit&) {
        }
        RecordProperty("saves", player.saves);
        EXPECT_GT(player.saves_with_a_rival_retired, 0u) << seed;
        for (unsigned mode = 0; mode < 3; ++mode) EXPECT_GT(player.saves_by_mode[mode], 0u) << seed << " " << mode;
    }
}

}  // namespace
