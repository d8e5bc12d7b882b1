#include "text/console_font.h"

#include <cstddef>

namespace text {

// Placeholder shapes until the font is drawn.
const std::array<std::array<uint8_t, 8>, 96> console_font_bits{};

namespace {
std::array<Glyph, 96> widen(const std::array<std::array<uint8_t, 8>, 96>& bits) {
    std::array<Glyph, 96> font{};
    for (std::size_t g = 0; g < bits.size(); ++g) {
        for (std::size_t line = 0; line < 8; ++line) {
            uint16_t wide = 0;
            for (int bit = 7; bit >= 0; --bit)
                if (bits[g][line] & (1u << bit)) wide |= static_cast<uint16_t>(3u << (2 * bit));
            font[g][2 * line] = static_cast<uint8_t>(wide >> 8);
            font[g][2 * line + 1] = static_cast<uint8_t>(wide);
        }
    }
    return font;
}
}  // namespace

const std::array<Glyph, 96> console_font = widen(console_font_bits);

}  // namespace text
