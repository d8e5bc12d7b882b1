// The program's front ends from the command line: a recording played back,
// the files and key scripts it refuses, and a window with no display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>

#include "app/folders.h"
#include "game_script.h"

namespace {

using namespace testing_support;

std::string quoted_path(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::string program() { return quoted_path(std::filesystem::path(binary_dir()) / "hideout"); }

std::vector<uint8_t> bytes_of(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Recording, PlaysBackToTheSameScreenAndTheSameSaves) {
    // Waits between keys stand for the player's timing: they stir the
    // generator, so the game number in the save depends on them.
    std::string keys = "x{wait 17}1{wait 33}A{wait 8}nn{enter}" + choose_item(2) + "{wait 25} {wait 3}{enter}{wait 60}s{wait 4}2" +
                       "{wait 9} {wait 5} {enter}{wait 1234}{esc}{wait 77}s3";
    GameFolder played, replayed;
    auto recording = played.path() / "recording.txt";
    auto first = run_game(played, keys, "--vram " + quoted_path(played.path() / "vram") + " --record " + quoted_path(recording) +
                                             " --picture-log " + quoted_path(played.path() / "pictures"));
    ASSERT_EQ(first.status, 0) << first.output;
    ASSERT_TRUE(played.folder.exists("g2") && played.folder.exists("g3")) << first.screen;

    auto recorded = bytes_of(recording);
    std::string text(recorded.begin(), recorded.end());
    auto second = run_game(replayed, text, "--vram " + quoted_path(replayed.path() / "vram") + " --picture-log " +
                                               quoted_path(replayed.path() / "pictures"));
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_EQ(second.screen, first.screen);
    EXPECT_EQ(replayed.folder.read("vram"), played.folder.read("vram"));
    // The picture at every key is the same too.
    EXPECT_EQ(replayed.folder.read("pictures"), played.folder.read("pictures"));
    EXPECT_EQ(replayed.folder.read("g2"), played.folder.read("g2"));
    EXPECT_EQ(replayed.folder.read("g3"), played.folder.read("g3"));

    // Without the waits the game is another one: the test can tell.
    GameFolder hasty;
    auto third = run_game(hasty, "x1Ann{enter}" + choose_item(2) + " {enter}s2");
    ASSERT_EQ(third.status, 0) << third.output;
    EXPECT_NE(hasty.folder.read("g2"), played.folder.read("g2"));

    // The recording is a key script a person can read: one line a choice.
    EXPECT_NE(text.find("A{wait 8}nn{enter}\n"), std::string::npos) << text;
    EXPECT_NE(text.find("{wait 1234}{esc}"), std::string::npos) << text;
}

TEST(PictureLog, ALineForEveryKeyReadWithItsWordAndTheHashOfThePictureShown) {
    // The game reads the title key, the mode and a name: a space stands for
    // itself by name; keys typed past the end of the name are never read.
    GameFolder folder;
    auto log = folder.path() / "pictures";
    auto run = run_game(folder, "x1A n{bs}{enter}{enter}", "--picture-log " + quoted_path(log));
    ASSERT_EQ(run.status, 0) << run.output;
    auto bytes = bytes_of(log);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    std::vector<std::string> words, hashes;
    std::string line;
    for (unsigned n = 1; std::getline(lines, line); ++n) {
        std::istringstream parts(line);
        std::string number, word, hash, more;
        parts >> number >> word >> hash;
        EXPECT_EQ(number, std::to_string(n)) << line;
        EXPECT_TRUE(hash.size() == 16 && hash.find_first_not_of("0123456789abcdef") == std::string::npos) << line;
        EXPECT_FALSE(parts >> more) << line;
        words.push_back(word);
        hashes.push_back(hash);
    }
    EXPECT_EQ(words, (std::vector<std::string>{"x", "1", "A", "{space}", "n", "{bs}", "{enter}", "{enter}"}));
    // The title, then the mode question: other pictures.
    ASSERT_GE(hashes.size(), 2u);
    EXPECT_NE(hashes[0], hashes[1]);

    // The same keys on another card draw other pictures.
    auto mono = run_game(folder, "x1A n{bs}{enter}{enter}", "--machine hercules --picture-log " + quoted_path(log));
    ASSERT_EQ(mono.status, 0) << mono.output;
    EXPECT_NE(bytes_of(log), bytes);
}

TEST(Recording, AWaitLongerThanAScriptMayHoldIsWrittenAsSeveralThatReplay) {
    // Thirty million polls at the mode question: more than one {wait} may
    // hold, so the recording splits them at the largest a script accepts.
    std::string keys = "x{wait 10000000}{wait 10000000}{wait 10000000}{wait 7}1Ann{enter}{enter}s1";
    GameFolder played, replayed;
    auto recording = played.path() / "recording.txt";
    auto first = run_game(played, keys, "--record " + quoted_path(recording));
    ASSERT_EQ(first.status, 0) << first.output;
    auto recorded = bytes_of(recording);
    std::string text(recorded.begin(), recorded.end());
    EXPECT_NE(text.find("x{wait 10000000}{wait 10000000}{wait 10000000}{wait 7}1"), std::string::npos) << text;

    auto second = run_game(replayed, text);
    ASSERT_EQ(second.status, 0) << second.output;
    ASSERT_TRUE(played.folder.exists("g1"));
    EXPECT_EQ(replayed.folder.read("g1"), played.folder.read("g1"));
}

TEST(BadInput, EachFaultGivesOneLineNamingItAndAFailingStatus) {
    GameFolder folder;
    auto dir = folder.path();
    auto missing = dir / "no-such-folder" / "out";
    auto script = dir / "script.txt", fifo = dir / "fifo", shot = dir / "shot";
    std::ofstream(script) << "x1Ann";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    struct Case {
        std::string options;
        int status;
        std::string line;
    };
    const Case cases[] = {
        {"--keys 'x{wait 10000001}'", 2, "{wait 10000001} waits longer than 10000000 polls at position 1"},
        {"--keys 'x{dump }'", 2, "{dump } names no file at position 1"},
        {"--keys 'x{dump o/}'", 2, "{dump o/} names a folder, not a file at position 1"},
        {"--keys-file " + quoted_path(dir), 2, "the key script " + dir.string() + " is a folder"},
        {"--keys x --screen-text " + quoted_path(missing), 1, "cannot write " + missing.string()},
        {"--keys x --screenshot " + quoted_path(dir), 1, "cannot write " + dir.string() + ": it is a folder"},
        {"--keys x --vram /dev/full", 1, "cannot write /dev/full"},
        {"--keys x --screen-text /dev/full", 1, "cannot write /dev/full"},
        {"--keys x --screenshot /dev/full", 1, "cannot write /dev/full"},
        {"--keys 'x{dump " + missing.string() + "}'", 1, "cannot write " + missing.string() + ".txt"},
        {"--keys x --record /dev/full", 1, "cannot write the recording /dev/full"},
        {"--keys x --record " + quoted_path(missing), 1, "cannot write " + missing.string()},
        // An output over an input or another output; a recording into a pipe
        // nobody reads, which would block before the game starts.
        {"--keys-file " + quoted_path(script) + " --record " + quoted_path(script), 2,
         "--record " + script.string() + " is the same file as --keys-file " + script.string()},
        {"--keys-file " + quoted_path(script) + " --vram " + quoted_path(dir / "." / "script.txt"), 2,
         "is the same file as --keys-file"},
        {"--keys x --screenshot " + quoted_path(shot) + " --screen-text " + quoted_path(shot), 2,
         "--screenshot " + shot.string() + " is the same file as --screen-text " + shot.string()},
        {"--keys x --screen-text " + quoted_path(dir / "g0"), 2, "is the same file as the game's file " + (dir / "g0").string()},
        {"--keys x --record " + quoted_path(fifo), 1, "cannot write the recording " + fifo.string() + ": it is not a regular file"},
        {"--keys x --picture-log /dev/full", 1, "cannot write the picture log /dev/full"},
        {"--keys x --picture-log " + quoted_path(fifo), 1, "cannot write the picture log " + fifo.string() + ": it is not a regular file"},
        {"--keys x --picture-log " + quoted_path(shot) + " --record " + quoted_path(shot), 2,
         "--record " + shot.string() + " is the same file as --picture-log " + shot.string()},
    };
    for (const Case& c : cases) {
        auto result = run_process("timeout 20 " + program() + " --headless --dir " + quoted_path(dir) + " " + c.options + " 2>&1");
        EXPECT_EQ(result.status, c.status) << c.options << "\n" << result.output;
        EXPECT_NE(result.output.find("hideout: "), std::string::npos) << c.options;
        EXPECT_NE(result.output.find(c.line), std::string::npos) << c.options << "\n" << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << c.options << "\n" << result.output;
    }
    std::ifstream in(script);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "x1Ann");
    EXPECT_FALSE(std::filesystem::exists(shot));
}

TEST(BadInput, AnOutputThatCannotBeWrittenWholeLeavesNothingBehind) {
    // A file-size limit of 4 KiB stands for a full disk: 16 KiB of video
    // memory do not fit; an older file at the name stays as it was.
    GameFolder folder;
    auto fresh = folder.path() / "fresh.bin", old = folder.path() / "old.bin";
    std::ofstream(old) << "keep";
    for (const auto& path : {fresh, old}) {
        auto result = run_process("ulimit -f 8; " + program() + " --headless --dir " + quoted_path(folder.path()) +
                                  " --keys x --vram " + quoted_path(path) + " 2>&1");
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_NE(result.output.find("cannot write " + path.string()), std::string::npos) << result.output;
    }
    EXPECT_FALSE(std::filesystem::exists(fresh));
    std::ifstream in(old);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
    auto names = folder.folder.names();
    EXPECT_TRUE(std::none_of(names.begin(), names.end(), [](const std::string& n) { return n[0] == '.'; }));
}

TEST(BadInput, ACaseDataFileWithoutReadPermissionIsToldSo) {
    // Root reads any file, so the program runs as nobody where it can.
    std::string as_player;
    if (::geteuid() == 0) {
        if (run_process("setpriv --version >/dev/null 2>&1").status != 0) GTEST_SKIP() << "root, and no setpriv to drop it";
        as_player = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        if (run_process("cd / && " + as_player + program() + " --version >/dev/null 2>&1").status != 0)
            GTEST_SKIP() << "root, and the program is where nobody else may run it";
    }
    GameFolder folder;
    namespace fs = std::filesystem;
    fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    for (const auto& e : fs::directory_iterator(folder.path()))
        fs::permissions(e.path(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, fs::perm_options::add);
    fs::permissions(folder.path() / "g0", fs::perms::none);
    auto result = run_process("cd / && " + as_player + program() + " --headless --dir " + quoted_path(folder.path()) +
                              " --keys x 2>&1");
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("the case data file \"g0\" cannot be read: permission denied."), std::string::npos)
        << result.output;
}

TEST(BadInput, AWindowWithoutADisplayIsRefusedAtOnce) {
    for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                            "env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:93517"}) {
        auto result = run_process(std::string(env) + " timeout 20 " + program() + " 2>&1");
        EXPECT_EQ(result.status, 1) << env << "\n" << result.output;
        EXPECT_NE(result.output.find("hideout: cannot open a window: "), std::string::npos) << result.output;
        EXPECT_NE(result.output.find("(try --headless)"), std::string::npos) << result.output;
    }
}

