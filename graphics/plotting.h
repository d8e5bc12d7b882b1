// Finding a picture pixel in video memory, and the outline primitives:
// points in the pen colour, lines, rectangle outlines and circles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Sets the n bytes at p to `value` with a few wide stores that may overlap:
// rows are short, and this beats a call of memset on them.
inline void set_bytes(uint8_t* p, uint8_t value, size_t n) {
    // Two stores cover any n from k to 2k bytes (k = 4, 8 or 16), the second
    // ending at the last byte; longer runs take 16 bytes a store.
    const uint64_t eight = value * 0x0101010101010101ull;
    if (n < 4) {
        for (size_t i = 0; i < n; ++i) p[i] = value;
    } else if (n <= 8) {
        std::memcpy(p, &eight, 4);
        std::memcpy(p + n - 4, &eight, 4);
    } else if (n <= 16) {
        std::memcpy(p, &eight, 8);
        std::memcpy(p + n - 8, &eight, 8);
    } else {
        const uint64_t sixteen[2] = {eight, eight};
        for (size_t i = 0; i + 16 < n; i += 16) std::memcpy(p + i, sixteen, 16);
        std::memcpy(p + n - 16, sixteen, 16);
    }
}


// Paints screen positions first..last (first <= last, within one scan line)
// of the scan line at `line` with the pixels of `bitmap` at their positions:
// the part bytes at the ends through a mask, the whole bytes between at once.
inline void paint_pixels(uint8_t* line, int first, int last, uint8_t bitmap) {
    auto paint = [&](int byte, unsigned from, unsigned to) {
        uint8_t mask = static_cast<uint8_t>((0xFFu >> (2 * from)) & (0xFFu << (2 * (3 - to))));
        line[byte] = static_cast<uint8_t>((line[byte] & ~mask) | (bitmap & mask));
    };
    int first_byte = first >> 2, last_byte = last >> 2;
    if (first_byte == last_byte) {
        paint(first_byte, first & 3, last & 3);
        return;
    }
    paint(first_byte, first & 3, 3);
    set_bytes(line + first_byte + 1, bitmap, static_cast<size_t>(last_byte - first_byte - 1));
    paint(last_byte, 0, last & 3);
}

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
