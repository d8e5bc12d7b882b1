#include "app/game_folders.h"

#include <iostream>
#include <system_error>

#include "app/game_texts.h"
#include "host/error_box.h"
#include "machine/file_records.h"

#ifndef HIDEOUT_VERSION
#define HIDEOUT_VERSION "unknown"
#endif

namespace app {

namespace {

namespace fs = std::filesystem;

fs::path absolute(const std::string& path) {
    std::error_code ec;
    fs::path out = fs::absolute(path, ec);
    return ec ? fs::path(path) : out;
}

// A folder in a comment line of --print-config: one line, whatever its name.
std::string shown(const fs::path& path) { return path.empty() ? "(none)" : printable(path.string()); }

std::string list_of(const std::vector<fs::path>& folders) {
    std::string out;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i) out += i + 1 == folders.size() ? " and " : ", ";
        out += folders[i].string();
    }
    return out.empty() ? "no folder" : out;
}

}  // namespace

std::optional<GameFolders> game_folders(const Options& options, const Environment& env,
                                        const std::vector<fs::path>& data_candidates) {
    GameFolders folders;
    if (options.dir) {
        folders.single = true;
        folders.data = folders.saves = *options.dir;
        return folders;
    }
    if (!options.data_dir.empty()) {
        if (!holds_game_data(options.data_dir)) {
            std::cerr << "hideout: " << options.data_dir << " holds no game data (no readable case data file g0)\n";
            if (!options.headless && host::errors_unseen())
                host::show_error_box("Hideout finds no game data in " + options.data_dir +
                                     " (no readable case data file g0).");
            return std::nullopt;
        }
        folders.data = absolute(options.data_dir);
    } else if (auto found = first_with_game_data(data_candidates)) {
        folders.data = *found;
    } else if (!options.print_config) {
        std::string why = "cannot find the game's data (the case data file g0) in " + list_of(data_candidates) +
                          "; set HIDEOUT_DATA or use --data DIR to say where it is";
        std::cerr << "hideout: " << why << "\n";
        // Started from the desktop's menu, the player sees no standard error.
        if (!options.headless && host::errors_unseen()) host::show_error_box("Hideout " + why + ".");
        return std::nullopt;
    }
    folders.saves = options.saves_dir.empty() ? player_data_folder(env) : absolute(options.saves_dir);
    return folders;
}

void set_up_files(pc::DosFiles& files, const GameFolders& folders) {
    if (folders.single) {
        files.set_folder(folders.data);
        return;
    }
    files.set_saves_lost_line(saves_lost_line);
    files.set_folders(folders.data, folders.saves, files::player_file_names());
    if (auto why = files.saves_folder_problem()) files.warn_saves_lost(*why);
}

std::string config_text(const SettingsInForce& in_force, const GameFolders& folders) {
    std::string out = "# Hideout " HIDEOUT_VERSION ": the settings in force\n";
    out += "# settings file: " + shown(in_force.path) + (in_force.read ? "" : " (not there)") + "\n";
    out += settings_text(in_force.settings);
    if (folders.single) {
        out += "# game folder (data, saves and high scores): " + shown(folders.data) + "\n";
    } else {
        out += "# data folder: " + shown(folders.data) + "\n";
        out += "# saves folder: " + shown(folders.saves) + "\n";
    }
    return out;
}

}  // namespace app
