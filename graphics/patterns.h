// Pattern tables: the 4-pixel bitmaps and the pairs of them (even scan
// lines / odd scan lines) that fills, characters and brushes paint with.
#pragma once

#include <array>
#include <cstdint>

struct Machine;

namespace graphics {

constexpr unsigned pattern_bitmap_count = 198;
constexpr unsigned pattern_count = 108;

struct PatternTables {
    std::array<uint16_t, pattern_bitmap_count> bitmaps;            // each word holds its byte twice
    std::array<std::array<uint8_t, 2>, pattern_count> table;       // {even row bitmap, odd row bitmap}
};

const PatternTables& colour_patterns();
const PatternTables& pcjr_patterns();

// Copies the PCjr tables over the machine's pattern tables.
void install_pcjr_patterns(Machine& m);

// Makes pattern n the current one: its two bitmaps paint the even and the
// odd scan lines from now on. A number beyond the table leaves the current
// pattern as it is.
void select_pattern(Machine& m, uint8_t n);

// The byte of four pixels of bitmap number b (a number beyond the table
// paints black).
uint8_t bitmap_byte(const Machine& m, uint8_t b);

}  // namespace graphics
