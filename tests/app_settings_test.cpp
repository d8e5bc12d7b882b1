// The program's settings file and the folders it finds from the environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <toml++/toml.h>

#include "app/folders.h"
#include "app/game_folders.h"
#include "app/settings.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ScratchFolder;

app::Environment environment(std::map<std::string, std::string> values) {
    return [values](const char* name) -> std::optional<std::string> {
        auto it = values.find(name);
        if (it == values.end() || it->second.empty()) return std::nullopt;
        return it->second;
    };
}

TEST(Settings, AFileSetsEveryKeyAndReadsBackAsItWasWritten) {
    app::Settings s;
    app::read_settings("# mine\nmachine = \"hercules\"\ninteger-scale = true\nfull-screen = true\n"
                       "window-scale = 3\nrenderer = \"accelerated\"\nnarrate = \"print\"\n",
                       "hideout.toml", s);
    EXPECT_EQ(s.machine, pc::MachineKind::hercules);
    EXPECT_TRUE(s.integer_scale);
    EXPECT_TRUE(s.full_screen);
    EXPECT_EQ(s.window_scale, 3);
    EXPECT_EQ(s.renderer, "accelerated");
    EXPECT_EQ(s.narrate, "print");

    app::Settings again;
    app::read_settings(app::settings_text(s), "printed", again);
    EXPECT_EQ(app::settings_text(again), app::settings_text(s));
    // Keys left out keep what they were.
    app::read_settings("window-scale = 0\n", "hideout.toml", again);
    EXPECT_EQ(again.machine, pc::MachineKind::hercules);
    EXPECT_EQ(again.window_scale, 0);
}

