/*
 * Tests the way from program start to the first choice: the display option read from a file, the
 * title and its key loop, the choice between a new game and quitting, and the loading of the case
 * data. The first group calls the startup functions on a machine with scripted keys and a folder
 * of its own, and reads the results from its state, its screen or the captured output. The second
 * group runs the built program as a separate process and judges it by exit status, printed output
 * and the files it writes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "graphics/display_geometry.h"
#include "support/screen_capture.h"
#include "startup/startup.h"
#include "test_support.h"

namespace {

using testing_support::TestMachine;

TEST(Startup, TheDisplayOptionIsExactlySlashCapitalM) {
    // Only the first two characters count and the case matters: "/Mxyz" is accepted, "/m" is not.
    // Contents shorter than two characters must give false as well.
    struct Case {
        const char* contents;
        bool present;
    } cases[] = {{"/M", true}, {"/Mxyz", true}, {"/m", false}, {"/", false}, {"M/", false}, {"", false}};
    for (const auto& c : cases) {
        TestMachine t;
        t.folder.write("dj", std::string(c.contents));
        EXPECT_EQ(startup::read_display_option(t.m()), c.present) << c.contents;
    }
    TestMachine none;
    EXPECT_FALSE(startup::read_display_option(none.m()));
    // When the file is absent the answer must come without opening any file.
    EXPECT_EQ(none.m().pc.files().opens(), 0u);
}

TEST(Startup, AKeyWaitingBeforeTheTitleLoopGivesOneFrameAndIsConsumed) {
    TestMachine t("x");
    t.m().random_state = 0x1200;
    startup::title_loop(t.m());
    // The loop counts its frames in the low byte of random_state, so the state after the title
    // depends on how long the player waits. A key that is already there still gives one frame:
    // 0x1200 becomes 0x1201.
    EXPECT_EQ(t.m().random_state, 0x1201);
    EXPECT_TRUE(t.host.script_done());

    TestMachine u("{wait 299}x");
    startup::title_loop(u.m());
    // 299 frames of waiting and the one that takes the key make 300, and 300 - 256 leaves 44. Only
    // the low byte is compared, because this machine's state was not set beforehand.
    EXPECT_EQ(u.m().random_state & 0xFF, 300 % 256);  // the frame count wraps at 256
}

TEST(Startup, TheTitleShowsTheBannerAndTheCredits) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules}) {
        TestMachine t("", kind);
        // The adapter is selected before the title is drawn, as the same text must be readable on
        // each of the three displays.
        graphics::select_adapter(t.m(), false);
        startup::show_title(t.m());
        auto rows = support::screen_text(t.m().pc);
        EXPECT_EQ(rows[12].substr(15, 9), "BRIGHTFEN");
        EXPECT_EQ(rows[20].substr(0, 4), " by ");
        EXPECT_EQ(rows[21].substr(0, 4), "    ");
        EXPECT_NE(rows[21].find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(rows[22], std::string(40, ' '));
        EXPECT_EQ(rows[23], "       Press any key to continue" + std::string(8, ' '));
        EXPECT_EQ(t.m().pictures.cached_site_picture, 0xFF);
    }
}

TEST(Startup, NewGameOrQuitIgnoresEveryKeyButOneAndTwo) {
    TestMachine t("{esc}{enter}{space}03q2");
    EXPECT_EQ(startup::new_game_or_quit(t.m()), rules::Screen::quit);
    // The script being used up shows that the six other keys were read and dropped, not left
    // waiting.
    EXPECT_TRUE(t.host.script_done());
    TestMachine u("{esc}1");
    EXPECT_EQ(startup::new_game_or_quit(u.m()), rules::Screen::start_new_game);
}

TEST(Startup, CaseDataThatTheRulesCannotRelyOnIsRefused) {
    // Every faulty file but the missing one is made from this good one, by cutting it short or
    // changing one byte, so a refusal can only come from that fault.
    auto good = testing_support::make_case_data_file();
    struct Case {
        const char* what;
        std::vector<uint8_t> g0;
    };
    std::vector<Case> cases;
    cases.push_back({"missing", {}});
    cases.push_back({"too short", std::vector<uint8_t>(good.begin(), good.begin() + 0x100)});
    auto no_cities = good;
    no_cities[0] = 0;
    cases.push_back({"no cities", no_cities});
    auto many = good;
    // 32 cities are the most that the 96 site cells can hold at three cells each, so 33 is the
    // first count too many.
    many[0] = 33;
    cases.push_back({"33 cities", many});
    auto route = good;
    route[0x085] = 10;
    cases.push_back({"route to no city", route});
    auto sites = good;
    // Sites of a city are numbered 0 to 2, so a last site of 3 would reach into the cells of the
    // next city.
    sites[0x125] = 3;
    cases.push_back({"site_last 3", sites});
    auto markers = good;
    markers[0x1A7 + 4 * 9] = 127;
    cases.push_back({"marker past the data", markers});
    auto area = good;
    area[0x1A6] = 0x00;
    cases.push_back({"area outside", area});
    for (const auto& c : cases) {
        TestMachine t;
        // An empty vector stands for a file that does not exist; nothing is written for it.
        if (!c.g0.empty()) t.folder.write("g0", c.g0);
        // Stays 0 if the load returns normally, so accepting a faulty file fails the check for
        // status 1.
        int status = 0;
        testing::internal::CaptureStdout();
        // The exit has to be caught here, so that the capture of the output is ended before the
        // next case starts another.
        try {
            startup::load_game_data(t.m());
        } catch (const pc::ProgramExit& e) {
            status = e.status;
        }
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1) << c.what;
        EXPECT_NE(out.find("\"g0\""), std::string::npos) << c.what;
        // Exactly one line break: a refusal prints a single line and does not go on to report
        // further faults.
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.what;
    }
    // A g0 the game finds but cannot read says so, not that it is missing.
    for (bool folder : {false, true}) {
        TestMachine t;
        if (folder) std::filesystem::create_directory(t.folder.path() / "g0");
        testing::internal::CaptureStdout();
        EXPECT_THROW(startup::load_game_data(t.m()), pc::ProgramExit);
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(folder ? "\"g0\" cannot be read: it is a folder." : "\"g0\" is missing or empty."),
                  std::string::npos) << out;
    }
    // The unchanged file must load, which shows that the refusals above are not caused by the base
    // data.
    TestMachine ok;
    ok.folder.write("g0", good);
    startup::load_game_data(ok.m());
    EXPECT_EQ(ok.m().case_data.message_directory(), 0x2A7);
}

// The program itself, as a separate process on each machine.
TEST(Program, HeadlessShowsTheTitleOnEveryColourAndHerculesMachine) {
    testing_support::ScratchFolder folder;
    for (const char* kind : {"cga", "pcjr", "hercules"}) {
        auto text_file = folder.path() / (std::string(kind) + ".txt");
        auto png = folder.path() / (std::string(kind) + ".png");
        // The key script is empty, so the program ends while the title is still on the screen, and
        // that screen is what gets written out.
        auto result = testing_support::run_process(testing_support::binary_dir() + "/hideout --headless --dir " +
                                                   folder.path().string() + " --machine " + kind +
                                                   " --keys '' --screen-text " + text_file.string() +
                                                   " --screenshot " + png.string());
        EXPECT_EQ(result.status, 0) << kind;
        std::ifstream in(text_file);
        std::vector<std::string> rows;
        for (std::string line; std::getline(in, line);) rows.push_back(line);
        // Asserted, because the rows up to 23 are indexed below.
        ASSERT_EQ(rows.size(), 25u) << kind;
        // The text file drops the blanks at the end of a row, unlike the rows read inside the
        // process above, so the banner ends the line and an empty row is an empty string.
        EXPECT_EQ(rows[12], std::string(15, ' ') + "BRIGHTFEN") << kind;
        EXPECT_EQ(rows[20].substr(0, 4), " by ") << kind;
        EXPECT_EQ(rows[22], "") << kind;
        EXPECT_EQ(rows[23], "       Press any key to continue") << kind;
        EXPECT_TRUE(std::filesystem::file_size(png) > 0) << kind;
    }
}

TEST(Program, TheDisplayOptionWithoutAHerculesCardStopsWithTheMessage) {
    testing_support::ScratchFolder folder;
    std::string expected = graphics::missing_card_message;
    // Drops the last character of the message, since the output is compared without it.
    expected.pop_back();
    for (const char* kind : {"cga", "mda"}) {
        folder.write("dj", std::string("/M"));
        auto result = testing_support::run_process(testing_support::binary_dir() + "/hideout --headless --dir " +
                                                   folder.path().string() + " --machine " + kind + " --keys ''");
        EXPECT_EQ(result.status, 1) << kind;
        EXPECT_EQ(result.output, expected) << kind;
    }
    // A small m is not the option, so the same folder now lets the program run to a normal end and
    // print nothing.
    folder.write("dj", std::string("/m"));
    auto txt = folder.path() / "t.txt";
    auto result = testing_support::run_process(testing_support::binary_dir() + "/hideout --headless --dir " +
                                               folder.path().string() + " --keys '' --screen-text " + txt.string());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
}

}  // namespace
