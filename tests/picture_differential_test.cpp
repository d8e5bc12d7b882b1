// The picture differential: the engine draws exactly what the reference
// engine (the plain one it was made fast from, reference_picture_engine.cpp)
// draws, byte for byte in the card's whole memory, with the same
// interpreter state afterwards, on every card. Every stored picture as the
// game draws it, the fuzz corpus, and random programs: from the fuzz test's
// generator, mutated corpus pictures, and fill scenes built to overflow the
// queue, go round for ever and fill under narrow windows.
//
// HIDEOUT_DIFFERENTIAL_PROGRAMS sets how many random programs (default 1000;
// the full run is 10,000).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>

#include "graphics/picture.h"
#include "picture_support.h"
#include "reference_picture_engine.h"
#include "test_support.h"

namespace {

using namespace picture_support;

const pc::MachineKind cards[] = {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules};

// The card's whole memory and the interpreter's lasting state, as one
// string of bytes to compare.
std::string snapshot(const Machine& m) {
    const uint8_t* video = m.pc.video(m.geometry.video_segment);
    return std::string(reinterpret_cast<const char*>(video), 0x10000) + picture_state_text(m);
}

// Where two snapshots first differ, for the failure message.
std::string first_difference(const std::string& a, const std::string& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i >= 0x10000) return "the interpreter state: " + a.substr(0x10000) + " against " + b.substr(0x10000);
    return "video offset " + std::to_string(i) + ": " + std::to_string(uint8_t(a[i])) + " against " +
           std::to_string(uint8_t(b[i]));
}

void put_point(Bytes& p, uint8_t opcode, int x, int y) {
    p.insert(p.end(), {static_cast<uint8_t>(opcode | ((x >> 8) & 1)), static_cast<uint8_t>(x), static_cast<uint8_t>(y)});
}

// A scene for the fill: a ground, outlines of every kind, combs of close
// lines (the queue runs full), narrow windows, patterns with and without
// colour 3, and fills seeded anywhere, even beyond the picture.
Bytes fill_scene(std::mt19937& rng) {
    auto below = [&](unsigned n) { return static_cast<int>(rng() % n); };
    Bytes p;
    if (below(4)) p.insert(p.end(), {0x60, static_cast<uint8_t>(below(3) ? 0 : below(108)), 0xF3});
    int steps = 2 + below(14);
    for (int i = 0; i < steps; ++i) {
        switch (below(10)) {
        case 0: {  // a comb of vertical lines, 2 to 8 pixels apart
            p.push_back(static_cast<uint8_t>(0x20 | below(3)));
            int gap = 2 + below(7), top = below(120), bottom = top + 5 + below(40), x = below(100);
            for (int k = 0; k < 10 + below(40) && x < 280; ++k, x += gap) {
                put_point(p, 0x80, x, top);
                put_point(p, 0xA0, x, bottom);
            }
            break;
        }
        case 1: case 2:  // a line or a box
            p.push_back(static_cast<uint8_t>(0x20 | below(4)));
            put_point(p, 0x80, below(300), below(170));
            put_point(p, below(2) ? 0xA0 : 0x90, below(300), below(170));
            break;
        case 3:  // a circle
            p.push_back(static_cast<uint8_t>(0x20 | below(4)));
            put_point(p, 0x80, below(280), below(160));
            p.insert(p.end(), {0xB0, static_cast<uint8_t>(below(4) ? below(60) : below(256))});
            break;
        case 4:  // a brush stamp or a character
            p.insert(p.end(), {0x60, static_cast<uint8_t>(below(108))});
            if (below(2)) {
                p.push_back(static_cast<uint8_t>(0x40 | below(16)));
                put_point(p, 0xC0, below(290), below(165));
            } else {
                put_point(p, 0x10, below(290), below(165));
                p.insert(p.end(), {static_cast<uint8_t>(below(2) ? 0x50 : 0x30), static_cast<uint8_t>(below(128))});
            }
            break;
        case 5: {  // a window, often a narrow one, sometimes painted
            uint8_t left = static_cast<uint8_t>(below(40));
            uint8_t right = static_cast<uint8_t>(below(3) ? std::min(39, left + below(4)) : below(40));
            uint8_t top = static_cast<uint8_t>(below(160));
            uint8_t bottom = static_cast<uint8_t>(below(3) ? std::min(255, top + below(12)) : below(256));
            p.insert(p.end(), {0xF2, right, left, bottom, top});
            if (below(3) == 0) p.insert(p.end(), {0x60, static_cast<uint8_t>(below(108)), 0xF3});
            break;
        }
        case 6: p.push_back(0xF1); break;
        default:  // a fill in any pattern, mostly inside the picture
            p.insert(p.end(), {0x60, static_cast<uint8_t>(below(108))});
            put_point(p, 0xE0, below(8) ? below(280) : below(512), below(8) ? below(160) : below(256));
            break;
        }
    }
    p.push_back(0x00);
    return p;
}

