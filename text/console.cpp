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

// Stores cells for the console: the geometry, the memory and the text cells
// read once, so that a run of characters looks them up once. Stores into
// video memory (bytes) could otherwise be taken to change any of them, and
// each would be read again each line of each cell.
class CellStore {
public:
    explicit CellStore(Machine& m)
        : pc_(m.pc),
          cells_(m.pc.text_cells()),
          video_(m.pc.video(m.geometry.video_segment)),
          row_table_(m.geometry.row_table),
          geometry_(m.geometry),
          segment_(m.geometry.video_segment),
          row_table_size_(m.geometry.row_table_size),
          row_origin_(m.geometry.row_origin),
          text_column_origin_(m.geometry.text_column_origin) {}

    // Writes the 8 lines of 2 bytes of the cell at (row, column), and tells
    // the PC which character the cell now shows.
    __attribute__((always_inline)) void store(const Glyph& glyph, uint8_t shown, uint16_t row, uint16_t column) {
        Glyph lines;
        std::memcpy(lines.data(), glyph.data(), sizeof lines);
        uint16_t byte_column = static_cast<uint16_t>(2 * column + text_column_origin_);
        uint16_t first_line = static_cast<uint16_t>(8 * row);
        std::array<uint16_t, 8> offsets;
        // The usual cell, whose eight scan lines all lie inside the table,
        // takes a short path: its lines are eight entries in a row, and a
        // line's two bytes never wrap at the end of the segment (the table's
        // addresses lie below pc::row_address_limit, the column below 0x100).
        unsigned first_scan_line = first_line + row_origin_;
        if (first_scan_line + 8 <= row_table_size_) {
            // The eight offsets in one vector, stored at once: the text cells
            // read them back as one, which a processor cannot take from eight
            // separate stores without waiting for them to reach the cache.
            using Eight = uint16_t __attribute__((vector_size(16)));
            Eight at;
            std::memcpy(&at, row_table_ + first_scan_line, sizeof at);
            at += byte_column;
            std::memcpy(offsets.data(), &at, sizeof at);
#pragma GCC unroll 8
            for (unsigned i = 0; i < 8; ++i) std::memcpy(video_ + at[i], &lines[2 * i], 2);
        } else {
            const graphics::DisplayGeometry g = geometry_;
            for (unsigned i = 0; i < 8; ++i) {
                uint16_t at = static_cast<uint16_t>(g.row_address(static_cast<uint16_t>(first_line + i)) + byte_column);
                offsets[i] = at;
                video_[at] = lines[2 * i];
                video_[static_cast<uint16_t>(at + 1)] = lines[2 * i + 1];
            }
        }
        pc_.touch_video();
        cells_.put(row, column, shown, segment_, offsets, lines);
    }

private:
    pc::Pc& pc_;
    pc::TextCells& cells_;
    uint8_t* const video_;
    const uint16_t* const row_table_;
    const graphics::DisplayGeometry& geometry_;
    const uint16_t segment_;
    const unsigned row_table_size_;
    const uint16_t row_origin_;
    const uint16_t text_column_origin_;
};

// The codes that move the cursor instead of drawing a glyph.
bool moves_only(uint8_t ch) { return ch == 0x0D || ch == 0x08 || ch == 0x7F; }

// Draws a code other than those at (row, column) and advances the cursor
// there: control codes other than the three have no glyph; they show as a
// blank cell and advance like any character.
__attribute__((always_inline)) inline void draw_and_advance(CellStore& store, uint8_t ch, uint16_t& row,
                                                            uint16_t& column) {
    static const Glyph blank_glyph{};
    const Glyph& glyph = ch >= 0x20 ? console_font[ch - 0x20] : blank_glyph;
    store.store(glyph, ch >= 0x20 ? ch : ' ', row, column);
    uint16_t next = static_cast<uint16_t>(column + 1);
    if (next > last_column) {
        if (row < last_row) ++row;
        column = 0;
    } else {
        column = next;
    }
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
        CellStore(m).store(blank, ' ', c.cursor_row, c.cursor_column);
        return code;
    }
    CellStore store(m);
    uint16_t row = c.cursor_row;
    uint16_t column = c.cursor_column;
    draw_and_advance(store, ch, row, column);
    c.cursor_row = row;
    c.cursor_column = column;
    return code;
}

void put_chars(Machine& m, const uint8_t* codes, size_t count) {
    Console& c = m.console;
    CellStore store(m);
    // The cursor in locals for the run, written back before a code that
    // moves it is handed to put_char and at the end.
    uint16_t row = c.cursor_row;
    uint16_t column = c.cursor_column;
    for (size_t i = 0; i < count; ++i) {
        uint8_t ch = codes[i] & 0x7F;
        if (moves_only(ch)) {
            c.cursor_row = row;
            c.cursor_column = column;
            put_char(m, codes[i]);
            row = c.cursor_row;
            column = c.cursor_column;
        } else {
            draw_and_advance(store, ch, row, column);
        }
    }
    c.cursor_row = row;
    c.cursor_column = column;
}

void set_cursor(Machine& m, uint8_t row, uint8_t column) {
    m.console.cursor_row = row;
    m.console.cursor_column = column;
}

void print_string(Machine& m, const char* s) {
    put_chars(m, reinterpret_cast<const uint8_t*>(s), std::strlen(s));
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
    const size_t length = g.row_last_word + 2u;
    constexpr uint16_t first = 8 * text_window_row, end = 8 * (last_row + 1);
    // The cards interleave their scan lines in banks, so each line lies right
    // after the line a bank count below it, and the window's lines form one
    // stretch of memory a bank: each stretch is cleared at once. The bank
    // count is found from the window's first line (1 when none fits).
    uint16_t banks = 1;
    while (banks < 4 && g.row_address(first + banks) != g.row_address(first) + length) ++banks;
    if (g.row_address(first + banks) != g.row_address(first) + length) banks = 1;
    for (uint16_t bank = 0; bank < banks; ++bank) {
        size_t begin = 0, stretch_end = 0;  // the stretch gathered so far
        for (uint16_t row = first + bank; row < end; row = static_cast<uint16_t>(row + banks)) {
            size_t line = g.row_address(row);
            if (line + length > 0x10000) {  // a line that wraps at the end of the segment
                for (uint16_t b = 0; b < length; ++b) video[static_cast<uint16_t>(line + b)] = 0;
                continue;
            }
            if (line != stretch_end) {
                std::memset(video + begin, 0, stretch_end - begin);
                begin = line;
            }
            stretch_end = line + length;
        }
        std::memset(video + begin, 0, stretch_end - begin);
    }
    m.pc.touch_video();
    set_cursor(m, text_window_row, 0);
}

}  // namespace text
