// Flooding a colour-3 region with the current pattern.
#pragma once

#include <array>
#include <cstdint>

struct Machine;

namespace graphics {

// A painted run and where to look next. Ends are screen positions
// P = picture x + picture_origin_x, which order like (cell byte column,
// pixel in cell) pairs: cell 2 * (P div 8), pixel P mod 8.
struct FillSpan {
    uint16_t span_left;
    uint16_t span_right;
    uint8_t span_row;        // picture row, 8-bit
    uint8_t span_direction;  // fill_up, fill_down or fill_cancelled
};

constexpr uint8_t fill_up = 0;
constexpr uint8_t fill_down = 1;
constexpr uint8_t fill_cancelled = 0xFF;
constexpr unsigned fill_queue_slots = 32;

// What the fills of one picture may do, so that no picture stalls the game:
// a fill with a pattern that keeps colour-3 pixels can go round a loop of
// runs for ever. Every queue entry examined costs 1 plus the cells (8
// pixels) it spans, every run found 1 plus the cells it spans; once a
// picture has spent this much its fill stops as on a full queue, and its
// later fills paint nothing. The heaviest stored picture spends about
// 16,500 and a whole-area fill about 17,000; this allows some thirty of
// them, a few milliseconds of work.
constexpr uint32_t picture_fill_work_limit = 1u << 19;

// Fills the colour-3 region around (x, y); does nothing when y lies below
// window_bottom or the seed pixel is not 3. Stops early, with part of the
// region painted, when more runs wait than the queue holds or the picture
// has spent its fill work.
void area_fill(Machine& m, uint16_t x, uint16_t y);

}  // namespace graphics
