// The pattern tables at work: the PCjr's own tables and the current
// pattern that fills, characters and brushes paint with.
#pragma once

#include <array>
#include <cstdint>

#include "machine/graphics_records.h"

struct Machine;

namespace graphics {

const PatternTables& pcjr_patterns();

// Copies the PCjr tables over the machine's pattern tables.
void install_pcjr_patterns(Machine& m);

// Makes pattern n the current one: its two bitmaps paint the even and the
// odd scan lines from now on. A number beyond the table leaves the current
// pattern as it is.
void select_pattern(Machine& m, uint8_t n);

// The byte of four pixels of bitmap number b (a number beyond the table
// paints black). Inline: fills look up every row they touch.
inline uint8_t bitmap_byte(const PatternTables& patterns, uint8_t b) {
    return b < pattern_bitmap_count ? static_cast<uint8_t>(patterns.bitmaps[b]) : 0;
}

}  // namespace graphics
