// The program's options: the command line, and the settings file under it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/folders.h"
#include "app/settings.h"

namespace app {

// What the command line says; settings given there are set, the others not.
struct Options {
    std::optional<pc::MachineKind> machine;
    std::optional<bool> integer_scale, full_screen;
    std::optional<int> window_scale;
    std::optional<std::string> renderer, narrate;

    std::optional<std::string> dir;   // --dir: one folder for everything
    std::string data_dir, saves_dir;  // --data, --saves
    std::string config_path;          // --config
    bool print_config = false;

    bool headless = false;
    std::optional<std::string> keys;  // --keys
    std::string keys_file;
    std::string screen_text, screenshot, vram;  // the captures at the end of a headless run
    std::string record;
    std::string picture_log;  // --picture-log: a line for every key the game reads
    bool no_picture_memo = false;  // --no-picture-memo: every picture drawn afresh

    bool host = false;        // --host: share this game through a relay,
    std::string host_url;     // the one named there (else the settings' relay)
    std::string join_invite;  // --join: follow the shared game of this invite
    std::string player_name;  // --name
};

// The options, or the status to exit with at once (after --help, --version
// or a line that names what is wrong).
std::variant<Options, int> parse_command_line(int argc, char** argv, const Environment& env,
                                              const std::vector<std::filesystem::path>& data_candidates);

// The settings in force: the settings file (the one named by --config, else
// the player's own) with the command line over it.
struct SettingsInForce {
    Settings settings;
    std::filesystem::path path;  // the settings file
    bool read = false;           // it was there to be read
};
// Nothing (after a line on standard error) when they cannot be had.
std::optional<SettingsInForce> settings_in_force(const Options& options, const Environment& env);

}  // namespace app
