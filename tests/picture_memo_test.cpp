// The memo of the stored pictures changes nothing but the time a drawing
// takes: the same video memory, interpreter state and video generation as
// drawing every picture afresh, in any order, over any screen, on every
// card, whatever its budget; a picture with a delay waits every time; and
// nothing a picture reads or writes lies beyond picture_reach.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "files/file_request.h"
#include "game_script.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "graphics/picture_memo.h"
#include "picture_support.h"
#include "rules/case_data.h"
#include "test_support.h"
#include "text/console.h"

namespace {

using namespace picture_support;

const pc::MachineKind cards[] = {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules};

uint8_t* video_of(Machine& m) { return m.pc.video(m.geometry.video_segment); }

// The video memory, the interpreter's state and the video generation.
std::string outcome(Machine& m) {
    std::string out(reinterpret_cast<const char*>(video_of(m)), 0x10000);
    return out + picture_state_text(m) + std::to_string(m.pc.video_generation());
}

std::string first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i >= 0x10000) return "the state: " + a.substr(0x10000) + " against " + b.substr(0x10000);
    return "video offset " + std::to_string(i);
}

// A machine as the game has it once the pictures are loaded.
std::unique_ptr<Machine> game_machine(pc::MachineKind kind) {
    auto m = graphics_machine(kind);
    m->pc.files().set_folder(std::filesystem::path(testing_support::binary_dir()) / "game");
    rules::load_case_data(*m);
    files::load_whole_file(*m, "jj", m->pictures.map_picture, 6000);
    files::load_whole_file(*m, "mp", m->pictures.overlay_picture, 1536);
    return m;
}

TEST(PictureMemo, PutsBackWhatDrawingAfreshDrawsInAnyOrderOnEveryCard) {
    for (auto card : cards) {
        // Drawn afresh; with the memo; with a memo too small for more than a
        // few screens, which forgets all the time.
        auto afresh = game_machine(card), memo = game_machine(card), small = game_machine(card);
        afresh->picture_memo.enabled = false;
        small->picture_memo.budget = 100 * 1024;
        Machine* machines[] = {afresh.get(), memo.get(), small.get()};
        const unsigned cities = afresh->case_data.city_count();
        ASSERT_GT(cities, 3u);
        std::mt19937 rng(1984 + static_cast<unsigned>(card));
        for (int step = 0; step < 1500; ++step) {
            unsigned what = rng() % 12, city = rng() % cities, site = rng() % 6, garbage = rng();
            std::string line = "Line " + std::to_string(rng() % 4);
            for (Machine* m : machines) {
                // What a picture left before must not matter to the next.
                std::memset(static_cast<void*>(&m->picture), static_cast<int>(garbage & 0xFF), sizeof m->picture);
                switch (what) {
                case 0: case 1: graphics::draw_map_picture(*m); break;
                case 2: case 3: graphics::draw_map_marker(*m, 0x32, static_cast<uint8_t>(city)); break;
                case 4: graphics::draw_map_marker(*m, 0x3E, static_cast<uint8_t>(city)); break;
                case 5: graphics::save_picture_area(*m); break;
                case 6: graphics::restore_picture_area(*m); break;
                case 7: case 8: graphics::draw_site_picture(*m, static_cast<uint8_t>(site)); break;
                case 9: graphics::draw_overlay_picture(*m); break;
                case 10:
                    text::set_cursor(*m, static_cast<uint8_t>(20 + garbage % 5), 0);
                    text::print_string(*m, line.c_str());
                    break;
                default:
                    if (garbage % 3 == 0) text::clear_screen(*m);
                    else text::clear_text_window(*m);
                    break;
                }
            }
            std::string expected = outcome(*afresh);
            for (Machine* m : {memo.get(), small.get()}) {
                std::string got = outcome(*m);
                ASSERT_EQ(got, expected) << "card " << int(card) << ", step " << step << " (" << what
                                         << "): " << first_difference(got, expected);
            }
        }
        EXPECT_GT(memo->picture_memo.hits, 100u) << int(card);
        EXPECT_GT(small->picture_memo.hits, 20u) << int(card);
        EXPECT_GT(small->picture_memo.evicted, 10u) << int(card);
        EXPECT_LE(small->picture_memo.held, small->picture_memo.budget);
        EXPECT_EQ(afresh->picture_memo.hits + afresh->picture_memo.misses, 0u);
    }
}

TEST(PictureMemo, TheDrawingUsedLongestAgoGoesFirst) {
    auto m = graphics_machine();
    auto& memo = m->picture_memo;
    // Lines of one length on other rows: drawings of one size, over one blank
    // screen (whose blocks they share).
    auto line_on = [](uint8_t y) { return Bytes{0x23, 0x80, 10, y, 0xA0, 200, y, 0x00}; };
    const Bytes a = line_on(10), b = line_on(20), c = line_on(30);
    auto draw_on_blank = [&](const Bytes& program) {
        std::memset(video_of(*m), 0, 0x10000);
        graphics::draw_stored_picture(*m, program);
    };
    draw_on_blank(a);
    const size_t one = memo.held;
    draw_on_blank(b);
    const size_t each = memo.held - one;
    memo.budget = memo.held + each / 2;  // room for two
    struct Step {
        const Bytes& program;
        bool hit;
    };
    const Step steps[] = {{a, true}, {c, false}, {a, true}, {b, false}, {c, false}, {a, false}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        uint64_t hits = memo.hits;
        draw_on_blank(steps[i].program);
        EXPECT_EQ(memo.hits - hits, steps[i].hit ? 1u : 0u) << "step " << i;
        EXPECT_EQ(memo.entries.size(), 2u);
        EXPECT_LE(memo.held, memo.budget);
    }
}

