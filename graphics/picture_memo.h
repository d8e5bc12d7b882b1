// The memo of the stored pictures: the game draws the same pictures on the
// same screens again and again (the map at every turn, a site visited
// again), and a drawing from exactly the same inputs leaves exactly the same
// result, which the memo puts back at the speed of a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "machine/graphics_records.h"

struct Machine;

namespace graphics {

// Draws the program as draw_picture does, with the same video memory, the
// same interpreter state and the same touch_video afterwards. When the memo
// holds a drawing of the same program bytes on the same card (geometry, row
// table, pattern tables) over the same video memory (every byte up to
// picture_reach), byte for byte, it puts back that drawing's result instead.
// A drawing that asked for a delay is never kept (its delays are real time
// the front end shows), so it is drawn, and waits, every time. The memo
// holds at most its budget; the drawing used longest ago goes first.
void draw_stored_picture(Machine& m, std::span<const uint8_t> program);

// The end of the video memory that any picture can read or write on this
// geometry: every address a picture touches is a row table entry plus less
// than this much beyond the highest entry (picture_memo.cpp tells why).
// Above 0x10000 on a geometry the memo does not take.
size_t picture_reach(const DisplayGeometry& g);

}  // namespace graphics
