// The browser front end: the card's picture on the page's <canvas>, the keys
// of the page's keyboard events, and the picture delay as real time. While the
// game waits for a key and nothing else is due, the program sleeps until the
// page hands it a key: no timer runs and nothing polls.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "pc/pc.h"

namespace web {

// One step of a key script played before the page's own keys: a key, or a
// number of keyboard polls that find no key (as in the headless front end).
struct ScriptStep {
    bool is_key = true;
    uint8_t key = 0;
    unsigned polls = 0;
};

class WebHost : public pc::Host {
public:
    explicit WebHost(std::vector<ScriptStep> script = {});

    void present(const pc::Pc& pc) override;
    bool key_waiting(pc::Pc& pc) override;
    uint8_t read_key(pc::Pc& pc) override;
    void delay(pc::Pc& pc, unsigned units) override;
    // A store failed: the page says which file and why.
    void file_not_saved(std::string_view name, std::string_view reason) override;

    // Runs whenever the game is about to sleep until a key: the moment to
    // keep what the game wrote.
    void on_idle(std::function<void()> hook) { idle_hook_ = std::move(hook); }

    // The real time of one picture delay unit in milliseconds.
    static constexpr unsigned delay_unit_ms = 73;

private:
    // A poll found no key: rest, or sleep until one comes.
    void rest(const pc::Pc& pc);

    std::deque<ScriptStep> script_;
    std::function<void()> idle_hook_;
    std::vector<uint8_t> rgba_;
    uint64_t seen_generation_ = ~uint64_t{0};
    bool delayed_ = false;
    // Polls still to find no key after a sleep, so that the time the player
    // took stirs the game's generator about once a millisecond, as the
    // window's rest between polls does.
    unsigned quiet_polls_ = 0;
};

// The poll count that stands for `ms` of waiting. The generator's stirring
// repeats every 256 polls, so only the rest matters.
constexpr unsigned polls_for_wait(double ms) {
    return ms <= 0 ? 0u : static_cast<unsigned>(static_cast<uint64_t>(ms) % 256);
}

}  // namespace web
