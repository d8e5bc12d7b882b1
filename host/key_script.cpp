#include "host/key_script.h"

#include <charconv>

namespace host {

namespace {

std::optional<uint8_t> named_key(std::string_view name) {
    if (name == "enter") return 0x0D;
    if (name == "space") return 0x20;
    if (name == "esc") return 0x1B;
    if (name == "bs") return 0x08;
    if (name == "del") return 0x7F;
    if (name == "tab") return 0x09;
    if (name == "null") return 0x00;
    if (name.size() == 6 && name.substr(0, 5) == "ctrl-" && name[5] >= 'a' && name[5] <= 'z')
        return static_cast<uint8_t>(name[5] - 'a' + 1);
    if (name.size() == 3 && name[0] == 'x') {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(name.data() + 1, name.data() + 3, value, 16);
        if (ec == std::errc() && end == name.data() + 3) return static_cast<uint8_t>(value);
    }
    return std::nullopt;
}

}  // namespace

std::vector<ScriptEvent> parse_key_script(std::string_view s) {
    std::vector<ScriptEvent> events;
    for (size_t i = 0; i < s.size();) {
        char c = s[i];
        if (c != '{') {
            // Line ends in a script file are layout, not keys.
            if (c != '\n' && c != '\r') events.push_back({ScriptEvent::Kind::key, static_cast<uint8_t>(c), 0, {}});
            ++i;
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == '{') {
            events.push_back({ScriptEvent::Kind::key, '{', 0, {}});
            i += 2;
            continue;
        }
        size_t close = s.find('}', i);
        if (close == std::string_view::npos) throw ScriptError{"unclosed '{' at position " + std::to_string(i)};
        std::string_view name = s.substr(i + 1, close - i - 1);
        i = close + 1;
        if (name.substr(0, 5) == "wait ") {
            unsigned n = 0;
            auto digits = name.substr(5);
            auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            if (ec != std::errc() || end != digits.data() + digits.size())
                throw ScriptError{"bad count in {" + std::string(name) + "}"};
            events.push_back({ScriptEvent::Kind::wait, 0, n, {}});
        } else if (name.substr(0, 5) == "dump ") {
            events.push_back({ScriptEvent::Kind::dump, 0, 0, std::string(name.substr(5))});
        } else if (auto key = named_key(name)) {
            events.push_back({ScriptEvent::Kind::key, *key, 0, {}});
        } else {
            throw ScriptError{"unknown key {" + std::string(name) + "}"};
        }
    }
    return events;
}

}  // namespace host
