// Where a logical row, a picture x and a text column lie in the video memory
// of the chosen card, and the choice of that card at start-up.
#pragma once

#include <array>
#include <cstdint>

#include "machine/graphics_records.h"

struct Machine;

namespace graphics {

// The cards' scan line tables belong to the PC; the geometry points into them.
using pc::RowTables;
using pc::row_tables;

DisplayGeometry colour_geometry();
DisplayGeometry hercules_geometry();

// Chooses the card and fills DisplayGeometry; on a PCjr it installs the PCjr
// pattern tables. When a Hercules card is required but none answers, it
// restores the text mode, prints the missing-card message and ends the program.
void select_adapter(Machine& m, bool display_option);
void enter_graphics_mode(Machine& m);
void restore_text_mode(Machine& m);
void program_hercules(Machine& m, uint8_t mode, const std::array<uint8_t, 12>& crtc,
                      uint16_t words, uint16_t fill);

extern const std::array<uint8_t, 12> hercules_graphics_crtc;
extern const std::array<uint8_t, 12> hercules_text_crtc;
extern const char missing_card_message[];

}  // namespace graphics
