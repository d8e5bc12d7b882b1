// Whole games on the test world, played by the headless program from key
// scripts; the screens are read from dumps and the results from the files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "game_script.h"
#include "rules/site_visit.h"
#include "rules/totals.h"

namespace {

using namespace testing_support;

const char* const city_names[] = {"Amber",   "Brisk",  "Cobalt", "Dunmore", "Elmwood", "Fairhaven",
                                  "Glenrock", "Harrow", "Ivory",  "Juniper", "Kestrel", "Lowmarsh"};

std::string read_text(const std::filesystem::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string landmark(const rules::GameState& g, unsigned c) {
    std::string name(reinterpret_cast<const char*>(g.landmark_name[c]), 15);
    return name.substr(0, name.find_last_not_of(' ') + 1);
}

// The screen's rows run together, so that a text that wraps at column 39
// is found whole.
std::string flattened(const std::string& screen) {
    std::string out;
    size_t start = 0;
    while (start < screen.size()) {
        size_t end = screen.find('\n', start);
        if (end == std::string::npos) end = screen.size();
        std::string row = screen.substr(start, end - start);
        row.resize(40, ' ');
        out += row;
        start = end + 1;
    }
    return out;
}

// A number as the high-score tables show it: right-aligned in five columns.
std::string fixed5(uint32_t n) {
    std::string s = std::to_string(n);
    return s.size() < 5 ? std::string(5 - s.size(), ' ') + s : s;
}

uint16_t word_at(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// A game folder, and dumps of the screen taken by the script into it.
struct EndToEnd : ::testing::Test {
    GameFolder folder;
    std::string dump(const std::string& name) const { return "{dump " + (folder.path() / name).string() + "}"; }
    std::string screen(const std::string& name) const {
        return flattened(read_text(folder.path() / (name + ".txt")));
    }
    GameRun run(const std::string& keys) {
        GameRun r = run_game(folder, keys);
        EXPECT_EQ(r.status, 0) << r.output;
        return r;
    }
};

TEST_F(EndToEnd, OnePlayerWinsOnTheFirstTry) {
    GamePlan plan(rules::mode_solo, {"Ann"}, {0}, 0x1234, folder);
    plan.travel_to(plan.hideout());
    plan.arrest();
    plan.keys += dump("won") + "k" + dump("final") + "k" + dump("scores") + "k" + dump("again") + "2";
    run(plan.keys);

    const rules::GameState& g = plan.placement;
    uint32_t letters = g.landmark_length[0] * rules::letter_bonus(g.landmark_length[0]);
    uint32_t total = 1536 + letters + 64 * 41 - 8 * plan.rounds;
    std::string won = screen("won");
    EXPECT_NE(won.find("You found the villain!"), std::string::npos) << won;
    EXPECT_NE(won.find("Dr.X is under arrest."), std::string::npos) << won;
    EXPECT_NE(won.find(landmark(g, 0)), std::string::npos) << won;
    EXPECT_NE(won.find("Arrest bonus: 1536"), std::string::npos) << won;
    EXPECT_NE(won.find("Letter bonus: " + std::to_string(letters)), std::string::npos) << won;
    EXPECT_NE(won.find("Total score: " + std::to_string(total)), std::string::npos) << won;
    std::string final_list = screen("final");
    EXPECT_NE(final_list.find("The game is over."), std::string::npos) << final_list;
    EXPECT_NE(final_list.find("Ann"), std::string::npos) << final_list;
    EXPECT_NE(final_list.find(" " + std::to_string(total)), std::string::npos) << final_list;
    std::string scores = screen("scores");
    EXPECT_NE(scores.find("Ann    " + fixed5(total)), std::string::npos) << scores;
    EXPECT_NE(screen("again").find("1) New game"), std::string::npos);

    auto hs = folder.folder.read("hs");
    ASSERT_EQ(hs.size(), 234u);
    EXPECT_EQ(word_at(hs, 0), total);
    EXPECT_EQ(std::string(hs.begin() + 2, hs.begin() + 9), "Ann    ");
}

TEST_F(EndToEnd, ThreeWrongArrestsLoseTheCaseAndNameTheHideout) {
    GamePlan plan(rules::mode_solo, {"Bo"}, {0}, 0x0BAD, folder);
    uint8_t wrong = plan.hideout() == 0 ? 1 : 0;
    plan.travel_to(wrong);
    plan.arrest();
    plan.keys += dump("first") + "k{space}{space}{space}{enter}k{space}{space}{space}{enter}k" + dump("hideout") +
                 "k" + dump("lost") + "k";
    run(plan.keys);

    EXPECT_NE(screen("first").find("Bo, the villain is not here."), std::string::npos) << screen("first");
    std::string hideout = screen("hideout");
    EXPECT_NE(hideout.find("No tries left."), std::string::npos) << hideout;
    EXPECT_NE(hideout.find(std::string("Dr.X was hiding in ") + city_names[plan.hideout()]), std::string::npos)
        << hideout;
    std::string lost = screen("lost");
    uint32_t total = 64 * 41 - 8 * plan.rounds;
    EXPECT_NE(lost.find("The case is lost."), std::string::npos) << lost;
    EXPECT_NE(lost.find("Arrest bonus: 0"), std::string::npos) << lost;
    EXPECT_NE(lost.find("Letter bonus: 0"), std::string::npos) << lost;
    EXPECT_NE(lost.find("Total score: " + std::to_string(total)), std::string::npos) << lost;
}

TEST_F(EndToEnd, ATeamGameIsWonByTheSecondPlayer) {
    GamePlan plan(rules::mode_team, {"Ann", "Bob"}, {0, 0}, 0x2345, folder);
    plan.travel(1);  // Ann's turn ends; Bob hunts
    ASSERT_EQ(plan.current, 1);
    plan.travel_to(plan.hideout());
    ASSERT_EQ(plan.current, 1);
    plan.arrest();
    plan.keys += dump("won") + "k" + dump("scores") + "k";
    run(plan.keys);

    const rules::GameState& g = plan.placement;
    uint32_t letters = g.landmark_length[0] * rules::letter_bonus(g.landmark_length[0]);
    uint32_t total = 1536 + letters + 2 * (64 * 36 - 8 * plan.rounds);
    std::string won = screen("won");
    EXPECT_NE(won.find("You found the villain!"), std::string::npos) << won;
    EXPECT_NE(won.find("Total score: " + std::to_string(total)), std::string::npos) << won;
    std::string scores = screen("scores");
    EXPECT_NE(scores.find("Ann     Bob" + std::string(12, ' ') + fixed5(total)), std::string::npos) << scores;
    auto hs = folder.folder.read("hs");
    ASSERT_EQ(hs.size(), 234u);
    EXPECT_EQ(word_at(hs, 30), total);
    EXPECT_EQ(hs[34], 1);  // players - 1
    size_t block = hs[32];
    EXPECT_EQ(std::string(hs.begin() + block, hs.begin() + block + 11), "Ann     Bob");
}

TEST_F(EndToEnd, CompetitorsRetireOneByOneAndTheFinalListShowsEachTotal) {
    GamePlan plan(rules::mode_competitive, {"Ann", "Bob", "Cy"}, {0, 4, 6}, 0x3456, folder);
    const rules::GameState& g = plan.placement;
    std::vector<uint32_t> totals(3);
    auto letters = [&g](unsigned c) { return g.landmark_length[c] * rules::letter_bonus(g.landmark_length[c]); };

    // Ann loses at once; Bob travels to his hideout and wins; Cy ends last.
    if (plan.city[0] == plan.hideout()) {
        plan.win();
        totals[0] = 1536 + letters(0) + 64 * 31;
    } else {
        plan.lose();
        totals[0] = 64 * 31;
    }
    plan.retire();
    ASSERT_EQ(plan.current, 1);
    plan.travel_to(plan.hideout());
    plan.win();
    totals[1] = 1536 + letters(1) + 64 * 31 - 8 * plan.rounds;
    plan.retire();
    ASSERT_EQ(plan.current, 2);
    if (plan.city[2] == plan.hideout()) {
        plan.win();
        totals[2] = 1536 + letters(2) + 64 * 31 - 8 * plan.rounds;
    } else {
        plan.lose();
        totals[2] = 64 * 31 - 8 * plan.rounds;
    }
    plan.keys += dump("final") + "k" + dump("scores") + "k";
    run(plan.keys);

    std::string final_list = screen("final");
    EXPECT_NE(final_list.find("The game is over."), std::string::npos) << final_list;
    size_t at = 0;
    for (unsigned p = 0; p < 3; ++p) {
        at = final_list.find(" " + std::to_string(totals[p]), at);
        EXPECT_NE(at, std::string::npos) << "player " << p << ": " << totals[p] << "\n" << final_list;
    }
    auto hs = folder.folder.read("hs");
    ASSERT_EQ(hs.size(), 234u);
    std::vector<uint32_t> sorted = totals;
    std::sort(sorted.rbegin(), sorted.rend());
    for (unsigned k = 0; k < 3; ++k) EXPECT_EQ(word_at(hs, 60 + 10 * k), sorted[k]) << k;
}

}  // namespace
