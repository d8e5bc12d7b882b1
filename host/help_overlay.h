// The help page that the window front end lays over the picture when F1 is
// pressed. It is drawn into a copy of the picture, never into the card's
// memory, so the game cannot see it and a screenshot never shows it.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Glyphs for the codes 0x20 to 0x7F: 8 rows of 8 pixels, bit 7 leftmost.
using HelpFont = std::array<std::array<uint8_t, 8>, 96>;

// The picture dimmed, with the page (`lines`, up to 40 columns and 25 rows,
// which the program's entry supplies) on a dark panel over it, in the glyphs
// of `font`. On the Hercules card's 720-pixel lines each glyph pixel is two
// pixels wide, as the game's own text is.
// `rgb` holds width * height pixels of three bytes, rows top to bottom.
void draw_help(int width, int height, std::span<uint8_t> rgb, const HelpFont& font,
               std::span<const std::string> lines);

// One line of `text` in the glyphs of `font` from the pixel (x, y), each
// glyph `cell_w` pixels wide (8, or 16 on 720-pixel lines), in `ink`; codes
// the font lacks are drawn as '?', and pixels outside the picture are left out.
void draw_text_line(int width, int height, std::span<uint8_t> rgb, const HelpFont& font, std::string_view text,
                    int x, int y, int cell_w, const uint8_t (&ink)[3]);

}  // namespace host
