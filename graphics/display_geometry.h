// Where a logical row, a picture x and a text column lie in the video memory
// of the chosen card, and the choice of that card at start-up.
#pragma once

#include <array>
#include <cstdint>

struct Machine;

namespace graphics {

// Scan line start addresses of the two cards' memory layouts.
struct RowTables {
    std::array<uint16_t, 202> colour;    // 0x2000 * (s % 2) + 80 * (s / 2)
    std::array<uint16_t, 352> hercules;  // 0x2000 * (s % 4) + 90 * (s / 4)
};
const RowTables& row_tables();

constexpr uint16_t adapter_colour = 0;
constexpr uint16_t adapter_hercules = 2;

struct DisplayGeometry {
    uint8_t window_column_bias = 0;
    uint16_t clear_bytes = 16384;
    uint16_t picture_origin_x = 20;
    uint16_t text_column_origin = 0;
    uint16_t row_origin = 0;
    uint16_t row_limit = 200;
    const uint16_t* row_table = row_tables().colour.data();
    uint16_t row_table_size = 202;  // entries of row_table, for bounds checks
    uint16_t row_last_word = 78;
    uint16_t video_segment = 0xB800;
    uint16_t adapter_kind = adapter_colour;

    // The plain lookup: scan line of logical row r, unclamped. Callers pass
    // rows 0 to 199; anything else is kept inside the table.
    uint16_t row_address(uint16_t logical_row) const {
        uint16_t s = static_cast<uint16_t>(logical_row + row_origin);
        return row_table[s < row_table_size ? s : row_limit];
    }
    // The clamped lookup: a scan line at or above row_limit lands on the
    // invisible scratch row, the entry at row_limit.
    uint16_t clamped_row_address(uint16_t scan_line) const {
        return row_table[scan_line >= row_limit ? row_limit : scan_line];
    }
};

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
