#include "text/console.h"

#include <array>
#include <cstring>

#include "machine/machine.h"
#include "text/console_font.h"

namespace text {

namespace {

void new_line(Console& c) {
    if (c.cursor_row < last_row) ++c.cursor_row;
    c.cursor_column = 0;
}

// Writes the 8 lines of 2 bytes of the cell under the cursor, and tells the
// PC which character the cell now shows.
void store_cell(Machine& m, const Glyph& lines, uint8_t shown) {
    // The geometry in a local: the writes to video memory below could
    // otherwise be taken to change it, and it would be read again each line.
    const graphics::DisplayGeometry g = m.geometry;
    uint8_t* video = m.pc.video(g.video_segment);
    uint16_t column = static_cast<uint16_t>(2 * m.console.cursor_column + g.text_column_origin);
    uint16_t first_line = static_cast<uint16_t>(8 * m.console.cursor_row);
    std::array<uint16_t, 8> offsets;
    // Every character the game prints comes through here, so the usual cell,
    // whose eight scan lines all lie inside the table, takes a short path:
    // its lines are eight entries in a row, and a line's two bytes never wrap
    // at the end of the segment (the table's addresses lie below
    // pc::row_address_limit, the column below 0x100).
    unsigned first_scan_line = first_line + g.row_origin;
    if (first_scan_line + 8 <= g.row_table_size) {
        // The eight offsets in one vector, stored at once: the text cells
        // read them back as one, which a processor cannot take from eight
        // separate stores without waiting for them to reach the cache.
        using Eight = uint16_t __attribute__((vector_size(16)));
        Eight at;
        std::memcpy(&at, g.row_table + first_scan_line, sizeof at);
        at += column;
        std::memcpy(offsets.data(), &at, sizeof at);
#pragma GCC unroll 8
        for (unsigned i = 0; i < 8; ++i) std::memcpy(video + at[i], &lines[2 * i], 2);
    } else {
        for (unsigned i = 0; i < 8; ++i) {
            uint16_t at = static_cast<uint16_t>(g.row_address(static_cast<uint16_t>(first_line + i)) + column);
            offsets[i] = at;
            video[at] = lines[2 * i];
            video[static_cast<uint16_t>(at + 1)] = lines[2 * i + 1];
        }
    }
    m.pc.touch_video();
    m.pc.text_cells().put(m.console.cursor_row, m.console.cursor_column, shown, g.video_segment, offsets, lines);
}

}  // namespace

uint8_t put_char(Machine& m, uint8_t code) {
    Console& c = m.console;
    uint8_t ch = code & 0x7F;
    if (ch == 0x0D) {
        new_line(c);
        return code;
    }
    if (ch == 0x08 || ch == 0x7F) {
        if (c.cursor_column == 0) {
            if (c.cursor_row == 0) return code;
            --c.cursor_row;
            c.cursor_column = last_column;
        } else {
            --c.cursor_column;
        }
        static const Glyph blank{};
        store_cell(m, blank, ' ');
        return code;
    }
    // Control codes other than the two above have no glyph; they show as a
    // blank cell and advance like any character.
    static const Glyph blank_glyph{};
    const Glyph& glyph = ch >= 0x20 ? console_font[ch - 0x20] : blank_glyph;
    store_cell(m, glyph, ch >= 0x20 ? ch : ' ');
    if (++c.cursor_column > last_column) new_line(c);
    return code;
}

void set_cursor(Machine& m, uint8_t row, uint8_t column) {
    m.console.cursor_row = row;
    m.console.cursor_column = column;
}

void print_string(Machine& m, const char* s) {
    while (*s) put_char(m, static_cast<uint8_t>(*s++));
}

void clear_screen(Machine& m) {
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    std::fill(video, video + m.geometry.clear_bytes, 0);
    m.pc.touch_video();
    set_cursor(m, 0, 0);
}

void clear_text_window(Machine& m) {
    const auto& g = m.geometry;
    uint8_t* video = m.pc.video(g.video_segment);
    for (uint16_t row = 8 * text_window_row; row < 8 * (last_row + 1); ++row) {
        uint16_t line = g.row_address(row);
        size_t length = g.row_last_word + 2u;
        if (line + length <= 0x10000) {
            std::memset(video + line, 0, length);  // the usual case: the line does not wrap
        } else {
            for (uint16_t b = 0; b < length; ++b) video[static_cast<uint16_t>(line + b)] = 0;
        }
    }
    m.pc.touch_video();
    set_cursor(m, text_window_row, 0);
}

}  // namespace text
