// The player's settings: a small TOML file of the keys below, which the
// command line overrides. To add a setting, add its field here and its row
// to the key table in settings.cpp; the file reader, the error messages and
// --print-config follow from the row.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "pc/pc.h"

namespace app {

struct Settings {
    pc::MachineKind machine = pc::MachineKind::cga;  // machine = "cga" | "pcjr" | "hercules" | "mda"
    bool integer_scale = false;                      // integer-scale = true | false
    bool full_screen = false;                        // full-screen = true | false
    int window_scale = 0;                            // window-scale = 0 (fit the desktop) to 16
    std::string renderer = "software";               // renderer = "software" | "accelerated"
    std::string narrate = "off";                     // narrate = "speech" | "print" | "off"
    std::string relay;                               // relay = "wss://HOST/PATH/": for --host without an address
};

// A settings file that cannot be used: what() is one line that names the
// file, and the line where the fault lies when there is one.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A settings file that could not be read at all (as against one that was
// read and holds a fault).
class SettingsUnreadable : public SettingsError {
public:
    using SettingsError::SettingsError;
};

// The keys a settings file may set, with the values each takes, for --help.
std::vector<std::pair<std::string, std::string>> settings_keys();

// Reads the settings in `text` (from the file `name`) over `settings`.
// Throws SettingsError for a syntax error, an unknown key or a bad value.
void read_settings(std::string_view text, const std::string& name, Settings& settings);

// Reads the settings file over `settings`. A missing file changes nothing,
// unless it must exist; one that cannot be read (a folder, no permission)
// throws SettingsUnreadable naming it, one of more than 64 KB SettingsError.
void read_settings_file(const std::filesystem::path& file, Settings& settings, bool must_exist = false);

// `text` in one line that is safe to print: control characters and bytes
// that are not UTF-8 show as \xNN, so that nothing read from a file or a
// folder's name can reach the terminal as a control or break the line.
std::string printable(std::string_view text);

// `text` as a TOML string that reads back as `text`: quotes, backslashes and
// control characters escaped, other characters as they are. Bytes that are
// not UTF-8 (which no TOML string can hold) become U+FFFD.
std::string toml_string(std::string_view text);

// The settings as a settings file sets them, one key a line.
std::string settings_text(const Settings& settings);

}  // namespace app
