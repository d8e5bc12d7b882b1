// Whole games on the test world, played by the headless program from key
// scripts; the screens are read from dumps and the results from the files.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <fstream>

#include "game_script.h"
#include "rules/high_scores.h"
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

// The rows of a screen dump, without the spaces at their ends.
std::vector<std::string> screen_rows(const std::string& screen) {
    std::vector<std::string> rows;
    size_t start = 0;
    while (start < screen.size()) {
        size_t end = screen.find('\n', start);
        if (end == std::string::npos) end = screen.size();
        std::string row = screen.substr(start, end - start);
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
        start = end + 1;
    }
    return rows;
}

// Text as the console lays it out from the top left: a line break starts a
// new row, and a row is full at 40 characters.
std::vector<std::string> console_rows(const std::string& text) {
    std::vector<std::string> rows(1);
    for (char c : text) {
        if (c == '\n') {
            rows.emplace_back();
            continue;
        }
        if (rows.back().size() == 40) rows.emplace_back();
        rows.back() += c;
    }
    for (std::string& row : rows) row = row.substr(0, row.find_last_not_of(' ') + 1);
    return rows;
}

// The landmark as the end of a case shows it: all fifteen letters.
std::string landmark_shown(const rules::GameState& g, unsigned c) {
    return std::string(reinterpret_cast<const char*>(g.landmark_name[c]), 15);
}

