#include "graphics/brushes.h"

#include <cstring>

#include "graphics/patterns.h"
#include "graphics/picture_font.h"
#include "graphics/plotting.h"
#include "machine/machine.h"

namespace graphics {

const std::array<uint8_t, 40> window_columns = {5,  7,  9,  11, 13, 15, 17, 19, 20, 21, 23, 25, 27, 29,
                                                31, 33, 34, 35, 37, 39, 40, 42, 44, 46, 47, 48, 50, 52,
                                                54, 56, 58, 60, 61, 62, 64, 66, 68, 70, 72, 74};

const std::array<uint8_t, 16> nibble_pixels = {0x00, 0x03, 0x05, 0x0F, 0x30, 0x33, 0x35, 0x3F,
                                               0x50, 0x53, 0x55, 0xCF, 0xF0, 0xF3, 0xFC, 0xFF};

namespace {

uint16_t scan_line_bytes(const Machine& m) { return static_cast<uint16_t>(m.geometry.row_last_word + 2); }

// Every bit of the glyph byte doubled: a 1 bit becomes a pixel of value 3.
constexpr uint16_t widen(uint8_t bits) {
    uint16_t wide = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
        if (bits & (1u << bit)) wide = static_cast<uint16_t>(wide | 3u << (2 * bit));
    return wide;
}

// widen for every byte, worked out once: glyph rows look it up.
constexpr std::array<uint16_t, 256> widened = [] {
    std::array<uint16_t, 256> out{};
    for (unsigned b = 0; b < 256; ++b) out[b] = widen(static_cast<uint8_t>(b));
    return out;
}();

}  // namespace

void draw_glyph(Machine& m, uint8_t glyph, uint16_t x, uint16_t y, GlyphMode mode) {
    GlyphBits bits = picture_glyph(glyph);
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    ColumnSpot column = locate_column(m, x);
    uint16_t line_bytes = scan_line_bytes(m);
    // The rows as locate_row finds them, from locals: the writes to video
    // memory could otherwise be taken to change the machine's values.
    const DisplayGeometry g = m.geometry;
    const uint8_t bitmaps[2] = {bitmap_byte(m.patterns, m.picture.even_row_bitmap),
                                bitmap_byte(m.patterns, m.picture.odd_row_bitmap)};
    for (unsigned i = 0; i < 8; ++i) {
        uint16_t picture_row = static_cast<uint16_t>(y + i);
        if (picture_row >= 160) continue;
        if (bits[i] == 0) continue;  // a row of no pixels changes nothing
        uint16_t scan_line = static_cast<uint16_t>(picture_row + g.row_origin);
        RowSpot row{g.clamped_row_address(scan_line), bitmaps[scan_line & 1]};
        uint32_t mask = static_cast<uint32_t>(widened[bits[i]]) << 8 >> (2 * column.pixel);
        for (unsigned k = 0; k < 3; ++k) {
            uint8_t part = static_cast<uint8_t>(mask >> (16 - 8 * k));
            uint32_t byte_column = column.byte_column + k;
            // Nothing is drawn beyond the end of the scan line.
            if (part == 0 || byte_column >= line_bytes) continue;
            uint8_t& byte = video[static_cast<uint16_t>(row.address + byte_column)];
            if (mode == GlyphMode::exclusive_or)
                byte ^= part;
            else
                byte = static_cast<uint8_t>((byte & ~part) | (part & row.bitmap));
        }
    }
}

void stamp_brush(Machine& m, uint16_t x, uint16_t y) {
    uint8_t first = static_cast<uint8_t>(4 * (m.picture.brush_size % 8));
    uint16_t left = static_cast<uint16_t>(x - 1), right = static_cast<uint16_t>(x + 7);
    uint16_t lower = static_cast<uint16_t>(y + 8);
    draw_glyph(m, first, left, y, GlyphMode::pattern);
    draw_glyph(m, static_cast<uint8_t>(first + 1), left, lower, GlyphMode::pattern);
    draw_glyph(m, static_cast<uint8_t>(first + 2), right, y, GlyphMode::pattern);
    draw_glyph(m, static_cast<uint8_t>(first + 3), right, lower, GlyphMode::pattern);
}

void reset_window(Machine& m) {
    auto& s = m.picture;
    uint8_t bias = m.geometry.window_column_bias;
    s.window_top = 0;
    s.window_bottom = 159;
    s.window_left = static_cast<uint8_t>(5 + bias);
    s.window_right = static_cast<uint8_t>(74 + bias);
}

void set_window(Machine& m, uint8_t right, uint8_t left, uint8_t bottom, uint8_t top) {
    auto& s = m.picture;
    uint8_t bias = m.geometry.window_column_bias;
    // Column numbers beyond the table are taken as the last column.
    auto column = [&](uint8_t n) { return static_cast<uint8_t>(window_columns[n < 40 ? n : 39] + bias); };
    s.window_right = column(right);
    s.window_left = column(left);
    s.window_bottom = bottom;
    s.window_top = top;
}

namespace {

using Sixteen = uint8_t __attribute__((vector_size(16)));

// Sets the first `length` bytes (16 or more) of row a to a_bytes and of row
// b to b_bytes, 16 a store, the last store ending at the row's last byte.
// The two rows' stores are taken in turn: they fall in different cache lines
// (scan lines next to each other lie in different banks), which the
// processor overlaps better than one row's stores after the other's. Where
// a and b are the same row, b's bytes are what it ends with.
void set_two_rows(uint8_t* a, Sixteen a_bytes, uint8_t* b, Sixteen b_bytes, size_t length) {
    for (size_t i = 0; i + 16 < length; i += 16) {
        std::memcpy(a + i, &a_bytes, 16);
        std::memcpy(b + i, &b_bytes, 16);
    }
    std::memcpy(a + length - 16, &a_bytes, 16);
    std::memcpy(b + length - 16, &b_bytes, 16);
}

}  // namespace

void fill_window(Machine& m) {
    const auto& s = m.picture;
    // An inverted window (left beyond right, top below bottom) is empty.
    if (s.window_left > s.window_right) return;
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    const size_t left = s.window_left, length = s.window_right - left + 1u;
    // What the loops read of the machine, held in locals: the writes to
    // video memory could otherwise be taken to change it.
    const DisplayGeometry g = m.geometry;
    const uint8_t bitmaps[2] = {bitmap_byte(m.patterns, s.even_row_bitmap), bitmap_byte(m.patterns, s.odd_row_bitmap)};
    const unsigned top = s.window_top, bottom = s.window_bottom;
    // The row as locate_row finds it (a row starts below pc::row_address_limit
    // and the window spans at most 256 bytes: no row reaches the end of the
    // segment), and its bitmap by the parity of its scan line.
    auto row = [&](unsigned r) { return video + g.clamped_row_address(static_cast<uint16_t>(r + g.row_origin)) + left; };
    auto parity = [&](unsigned r) { return (r + g.row_origin) & 1u; };
    if (length < 16) {
        for (unsigned r = top; r <= bottom; ++r) set_bytes(row(r), bitmaps[parity(r)], length);
        return;
    }
    // Long rows (the whole picture area is 70 bytes) two at a time, top
    // down; a last row left over is paired with itself.
    const Sixteen sixteen[2] = {Sixteen{} + bitmaps[0], Sixteen{} + bitmaps[1]};
    for (unsigned r = top; r <= bottom; r += 2) {
        unsigned next = r < bottom ? r + 1 : r;
        set_two_rows(row(r), sixteen[parity(r)], row(next), sixteen[parity(next)], length);
    }
}

size_t block_data_size(uint8_t e, uint8_t f, uint8_t r1, uint8_t r0) {
    if (f >= e || r0 > r1) return 0;
    return static_cast<size_t>(r1 - r0 + 1) * static_cast<size_t>(e - f);
}

void draw_block(Machine& m, uint8_t e, uint8_t f, uint8_t r1, uint8_t r0, std::span<const uint8_t> data) {
    if (data.size() < block_data_size(e, f, r1, r0)) return;
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    uint16_t left_edge = static_cast<uint16_t>(m.geometry.picture_origin_x / 4);
    size_t next = 0;
    if (block_data_size(e, f, r1, r0) == 0) return;
    for (unsigned r = r0; r <= r1; ++r) {
        uint16_t line = m.geometry.row_address(static_cast<uint16_t>(r));
        for (unsigned k = f; k < e; ++k) {
            uint8_t value = data[next++];
            // The block stays inside the picture area: cells and rows beyond
            // it take their data bytes but draw nothing.
            if (r >= 160 || k >= 35) continue;
            uint16_t at = static_cast<uint16_t>(line + left_edge + 2 * k);
            video[at] = nibble_pixels[value >> 4];
            video[static_cast<uint16_t>(at + 1)] = nibble_pixels[value & 15];
        }
    }
}

}  // namespace graphics
