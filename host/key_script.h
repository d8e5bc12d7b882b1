// Key scripts for the headless front end: each printable character is its own
// key; {enter} {space} {esc} {bs} {del} {tab} {ctrl-a}..{ctrl-z} {null} {xNN}
// and {{ name other keys; {wait N} makes the next N polls find no key, and
// {dump PATH} writes PATH.txt and PATH.png at the next poll. Line ends are
// layout, not keys.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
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

// The most polls one {wait N} may ask for (at a poll a millisecond in the
// window, close to three hours).
constexpr unsigned max_wait_polls = 10'000'000;
// The longest {name} accepted, braces included; a {dump PATH} path fits.
constexpr size_t max_escape_length = 4100;

// Reads a script one event at a time, holding only a small window of it, so
// a script of any length takes the same memory. Errors name the byte
// position of the '{' that starts the malformed escape.
class KeyScriptReader {
public:
    // Reads from a stream that must outlive the reader.
    explicit KeyScriptReader(std::istream& in);
    // Reads from a script held in memory (the reader keeps its own copy).
    explicit KeyScriptReader(std::string script);
    ~KeyScriptReader();
    KeyScriptReader(KeyScriptReader&&) noexcept;
    KeyScriptReader& operator=(KeyScriptReader&&) noexcept;

    // The next event, or nothing at the end of the script; throws ScriptError
    // on a malformed escape and on a stream that fails while being read.
    std::optional<ScriptEvent> next();

private:
    bool fill(size_t wanted);
    std::optional<ScriptEvent> escape();

    std::unique_ptr<std::istream> owned_;
    std::istream* in_;
    std::string buffer_;
    size_t at_ = 0;        // next unread byte of buffer_
    uint64_t offset_ = 0;  // script position of buffer_[0]
    bool eof_ = false;
};

// Parses a whole script; throws ScriptError on a malformed {name}.
std::vector<ScriptEvent> parse_key_script(std::string_view script);

// The script text of one key, as a recording writes it: printable
// characters stand for themselves ('{' as "{{"), the rest by name.
std::string key_script_text(uint8_t key);

}  // namespace host
