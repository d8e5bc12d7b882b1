// Printing speed of the text console: a whole screen of characters, the
// game's own messages from the case data and the program, and the two
// clears, on the colour card and the Hercules card. As with the pictures,
// each time is best read as a ratio to MemsetPictureArea in the same run
// (bench/ratios.py). Run from the build folder, so that game/ holds "g0".
#include <benchmark/benchmark.h>

#include <string>

#include "graphics/display_geometry.h"
#include "machine/machine.h"
#include "resident_store.h"
#include "rules/case_data.h"
#include "text/console.h"
#include "text/messages.h"

namespace {

Machine& text_machine(pc::MachineKind kind) {
    static Machine cga(pc::MachineKind::cga), hercules(pc::MachineKind::hercules);
    static bool ready = [] {
        for (Machine* m : {&cga, &hercules}) {
            m->pc.files().set_folder("game");
            graphics::select_adapter(*m, false);
            graphics::enter_graphics_mode(*m);
            rules::load_case_data(*m);
            m->resident_store = {hideout_resident_store, hideout_resident_store_size};
        }
        return true;
    }();
    (void)ready;
    return kind == pc::MachineKind::hercules ? hercules : cga;
}

pc::MachineKind card(const benchmark::State& state) {
    return state.range(0) == 2 ? pc::MachineKind::hercules : pc::MachineKind::cga;
}

// 25 rows of 40 characters, each row ended by a carriage return after its
// last column has wrapped the cursor (so the page ends on row 24).
void ScreenOfText(benchmark::State& state) {
    Machine& m = text_machine(card(state));
    std::string row;
    for (int i = 0; i < 40; ++i) row += static_cast<char>('A' + i % 26);
    std::string page;
    for (int r = 0; r < 25; ++r) page += row;
    for (auto _ : state) {
        text::set_cursor(m, 0, 0);
        text::print_string(m, page.c_str());
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

// A travel screen's worth of the game's texts: messages spread over the
// message area (each found by counting zero bytes from its start) and the
// program's own, printed in the text window.
void GameMessages(benchmark::State& state) {
    Machine& m = text_machine(card(state));
    for (auto _ : state) {
        for (uint16_t n = 0; n < 0x200; n += 37) {
            text::clear_text_window(m);
            text::print_message(m, n);
        }
        for (uint16_t n = 0x200; n < 0x380; n += 29) {
            text::clear_text_window(m);
            text::print_message(m, n);
        }
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
}

void ClearTextWindow(benchmark::State& state) {
    Machine& m = text_machine(card(state));
    for (auto _ : state) {
        text::clear_text_window(m);
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
}

void ClearScreen(benchmark::State& state) {
    Machine& m = text_machine(card(state));
    for (auto _ : state) {
        text::clear_screen(m);
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
}

constexpr int cga = 0, hercules = 2;

}  // namespace

BENCHMARK(ScreenOfText)->Arg(cga)->Arg(hercules);
BENCHMARK(GameMessages)->Arg(cga)->Arg(hercules);
BENCHMARK(ClearTextWindow)->Arg(cga)->Arg(hercules);
BENCHMARK(ClearScreen)->Arg(cga)->Arg(hercules);
