/*
 * Runs the game's own setup and letter draw from each 16-bit generator state and reports a state
 * from which EndlessDraw is thrown. The work is split into jobs, each with its own thread, Machine
 * and result slot; what they share is the case data, the job list and one atomic flag that ends
 * the other loops early.
 */
#include "tools/world_compiler/draw_check.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "rules/draw_limit.h"
#include "rules/setup.h"
#include "rules/site_visit.h"
#include "machine/machine.h"

namespace data_tools {

using namespace rules;

namespace {

struct Players {
    uint16_t mode;
    uint16_t count;
    const char* mode_name;
};

// Digit i, counted from the low end, lands at s[5 - i]: 0x1A2B puts 'B' at index 5 and '1' at
// index 2, behind the "0x". Bits above the low 16 are dropped.
std::string hex4(uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s = "0x0000";
    for (int i = 0; i < 4; ++i) s[5 - i] = digits[(value >> (4 * i)) & 0xF];
    return s;
}

std::optional<std::string> placement_fault(Machine& m, const Players& players, const std::atomic<bool>& stop) {
    GameState& g = m.game;
    // The counter is wider than the state: a uint16_t would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (uint32_t state = 0; state <= 0xFFFF && !stop; ++state) {
        g.game_mode = players.mode;
        g.last_player = static_cast<uint16_t>(players.count - 1);
        g.agent_count = static_cast<uint16_t>(std::min<int>(players.count + 6, max_agents));
        m.random_state = static_cast<uint16_t>(state);
        try {
            init_game(m);
        } catch (const EndlessDraw&) {
            return std::string("the placement of a ") + players.mode_name + " game of " +
                   std::to_string(players.count) + " never finishes from generator state " + hex4(state);
        }
    }
    // Also reached when another job raised stop, so nothing here means "no fault found so far";
    // that other job's slot holds the fault.
    return std::nullopt;
}

std::optional<std::string> letter_fault(Machine& m, const std::atomic<bool>& stop) {
    uint8_t shown[16];
    for (uint8_t position = 0; position < 15; ++position) {
        std::memset(shown, 'A', 15);
        shown[15] = 0;
        // One '-' among fourteen 'A's leaves a single position for the draw to find.
        shown[position] = '-';
        for (uint32_t state = 0; state <= 0xFFFF && !stop; ++state) {
            m.random_state = static_cast<uint16_t>(state);
            try {
                draw_letter_position(m, shown);
            } catch (const EndlessDraw&) {
                return "the letter draw never reaches position " + std::to_string(position) +
                       " from generator state " + hex4(state);
            }
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> endless_draw_fault(const rules::CaseData& data) {
    // Every mode and number of players, and the letter draw, is a job of its
    // own on a machine of its own, run side by side. The machines have no
    // files: the landmark records are not drawn from, so none is read.
    std::vector<Players> all{{mode_solo, 1, "one player"}};
    for (uint16_t n = 2; n <= max_players; ++n) {
        all.push_back({mode_team, n, "team"});
        all.push_back({mode_competitive, n, "competitive"});
    }
    // Job 0 is the letter draw; job n is all[n - 1].
    size_t jobs = all.size() + 1;
    std::vector<std::optional<std::string>> faults(jobs);
    std::atomic<bool> stop{false};  // one fault settles it: the others stop
    auto run = [&](size_t job) {
        auto m = std::make_unique<Machine>();
        m->pc.files().set_allowed_names({});
        m->case_data = data;
        faults[job] = job == 0 ? letter_fault(*m, stop) : placement_fault(*m, all[job - 1], stop);
        if (faults[job]) stop = true;
    };
    std::vector<std::thread> threads;
    for (size_t job = 0; job < jobs; ++job) threads.emplace_back(run, job);
    // The threads use this function's locals by reference, so all must end before faults is read
    // or the function returns.
    for (auto& t : threads) t.join();
    for (auto& fault : faults)
        if (fault) return fault;
    return std::nullopt;
}

}  // namespace data_tools
