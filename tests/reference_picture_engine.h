// The picture engine as it was before it was made fast: the reference for
// the picture differential test only (reference_picture_engine.cpp).
#pragma once

#include <cstdint>
#include <span>

struct Machine;

namespace reference_engine {

// How the fills of the pictures drawn ended, to show what a test covered:
// fills that painted, of them those under a window smaller than the picture
// area, those stopped by a full queue and those stopped by the picture's
// bound of fill work.
struct FillCounts {
    unsigned fills = 0;
    unsigned windowed = 0;
    unsigned overflows = 0;
    unsigned bound_stops = 0;
};

// What graphics::draw_picture does, the slow and plain way; the fills are
// added to `counts` when it is given.
void draw_picture(Machine& m, std::span<const uint8_t> program, FillCounts* counts = nullptr);

}  // namespace reference_engine
