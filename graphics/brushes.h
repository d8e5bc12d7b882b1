// What pictures paint in the row patterns: characters, brush stamps, the
// drawing window and its fill, and the block copy of 4-bit cells.
#pragma once

#include <array>
#include <cstdint>
#include <span>

struct Machine;

namespace graphics {

// Screen byte columns of the window column numbers 0 to 39 (the colour
// adapter's; window_column_bias shifts them on the Hercules card).
extern const std::array<uint8_t, 40> window_columns;
// The byte of four pixels that the block copy writes for each 4-bit value.
extern const std::array<uint8_t, 16> nibble_pixels;

enum class GlyphMode { pattern, exclusive_or };

// Draws the glyph's 8 rows with (x, y) as its top-left pixel: in the row
// patterns, or by exclusive or (v becomes 3 - v). Rows at 160 and below are
// skipped.
void draw_glyph(Machine& m, uint8_t glyph, uint16_t x, uint16_t y, GlyphMode mode);
// The brush shape of brush_size at (x, y), covering x - 1 .. x + 14 and
// y .. y + 15.
void stamp_brush(Machine& m, uint16_t x, uint16_t y);

// The window is the whole picture area again.
void reset_window(Machine& m);
// Sets the window from column numbers (0 to 39) and picture rows.
void set_window(Machine& m, uint8_t right, uint8_t left, uint8_t bottom, uint8_t top);
// Paints every byte of the window with its rows' pattern bytes.
void fill_window(Machine& m);

// Copies rows r0..r1 of cells f..e-1 (8 pixels each, from the picture's left
// edge) from `data`, one byte a cell, row by row. `data` holds exactly
// block_data_size(e, f, r1, r0) bytes.
void draw_block(Machine& m, uint8_t e, uint8_t f, uint8_t r1, uint8_t r0, std::span<const uint8_t> data);
size_t block_data_size(uint8_t e, uint8_t f, uint8_t r1, uint8_t r0);

}  // namespace graphics
