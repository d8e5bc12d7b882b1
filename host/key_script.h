// Key scripts for the headless front end: each printable character is its own
// key; {enter} {space} {esc} {bs} {del} {tab} {ctrl-a}..{ctrl-z} {null} {xNN}
// and {{ name other keys; {wait N} makes the next N polls find no key, and
// {dump PATH} writes PATH.txt and PATH.png at the next poll.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct ScriptEvent {
    enum class Kind { key, wait, dump } kind;
    uint8_t key = 0;
    unsigned polls = 0;
    std::string path;
};

struct ScriptError {
    std::string message;
};

// Parses a script; throws ScriptError on a malformed {name}.
std::vector<ScriptEvent> parse_key_script(std::string_view script);

}  // namespace host
