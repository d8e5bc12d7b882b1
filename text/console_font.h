// The console's glyphs for the codes 0x20 to 0x7F: 8 lines of 8 two-bit
// pixels (values 0 and 3), 2 bytes a line, the left byte first. Picture
// characters 32 to 127 use the same shapes.
#pragma once

#include <array>
#include <cstdint>

namespace text {

using Glyph = std::array<uint8_t, 16>;
extern const std::array<Glyph, 96> console_font;

// The same shapes one bit per pixel, bit 7 leftmost: glyph (code - 0x20).
extern const std::array<std::array<uint8_t, 8>, 96> console_font_bits;

}  // namespace text
