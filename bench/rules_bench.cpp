// Speed of the rules where it counts: one new game's hidden placement, and
// the data compiler's proof that every hidden draw finishes (the placement
// for all 65536 states, every mode and number of players, and the letter
// draw). Run from the build folder, so that game/g0 and game/xa are the
// built world.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "tools/world_compiler/draw_check.h"
#include "rules/setup.h"
#include "machine/machine.h"

namespace {

rules::CaseData built_world() {
    rules::CaseData d;
    std::ifstream in("game/g0", std::ios::binary);
    std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::copy_n(bytes.begin(), std::min(bytes.size(), d.bytes.size()), d.bytes.begin());
    d.set_message_directory(static_cast<uint16_t>(d.message_directory() - rules::CaseData::message_directory_bias));
    return d;
}

void placement(benchmark::State& state) {
    auto m = std::make_unique<Machine>();
    m->pc.files().set_folder("game");
    m->case_data = built_world();
    if (m->case_data.city_count() == 0) {
        state.SkipWithError("run from the build folder: game/g0 is missing");
        return;
    }
    m->game.game_mode = rules::mode_competitive;
    m->game.last_player = 5;
    m->game.agent_count = 10;
    uint16_t number = 0;
    for (auto _ : state) {
        m->random_state = number++;
        rules::init_game(*m);
        benchmark::DoNotOptimize(m->game.site_state[0]);
    }
}
BENCHMARK(placement);

void proof(benchmark::State& state) {
    rules::CaseData data = built_world();
    if (data.city_count() == 0) {
        state.SkipWithError("run from the build folder: game/g0 is missing");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(data_tools::endless_draw_fault(data));
}
BENCHMARK(proof)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