// What --print-config writes reads back as what it was: each string as TOML
// reads it, the relay's address (the one free-form setting) through the
// settings reader, and folder names of any bytes stay inside their comments.
TEST(Settings, PrintedSettingsReadBackWhateverTheirValuesHold) {
    const std::pair<std::string, std::string> strings[] = {
        // {the text, the text TOML reads back (U+FFFD for bytes that are not UTF-8)}
        {"", ""},
        {"say \"hi\"", "say \"hi\""},
        {"C:\\games\\", "C:\\games\\"},
        {"\\\"\\u0041\\", "\\\"\\u0041\\"},
        {std::string("a\0b\x01\b\t\n\f\r\x1b[2J\x7f", 14), std::string("a\0b\x01\b\t\n\f\r\x1b[2J\x7f", 14)},
        {"caf\u00e9 \u5317\u4eac \U0001f600 \u00c2\u009b", "caf\u00e9 \u5317\u4eac \U0001f600 \u00c2\u009b"},
        {"\xff\xc3(\xed\xa0\x80\xc0\xaf\xf4\x90\x80\x80 \xe2\x82", "\ufffd\ufffd(\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd \ufffd\ufffd"},
    };
    for (const auto& [text, read_back] : strings) {
        std::string line = "key = " + app::toml_string(text);
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
        try {
            auto table = toml::parse(line);
            EXPECT_EQ(table["key"].value<std::string>(), read_back) << line;
        } catch (const toml::parse_error& e) {
            ADD_FAILURE() << line << ": " << e.description();
        }
    }

    for (const char* relay : {"ws://127.0.0.1:8080/a\"b/", "wss://relay.example/c\\d\\/", "ws://h/\\\"/"}) {
        app::Settings s;
        s.relay = relay;
        s.machine = pc::MachineKind::hercules;
        app::Settings again;
        ASSERT_NO_THROW(app::read_settings(app::settings_text(s), "printed", again)) << app::settings_text(s);
        EXPECT_EQ(again.relay, relay);
        EXPECT_EQ(app::settings_text(again), app::settings_text(s));
    }

    // The program itself, from a file a player wrote with TOML's other
    // quotes, in folders whose names hold a line break, a tab, a byte that
    // is not UTF-8 and a letter beyond ASCII.
    ScratchFolder home;
    fs::path config = home.path() / "new\nline = 1" / "hideout";
    fs::path saves = home.path() / "tab\there\xff donn\u00e9es";
    fs::create_directories(config);
    fs::create_directories(saves);
    std::ofstream(config / "hideout.toml") << "relay = 'ws://127.0.0.1:9/x\"y\\z/'\n";
    std::string env = "HOME='" + home.path().string() + "' XDG_CONFIG_HOME='" + config.parent_path().string() + "' '" +
                      testing_support::binary_dir() + "/hideout' --saves '" + saves.string() + "' --print-config";
    auto first = testing_support::run_process(env + " 2>&1");
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_NE(first.output.find("relay = \"ws://127.0.0.1:9/x\\\"y\\\\z/\"\n"), std::string::npos) << first.output;
    home.write("printed.toml", first.output);
    auto second = testing_support::run_process(env + " --config '" + (home.path() / "printed.toml").string() + "' 2>&1");
    ASSERT_EQ(second.status, 0) << second.output;
    EXPECT_NE(second.output.find("relay = \"ws://127.0.0.1:9/x\\\"y\\\\z/\"\n"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("# saves folder: " + home.path().string() + "/tab\\x09here\\xff donn\u00e9es\n"),
              std::string::npos)
        << second.output;
}

TEST(Settings, TheWindowScaleRunsFromZeroToSixteenInTheFileAndOnTheCommandLine) {
    for (int scale : {0, 1, 16}) {
        app::Settings s;
        std::string line = "window-scale = " + std::to_string(scale) + "\n";
        EXPECT_NO_THROW(app::read_settings(line, "hideout.toml", s)) << scale;
        EXPECT_EQ(s.window_scale, scale);
    }
    testing_support::ScratchFolder home;
    std::string program = "HOME='" + home.path().string() + "' XDG_CONFIG_HOME='" + home.path().string() + "/config' '" +
                          testing_support::binary_dir() + "/hideout' --print-config --window-scale ";
    auto top = testing_support::run_process(program + "16 2>&1");
    EXPECT_EQ(top.status, 0) << top.output;
    EXPECT_NE(top.output.find("window-scale = 16\n"), std::string::npos) << top.output;
    auto beyond = testing_support::run_process(program + "17 2>&1");
    EXPECT_EQ(beyond.status, 2) << beyond.output;
}

TEST(Settings, EveryFaultIsOneLineNamingTheFileAndLine) {
    const std::pair<const char*, const char*> cases[] = {
        {"\n\ncolour = 2\n", "my file.toml:3: unknown setting \"colour\""},
        {"machine = \"ega\"", "my file.toml:1: machine must be \"cga\", \"pcjr\", \"hercules\" or \"mda\""},
        {"machine = 1", "my file.toml:1: machine must be"},
        {"\ninteger-scale = \"yes\"", "my file.toml:2: integer-scale must be true or false"},
        {"full-screen = 1", "my file.toml:1: full-screen must be true or false"},
        {"window-scale = 17", "my file.toml:1: window-scale must be a whole number from 0 to 16"},
        {"window-scale = -1", "my file.toml:1: window-scale must be"},
        {"window-scale = 2.5", "my file.toml:1: window-scale must be"},
        {"renderer = \"gpu\"", "my file.toml:1: renderer must be \"software\" or \"accelerated\""},
        {"narrate = \"loud\"", "my file.toml:1: narrate must be \"speech\", \"print\" or \"off\""},
        {"[window]\nscale = 2", "my file.toml:1: unknown setting \"window\""},
        {"machine = \"cga\"\nmachine = \"cga\"", "my file.toml:2: "},
        {"machine = ", "my file.toml:1: "},
        {"\"a\\u0007b\" = 1", "my file.toml:1: unknown setting \"a\\x07b\""},
        {"machine = \"cga\xff\"", "my file.toml:1: "},
    };
    for (const auto& [text, start] : cases) {
        app::Settings s;
        s.window_scale = 5;
        try {
            app::read_settings(text, "my file.toml", s);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const app::SettingsError& e) {
            std::string message = e.what();
            EXPECT_EQ(message.rfind(start, 0), 0u) << text << " gave: " << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        EXPECT_EQ(s.window_scale, 5) << "a bad file changed the settings: " << text;
    }
}

TEST(Settings, AMissingFileIsFineAndAnUnreadableOneIsAnError) {
    ScratchFolder folder;
    app::Settings s;
    EXPECT_NO_THROW(app::read_settings_file(folder.path() / "none.toml", s));
    EXPECT_THROW(app::read_settings_file(folder.path() / "none.toml", s, true), app::SettingsError);
    fs::create_directory(folder.path() / "dir.toml");
    folder.write("big.toml", std::string(70 * 1024, '#'));
    for (const char* name : {"dir.toml", "big.toml"}) {
        try {
            app::read_settings_file(folder.path() / name, s);
            ADD_FAILURE() << name << " was read";
        } catch (const app::SettingsError& e) {
            EXPECT_EQ(std::string(e.what()).rfind((folder.path() / name).string() + ": ", 0), 0u) << e.what();
        }
    }
    folder.write("ok.toml", std::string("full-screen = true\n"));
    app::read_settings_file(folder.path() / "ok.toml", s);
    EXPECT_TRUE(s.full_screen);
}

TEST(Folders, FollowTheBaseDirectoryRules) {
    struct Case {
        std::map<std::string, std::string> env;
        const char* saves;
        const char* settings;
    };
    const Case cases[] = {
        {{{"HOME", "/home/ann"}}, "/home/ann/.local/share/hideout", "/home/ann/.config/hideout/hideout.toml"},
        {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CONFIG_HOME", "/c"}}, "/d/hideout",
         "/c/hideout/hideout.toml"},
        // Relative and empty values count as unset.
        {{{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "rel"}, {"XDG_CONFIG_HOME", ""}}, "/home/ann/.local/share/hideout",
         "/home/ann/.config/hideout/hideout.toml"},
        {{}, "", ""},
        {{{"HOME", "relative"}}, "", ""},
    };
    for (const auto& c : cases) {
        auto env = environment(c.env);
        EXPECT_EQ(app::player_data_folder(env), fs::path(c.saves));
        EXPECT_EQ(app::settings_file(env), fs::path(c.settings));
    }
}

TEST(Folders, DataIsLookedForInHideoutDataTheInstallationAndTheBuildTree) {
    auto with = app::data_candidates(environment({{"HIDEOUT_DATA", "/my data"}}), "/opt/x/bin");
    EXPECT_EQ(with, (std::vector<fs::path>{"/my data", "/opt/x/share/hideout", "/opt/x/bin/game"}));
    EXPECT_EQ(app::data_candidates(environment({}), "/usr/games"),
              (std::vector<fs::path>{"/usr/share/hideout", "/usr/games/game"}));
    EXPECT_EQ(app::data_candidates(environment({}), ""), std::vector<fs::path>{});

    ScratchFolder folder;
    auto make = [&](const char* name) { fs::create_directory(folder.path() / name); return folder.path() / name; };
    auto empty = make("empty"), zero = make("zero"), linked = make("linked"), good = make("good"), dir = make("dir");
    std::ofstream(zero / "g0");
    std::ofstream(good / "g0") << "case data";
    fs::create_symlink(good / "g0", linked / "g0");
    fs::create_directory(dir / "g0");
    for (const auto& f : {empty, zero, linked, dir}) EXPECT_FALSE(app::holds_game_data(f)) << f;
    EXPECT_TRUE(app::holds_game_data(good));
    EXPECT_EQ(app::first_with_game_data({empty, linked, good, zero}), good);
    EXPECT_EQ(app::first_with_game_data({empty, zero}), std::nullopt);
}

}  // namespace
