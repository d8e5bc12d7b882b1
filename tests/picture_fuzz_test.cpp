// Random programs, well-formed or not, through the interpreter: it must end,
// and it must write nowhere but the displayed video memory of its card.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "graphics/picture.h"
#include "picture_support.h"

namespace {

using namespace picture_support;

// Mostly real instructions with operands anywhere in their byte range, some
// raw bytes, sometimes no end instruction.
Bytes random_program(std::mt19937& rng) {
    auto byte = [&] { return static_cast<uint8_t>(rng() & 0xFF); };
    auto below = [&](unsigned n) { return static_cast<uint8_t>(rng() % n); };
    Bytes p;
    unsigned count = 1 + rng() % 60;
    for (unsigned i = 0; i < count; ++i) {
        uint8_t op = below(16);
        uint8_t arg = below(16);
        if (op == 0 && below(4) != 0) op = 10;  // keep most programs going
        if (op == 13) continue;                  // delays only wait
        p.push_back(static_cast<uint8_t>(op << 4 | arg));
        switch (op) {
        case 1: case 7: case 8: case 9: case 10: case 12: case 14:
            p.push_back(byte());
            p.push_back(byte());
            break;
        case 3: case 5: case 11: p.push_back(byte()); break;
        case 6: p.push_back(below(4) ? below(108) : byte()); break;
        case 15:
            if (arg == 0) {
                uint8_t e = below(40), f = below(40), r1 = byte(), r0 = byte();
                if (below(2)) r0 = static_cast<uint8_t>(r1 - below(4));
                p.insert(p.end(), {e, f, r1, r0});
                size_t n = (f < e && r0 <= r1) ? size_t(r1 - r0 + 1) * (e - f) : 0;
                if (below(8) == 0) n = below(20);  // sometimes too little data
                for (size_t k = 0; k < n; ++k) p.push_back(byte());
            } else if (arg != 1 && arg != 3) {
                for (int k = 0; k < 4; ++k) p.push_back(below(3) ? below(40) : byte());
            }
            break;
        default: break;
        }
    }
    if (below(3)) p.push_back(0x00);
    if (below(5) == 0 && !p.empty()) p.resize(rng() % p.size());
    return p;
}

TEST(PictureFuzz, RandomProgramsStayInsideVideoMemory) {
    std::mt19937 rng(20240611);
    const pc::MachineKind kinds[] = {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules};
    for (int round = 0; round < 1000; ++round) {
        Bytes program = random_program(rng);
        for (auto kind : kinds) {
            for (bool white : {false, true}) {
                auto m = graphics_machine(kind);
                if (white) paint_white(*m);
                draw(*m, program);
                draw(*m, program);  // and again over what the first left
                uint16_t segment = m->geometry.video_segment;
                uint16_t other = segment == pc::Pc::colour_segment ? pc::Pc::hercules_segment : pc::Pc::colour_segment;
                const uint8_t* video = m->pc.video(segment);
                const uint8_t* other_video = m->pc.video(other);
                ASSERT_TRUE(std::all_of(video + m->geometry.clear_bytes, video + 65536, [](uint8_t b) { return b == 0; }))
                    << "round " << round;
                ASSERT_TRUE(std::all_of(other_video, other_video + 65536, [](uint8_t b) { return b == 0; }))
                    << "round " << round;
            }
        }
    }
}

}  // namespace
