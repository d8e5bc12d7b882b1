// Draws that repeat until the result is acceptable. The generator has 65536
// states and steps through them as a fixed permutation, so a loop that has
// failed 65537 times has met a state twice and would go round for ever: it
// gives up with EndlessDraw instead of hanging the game.
#pragma once

#include <cstdint>

#include "rules/random.h"

struct Machine;

namespace rules {

constexpr uint32_t draw_attempt_limit = 65537;

// Thrown by a draw loop that can never finish (damaged case data).
struct EndlessDraw {};

// Counts the failed attempts of one draw loop.
class DrawAttempts {
public:
    void failed() {
        if (++failed_ >= draw_attempt_limit) throw EndlessDraw{};
    }

private:
    uint32_t failed_ = 0;
};

// random_byte masked with `mask`, drawn again until accept(value) holds.
template <class Accept>
uint8_t draw_until(Machine& m, uint8_t mask, Accept accept) {
    DrawAttempts attempts;
    for (;;) {
        uint8_t value = random_byte(m) & mask;
        if (accept(value)) return value;
        attempts.failed();
    }
}

// Ends the program with one clear line: restores the text mode, prints it,
// and terminates with status 1.
[[noreturn]] void end_endless_draw(Machine& m);

}  // namespace rules
