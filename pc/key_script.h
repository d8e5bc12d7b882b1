// Key scripts: the keys of a game as text, read by the headless front end
// and the browser's ?keys=, written by --record, and the words a network
// host sends its guests. Each printable character is its own key; {enter} {space} {esc} {bs} {del} {tab} {ctrl-a}..{ctrl-z} {null} {xNN}
// and {{ name other keys; {wait N} makes the next N polls find no key,
// {dump PATH} writes PATH.txt and PATH.png at the next poll, and {typed}
// waits for a key typed at the keyboard (in a shared game, a guest's) and
// plays it as the script's next key. Line ends are layout, not keys.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bios_keyboard.h"

namespace pc {

struct ScriptEvent {
    enum class Kind { key, wait, dump, typed } kind;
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

// The words for one key the game read after `empty_polls` polls that found
// none: {wait N} (split at max_wait_polls), the key, and a line end after
// Enter, so that a recording reads well. What a KeyListener hears, as text.
std::string key_script_words(uint8_t key, uint64_t empty_polls);
// The words for polls that found no key at the end of a run.
std::string key_script_waits(uint64_t empty_polls);

// Plays a key script as the PC's keys, exactly poll by poll, for any front
// end: install it with pc.keyboard().play(&player) (or return it from
// Host::key_source()). A {dump PATH} goes to `dump` at the poll it stands
// before; every poll after the end of the script runs `end` (which may end
// the program; when it returns, the buffer's keys count). A player made
// without a script is fed: add() appends events as they come (a network
// stream) and polls before them wait (KeySource::Answer::not_yet) until
// close().
class KeyScriptPlayer : public KeySource {
public:
    struct Outputs {
        std::function<void(const Pc& pc, const std::string& path)> dump;
        std::function<void(Pc& pc)> end;
    };
    KeyScriptPlayer() = default;
    explicit KeyScriptPlayer(KeyScriptReader script, Outputs outputs = {});
    explicit KeyScriptPlayer(std::vector<ScriptEvent> script, Outputs outputs = {});

    // Appends the events of `words` (whole events of keys and waits, what a
    // recording holds; throws ScriptError on anything else).
    void add(std::string_view words);
    void add(ScriptEvent event) { fed_.push_back(std::move(event)); }
    void set_outputs(Outputs outputs) { outputs_ = std::move(outputs); }
    // No more events will be added.
    void close() { closed_ = true; }
    // The script has no event left (read ahead when needed).
    bool done();
    // Something is still to be played before the script runs dry: a key, a
    // dump, or a wait with polls left (a {typed} waits on the keyboard, not
    // on the script). A fed player then plays what came from someone who
    // has already played it.
    bool ahead();
    // Since when a {typed} has been waiting for its key, if one is.
    std::optional<std::chrono::steady_clock::time_point> typed_wait_since() const { return typed_since_; }

    Answer poll(Pc& pc) override;
    uint8_t take() override;

private:
    ScriptEvent* front();

    std::unique_ptr<KeyScriptReader> reader_;
    std::deque<ScriptEvent> fed_;
    std::optional<ScriptEvent> current_;
    Outputs outputs_;
    bool closed_ = false;
    std::optional<std::chrono::steady_clock::time_point> typed_since_;
};

// Writes every key the game reads to a key script, with the empty polls
// before it, flushing at each key, so that a run that ends any way at all
// leaves a script that plays the same game. Install with
// pc.keyboard().add_listener(recorder.listener()). When the file cannot take
// a key, `failed` runs once (with errno) and the program ends with status 1.
class KeyScriptRecorder {
public:
    KeyScriptRecorder(std::FILE* out, std::function<void(int error)> failed);
    KeyListener listener();
    // Writes the polls after the last key, so that the replay ends where the
    // run did, and flushes; false when the file could not take it all.
    bool finish(uint64_t trailing_empty_polls);

private:
    bool write(const std::string& text);

    std::FILE* out_;
    std::function<void(int)> failed_;
    bool broken_ = false;
};

}  // namespace pc