// A corpus picture with a few of its bytes changed.
Bytes mutated(const Bytes& picture, std::mt19937& rng) {
    Bytes p = picture;
    if (p.empty()) return p;
    for (int k = 1 + static_cast<int>(rng() % 8); k > 0; --k) p[rng() % p.size()] = static_cast<uint8_t>(rng());
    return p;
}

Bytes file_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The corpus of the picture fuzz target, and the pictures of its "ra".
std::vector<Bytes> fuzz_corpus() {
    std::filesystem::path corpus = std::filesystem::path(testing_support::source_dir()) / "fuzz" / "corpus";
    std::vector<Bytes> out;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / "picture")) out.push_back(file_bytes(entry));
    Bytes ra = file_bytes(corpus / "ra" / "game");
    auto offset = [&](size_t n) -> size_t { return ra[4 * n] | ra[4 * n + 1] << 8 | ra[4 * n + 2] << 16; };
    for (size_t n = 0; 4 * n + 8 <= ra.size() && n < 64; ++n) {
        size_t from = offset(n), to = offset(n + 1);
        if (from >= to || to > ra.size()) break;
        out.emplace_back(ra.begin() + static_cast<std::ptrdiff_t>(from), ra.begin() + static_cast<std::ptrdiff_t>(to));
    }
    return out;
}

TEST(PictureDifferential, StoredPicturesAsTheGameDrawsThem) {
    for (auto card : cards) {
        std::vector<std::string> reference;
        draw_shipped_pictures(card, [&](Machine& m, const Bytes& program, const std::string&) {
            reference_engine::draw_picture(m, program);
            reference.push_back(snapshot(m));
        });
        size_t i = 0;
        draw_shipped_pictures(card, [&](Machine& m, const Bytes& program, const std::string& name) {
            graphics::draw_picture(m, program);
            std::string ours = snapshot(m);
            ASSERT_LT(i, reference.size());
            ASSERT_EQ(ours, reference[i]) << name << " on card " << int(card) << ": " << first_difference(ours, reference[i]);
            ++i;
        });
        EXPECT_EQ(i, reference.size());
        EXPECT_GT(i, 1000u);
    }
}

TEST(PictureDifferential, RandomProgramsOnEveryCardAndGround) {
    const char* wanted = std::getenv("HIDEOUT_DIFFERENTIAL_PROGRAMS");
    const int programs = wanted ? std::atoi(wanted) : 1000;
    std::vector<Bytes> corpus = fuzz_corpus();
    ASSERT_GT(corpus.size(), 10u);
    // Three grounds on each card: blank, white, and the map.
    std::vector<std::string> maps;
    for (auto card : cards) {
        auto m = graphics_machine(card);
        draw(*m, corpus[0]);
        maps.push_back(snapshot(*m).substr(0, 0x10000));
    }
    std::mt19937 rng(19830611);
    reference_engine::FillCounts counts;
    int drawn = 0;
    for (int n = 0; n < programs; ++n) {
        Bytes program;
        switch (n % 4) {
        case 0: program = random_program(rng); break;
        case 1: program = mutated(corpus[rng() % corpus.size()], rng); break;
        default: program = fill_scene(rng); break;
        }
        if (n < static_cast<int>(corpus.size())) program = corpus[n];
        for (size_t c = 0; c < std::size(cards); ++c) {
            for (int ground = 0; ground < 3; ++ground) {
                auto ours = graphics_machine(cards[c]), theirs = graphics_machine(cards[c]);
                for (Machine* m : {ours.get(), theirs.get()}) {
                    if (ground == 1) paint_white(*m);
                    if (ground == 2) std::memcpy(m->pc.video(m->geometry.video_segment), maps[c].data(), 0x10000);
                }
                // Drawn twice: the second time over what the first left.
                for (int time = 0; time < 2; ++time) {
                    reference_engine::draw_picture(*theirs, program, &counts);
                    graphics::draw_picture(*ours, program);
                    std::string a = snapshot(*ours), b = snapshot(*theirs);
                    ASSERT_EQ(a, b) << "program " << n << " on card " << int(cards[c]) << ", ground " << ground
                                    << ", time " << time << ": " << first_difference(a, b);
                }
                ++drawn;
            }
        }
    }
    std::cout << programs << " programs, " << drawn << " drawings on 3 cards and 3 grounds, each twice; fills: "
              << counts.fills << ", under a narrow window " << counts.windowed << ", stopped by a full queue "
              << counts.overflows << ", by the picture's bound " << counts.bound_stops << "\n";
    EXPECT_GT(counts.windowed, 0u);
    EXPECT_GT(counts.overflows, 0u);
    EXPECT_GT(counts.bound_stops, 0u);
}

}  // namespace