// A game folder, and dumps of the screen taken by the script into it.
struct EndToEnd : ::testing::Test {
    GameFolder folder;
    std::string dump(const std::string& name) const { return "{dump " + (folder.path() / name).string() + "}"; }
    std::string screen(const std::string& name) const {
        return flattened(read_text(folder.path() / (name + ".txt")));
    }
    // A page that clears the screen: its rows from the top, the rest blank
    // (no prompt at the bottom).
    void expect_page(const std::string& name, const std::vector<std::string>& top) const {
        std::vector<std::string> rows = screen_rows(read_text(folder.path() / (name + ".txt")));
        ASSERT_EQ(rows.size(), 25u) << name;
        std::vector<std::string> wanted = top;
        wanted.resize(25);
        EXPECT_EQ(rows, wanted) << name << ":\n" << read_text(folder.path() / (name + ".txt"));
    }
    // The five rows of the text window below the picture.
    std::vector<std::string> text_window(const std::string& name) const {
        std::vector<std::string> rows = screen_rows(read_text(folder.path() / (name + ".txt")));
        rows.resize(25);
        return {rows.begin() + 20, rows.end()};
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
    // The arrest, the end of the case and the final list, each waiting for
    // its key without a prompt; the final list names the player with the
    // travel screen's message.
    expect_page("won", console_rows("You found the villain!Dr.X is under arrest.Dr.X hid in " + landmark_shown(g, 0) +
                                    "Arrest bonus: 1536\nLetter bonus: " + std::to_string(letters) +
                                    "Total score: " + std::to_string(total)));
    expect_page("final", console_rows("The game is over.Ann, you are in  " + std::to_string(total)));
    expect_page("scores", {"    Best solo scores", "", "            Ann    " + fixed5(total), "            ---        0",
                           "            ---        0", "", "", "    Best team scores", "", "    ---" + std::string(20, ' ') + "    0",
                           "", "", "    ---" + std::string(20, ' ') + "    0", "", "", "    ---" + std::string(20, ' ') + "    0",
                           "", "", "", "    Best competitive scores", "", "            ---        0",
                           "            ---        0", "            ---        0"});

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
    expect_page("first", {"Bo, the villain is not here."});
    expect_page("hideout", console_rows(std::string("Bo, the villain is not here.No tries left.Dr.X was hiding in ") +
                                        city_names[plan.hideout()]));
    expect_page("lost", console_rows("The case is lost.Dr.X hid in " + landmark_shown(plan.placement, 0) +
                                     "Arrest bonus: 0\nLetter bonus: 0Total score: " + std::to_string(total)));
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
    // Each player's name with the travel screen's message, then the total.
    std::string list = "The game is over.";
    for (unsigned p = 0; p < 3; ++p) list += std::string(p == 0 ? "Ann" : p == 1 ? "Bob" : "Cy") + ", you are in  " + std::to_string(totals[p]);
    expect_page("final", console_rows(list));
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

// A city with an informant and the hiding place of the agent it knows
// about, for a solo game of some number: the hunt can start there.
struct TipCity {
    uint16_t number;
    uint8_t city, informant, hiding;
};

TipCity find_tip_city(const GameFolder& folder) {
    for (uint16_t number = 0x0100;; ++number) {
        auto g = placement_for(players_before_placement(rules::mode_solo, {"Tip"}, {0}), number, folder);
        for (uint8_t cell = 0; cell < 96; ++cell) {
            if (g.site_state[cell] < 0x80) continue;
            uint8_t post = g.site_state[cell] ^ 0xFF;
            uint8_t c = post / 3;
            if (c != cell / 3) continue;
            for (uint8_t h = 3 * c; h < 3 * c + 3; ++h)
                if (g.site_state[h] == rules::site_agent) return {number, c, cell, h};
        }
    }
}

TEST_F(EndToEnd, ATipThenATrackedCaptureAtAgeZeroAndAfterSeveralRounds) {
    TipCity t = find_tip_city(folder);
    for (unsigned hops : {0u, 5u}) {
        SCOPED_TRACE(hops);
        GamePlan plan(rules::mode_solo, {"Tip"}, {t.city}, t.number, folder);
        plan.visit();
        plan.go_to_site(t.informant % 3);
        plan.keys += "{enter}" + dump("tip") + "k";
        // The hunt goes on elsewhere for a while: the tip grows older.
        while (plan.rounds < hops) {
            plan.keys += "{esc}{space}{enter}";  // status screen, travel
            plan.site = 0;
            plan.travel(1);
            plan.travel_to(t.city);
        }
        if (hops > 0) plan.visit();
        plan.go_to_site(t.hiding % 3);
        plan.keys += "{enter}" + dump("capture") + "ks1";
        run(plan.keys);

        EXPECT_NE(screen("tip").find("A tip:"), std::string::npos) << screen("tip");
        // The site's lead, the informant's line and the tip; the tip waits
        // for its key without a prompt.
        std::vector<std::string> tip = text_window("tip");
        EXPECT_EQ(tip[1], "A tip:") << screen("tip");
        EXPECT_NE(tip[2], "") << screen("tip");
        EXPECT_EQ(tip[3], "") << screen("tip");
        EXPECT_EQ(tip[4], "") << screen("tip");
        EXPECT_NE(screen("capture").find("An agent is here!"), std::string::npos) << screen("capture");
        rules::GameState g = record_of(folder.folder.read("g1"));
        unsigned age = std::min(plan.rounds, 9u);
        EXPECT_EQ(rules::read24(g.score[0]), rules::capture_reward[age]) << "age " << age;
        EXPECT_EQ(g.captures[0], 1);
        EXPECT_EQ(g.site_state[t.informant], 0);
        EXPECT_EQ(g.site_state[t.hiding], 0);
        unsigned tracked_and_caught = 0;
        for (unsigned k = 0; k < g.agent_count; ++k)
            if (g.agent_tracker[k] == 0 && g.agent_post[k] >= 0x80) ++tracked_and_caught;
        EXPECT_EQ(tracked_and_caught, 1u);
        if (hops > 0) {
            EXPECT_GE(plan.rounds, hops);
        }
    }
}

// A number whose placement has, in one city, an agent's hiding place and an
// unseen find; in competitive games of three, also a landmark of ten
// letters for case 0.
struct HuntCity {
    uint16_t number;
    uint8_t city, hiding, find;
};

HuntCity find_hunt_city(const GameFolder& folder, uint16_t mode, const std::vector<std::string>& names) {
    for (uint16_t number = 0x0200;; ++number) {
        auto g = placement_for(players_before_placement(mode, names, std::vector<uint8_t>(names.size(), 0)), number, folder);
        if (mode == rules::mode_competitive && g.landmark_length[0] != 10) continue;
        for (uint8_t c = 0; c < world_case_data().city_count(); ++c) {
            int hiding = -1, find = -1;
            for (uint8_t s = 0; s <= world_case_data().site_last(c); ++s) {
                if (g.site_state[3 * c + s] == rules::site_agent) hiding = 3 * c + s;
                if (g.site_state[3 * c + s] == rules::site_find_unseen) find = 3 * c + s;
            }
            if (hiding >= 0 && find >= 0)
                return {number, c, static_cast<uint8_t>(hiding), static_cast<uint8_t>(find)};
        }
    }
}

void patch_save(ScratchFolder& folder, const std::string& name, const std::function<void(rules::GameState&)>& patch) {
    rules::GameState g = record_of(folder.read(name));
    patch(g);
    auto bytes = g.bytes();
    folder.write(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

TEST_F(EndToEnd, APaidCaptureWithTheLastBudgetThatPaysAndOneTooSmall) {
    HuntCity h = find_hunt_city(folder, rules::mode_solo, {"Pay"});
    GamePlan plan(rules::mode_solo, {"Pay"}, {h.city}, h.number, folder);
    plan.keys += "s1";
    plan.visit();
    plan.go_to_site(h.hiding % 3);
    plan.keys += "{enter}" + dump("offer") + "yks2";
    run(plan.keys);

    uint32_t rate = world_case_data().city_rate(h.city);
    std::string price = std::to_string(rate == 0 ? 100 : 10 * rate);
    EXPECT_NE(screen("offer").find("The price is " + price), std::string::npos) << screen("offer");
    const rules::GameState& before = plan.placement;
    int lowest = -1;
    for (int k = before.agent_count - 1; k >= 0; --k)
        if (before.agent_post[k] / 3 == h.city) lowest = k;
    ASSERT_GE(lowest, 0);
    rules::GameState g = record_of(folder.folder.read("g2"));
    EXPECT_EQ(g.budget[0], 31);
    EXPECT_EQ(g.captures[0], 1);
    EXPECT_EQ(g.agent_post[lowest], before.agent_post[lowest] | 0x80);
    EXPECT_EQ(g.agent_tracker[lowest], 0xFFFF);
    EXPECT_EQ(rules::read24(g.score[0]), 0u);
    EXPECT_EQ(g.site_state[h.hiding], 0);

    // The same game restored at the mode question with eleven units, then
    // one: the budgets three and four paid captures leave.
    for (uint8_t budget : {11, 1}) {
        SCOPED_TRACE(int(budget));
        patch_save(folder.folder, "g1", [budget](rules::GameState& s) { s.budget[0] = budget; });
        GamePlan again = plan;
        again.keys = "x41";
        again.site = 0;
        again.visit();
        again.go_to_site(h.hiding % 3);
        again.keys += "{enter}" + dump("paid") + (budget >= 10 ? "yk" : "k") + "s3";
        run(again.keys);
        rules::GameState after = record_of(folder.folder.read("g3"));
        if (budget == 11) {
            EXPECT_EQ(after.budget[0], 1);
            EXPECT_EQ(after.captures[0], 1);
            EXPECT_EQ(after.site_state[h.hiding], 0);
        } else {
            EXPECT_NE(screen("paid").find("You cannot pay."), std::string::npos) << screen("paid");
            EXPECT_EQ(after.budget[0], 1);
            EXPECT_EQ(after.captures[0], 0);
            EXPECT_EQ(after.site_state[h.hiding], rules::site_agent);
        }
    }
}

TEST_F(EndToEnd, ARedeemAmongThreeCompetitorsRevealsThirtyOverNineLetters) {
    HuntCity h = find_hunt_city(folder, rules::mode_competitive, {"Ann", "Bob", "Cy"});
    GamePlan plan(rules::mode_competitive, {"Ann", "Bob", "Cy"}, {h.city, 0, 0}, h.number, folder);
    plan.visit();
    plan.go_to_site(h.hiding % 3);
    plan.keys += "{enter}yk";  // a paid capture
    plan.go_to_site(h.find % 3);
    plan.keys += dump("find") + "s1";
    run(plan.keys);
    EXPECT_NE(screen("find").find("Trade a capture"), std::string::npos) << screen("find");
    rules::GameState saved = record_of(folder.folder.read("g1"));
    EXPECT_EQ(saved.letters_pool, 9);  // three players have nine agents
    EXPECT_EQ(saved.find_last, 0);

    // With a pool of nine, three competitors and ten hidden letters, a
    // redeem reveals thirty over nine letters, rounded up: four.
    ASSERT_EQ(saved.landmark_hidden[0], 10);
    GamePlan again = plan;
    again.keys = "x41";
    again.site = 0;
    again.visit();
    again.go_to_site(h.find % 3);
    again.keys += "{enter}ks2";
    run(again.keys);
    rules::GameState g = record_of(folder.folder.read("g2"));
    EXPECT_EQ(g.landmark_hidden[0], 6);
    EXPECT_EQ(g.letters_pool, 8);
    EXPECT_EQ(g.captures[0], 0);
    EXPECT_EQ(g.find_list[0] & 0x80, 0x80);
    EXPECT_EQ(g.site_state[h.find], 0);
    unsigned revealed = 0;
    for (unsigned j = 0; j < 15; ++j) {
        if (g.landmark_shown[0][j] == '-' || g.landmark_shown[0][j] == ' ') continue;
        EXPECT_EQ(g.landmark_shown[0][j], g.landmark_name[0][j]);
        ++revealed;
    }
    EXPECT_EQ(revealed, 4u);
}

TEST_F(EndToEnd, TheGameNumberEnteredTwiceGivesTheSamePlacement) {
    GamePlan plan(rules::mode_team, {"Ann", "Bob"}, {3, 7}, 0x0000, folder);
    // Before the number: the record as setup left it, saved into slot 2.
    plan.keys = setup_keys('2', {"Ann", "Bob"}, {3, 7}) + "s2" + enter_number_keys(0xC0DE) + "s1";
    plan.keys += choose_item(1) + choose_item(1) + choose_item(2);  // three turns pass
    plan.keys += enter_number_keys(0xC0DE) + "s3";
    run(plan.keys);

    rules::GameState before = record_of(folder.folder.read("g2"));
    auto first = folder.folder.read("g1");
    auto expected = placement_for(before, 0xC0DE, folder);
    auto e = expected.bytes();
    ASSERT_EQ(first.size(), 484u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), e.begin()));
    EXPECT_EQ(record_of(first).game_number, 0xC0DE);
    // Entered again later, only the players' current cities differ.
    auto second = folder.folder.read("g3");
    ASSERT_EQ(second.size(), 484u);
    for (size_t i = 0; i < 484; ++i) {
        if (i >= offsetof(rules::GameState, player_city) && i < offsetof(rules::GameState, player_city) + 6) continue;
        EXPECT_EQ(second[i], first[i]) << "byte " << i;
    }
    EXPECT_EQ(record_of(second).current_player, 0);
}

TEST_F(EndToEnd, SaveAndRestoreFromEveryPlaceThatOffersThem) {
    GamePlan plan(rules::mode_solo, {"Sal"}, {1}, 0x4242, folder);
    ASSERT_NE(plan.placement.site_state[3], rules::site_find_unseen);  // site 0 of city 1 records nothing
    plan.keys += "s1";              // the travel screen
    plan.travel(1);                 // a round passes
    plan.keys += "r1" "s2";         // restored there: the turn starts again as saved
    plan.keys += "{esc}S3";         // the status screen's S key
    plan.keys += "{space}{space}{space}{space}{enter}1";  // the turn menu's last item
    plan.keys += "R3";              // restored from the status screen
    plan.keys += "{esc}{space}{space}{enter}k";  // the site visit from the turn menu
    plan.keys += "s2" "R1";         // the site menu saves and restores
    plan.keys += "{esc}{space}{space}{space}{space}{enter}{esc}";  // a cancelled save
    plan.keys += "r{esc}" + dump("status");
    run(plan.keys);

    auto saved = folder.folder.read("g1");
    ASSERT_EQ(saved.size(), 484u);
    for (const char* slot : {"g2", "g3"}) EXPECT_EQ(folder.folder.read(slot), saved) << slot;
    EXPECT_EQ(record_of(saved).round_count, 0);
    EXPECT_NE(screen("status").find("Arrest Dr.X"), std::string::npos) << screen("status");

    // At the mode question of a new run, the saved game's turn starts at once.
    plan.keys = "x41" "{esc}" + dump("restored") + "{space}{space}{space}{space}{enter}3";
    folder.folder.write("g3", std::vector<uint8_t>{});
    run(plan.keys);
    EXPECT_EQ(folder.folder.read("g3"), saved);
    EXPECT_NE(screen("restored").find("You are in Brisk"), std::string::npos) << screen("restored");
}

TEST_F(EndToEnd, TheStatusScreenShowsTheFundsInTheCitysMoney) {
    // Amber keeps the home currency (a unit is worth 10); Brisk's rate is 3,
    // and only there the units follow.
    for (uint8_t city : {0, 1}) {
        SCOPED_TRACE(city_names[city]);
        GamePlan plan(rules::mode_solo, {"Sal"}, {city}, 0x4242, folder);
        plan.keys += "{esc}" + dump("status");
        run(plan.keys);
        std::string name = city_names[city];
        std::string funds = city == 0 ? "410 crowns" : "123 marks\nthat is 41 units";
        std::vector<std::string> page =
            console_rows("You are in " + name + "\n\nThe streets of " + name + " are quiet today.Your money: " + funds);
        page.resize(19);
        for (const char* item : {">Summary", " Travel", " Look around", " Arrest Dr.X (3 tries)", " Save the game"})
            page.push_back(item);
        expect_page("status", page);
    }
}

rules::HighScoreTable table_with(std::initializer_list<std::tuple<size_t, uint16_t, const char*>> entries) {
    rules::HighScoreTable t = rules::built_in_high_scores();
    for (auto [at, score, name] : entries) {
        t[at] = static_cast<uint8_t>(score);
        t[at + 1] = static_cast<uint8_t>(score >> 8);
        if (at >= 30 && at < 60) continue;
        std::memset(&t[at + 2], ' ', 7);
        std::memcpy(&t[at + 2], name, std::strlen(name));
    }
    return t;
}

TEST_F(EndToEnd, HighScoresTakeTiesBelowAndATeamAtTheTop) {
    // Two competitors end with the same total as an entry already there.
    auto hs = table_with({{60, 3000, "Old"}, {70, 2304, "Tie"}, {80, 100, "Low"}});
    folder.folder.write("hs", std::vector<uint8_t>(hs.begin(), hs.end()));
    GamePlan plan(rules::mode_competitive, {"Ann", "Bob"}, {0, 0}, 0x5151, folder);
    for (int p = 0; p < 2; ++p) {
        ASSERT_NE(plan.city[plan.current], plan.hideout());
        plan.lose();
        plan.retire();
    }
    plan.keys += "k" + dump("scores") + "k";
    run(plan.keys);
    auto stored = folder.folder.read("hs");
    ASSERT_EQ(stored.size(), 234u);
    EXPECT_EQ(std::string(stored.begin() + 62, stored.begin() + 65), "Old");
    EXPECT_EQ(std::string(stored.begin() + 72, stored.begin() + 75), "Tie");
    EXPECT_EQ(std::string(stored.begin() + 82, stored.begin() + 85), "Bob");
    EXPECT_EQ(word_at(stored, 80), 2304);
    std::string scores = screen("scores");
    EXPECT_LT(scores.find("Tie     2304"), scores.find("Bob     2304")) << scores;

    // A team's result above every team entry takes the top and the name
    // block of the entry it pushes out.
    hs = table_with({{30, 900, ""}, {40, 800, ""}, {50, 700, ""}});
    std::swap(hs[32], hs[52]);  // blocks 186, 138, 90
    folder.folder.write("hs", std::vector<uint8_t>(hs.begin(), hs.end()));
    GamePlan team(rules::mode_team, {"Ann", "Bob", "Cy"}, {0, 0, 0}, 0x6161, folder);
    team.travel_to(team.hideout());
    team.win();
    team.keys += dump("team") + "k";
    run(team.keys);
    stored = folder.folder.read("hs");
    EXPECT_GT(word_at(stored, 30), 900);
    EXPECT_EQ(word_at(stored, 40), 900);
    EXPECT_EQ(word_at(stored, 50), 800);
    EXPECT_EQ(stored[32], 90);  // the block of the entry pushed out
    EXPECT_EQ(stored[42], 186);
    EXPECT_EQ(stored[52], 138);
    EXPECT_EQ(stored[34], 2);
    EXPECT_EQ(std::string(stored.begin() + 90, stored.begin() + 108), "Ann     Bob     Cy");
    std::string shown = screen("team");
    EXPECT_LT(shown.find("Ann     Bob     Cy"), shown.find("900")) << shown;
}

TEST_F(EndToEnd, ADamagedRandomTableEndsTheProgramWithAClearMessage) {
    // Marker records of zeros and a zero table: the generator's value never
    // changes, and a city draw from a value beyond the cities never ends.
    auto g0 = folder.folder.read("g0");
    size_t at = rules::CaseData::marker_table_offset;
    for (unsigned c = 0; c < world_case_data().city_count(); ++c, at += 4) std::memset(&g0[at], 0, 4);
    std::memset(&g0[at], 0, rules::CaseData::random_table_offset + 256 - at);
    folder.folder.write("g0", g0);
    std::string keys = setup_keys('1', {"Dee"}, {0}) + enter_number_keys(0x00FF);
    GameRun r = run_game(folder, keys);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("a hidden draw can never finish"), std::string::npos) << r.output;
}

TEST_F(EndToEnd, AGameOfFiftyThousandTurnsRunsToItsEndOnA256KilobyteStack) {
    GamePlan plan(rules::mode_solo, {"Long"}, {0}, 0x7A7A, folder);
    for (unsigned turn = 0; turn < 50000; ++turn) plan.travel(1);
    bool won = plan.city[0] == plan.hideout();
    if (won) plan.win();
    else plan.lose();
    plan.keys += "k" "k" "2";  // the final list, the high scores, quit
    auto script = folder.path() / "long.txt";
    std::ofstream(script) << plan.keys;
    std::string command = "bash -c \"ulimit -s 256 && exec '" + binary_dir() + "/hideout' --headless --dir '" +
                          folder.path().string() + "' --keys-file '" + script.string() + "'\" 2>&1";
    ProcessResult result = run_process(command);
    EXPECT_EQ(result.status, 0) << result.output;

    const rules::GameState& g = plan.placement;
    uint32_t total = 64 * 41 - 8 * 255;  // the round count holds at its top
    if (won) total += 1536 + g.landmark_length[0] * rules::letter_bonus(g.landmark_length[0]);
    auto hs = folder.folder.read("hs");
    ASSERT_EQ(hs.size(), 234u);
    EXPECT_EQ(word_at(hs, 0), total);
}

TEST_F(EndToEnd, AGameSavedAfterARivalWonWithLettersHiddenRestores) {
    GamePlan plan(rules::mode_competitive, {"Ann", "Bob"}, {0, 4}, 0x3456, folder);
    plan.travel_to(plan.hideout());
    ASSERT_EQ(plan.current, 0);
    plan.win();
    plan.retire();
    ASSERT_EQ(plan.current, 1);
    plan.keys += "s1";
    run(plan.keys);
    rules::GameState saved = record_of(folder.folder.read("g1"));
    EXPECT_EQ(saved.player_active[0], 0);
    EXPECT_GT(saved.landmark_hidden[0], 0);  // Ann won before any letter was revealed
    EXPECT_EQ(std::memcmp(saved.landmark_shown[0], saved.landmark_name[0], 16), 0);

    // A new run restores it at the mode question: Bob's turn, saved again as it was.
    run("x41" + dump("restored") + "s2");
    EXPECT_NE(screen("restored").find("Bob"), std::string::npos) << screen("restored");
    EXPECT_EQ(folder.folder.read("g2"), folder.folder.read("g1"));
}

}  // namespace
