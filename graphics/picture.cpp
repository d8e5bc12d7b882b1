// Programs and operands outside what stored pictures hold, and damaged
// picture files, are handled by these rules, one each, so that nothing can
// reach memory outside the program's own buffer and the card's video memory:
//
// - The program ends at its end instruction or at the end of its buffer;
//   an instruction whose operand or data bytes run past the buffer is not
//   carried out, and the picture ends there.
// - Pattern numbers above 107 leave the current pattern as it is.
// - Glyph codes above 127 draw nothing; the text position still moves on.
// - Glyph and brush bytes beyond the end of their scan line are not drawn
//   (a glyph placed past the picture's right edge is cut off at the end of
//   the line; up to there it reaches into the margin).
// - Window column numbers above 39 are taken as 39. A window whose left
//   column lies beyond its right one, or whose top row lies below its bottom
//   row, paints nothing.
// - A block whose first cell is not before its end cell, or whose first row
//   lies below its last row, has no data bytes and draws nothing. Cells
//   beyond 34 and rows beyond 159 take their data bytes but draw nothing.
// - The fills of one picture share a bound on their work (area_fill.h): once
//   it is spent a fill stops as on a full queue (only a pattern that keeps
//   colour 3 can make a fill go round for ever).
// - A site picture of "ra" is loaded whole or not at all: a missing file, a
//   picture number of 64 or more, an index entry outside the file, a length
//   of 0 or over 4096, or a short read leaves an empty picture in the
//   buffer, which draws nothing (picture_files.cpp).
// - A map marker part is always a fill: only bit 0 of its second byte (bit 8
//   of x) is used. Marker records that run past the case data stop there.
//
// Points beyond the picture (x up to 511, y up to 255) are part of the format
// and clip as each primitive does; a fill seeded beyond the end of a scan
// line looks where the card's address arithmetic puts it, which stays inside
// the displayed video memory.
#include "graphics/picture.h"

#include <array>

#include "graphics/area_fill.h"
#include "graphics/brushes.h"
#include "graphics/patterns.h"
#include "graphics/plotting.h"
#include "machine/machine.h"

namespace graphics {

PicturePoint decode_point(uint8_t argument, uint8_t x_low, uint8_t y) {
    return {static_cast<uint16_t>((argument & 1) << 8 | x_low), y};
}

namespace {

// The program being read and the current instruction's argument.
struct ProgramReader {
    std::span<const uint8_t> program;
    size_t next = 0;
    uint8_t argument = 0;
    bool ended = false;

    // The next n operand bytes, or an empty span (and the picture ends) when
    // the program does not hold them.
    std::span<const uint8_t> take(size_t n) {
        if (program.size() - next < n) {
            ended = true;
            next = program.size();
            return {};
        }
        auto bytes = program.subspan(next, n);
        next += n;
        return bytes;
    }
};

using Handler = void (*)(Machine&, ProgramReader&);

void op_end(Machine& m, ProgramReader&) { m.picture.picture_stop = 1; }

void op_text_position(Machine& m, ProgramReader& r) {
    auto b = r.take(2);
    if (b.empty()) return;
    PicturePoint p = decode_point(r.argument, b[0], b[1]);
    m.picture.text_x = p.x;
    m.picture.text_y = p.y;
}

void op_colour(Machine& m, ProgramReader& r) { m.picture.pen_colour = r.argument & 3; }

void character(Machine& m, ProgramReader& r, GlyphMode mode) {
    auto b = r.take(1);
    if (b.empty()) return;
    auto& s = m.picture;
    s.xor_glyphs = mode == GlyphMode::exclusive_or;
    draw_glyph(m, b[0], s.text_x, s.text_y, mode);
    s.xor_glyphs = 0;
    s.text_x = static_cast<uint16_t>(s.text_x + 8);
}

void op_xor_character(Machine& m, ProgramReader& r) { character(m, r, GlyphMode::exclusive_or); }
void op_character(Machine& m, ProgramReader& r) { character(m, r, GlyphMode::pattern); }

void op_brush_size(Machine& m, ProgramReader& r) { m.picture.brush_size = r.argument; }

void op_pattern(Machine& m, ProgramReader& r) {
    auto b = r.take(1);
    if (!b.empty()) select_pattern(m, b[0]);
}

void op_skip(Machine&, ProgramReader& r) { r.take(2); }

template <void (*Draw)(Machine&, uint16_t, uint16_t)>
void point_op(Machine& m, ProgramReader& r) {
    auto b = r.take(2);
    if (b.empty()) return;
    PicturePoint p = decode_point(r.argument, b[0], b[1]);
    Draw(m, p.x, p.y);
}

void move_pen(Machine& m, uint16_t x, uint16_t y) {
    m.picture.pen_x = x;
    m.picture.pen_y = y;
}

void op_circle(Machine& m, ProgramReader& r) {
    auto b = r.take(1);
    if (!b.empty()) draw_circle(m, b[0]);
}

void op_delay(Machine& m, ProgramReader& r) {
    auto b = r.take(1);
    if (!b.empty()) m.pc.delay(b[0] == 0 ? 256u : b[0]);
}

void op_window(Machine& m, ProgramReader& r) {
    switch (r.argument) {
    case 0: {
        auto b = r.take(4);
        if (b.empty()) return;
        auto data = r.take(block_data_size(b[0], b[1], b[2], b[3]));
        if (!r.ended) draw_block(m, b[0], b[1], b[2], b[3], data);
        return;
    }
    case 1: reset_window(m); return;
    case 3: fill_window(m); return;
    default: {
        auto b = r.take(4);
        if (!b.empty()) set_window(m, b[0], b[1], b[2], b[3]);
        return;
    }
    }
}

constexpr std::array<Handler, 16> opcode_table = {
    op_end,                 // 0: end (0x00) and stop (0x01 to 0x0F)
    op_text_position,       // 1
    op_colour,              // 2
    op_xor_character,       // 3
    op_brush_size,          // 4
    op_character,           // 5
    op_pattern,             // 6
    op_skip,                // 7
    point_op<move_pen>,     // 8
    point_op<draw_box>,     // 9
    point_op<draw_line>,    // 10
    op_circle,              // 11
    point_op<stamp_brush>,  // 12
    op_delay,               // 13
    point_op<area_fill>,    // 14
    op_window,              // 15
};

}  // namespace

void draw_picture(Machine& m, std::span<const uint8_t> program) {
    auto& s = m.picture;
    reset_window(m);
    s.pen_x = 140;
    s.pen_y = 6;
    s.text_x = 0;
    s.text_y = 0;
    select_pattern(m, 0);
    s.pen_colour = 0;
    s.brush_size = 5;
    s.picture_stop = 0;
    s.xor_glyphs = 0;
    s.fill_work = 0;

    ProgramReader reader{program};
    while (reader.next < program.size()) {
        uint8_t instruction = program[reader.next++];
        if (instruction == 0x00) break;
        reader.argument = instruction & 0x0F;
        opcode_table[instruction >> 4](m, reader);
        if (s.picture_stop || reader.ended) break;
    }
    m.pc.touch_video();
}

}  // namespace graphics
