// The folders behind the PC's one current directory: --dir, or the data
// folder (found, or named by --data) and the player's folder (--saves, or the
// XDG one), and what --print-config says of them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "pc/dos_files.h"

namespace app {

struct GameFolders {
    std::filesystem::path data;   // read only, unless `single`
    std::filesystem::path saves;  // the player's files
    bool single = false;          // --dir: one folder, read and written
};

// Nothing (after a line on standard error) when the data cannot be found;
// --print-config goes on without it.
std::optional<GameFolders> game_folders(const Options& options, const Environment& env,
                                        const std::vector<std::filesystem::path>& data_candidates);

// Puts the folders behind `files`: the player's files named to it, the line
// that says they cannot be kept, and that line said now if the player's
// folder cannot be made.
void set_up_files(pc::DosFiles& files, const GameFolders& folders);

// What --print-config prints.
std::string config_text(const SettingsInForce& settings, const GameFolders& folders);

}  // namespace app