TEST(Folders, ScreenshotsGoToThePicturesFolderElseThePlayersFolder) {
    ScratchFolder home;
    std::filesystem::create_directories(home.path() / ".config");
    auto env_of = [](std::map<std::string, std::string> vars) {
        return [vars](const char* name) -> std::optional<std::string> {
            auto it = vars.find(name);
            if (it == vars.end()) return std::nullopt;
            return it->second;
        };
    };
    std::string h = home.path().string();
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}, {"XDG_PICTURES_DIR", "/pics"}})), "/pics/Hideout");
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}})), home.path() / ".local/share/hideout/screenshots");
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}, {"XDG_DATA_HOME", "/data"}})), "/data/hideout/screenshots");
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}, {"XDG_PICTURES_DIR", "relative"}})),
              home.path() / ".local/share/hideout/screenshots");
    EXPECT_EQ(app::screenshot_folder(env_of({})), "");

    home.write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}})), home.path() / "Bilder" / "Hideout");
    // A pictures folder set to the home folder itself means there is none.
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/\"\n");
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}})), home.path() / ".local/share/hideout/screenshots");
    home.write(".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pictures\"\n");
    EXPECT_EQ(app::screenshot_folder(env_of({{"HOME", h}})), "/srv/pictures/Hideout");
}

}  // namespace
