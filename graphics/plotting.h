// Finding a picture pixel in video memory, and the outline primitives:
// points in the pen colour, lines, rectangle outlines and circles.
#pragma once

#include <cstddef>
#include <cstdint>

struct Machine;

namespace graphics {

// A located picture row: where its scan line starts in video memory and the
// pattern byte (four pixels) that areas on this row are painted with.
struct RowSpot {
    uint16_t address;
    uint8_t bitmap;
};

// A located picture x: the byte column of its scan line and the pixel 0..3
// within that byte (pixel p sits in bits 7-2p and 6-2p).
struct ColumnSpot {
    uint16_t byte_column;
    uint8_t pixel;
};

// Scan line y + row_origin (16-bit): its bitmap by the parity of that scan
// line, its address by the clamped lookup (off-screen rows share the
// invisible scratch row).
RowSpot locate_row(const Machine& m, uint16_t y);
ColumnSpot locate_column(const Machine& m, uint16_t x);

// Sets the n bytes at p to `value`, 16 at a time (the last 16 overlapping
// the ones before when n is no multiple of 16): rows are short, and this
// beats a call of memset on them.
void set_bytes(uint8_t* p, uint8_t value, size_t n);

// Paints screen positions first..last (first <= last, within one scan line)
// of the scan line at `line` with the pixels of `bitmap` at their positions:
// the part bytes at the ends through a mask, the whole bytes between at once.
void paint_pixels(uint8_t* line, int first, int last, uint8_t bitmap);

// Sets the pixel to pen_colour unless y lies below window_bottom or x is
// 280 or more.
void plot_pixel(Machine& m, uint16_t x, uint16_t y);
// From the pen to the target; the pen ends on the target.
void draw_line(Machine& m, uint16_t x2, uint16_t y2);
// The outline between the pen and the corner; the pen ends on the corner.
void draw_box(Machine& m, uint16_t x2, uint16_t y2);
// Around the pen, kept inside the picture area; the pen stays.
void draw_circle(Machine& m, uint8_t radius);

}  // namespace graphics
