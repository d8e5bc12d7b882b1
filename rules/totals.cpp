#include "rules/totals.h"

#include <algorithm>

#include "rules/cases.h"
#include "machine/machine.h"

namespace rules {

namespace {
int64_t total_of(const GameState& g, unsigned p) {
    return static_cast<int64_t>(read24(g.score[p])) + 64 * g.budget[p] + 512 * g.captures[p] -
           8 * g.round_count;
}
}  // namespace

uint32_t player_total(Machine& m) {
    const GameState& g = m.game;
    int64_t total = 0;
    if (g.game_mode == mode_team) {
        for (int p = g.last_player; p >= 0; --p) total += total_of(g, static_cast<unsigned>(p));
    } else {
        total = total_of(g, g.current_player);
    }
    uint32_t sound = static_cast<uint32_t>(std::clamp<int64_t>(total, 0, largest_total));
    write24(m.game.number_register, sound);
    return sound;
}

uint32_t letter_bonus(uint8_t landmark_length) {
    if (landmark_length == 0) return 0;
    return (1750u + landmark_length / 2u) / landmark_length;
}

}  // namespace rules
