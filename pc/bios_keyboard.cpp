/*
 * Answers the game's keyboard polls and reads, from a key source while one plays and otherwise
 * from a ring of typed keys. When the game only waits, a poll lets the host sleep and turns the
 * time slept into owed polls, which later polls pay off before they look at the ring. Each key
 * read passes through heard(), which reports the empty polls before it and starts the count again.
 */
#include "pc/bios_keyboard.h"

#include "pc/pc.h"

namespace pc {

bool KeyBuffer::push(uint8_t key) {
    if (count_ == capacity) return false;
    // With `head_` at 13 and 4 keys held, the new one goes to slot (13 + 4) % 15 = 2.
    keys_[(head_ + count_) % capacity] = key;
    ++count_;
    return true;
}

std::optional<uint8_t> KeyBuffer::pop() {
    if (count_ == 0) return std::nullopt;
    uint8_t key = keys_[head_];
    head_ = (head_ + 1) % capacity;
    --count_;
    return key;
}

KeySource* Keyboard::source(Host* host) const {
    if (source_) return source_;
    return host ? host->key_source() : nullptr;
}

bool Keyboard::poll(Pc& pc, Host* host) {
    bool waiting = answer(pc, host);
    if (!waiting) ++empty_polls_;
    return waiting;
}

bool Keyboard::answer(Pc& pc, Host* host) {
    while (KeySource* keys = source(host)) {
        KeySource::Answer answer = keys->poll(pc);
        if (answer == KeySource::Answer::key) return true;
        if (answer == KeySource::Answer::no_key) return false;
        if (answer == KeySource::Answer::ended) break;
        if (!host) return false;
        host->sleep(pc, max_poll_credit);
    }
    if (owed_ > 0) {
        --owed_;
        return false;
    }
    bool acted = host && host->service(pc);
    if (!buffer_.empty()) return true;
    if (busy_ || acted || !host) {
        // The game drew or waited since its last poll (the title animation
        // polls between its drawings), or the front end just acted on
        // something: answer at once.
        busy_ = false;
        return false;
    }
    // A sleep of 40 ms owes 40 polls: this one pays the first and the next 39 find no key, even if
    // one was typed meanwhile.
    owed_ = polls_owed(host->sleep(pc, max_poll_credit));
    if (owed_ > 0) {
        --owed_;
        return false;
    }
    return !buffer_.empty();
}

std::optional<uint8_t> Keyboard::read(Pc& pc, Host* host) {
    while (KeySource* keys = source(host)) {
        KeySource::Answer answer = keys->poll(pc);
        if (answer == KeySource::Answer::key) {
            uint8_t key = keys->take();
            heard(key);
            return key;
        }
        if (answer == KeySource::Answer::ended) break;
        if (answer == KeySource::Answer::not_yet) {
            if (!host) return std::nullopt;
            host->sleep(pc, max_poll_credit);
        }
    }
    if (host) host->service(pc);
    while (buffer_.empty()) {
        if (!host) return std::nullopt;
        host->sleep(pc, max_poll_credit);
    }
    uint8_t key = *buffer_.pop();
    heard(key);
    return key;
}

void Keyboard::heard(uint8_t key) {
    busy_ = true;
    uint64_t polls = empty_polls_;
    // Cleared before the listeners run; they get the old count as `polls`.
    empty_polls_ = 0;
    for (const auto& listener : listeners_) listener(key, polls);
}

}  // namespace pc
