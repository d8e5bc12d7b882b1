// The glyphs of pictures: 0 to 31 are the quarters of the eight brush
// shapes, 32 to 127 the characters, which share the console's shapes.
#pragma once

#include <array>
#include <cstdint>

namespace graphics {

using GlyphBits = std::array<uint8_t, 8>;  // one byte a row from the top, bit 7 leftmost

// The 8 brush shapes, 32 bytes each: glyphs 4s (top left), 4s + 1 (bottom
// left), 4s + 2 (top right) and 4s + 3 (bottom right) of shape s.
extern const std::array<std::array<uint8_t, 32>, 8> brush_shapes;

// Glyph `code` of the picture font; codes of 128 and up have no glyph and
// give an empty one.
GlyphBits picture_glyph(uint8_t code);

}  // namespace graphics