struct DelayCounter : pc::Host {
    unsigned units = 0;
    void delay(pc::Pc&, unsigned n) override { units += n; }
};

TEST(PictureMemo, APictureThatDelaysIsDrawnAndWaitsEveryTime) {
    DelayCounter host;
    auto m = graphics_machine();
    m->pc.set_host(&host);
    auto afresh = graphics_machine();
    const Bytes program = {0x23, 0x80, 10, 10, 0xA0, 200, 100, 0xD0, 0x03, 0xE0, 50, 50, 0x00};
    paint_white(*m);
    paint_white(*afresh);
    for (int time = 1; time <= 3; ++time) {
        graphics::draw_stored_picture(*m, program);
        draw(*afresh, program);
        EXPECT_EQ(host.units, 3u * time);
        EXPECT_EQ(m->pc.delays_asked(), static_cast<uint64_t>(time));
        // Drawn again over the same screen each time.
        std::memcpy(video_of(*m), video_of(*afresh), 0x10000);
    }
    EXPECT_TRUE(m->picture_memo.entries.empty());
    EXPECT_EQ(m->picture_memo.hits, 0u);
    EXPECT_EQ(m->picture_memo.not_kept, 3u);
}

// Everything a picture reads lies below picture_reach, and it writes
// nothing beyond: random programs drawn on a ground with junk beyond the
// reach draw the same below it as on one with zeros there, and leave the
// junk as it was.
TEST(PictureMemo, NothingAPictureReadsOrWritesLiesBeyondTheReach) {
    std::mt19937 rng(20240601);
    for (auto card : cards) {
        auto clean = graphics_machine(card), junk = graphics_machine(card);
        const size_t reach = graphics::picture_reach(clean->geometry);
        ASSERT_LE(reach, 0x10000u);
        std::vector<uint8_t> beyond(0x10000 - reach);
        for (int n = 0; n < 400; ++n) {
            Bytes program = random_program(rng);
            // Grounds: blank, white and random bytes, which give fills
            // ragged regions to follow.
            std::vector<uint8_t> ground(reach, n % 3 == 1 ? 0xFF : 0);
            if (n % 3 == 2)
                for (auto& b : ground) b = static_cast<uint8_t>(rng() | rng());
            for (auto& b : beyond) b = static_cast<uint8_t>(rng());
            std::memcpy(video_of(*clean), ground.data(), reach);
            std::memset(video_of(*clean) + reach, 0, beyond.size());
            std::memcpy(video_of(*junk), ground.data(), reach);
            std::memcpy(video_of(*junk) + reach, beyond.data(), beyond.size());
            draw(*clean, program);
            draw(*junk, program);
            ASSERT_EQ(std::memcmp(video_of(*clean), video_of(*junk), reach), 0) << "program " << n;
            ASSERT_EQ(std::memcmp(video_of(*junk) + reach, beyond.data(), beyond.size()), 0) << "program " << n;
            ASSERT_EQ(picture_state_text(*clean), picture_state_text(*junk)) << "program " << n;
        }
    }
}

// Whole games through the program: the picture shown at every key read and
// the video memory at the end are the same with the memo and without.
TEST(PictureMemo, WholeGamesShowTheSamePictureAtEveryKeyWithTheMemoAndWithout) {
    // The benchmark's long mixed game, its first rounds: every round explores
    // the city, asks at two sites, reads the case notes and travels on.
    auto round = [](const std::string& spaces) {
        return "{enter}x{enter}xnx {enter}x{enter}xnx{esc}{enter}x {enter}" + spaces + "{enter}\n";
    };
    std::string mixed = "x1Ann{enter}{enter}\n";
    for (int i = 0; i < 4; ++i) mixed += round(" ") + round("  ") + round("   ");
    // Random play after the setup of a team and of rivals.
    auto random_game = [](char mode, unsigned seed) {
        std::mt19937 rng(seed);
        std::string keys = std::string("x") + mode + "3P0{enter}P1{enter}P2{enter}{enter} {enter}  {enter}";
        const char* choices[] = {"{space}", "{space}", "{space}", "{enter}", "{enter}", "{enter}", "x", "n",
                                 "1", "2", "{esc}", "k", "y", "N"};
        for (int i = 0; i < 400; ++i) keys += choices[rng() % std::size(choices)];
        return keys;
    };
    struct Game {
        std::string keys;
        std::string machine;
    };
    const Game games[] = {{mixed, "cga"}, {mixed, "hercules"}, {random_game('2', 7), "pcjr"},
                          {random_game('3', 11), "cga"}, {random_game('3', 12), "hercules"}};
    for (const Game& game : games) {
        std::vector<std::string> logs, vrams;
        for (const char* memo : {"", " --no-picture-memo"}) {
            testing_support::GameFolder folder;
            auto log = folder.path() / "pictures", vram = folder.path() / "vram";
            auto run = testing_support::run_game(folder, game.keys,
                                                 "--machine " + game.machine + " --picture-log '" + log.string() +
                                                     "' --vram '" + vram.string() + "'" + memo);
            ASSERT_EQ(run.status, 0) << run.output;
            auto text = folder.folder.read("pictures");
            logs.emplace_back(text.begin(), text.end());
            auto bytes = folder.folder.read("vram");
            vrams.emplace_back(bytes.begin(), bytes.end());
        }
        EXPECT_GT(std::count(logs[0].begin(), logs[0].end(), '\n'), 150) << game.machine;
        EXPECT_EQ(logs[0], logs[1]) << game.machine << ": " << game.keys;
        EXPECT_TRUE(vrams[0] == vrams[1]) << game.machine;
    }
}

}  // namespace
