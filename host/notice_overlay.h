// A passing notice ("Saved to slot 1", "Could not save slot 2: disk full")
// that the window lays over a copy of the picture for a moment; like the
// help page it never reaches the card's memory, so the game cannot see it
// and a screenshot never shows it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "host/help_overlay.h"

namespace host {

// A band across the top of the picture holding `text` (one line, cut at 38
// characters) in the glyphs of `font`, white on a dark panel; the rest of
// the picture is left as it is. On the Hercules card's 720-pixel lines each
// glyph pixel is two pixels wide.
void draw_notice(int width, int height, std::span<uint8_t> rgb, const HelpFont& font, std::string_view text);

}  // namespace host
