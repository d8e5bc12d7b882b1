/*
 * Turns key script text into events, plays those events as answers to keyboard polls, and writes
 * keys read back out as script text. The reader pulls bytes through a sliding buffer and hands
 * over one event per call; the player holds one current event, taken from its reader first and
 * then from its fed queue. Polling leaves a key in place, and taking it moves the script on, so a
 * poll that answers key has to come before the take. The recorder builds its text from the same
 * key and wait words the reader parses.
 */
#include "pc/key_script.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>

#include "pc/pc.h"

namespace pc {

namespace {

constexpr size_t chunk_size = 64 * 1024;

std::optional<uint8_t> named_key(std::string_view name) {
    if (name == "enter") return 0x0D;
    if (name == "space") return 0x20;
    if (name == "esc") return 0x1B;
    if (name == "bs") return 0x08;
    if (name == "del") return 0x7F;
    if (name == "tab") return 0x09;
    if (name == "null") return 0x00;
    // Only lower-case letters match, and they map to 1 through 26: "ctrl-c" gives 'c' - 'a' + 1 =
    // 3.
    if (name.size() == 6 && name.substr(0, 5) == "ctrl-" && name[5] >= 'a' && name[5] <= 'z')
        return static_cast<uint8_t>(name[5] - 'a' + 1);
    if (name.size() == 3 && name[0] == 'x') {
        unsigned value = 0;
        // Both characters must be hex digits, in either case: "x1b" gives 0x1B. For "x1g" the
        // conversion succeeds but stops after the '1', which is why the end pointer is checked
        // too.
        auto [end, ec] = std::from_chars(name.data() + 1, name.data() + 3, value, 16);
        if (ec == std::errc() && end == name.data() + 3) return static_cast<uint8_t>(value);
    }
    return std::nullopt;
}

// A name fit to quote in an error line: control characters shown as '?'.
std::string shown(std::string_view name) {
    std::string out(name.substr(0, 40));
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    if (name.size() > 40) out += "...";
    return out;
}

}  // namespace

KeyScriptReader::KeyScriptReader(std::istream& in) : in_(&in) {}

// The stream lives on the heap, so in_ stays valid when the reader is moved.
KeyScriptReader::KeyScriptReader(std::string script)
    : owned_(std::make_unique<std::istringstream>(std::move(script))), in_(owned_.get()) {}

KeyScriptReader::~KeyScriptReader() = default;
KeyScriptReader::KeyScriptReader(KeyScriptReader&&) noexcept = default;
KeyScriptReader& KeyScriptReader::operator=(KeyScriptReader&&) noexcept = default;

// Makes at least `wanted` unread bytes available when the script has them;
// false when it ends first.
bool KeyScriptReader::fill(size_t wanted) {
    while (buffer_.size() - at_ < wanted && !eof_) {
        // Dropping the bytes already read keeps the buffer small. offset_ grows by what at_ loses,
        // so offset_ + at_ is still the script position of the next byte, but any index or view
        // into buffer_ taken before this call is stale.
        if (at_ > 0) {
            buffer_.erase(0, at_);
            offset_ += at_;
            at_ = 0;
        }
        // What is there already, and at least what is wanted: a script
        // coming down a pipe plays as it comes, not a whole chunk at a time.
        size_t had = buffer_.size();
        size_t needed = wanted - (had - at_);
        std::streamsize ready = in_->rdbuf() ? in_->rdbuf()->in_avail() : 0;
        // With 300 bytes ready and 1 needed this asks for 300; with none ready, or a negative
        // answer from the stream, it asks for the 1 and blocks only for that. The chunk size is
        // the upper limit of one read.
        size_t count = std::min(chunk_size, std::max(needed, ready > 0 ? static_cast<size_t>(ready) : size_t{0}));
        buffer_.resize(had + count);
        in_->read(buffer_.data() + had, static_cast<std::streamsize>(count));
        // A short read leaves the buffer longer than its data, so it is cut back to the bytes that
        // came.
        buffer_.resize(had + static_cast<size_t>(in_->gcount()));
        if (!*in_) {
            // A read that hits the end also sets the fail state; only bad() tells a broken stream
            // from an ended one.
            if (in_->bad()) throw ScriptError{"the key script could not be read at position " + std::to_string(offset_ + buffer_.size())};
            eof_ = true;
        }
    }
    return buffer_.size() - at_ >= wanted;
}

std::optional<ScriptEvent> KeyScriptReader::next() {
    for (;;) {
        if (!fill(1)) return std::nullopt;
        char c = buffer_[at_];
        if (c == '{') {
            // An escape either yields an event or throws, and it moves at_ past its own bytes.
            if (auto event = escape()) return event;
            continue;
        }
        ++at_;
        // Line ends in a script file are layout, not keys.
        if (c == '\n' || c == '\r') continue;
        return ScriptEvent{ScriptEvent::Kind::key, static_cast<uint8_t>(c), 0, {}};
    }
}

// The escape that starts at the unread '{'.
std::optional<ScriptEvent> KeyScriptReader::escape() {
    uint64_t position = offset_ + at_;
    // The result is not needed: a '{' that is the last byte of the script fails the size test
    // below and ends as an unclosed escape.
    fill(2);
    if (buffer_.size() - at_ >= 2 && buffer_[at_ + 1] == '{') {
        at_ += 2;
        return ScriptEvent{ScriptEvent::Kind::key, '{', 0, {}};
    }
    size_t close = std::string::npos;
    // searched counts bytes from at_, not from the start of the buffer, because fill may shift the
    // contents. Each round looks only at new bytes, and asking for one more than was searched
    // makes fill read on or report the end.
    for (size_t searched = 1;;) {
        close = buffer_.find('}', at_ + searched);
        if (close != std::string::npos) break;
        searched = buffer_.size() - at_;
        if (searched >= max_escape_length || !fill(searched + 1)) break;
    }
    // The length counts both braces. It is tested again here because a single read can bring in a
    // '}' that lies beyond the limit.
    if (close == std::string::npos || close - at_ + 1 > max_escape_length)
        throw ScriptError{"unclosed '{' at position " + std::to_string(position)};
    // This view points into buffer_, so nothing may refill the buffer until the event is built.
    std::string_view name(buffer_.data() + at_ + 1, close - at_ - 1);
    auto where = " at position " + std::to_string(position);
    ScriptEvent event{ScriptEvent::Kind::key, 0, 0, {}};
    if (name.substr(0, 5) == "wait ") {
        unsigned n = 0;
        auto digits = name.substr(5);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // The whole rest must be one number: "{wait 5x}" stops early, "{wait }" has no digits, and
        // a count too large for unsigned sets ec.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
            throw ScriptError{"bad count in {" + shown(name) + "}" + where};
        if (n > max_wait_polls)
            throw ScriptError{"{" + shown(name) + "} waits longer than " + std::to_string(max_wait_polls) + " polls" + where};
        event = {ScriptEvent::Kind::wait, 0, n, {}};
    } else if (name.substr(0, 5) == "dump ") {
        if (name.size() == 5) throw ScriptError{"{dump } names no file" + where};
        // The dump adds ".txt" and ".png" to the name: "o/" would make hidden files.
        if (name.back() == '/') throw ScriptError{"{" + std::string(name) + "} names a folder, not a file" + where};
        event = {ScriptEvent::Kind::dump, 0, 0, std::string(name.substr(5))};
    } else if (name == "typed") {
        event = {ScriptEvent::Kind::typed, 0, 0, {}};
    } else if (auto key = named_key(name)) {
        event.key = *key;
    } else {
        throw ScriptError{"unknown key {" + shown(name) + "}" + where};
    }
    // Reached only for a well-formed escape; after an error the reader still stands at the '{'.
    at_ = close + 1;
    return event;
}

std::vector<ScriptEvent> parse_key_script(std::string_view script) {
    KeyScriptReader reader{std::string(script)};
    std::vector<ScriptEvent> events;
    while (auto event = reader.next()) events.push_back(std::move(*event));
    return events;
}

std::string key_script_text(uint8_t key) {
    switch (key) {
    case 0x0D: return "{enter}";
    case 0x1B: return "{esc}";
    case 0x08: return "{bs}";
    case 0x7F: return "{del}";
    case 0x09: return "{tab}";
    case 0x00: return "{null}";
    case '{': return "{{";
    default: break;
    }
    // Enter, backspace and tab fall in this range too but were named above. A line feed becomes
    // {ctrl-j}, since a raw one would be skipped as layout when read back.
    if (key >= 0x01 && key <= 0x1A) return std::string("{ctrl-") + static_cast<char>('a' + key - 1) + "}";
    if (key >= 0x20 && key < 0x7F) return std::string(1, static_cast<char>(key));
    static const char digits[] = "0123456789ABCDEF";
    // The high four bits give the first digit and the low four the second: 0xE9 becomes {xE9}.
    return std::string("{x") + digits[key >> 4] + digits[key & 15] + "}";
}

std::string key_script_waits(uint64_t empty_polls) {
    std::string out;
    while (empty_polls > 0) {
        // 25,000,000 polls become two waits of 10,000,000 and one of 5,000,000, each within what
        // the reader accepts. Zero polls give an empty string.
        uint64_t n = std::min<uint64_t>(empty_polls, max_wait_polls);
        out += "{wait " + std::to_string(n) + "}";
        empty_polls -= n;
    }
    return out;
}

std::string key_script_words(uint8_t key, uint64_t empty_polls) {
    std::string out = key_script_waits(empty_polls) + key_script_text(key);
    // A line a choice keeps the file easy to read and to edit.
    if (key == 0x0D) out += "\n";
    return out;
}

// A player built from a script starts closed, so running out of events means the end rather than a
// pause for more.
KeyScriptPlayer::KeyScriptPlayer(KeyScriptReader script, Outputs outputs)
    : reader_(std::make_unique<KeyScriptReader>(std::move(script))), outputs_(std::move(outputs)), closed_(true) {}

KeyScriptPlayer::KeyScriptPlayer(std::vector<ScriptEvent> script, Outputs outputs)
    : fed_(std::make_move_iterator(script.begin()), std::make_move_iterator(script.end())),
      outputs_(std::move(outputs)),
      closed_(true) {}

void KeyScriptPlayer::add(std::string_view words) {
    KeyScriptReader reader{std::string(words)};
    // Events are gathered first and queued only once all the words have parsed, so an error leaves
    // the queue as it was.
    std::vector<ScriptEvent> events;
    while (auto event = reader.next()) {
        if (event->kind != ScriptEvent::Kind::key && event->kind != ScriptEvent::Kind::wait)
            throw ScriptError{"only keys and waits may be added to a playing script"};
        events.push_back(std::move(*event));
    }
    fed_.insert(fed_.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
}

ScriptEvent* KeyScriptPlayer::front() {
    if (!current_) {
        // The reader is asked only when no event is current, so a script from a stream is read no
        // further ahead than one event.
        if (reader_) current_ = reader_->next();
        if (!current_ && !fed_.empty()) {
            current_ = std::move(fed_.front());
            fed_.pop_front();
        }
    }
    return current_ ? &*current_ : nullptr;
}

bool KeyScriptPlayer::done() { return front() == nullptr; }

bool KeyScriptPlayer::ahead() {
    const ScriptEvent* next = front();
    if (!next || next->kind == ScriptEvent::Kind::typed) return false;
    // A wait whose polls are all played holds nothing more; what follows it might.
    if (next->kind == ScriptEvent::Kind::wait && next->polls == 0)
        return std::any_of(fed_.begin(), fed_.end(), [](const ScriptEvent& e) {
            return e.kind != ScriptEvent::Kind::typed && (e.kind != ScriptEvent::Kind::wait || e.polls > 0);
        }) || reader_ != nullptr;
    return true;
}

KeySource::Answer KeyScriptPlayer::poll(Pc& pc) {
    for (;;) {
        ScriptEvent* next = front();
        if (!next) {
            if (!closed_) return Answer::not_yet;
            if (outputs_.end) outputs_.end(pc);
            return Answer::ended;
        }
        switch (next->kind) {
        // The key stays current until take(), so repeated polls give the same answer.
        case ScriptEvent::Kind::key: return Answer::key;
        case ScriptEvent::Kind::dump:
            if (outputs_.dump) outputs_.dump(pc, next->path);
            // A dump uses up no poll: the loop goes on and the next event answers this one.
            current_.reset();
            break;
        case ScriptEvent::Kind::typed:
            // The key typed becomes the script's own; until one comes the
            // host sleeps (taking in keys) and asks again.
            if (auto key = pc.keyboard().take_typed()) {
                *next = {ScriptEvent::Kind::key, *key, 0, {}};
                typed_since_.reset();
                return Answer::key;
            }
            if (!typed_since_) typed_since_ = std::chrono::steady_clock::now();
            return Answer::not_yet;
        case ScriptEvent::Kind::wait:
            if (next->polls == 0) {
                current_.reset();
                break;
            }
            // The count runs down inside the current event. {wait 2}a answers no key twice, and
            // the third poll drops the spent wait and finds the 'a'.
            --next->polls;
            return Answer::no_key;
        }
    }
}

uint8_t KeyScriptPlayer::take() {
    uint8_t key = current_ ? current_->key : 0;
    current_.reset();
    return key;
}

KeyScriptRecorder::KeyScriptRecorder(std::FILE* out, std::function<void(int)> failed)
    : out_(out), failed_(std::move(failed)) {}

bool KeyScriptRecorder::write(const std::string& text) {
    // Once a write has failed nothing more is written, which also keeps failed_ from running
    // twice.
    if (broken_) return false;
    if (text.empty()) return true;
    bool ok = std::fwrite(text.data(), 1, text.size(), out_) == text.size();
    // The flush comes first in the expression so that it runs even after a short write.
    ok = std::fflush(out_) == 0 && ok;
    if (!ok) {
        broken_ = true;
        if (failed_) failed_(errno);
    }
    return ok;
}

KeyListener KeyScriptRecorder::listener() {
    // The listener holds a pointer to this recorder, which must stay alive and in place while the
    // listener is installed.
    return [this](uint8_t key, uint64_t empty_polls) {
        if (!write(key_script_words(key, empty_polls))) throw ProgramExit{1};
    };
}

bool KeyScriptRecorder::finish(uint64_t trailing_empty_polls) {
    std::string waits = key_script_waits(trailing_empty_polls);
    if (!waits.empty()) waits += "\n";
    // With no trailing polls there is nothing to write, yet an earlier failure still makes the
    // result false.
    return write(waits) && !broken_;
}

}  // namespace pc
