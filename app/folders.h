// Where the program finds the game's data, keeps the player's things and
// reads its settings: the freedesktop base directory conventions,
// HIDEOUT_DATA, and the installation's data folder beside the program.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Reads an environment variable (nothing when unset or empty); tests pass
// their own.
using Environment = std::function<std::optional<std::string>(const char* name)>;
// The process's own; the password database stands in for a missing HOME.
Environment process_environment();

// The player's data folder, for saves and high scores: $XDG_DATA_HOME/hideout,
// else ~/.local/share/hideout. Empty when neither XDG_DATA_HOME nor HOME is
// set. Relative paths in these variables count as unset, as the base
// directory rules ask.
std::filesystem::path player_data_folder(const Environment& env);

// The settings file: $XDG_CONFIG_HOME/hideout/hideout.toml, else
// ~/.config/hideout/hideout.toml. Empty when neither is set.
std::filesystem::path settings_file(const Environment& env);

// The desktop's pictures folder: $XDG_PICTURES_DIR, else its entry in
// user-dirs.dirs ($XDG_CONFIG_HOME, else ~/.config). Nothing when unset, or
// when it names the home folder itself (which means "no such folder").
std::optional<std::filesystem::path> pictures_folder(const Environment& env);

// Where F12 puts screenshots: the pictures folder's Hideout, else the
// player's data folder's screenshots. Empty when there is neither.
std::filesystem::path screenshot_folder(const Environment& env);

// The folder that holds the running program, or empty if it cannot be told.
std::filesystem::path program_folder();

// The folders that may hold the game's data, in the order they are tried:
// HIDEOUT_DATA when set, the installation's data folder (found from the
// program's own folder, so that a moved installation still finds it), then
// the build tree's game/ beside the program.
std::vector<std::filesystem::path> data_candidates(const Environment& env, const std::filesystem::path& program);

// Whether `folder` holds a case data file "g0" the game can open: a regular
// file of some bytes, not a symbolic link.
bool holds_game_data(const std::filesystem::path& folder);

// The first candidate that holds the game's data.
std::optional<std::filesystem::path> first_with_game_data(const std::vector<std::filesystem::path>& candidates);

}  // namespace app
