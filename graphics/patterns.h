// Pattern tables: the 4-pixel bitmaps and the pairs of them (even scan
// lines / odd scan lines) that fills, characters and brushes paint with.
#pragma once

#include <array>
#include <cstdint>

struct Machine;

namespace graphics {

struct PatternTables {
    std::array<uint16_t, 198> bitmaps;                 // each word holds its byte twice
    std::array<std::array<uint8_t, 2>, 108> table;     // {even row bitmap, odd row bitmap}
};

const PatternTables& colour_patterns();
const PatternTables& pcjr_patterns();

// Copies the PCjr tables over the machine's pattern tables.
void install_pcjr_patterns(Machine& m);

}  // namespace graphics
