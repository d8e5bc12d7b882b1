// Drawing speed of the picture engine: fills, outlines, brushes and
// characters, the stored pictures and the map with every city's marker, on
// every card. These machines are noisy, so each time is best read as a
// ratio to MemsetPictureArea, a memset of the colour card's picture area
// (160 rows of 70 bytes) in the same run: bench/ratios.py prints them.
// Run from the build folder, so that game/ holds the built pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/display_geometry.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "machine/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

Machine& machine(pc::MachineKind kind) {
    static Machine cga(pc::MachineKind::cga), pcjr(pc::MachineKind::pcjr), hercules(pc::MachineKind::hercules);
    static bool ready = [] {
        for (Machine* m : {&cga, &pcjr, &hercules}) {
            m->pc.files().set_folder("game");
            graphics::select_adapter(*m, false);
            graphics::enter_graphics_mode(*m);
        }
        return true;
    }();
    (void)ready;
    return kind == pc::MachineKind::hercules ? hercules : kind == pc::MachineKind::pcjr ? pcjr : cga;
}

Bytes file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void point(Bytes& p, uint8_t opcode, int x, int y) {
    p.insert(p.end(), {static_cast<uint8_t>(opcode | (x >> 8)), static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
}

const Bytes white_ground = {0x60, 0, 0xF3};

void run(benchmark::State& state, pc::MachineKind kind, const Bytes& program) {
    Machine& m = machine(kind);
    for (auto _ : state) {
        graphics::draw_picture(m, program);
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
}

// The yardstick: what the picture area's bytes cost at the speed of memory.
void MemsetPictureArea(benchmark::State& state) {
    static std::array<uint8_t, 160 * 70> area;
    uint8_t value = 0;
    for (auto _ : state) {
        std::memset(area.data(), ++value, area.size());
        benchmark::DoNotOptimize(area.data());
        benchmark::ClobberMemory();
    }
}

// The ground alone, to take away from the fills below.
void WhiteGround(benchmark::State& state) {
    Bytes p = white_ground;
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// The whole picture area flooded from its middle.
void FullAreaFill(benchmark::State& state) {
    Bytes p = white_ground;
    p.insert(p.end(), {0x60, 80});
    point(p, 0xE0, 140, 80);
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// The comb: 40 teeth on a white ground, and a fill that runs its queue full.
Bytes comb_outlines() {
    Bytes p = white_ground;
    p.push_back(0x21);
    for (int x = 10; x <= 244; x += 6) {
        point(p, 0x80, x, 20);
        point(p, 0xA0, x, 150);
    }
    point(p, 0x80, 5, 150);
    point(p, 0xA0, 260, 150);
    return p;
}

Bytes comb_fill() {
    Bytes p = {0x60, 80};
    point(p, 0xE0, 12, 100);
    return p;
}

void CombFill(benchmark::State& state) {
    Bytes p = comb_outlines(), fill = comb_fill();
    p.insert(p.end(), fill.begin(), fill.end());
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// The comb's fill alone: the comb is drawn once and its video memory put
// back by a copy before every fill (the copy costs about the memset).
void CombFillAlone(benchmark::State& state) {
    Machine& m = machine(static_cast<pc::MachineKind>(state.range(0)));
    Bytes outlines = comb_outlines(), fill = comb_fill();
    outlines.push_back(0x00);
    fill.push_back(0x00);
    graphics::draw_picture(m, outlines);
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    const Bytes comb(video, video + (m.geometry.video_segment == pc::Pc::hercules_segment ? pc::Pc::hercules_bytes
                                                                                            : pc::Pc::colour_bytes));
    for (auto _ : state) {
        std::memcpy(video, comb.data(), comb.size());
        graphics::draw_picture(m, fill);
        benchmark::DoNotOptimize(video[100]);
    }
}

// 300 lines across the picture and 60 circles.
void LinesAndCircles(benchmark::State& state) {
    Bytes p;
    unsigned seed = 12345;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % n);
    };
    for (int i = 0; i < 300; ++i) {
        p.push_back(static_cast<uint8_t>(0x20 | (i & 3)));
        point(p, 0x80, next(280), next(160));
        point(p, 0xA0, next(280), next(160));
    }
    for (int i = 0; i < 60; ++i) {
        point(p, 0x80, next(280), next(160));
        p.insert(p.end(), {0xB0, static_cast<uint8_t>(5 + next(100))});
    }
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// 2,000 short lines (1 to 8 pixels, every direction) as the game's pictures
// hold them, each going on from where the last one ended.
void ShortLines(benchmark::State& state) {
    Bytes p = {0x21};
    unsigned seed = 777;
    auto next = [&](unsigned n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % n);
    };
    point(p, 0x80, 140, 80);
    int x = 140, y = 80;
    for (int i = 0; i < 2000; ++i) {
        x = std::clamp(x + next(17) - 8, 0, 279);
        y = std::clamp(y + next(17) - 8, 0, 159);
        point(p, 0xA0, x, y);
    }
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// 200 boxes of every size.
void Boxes(benchmark::State& state) {
    Bytes p = {0x23};
    for (int i = 0; i < 200; ++i) {
        point(p, 0x80, (i * 37) % 280, (i * 11) % 160);
        point(p, 0x90, (i * 53 + 17) % 280, (i * 29 + 5) % 160);
    }
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// 100 brush stamps of every shape and 100 characters, in patterns.
void BrushesAndCharacters(benchmark::State& state) {
    Bytes p;
    for (int i = 0; i < 100; ++i) {
        p.insert(p.end(), {0x60, static_cast<uint8_t>(i % 108), static_cast<uint8_t>(0x40 | (i % 8))});
        point(p, 0xC0, (i * 37) % 260, (i * 13) % 145);
    }
    point(p, 0x10, 0, 0);
    for (int i = 0; i < 100; ++i) {
        if (i % 30 == 0) point(p, 0x10, 4, 10 + i);
        p.insert(p.end(), {static_cast<uint8_t>(i % 3 ? 0x50 : 0x30), static_cast<uint8_t>(0x41 + i % 26)});
    }
    p.push_back(0x00);
    run(state, static_cast<pc::MachineKind>(state.range(0)), p);
}

// The stored pictures as the game draws them: the title, the map, and
// every site picture with the overlay over it.
void StoredPictures(benchmark::State& state) {
    Machine& m = machine(static_cast<pc::MachineKind>(state.range(0)));
    const Bytes t0 = file_bytes("game/t0"), t1 = file_bytes("game/t1"), jj = file_bytes("game/jj"),
                mp = file_bytes("game/mp");
    for (auto _ : state) {
        graphics::draw_picture(m, t0);
        graphics::draw_picture(m, t1);
        graphics::draw_picture(m, jj);
        for (uint8_t n = 0; n < 30; ++n) {
            graphics::draw_site_picture(m, n);
            graphics::draw_picture(m, mp);
        }
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
}

// The picture found by fuzzing whose fills go round for ever.
void SlowPicture(benchmark::State& state) {
    static const Bytes slow = file_bytes(HIDEOUT_SOURCE_DIR "/tests/fixtures/slow-picture.bin");
    run(state, static_cast<pc::MachineKind>(state.range(0)), slow);
}

// A map of 32 cities, each a small closed square, on continents filled with
// a pattern; then every city's marker painted, as the travel screen does.
void MapWithAllMarkers(benchmark::State& state) {
    Machine& m = machine(static_cast<pc::MachineKind>(state.range(0)));
    Bytes map = white_ground;
    map.push_back(0x22);
    const int continents[][4] = {{10, 10, 100, 70}, {40, 80, 110, 150}, {120, 10, 270, 70}, {130, 80, 200, 150},
                                 {210, 90, 270, 150}};
    for (auto [x1, y1, x2, y2] : continents) {
        point(map, 0x80, x1, y1);
        point(map, 0x90, x2, y2);
    }
    map.push_back(0x20);
    std::vector<std::pair<int, int>> cities;
    for (int i = 0; i < 32; ++i) cities.push_back({20 + (i % 8) * 32, 20 + (i / 8) * 36});
    for (auto [x, y] : cities) {
        point(map, 0x80, x - 3, y - 3);
        point(map, 0x90, x + 3, y + 3);
    }
    map.insert(map.end(), {0x60, 13});
    for (auto [x1, y1, x2, y2] : continents) point(map, 0xE0, x1 + 1, y1 + 1);
    map.insert(map.end(), {0x60, 70});
    point(map, 0xE0, 5, 5);
    point(map, 0xE0, 275, 155);
    map.push_back(0x00);
    std::copy(map.begin(), map.end(), m.pictures.map_picture.begin());
    size_t at = rules::CaseData::marker_table_offset;
    for (auto [x, y] : cities) {
        m.case_data.bytes[at] = 0;
        m.case_data.bytes[at + 1] = static_cast<uint8_t>(x);
        m.case_data.bytes[at + 2] = 0;
        m.case_data.bytes[at + 3] = static_cast<uint8_t>(y);
        at += 4;
    }
    for (auto _ : state) {
        graphics::draw_map_picture(m);
        for (uint8_t city = 0; city < 32; ++city) graphics::draw_map_marker(m, 0x32, city);
        benchmark::DoNotOptimize(m.pc.video(m.geometry.video_segment)[100]);
    }
}

const int64_t cga = static_cast<int64_t>(pc::MachineKind::cga);
const int64_t pcjr = static_cast<int64_t>(pc::MachineKind::pcjr);
const int64_t hercules = static_cast<int64_t>(pc::MachineKind::hercules);

BENCHMARK(MemsetPictureArea);
BENCHMARK(WhiteGround)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(FullAreaFill)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(CombFill)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(CombFillAlone)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(LinesAndCircles)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(ShortLines)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(Boxes)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(BrushesAndCharacters)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(StoredPictures)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(SlowPicture)->Arg(cga)->Arg(pcjr)->Arg(hercules);
BENCHMARK(MapWithAllMarkers)->Arg(cga)->Arg(pcjr)->Arg(hercules);

}  // namespace
