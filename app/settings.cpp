/*
 * Reads, checks and writes the player's settings from one table, whose rows hold a key's name, its
 * values in words, a reader and a writer. A file's text goes from read_settings_file through
 * read_settings to the reader in each key's row; settings_keys and settings_text walk the same
 * table, so help, input and output agree on the keys. Faults leave as exceptions, and the caller's
 * Settings are assigned once every key has passed. printable and toml_string share one UTF-8
 * decoder to escape text.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>

#include "netplay/relay_address.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace app {

namespace {

// Going over this raises SettingsError, not SettingsUnreadable, so settings_in_force stops the run
// even for a file the player did not name.
constexpr size_t max_file_size = 64 * 1024;

// The length of the UTF-8 sequence for one character at the start of
// `text`, with the character in `code`; 0 when the bytes there are not one
// (a stray byte, an overlong form, a surrogate, beyond U+10FFFF, cut short).
size_t utf8_character(std::string_view text, char32_t& code) {
    // text must not be empty, since its first byte is read before any length check; both callers
    // loop while text is left.
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(0);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
    // The mask keeps the lead byte's share of the character. For 0xC3 0xA9 the length is 2 and the
    // mask 0x1F, which leaves 3; the loop then makes 3 << 6 | 0x29, or 0xE9.
    code = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    // The smallest character that needs each length. 0xC0 0x80 decodes to 0, below the 0x80 for
    // two bytes, and is refused as overlong.
    static constexpr char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// The second range is DEL and the C1 controls, which some terminals obey.
bool control(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

// Writes exactly that many digits, highest first: 0x9b with 2 digits takes shifts 4 and 0 and
// gives 9b.
std::string hex_escape(const char* lead, unsigned value, int digits) {
    const char* hex = "0123456789abcdef";
    std::string out = lead;
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += hex[(value >> shift) & 15];
    return out;
}

std::string in_quotes(std::string_view text) { return "\"" + printable(text) + "\""; }

// A setting's row: its key, the values it takes (for --help and errors), how
// a value is read into Settings (an error message, or nothing when it was
// good) and how it is written back.
struct Key {
    const char* name;
    const char* values;
    std::function<std::optional<std::string>(const toml::node&, Settings&)> read;
    std::function<std::string(const Settings&)> show;
};

// field names a member, not an object, so the reader works on whichever Settings it is handed. A
// quoted "true" is a TOML string; as_boolean gives null for it and the value is refused.
std::function<std::optional<std::string>(const toml::node&, Settings&)> flag(bool Settings::*field) {
    return [field](const toml::node& n, Settings& s) -> std::optional<std::string> {
        if (const auto* b = n.as_boolean()) {
            s.*field = b->get();
            return std::nullopt;
        }
        return "must be true or false";
    };
}

std::function<std::string(const Settings&)> show_flag(bool Settings::*field) {
    return [field](const Settings& s) { return std::string(s.*field ? "true" : "false"); };
}

// Built on the first call and kept. The order of the rows is the order in --help and in
// settings_text. A reader's message is printed after the file, line and key, so it begins with a
// verb.
const std::vector<Key>& keys() {
    static const std::vector<Key> table = {
        Key{"machine", "\"cga\", \"pcjr\", \"hercules\" or \"mda\"",
         [](const toml::node& n, Settings& s) -> std::optional<std::string> {
             const auto* text = n.as_string();
             auto kind = text ? pc::parse_machine_kind(text->get()) : std::nullopt;
             if (!kind) return "must be \"cga\", \"pcjr\", \"hercules\" or \"mda\"";
             s.machine = *kind;
             return std::nullopt;
         },
         [](const Settings& s) { return toml_string(pc::machine_kind_name(s.machine)); }},
        Key{"integer-scale", "true or false", flag(&Settings::integer_scale), show_flag(&Settings::integer_scale)},
        Key{"full-screen", "true or false", flag(&Settings::full_screen), show_flag(&Settings::full_screen)},
        Key{"window-scale", "a whole number from 0 (fit the desktop) to 16",
         [](const toml::node& n, Settings& s) -> std::optional<std::string> {
             const auto* i = n.as_integer();
             // The range is checked on the 64-bit value before the cast, so a huge number cannot
             // wrap into it.
             if (!i || i->get() < 0 || i->get() > 16) return "must be a whole number from 0 to 16";
             s.window_scale = static_cast<int>(i->get());
             return std::nullopt;
         },
         [](const Settings& s) { return std::to_string(s.window_scale); }},
        Key{"renderer", "\"software\" or \"accelerated\"",
         [](const toml::node& n, Settings& s) -> std::optional<std::string> {
             const auto* text = n.as_string();
             if (!text || (text->get() != "software" && text->get() != "accelerated"))
                 return "must be \"software\" or \"accelerated\"";
             s.renderer = text->get();
             return std::nullopt;
         },
         [](const Settings& s) { return toml_string(s.renderer); }},
        Key{"narrate", "\"speech\", \"print\" or \"off\"",
         [](const toml::node& n, Settings& s) -> std::optional<std::string> {
             const auto* text = n.as_string();
             if (!text || (text->get() != "speech" && text->get() != "print" && text->get() != "off"))
                 return "must be \"speech\", \"print\" or \"off\"";
             s.narrate = text->get();
             return std::nullopt;
         },
         [](const Settings& s) { return toml_string(s.narrate); }},
        Key{"relay", "a relay's address, \"ws://HOST:PORT/PATH/\" or \"wss://HOST/PATH/\"",
         [](const toml::node& n, Settings& s) -> std::optional<std::string> {
             const auto* text = n.as_string();
             if (!text) return "must be a relay's address in quotes, \"wss://HOST/PATH/\"";
             // An empty string clears the relay without going through the address parser, which is
             // how a file says there is none.
             if (text->get().empty()) {
                 s.relay.clear();
                 return std::nullopt;
             }
             std::string why;
             auto address = netplay::parse_relay_address(text->get(), &why);
             if (!address) return "is not a relay's address: " + why;
             // Stored as written back from the parsed address, so it may differ from the text in
             // the file.
             s.relay = netplay::relay_address_text(*address);
             return std::nullopt;
         },
         [](const Settings& s) { return toml_string(s.relay); }},
    };
    return table;
}

std::string at(const std::string& name, const toml::source_region& where) {
    // toml++ counts lines from 1; a 0 means the position is unknown, and the name then stands
    // alone.
    return where.begin.line ? name + ":" + std::to_string(where.begin.line) : name;
}

}  // namespace

std::string printable(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        char32_t code = 0;
        size_t length = utf8_character(text, code);
        if (length == 0 || control(code)) {
            // Escapes byte by byte: U+009B, the bytes c2 9b, shows as \xc2\x9b. A byte that does
            // not decode has length 0 but counts as one, or the loop would not move on.
            for (size_t i = 0; i < std::max<size_t>(length, 1); ++i)
                out += hex_escape("\\x", static_cast<unsigned char>(text[i]), 2);
            length = std::max<size_t>(length, 1);
        } else {
            out.append(text.substr(0, length));
        }
        text.remove_prefix(length);
    }
    return out;
}

std::string toml_string(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        char32_t code = 0xFFFD;
        size_t length = utf8_character(text, code);
        // A failed decode can leave a partial value behind: 0xC9 before a bad byte leaves 9, which
        // the switch would take for a tab.
        if (length == 0) code = 0xFFFD;
        switch (code) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\f': out += "\\f"; break;
        case '\r': out += "\\r"; break;
        default:
            // Four digits are enough, as what gets escaped here is a control, at most 0x9F, or
            // 0xFFFD.
            if (control(code) || length == 0)
                out += hex_escape("\\u", code, 4);
            else
                out.append(text.substr(0, length));
        }
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return out + "\"";
}

std::vector<std::pair<std::string, std::string>> settings_keys() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& key : keys()) out.emplace_back(key.name, key.values);
    return out;
}

void read_settings(std::string_view text, const std::string& name, Settings& settings) {
    toml::table table;
    try {
        table = toml::parse(text, name);
    } catch (const toml::parse_error& e) {
        // The parser's description may quote the file, so it goes through printable.
        throw SettingsError(at(name, e.source()) + ": " + printable(e.description()));
    }
    // Check every key before taking any, so that a bad file changes nothing.
    Settings read = settings;
    // toml++ keeps a table sorted by key, so of two faults the one reported is first by name, not
    // by line. Keys the file leaves out keep the value that settings came with.
    for (auto&& [key, node] : table) {
        const auto& known = keys();
        std::string_view wanted = key.str();
        auto row = std::find_if(known.begin(), known.end(), [&](const Key& k) { return wanted == k.name; });
        if (row == known.end())
            throw SettingsError(at(name, key.source()) + ": unknown setting " + in_quotes(key.str()));
        if (auto fault = row->read(node, read))
            throw SettingsError(at(name, node.source()) + ": " + row->name + " " + *fault);
    }
    settings = read;
}

void read_settings_file(const std::filesystem::path& file, Settings& settings, bool must_exist) {
    std::string name = file.string();
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer. The type is checked
    // afterwards on the open descriptor, so the check and the reads concern the same file; a
    // folder opens without error and is refused there.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT && !must_exist) return;
        throw SettingsUnreadable(name + ": cannot read the settings file: " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw SettingsUnreadable(name + ": cannot read the settings file: not a regular file");
    }
    std::string text;
    char chunk[4096];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept first, because close may change errno.
            int error = errno;
            ::close(fd);
            throw SettingsUnreadable(name + ": cannot read the settings file: " + std::strerror(error));
        }
        if (n == 0) break;
        text.append(chunk, static_cast<size_t>(n));
        // Checked after each chunk, so at most 4096 bytes beyond the limit are held; a file of
        // exactly 65536 bytes passes.
        if (text.size() > max_file_size) {
            ::close(fd);
            throw SettingsError(name + ": the settings file is larger than 64 KB");
        }
    }
    ::close(fd);
    read_settings(text, name, settings);
}

// String values go through toml_string, so read_settings can read the result again.
std::string settings_text(const Settings& settings) {
    std::string out;
    for (const auto& key : keys()) out += std::string(key.name) + " = " + key.show(settings) + "\n";
    return out;
}

}  // namespace app
