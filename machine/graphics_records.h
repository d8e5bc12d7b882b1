// The graphics subsystem's records: where things lie in video memory on the
// chosen card, the picture interpreter's pen and window, the pattern tables,
// and the picture memory. The functions over them live in graphics/.
#pragma once

#include <array>
#include <cstdint>

#include "pc/display.h"

namespace graphics {

constexpr uint16_t adapter_colour = 0;
constexpr uint16_t adapter_hercules = 2;

// Until a card is chosen the geometry is the colour adapter's.
struct DisplayGeometry {
    uint8_t window_column_bias = 0;
    uint16_t clear_bytes = 16384;
    uint16_t picture_origin_x = 20;
    uint16_t text_column_origin = 0;
    uint16_t row_origin = 0;
    uint16_t row_limit = 200;
    const uint16_t* row_table = pc::row_tables().colour.data();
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

// The picture interpreter's state, shared by the drawing primitives.
struct PictureState {
    uint16_t pen_x = 140;
    uint16_t pen_y = 6;
    uint8_t pen_colour = 0;
    uint16_t text_x = 0;
    uint16_t text_y = 0;
    uint8_t brush_size = 5;
    uint8_t picture_stop = 0;
    uint8_t pattern_number = 0;
    uint8_t xor_glyphs = 0;
    uint8_t odd_row_bitmap = 0;
    uint8_t even_row_bitmap = 0;
    uint8_t window_left = 5;
    uint8_t window_right = 74;
    uint8_t window_top = 0;
    uint8_t window_bottom = 159;
    // Fill work this picture has spent so far (graphics/area_fill.h).
    uint32_t fill_work = 0;
};

constexpr unsigned pattern_bitmap_count = 198;
constexpr unsigned pattern_count = 108;

// Pattern tables: the 4-pixel bitmaps and the pairs of them (even scan lines
// / odd scan lines) that fills, characters and brushes paint with.
struct PatternTables {
    std::array<uint16_t, pattern_bitmap_count> bitmaps;            // each word holds its byte twice
    std::array<std::array<uint8_t, 2>, pattern_count> table;       // {even row bitmap, odd row bitmap}
};

// The colour adapter's tables: what the machine starts with (a PCjr gets
// its own when the card is chosen).
const PatternTables& colour_patterns();

constexpr uint16_t site_picture_limit = 4096;  // bytes of picture_buffer
constexpr uint8_t site_picture_count = 64;     // picture numbers 0 to 63
constexpr uint8_t no_site_picture = 0xFF;

// Picture memory: the picture buffer with its one-picture cache of "ra", the
// map and overlay pictures, the marker program and the picture-area save.
struct PictureMemory {
    std::array<uint8_t, site_picture_limit> picture_buffer{};
    // Bytes of picture_buffer that hold the site picture last loaded.
    uint16_t site_picture_length = 0;
    std::array<uint8_t, 6144> map_picture{};
    std::array<uint8_t, 1536> overlay_picture{};
    uint8_t cached_site_picture = no_site_picture;
    std::array<uint8_t, 14400> picture_save_buffer{};
    std::array<uint8_t, 6> marker_program{0x60, 0x00, 0xE0, 0x00, 0x00, 0x00};
};

}  // namespace graphics
