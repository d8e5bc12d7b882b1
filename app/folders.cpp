#include "app/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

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

}  // namespace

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
