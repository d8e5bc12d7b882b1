// The old PC's keyboard and clock, the same for every front end.
//
// The BIOS keeps the keys typed in a buffer of 15; a key typed into a full
// buffer is lost. The game polls that buffer (int 16h, function 01h) in a
// tight loop, and every poll stirs its generator, so the time a player takes
// counts in the game. A front end cannot poll a million times a second for
// nothing, so when the game only waits it sleeps, and the polls the game
// would have made meanwhile (one a millisecond) are owed and answered at once,
// without a key, when it wakes.
//
// How a front end plugs in (pc::Host in pc/pc.h):
//   - keys: push each key into pc.keyboard() (push() says whether the buffer
//     had room), from Host::service() or Host::sleep(), on the game's thread;
//     a thread of its own (a network connection, a speech engine) hands its
//     keys to the front end's event loop first;
//   - sleep: Host::sleep() is called when the game waits and nothing happened;
//     it returns after a key came (or anything else the front end must do) or
//     at the limit, and says how long it slept;
//   - show: Host::present() whenever the picture changed before a wait;
//   - delays: Host::delay() lets units of delay_unit_ms pass in real time.
// Keys that must answer each poll exactly (a key script, a recorded or
// network stream of keys) come from a KeySource (pc/key_script.h has the
// player): while it plays, the buffer waits. A KeyListener hears every key
// the game reads with the count of empty polls before it: what a recording
// writes and what a network host sends (pc::key_script_words).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace pc {

class Pc;
class Host;

// The real time of one picture delay unit in milliseconds.
constexpr unsigned delay_unit_ms = 73;

// The most polls owed after one sleep; a front end sleeps at most this many
// milliseconds at a time.
constexpr unsigned max_poll_credit = 10000;

// The polls owed after the front end slept `slept_ms` while the game waited:
// one a millisecond, at most max_poll_credit.
constexpr unsigned polls_owed(uint64_t slept_ms) {
    return slept_ms < max_poll_credit ? static_cast<unsigned>(slept_ms) : max_poll_credit;
}

// The BIOS type-ahead buffer.
class KeyBuffer {
public:
    static constexpr size_t capacity = 15;
    // False, and the key is dropped, when the buffer is full.
    bool push(uint8_t key);
    std::optional<uint8_t> pop();
    bool empty() const { return count_ == 0; }
    size_t size() const { return count_; }
    void clear() { head_ = count_ = 0; }

private:
    std::array<uint8_t, capacity> keys_{};
    size_t head_ = 0;
    size_t count_ = 0;
};

// Keys that answer every poll themselves.
class KeySource {
public:
    enum class Answer {
        key,      // a key is waiting: the one take() gives
        no_key,   // this poll finds no key
        not_yet,  // the source has no answer yet (a stream still coming): the host sleeps, then it is asked again
        ended,    // nothing more: the buffer's keys count from now on
    };
    virtual ~KeySource() = default;
    // One poll. A key answered stays in front until take().
    virtual Answer poll(Pc& pc) = 0;
    // The key the last poll answered.
    virtual uint8_t take() = 0;
};

// Told of every key the game reads, with the polls that found no key since
// the key before it.
using KeyListener = std::function<void(uint8_t key, uint64_t empty_polls)>;

class Keyboard {
public:
    // A key typed: false (and dropped) when the buffer is full.
    bool push(uint8_t key) { return buffer_.push(key); }
    // The oldest key typed and not yet read, taken out of the buffer: a
    // front end that sends its player's keys elsewhere (a guest of a shared
    // game, whose keys go to the host) takes them here.
    std::optional<uint8_t> take_typed() { return buffer_.pop(); }
    const KeyBuffer& buffer() const { return buffer_; }

    // Plays `source` (not owned) before the buffer; nullptr stops it. Without
    // one, a host's own Host::key_source() plays.
    void play(KeySource* source) { source_ = source; }
    void add_listener(KeyListener listener) { listeners_.push_back(std::move(listener)); }
    // Polls that found no key since the last key read.
    uint64_t empty_polls() const { return empty_polls_; }

    // For the PC: one BIOS keyboard test, one BIOS read (nothing when there
    // is no key and no host to wait on), and the game being busy (it drew,
    // waited a delay or read a key) so that the next poll must not sleep.
    bool poll(Pc& pc, Host* host);
    std::optional<uint8_t> read(Pc& pc, Host* host);
    void mark_busy() { busy_ = true; }

private:
    KeySource* source(Host* host) const;
    bool answer(Pc& pc, Host* host);
    void heard(uint8_t key);

    KeyBuffer buffer_;
    KeySource* source_ = nullptr;
    std::vector<KeyListener> listeners_;
    uint64_t empty_polls_ = 0;
    unsigned owed_ = 0;
    bool busy_ = true;
};

}  // namespace pc
