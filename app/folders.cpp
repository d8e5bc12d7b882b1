#include "app/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#ifndef HIDEOUT_INSTALLED_DATA
#define HIDEOUT_INSTALLED_DATA "../share/hideout"
#endif

namespace app {

namespace fs = std::filesystem;

Environment process_environment() {
    return [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value && *value) return std::string(value);
        if (std::strcmp(name, "HOME") == 0)
            if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) return std::string(pw->pw_dir);
        return std::nullopt;
    };
}

namespace {

std::optional<fs::path> absolute_from(const Environment& env, const char* name) {
    auto value = env(name);
    // The base directory rules ignore relative paths.
    if (!value || value->empty() || (*value)[0] != '/') return std::nullopt;
    return fs::path(*value);
}

// A base directory: the variable, else the default under the home folder.
fs::path base_folder(const Environment& env, const char* variable, const char* under_home) {
    if (auto base = absolute_from(env, variable)) return *base;
    if (auto home = absolute_from(env, "HOME")) return *home / under_home;
    return {};
}

// The value of XDG_PICTURES_DIR in a user-dirs.dirs file: a line
// XDG_PICTURES_DIR="$HOME/Pictures" or ="/an/absolute/path".
std::optional<fs::path> from_user_dirs(const fs::path& file, const Environment& env) {
    std::ifstream in(file);
    std::string line;
    std::optional<fs::path> found;
    const std::string key = "XDG_PICTURES_DIR=";
    for (int count = 0; count < 1000 && std::getline(in, line); ++count) {
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        std::string value = line.substr(start + key.size());
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        if (value.rfind("$HOME", 0) == 0) {
            auto home = absolute_from(env, "HOME");
            std::string rest = value.substr(5);
            if (!home || (!rest.empty() && rest[0] != '/')) continue;
            found = home->string() + rest;
        } else if (!value.empty() && value[0] == '/') {
            found = fs::path(value);
        }
    }
    return found;
}

}  // namespace

std::optional<fs::path> pictures_folder(const Environment& env) {
    std::optional<fs::path> found = absolute_from(env, "XDG_PICTURES_DIR");
    if (!found) {
        fs::path config = base_folder(env, "XDG_CONFIG_HOME", ".config");
        if (!config.empty()) found = from_user_dirs(config / "user-dirs.dirs", env);
    }
    if (!found) return std::nullopt;
    if (auto home = absolute_from(env, "HOME"))
        if ((found->lexically_normal() / "") == (home->lexically_normal() / "")) return std::nullopt;
    return found;
}

fs::path screenshot_folder(const Environment& env) {
    if (auto pictures = pictures_folder(env)) return *pictures / "Hideout";
    fs::path data = player_data_folder(env);
    return data.empty() ? data : data / "screenshots";
}

fs::path player_data_folder(const Environment& env) {
    fs::path base = base_folder(env, "XDG_DATA_HOME", ".local/share");
    return base.empty() ? base : base / "hideout";
}

fs::path settings_file(const Environment& env) {
    fs::path base = base_folder(env, "XDG_CONFIG_HOME", ".config");
    return base.empty() ? base : base / "hideout" / "hideout.toml";
}

fs::path program_folder() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty()) return {};
    return self.parent_path();
}

std::vector<fs::path> data_candidates(const Environment& env, const fs::path& program) {
    std::vector<fs::path> out;
    if (auto given = env("HIDEOUT_DATA")) {
        std::error_code ec;
        fs::path absolute = fs::absolute(*given, ec);
        out.push_back(ec ? fs::path(*given) : absolute);
    }
    if (!program.empty()) {
        out.push_back((program / HIDEOUT_INSTALLED_DATA).lexically_normal());
        out.push_back(program / "game");
    }
    return out;
}

bool holds_game_data(const fs::path& folder) {
    struct stat st {};
    fs::path g0 = folder / "g0";
    return ::lstat(g0.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 && ::access(g0.c_str(), R_OK) == 0;
}

std::optional<fs::path> first_with_game_data(const std::vector<fs::path>& candidates) {
    for (const auto& folder : candidates)
        if (holds_game_data(folder)) return folder;
    return std::nullopt;
}

}  // namespace app
