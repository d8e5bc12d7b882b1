// Random programs, well-formed or not, through the interpreter: it must end,
// and it must write nowhere but the displayed video memory of its card.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/picture.h"
#include "picture_support.h"

namespace {

using namespace picture_support;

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
