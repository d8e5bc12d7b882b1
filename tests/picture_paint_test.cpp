// Patterns, characters, brushes, the window operations and the block copy.
#include <gtest/gtest.h>

#include "graphics/brushes.h"
#include "graphics/patterns.h"
#include "graphics/picture_font.h"
#include "picture_support.h"
#include "text/console_font.h"

namespace {

using namespace picture_support;

// The pixels a glyph's 1 bits cover when its top-left pixel is at (x, y).
std::set<Point> glyph_pixels(const graphics::GlyphBits& bits, int x, int y) {
    std::set<Point> out;
    // The highest bit is the leftmost pixel: a row byte of 0x30 gives x + 2 and x + 3.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            if (bits[i] & (0x80 >> j)) out.insert({x + j, y + i});
    return out;
}

// Both corners belong to the set, so rectangle(40, 20, 75, 50) holds 36 * 31 = 1116 points.
std::set<Point> rectangle(int x1, int y1, int x2, int y2) {
    std::set<Point> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
}

// Paints the whole window (the picture area) with pattern n and returns the
// bytes of an even and an odd scan line.
std::pair<uint8_t, uint8_t> window_fill_bytes(pc::MachineKind kind, uint8_t n) {
    auto m = graphics_machine(kind);
    // Instruction 0x60 chooses the pattern, 0xF3 paints the window and 0x00 ends the picture. No
    // window is set here, so the paint covers the default one, rows 0 to 159; byte column 40 lies
    // inside it with either column bias.
    draw(*m, {0x60, n, 0xF3, 0x00});
    return {row_byte(*m, 40, 10), row_byte(*m, 40, 11)};
}

TEST(PicturePatterns, PaintEvenAndOddScanLinesWithTheirOwnBitmaps) {
    struct Case {
        pc::MachineKind kind;
        uint8_t pattern, even, odd;
    };
    // A byte holds four pixels of two bits. Pattern 4 is a checkerboard: 0x33 is colours 0, 3, 0,
    // 3 on the even line and 0xCC is 3, 0, 3, 0 on the odd one.
    const Case cases[] = {
        {pc::MachineKind::cga, 0, 0xFF, 0xFF},   {pc::MachineKind::cga, 80, 0x00, 0x00},
        {pc::MachineKind::cga, 5, 0x0F, 0x00},   {pc::MachineKind::cga, 4, 0x33, 0xCC},
        {pc::MachineKind::cga, 50, 0xBB, 0xEE},  {pc::MachineKind::cga, 107, 0x22, 0x00},
        {pc::MachineKind::pcjr, 3, 0x5D, 0xD5},  {pc::MachineKind::pcjr, 0, 0xFF, 0xFF},
        {pc::MachineKind::pcjr, 107, 0x0A, 0xA0}, {pc::MachineKind::hercules, 5, 0x0F, 0x00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(window_fill_bytes(c.kind, c.pattern), std::make_pair(c.even, c.odd))
            << pc::machine_kind_name(c.kind) << " pattern " << int(c.pattern);
}

TEST(PicturePatterns, PcjrTablesReplaceTheColourOnes) {
    auto cga = graphics_machine(pc::MachineKind::cga);
    auto pcjr = graphics_machine(pc::MachineKind::pcjr);
    // The values in a table are indexes into the bitmaps of the same set, so a table paired with
    // the other card's bitmaps would paint wrong patterns. That is why the PCjr's table and
    // bitmaps are both compared.
    EXPECT_EQ(cga->patterns.table, graphics::colour_patterns().table);
    EXPECT_EQ(pcjr->patterns.table, graphics::pcjr_patterns().table);
    EXPECT_EQ(pcjr->patterns.bitmaps, graphics::pcjr_patterns().bitmaps);
    EXPECT_EQ(pcjr->patterns.bitmaps[197], 0xFEFE);
    EXPECT_EQ(cga->patterns.bitmaps[75], 0x6F6F);
    EXPECT_EQ(cga->patterns.bitmaps[76], 0);
    // Pattern 0 is solid colour 3 with either table.
    for (const auto* t : {&graphics::colour_patterns(), &graphics::pcjr_patterns()})
        for (uint8_t b : t->table[0]) EXPECT_EQ(t->bitmaps[b], 0xFFFF);
}

TEST(PictureColour, TakesTheLowTwoBitsOfTheArgument) {
    // The low nibble may exceed 3: 0x2C carries 12, binary 1100, whose low two bits give colour 0.
    const std::pair<uint8_t, uint8_t> cases[] = {{0x27, 3}, {0x2C, 0}, {0x2F, 3}, {0x26, 2}, {0x21, 1}};
    for (auto [instruction, colour] : cases) {
        auto m = graphics_machine();
        draw(*m, {instruction, 0x00});
        EXPECT_EQ(m->picture.pen_colour, colour) << std::hex << int(instruction);
    }
}

TEST(PictureCharacters, DrawInTheRowPatternAndAdvanceByEight) {
    auto m = graphics_machine();
    // 0x10 puts the text position at 50,10 and each 0x50 draws the character code after it. Two
    // characters move text_x from 50 to 66 and leave text_y alone. The font table begins at code
    // 32, hence the subtraction below.
    draw(*m, {0x10, 0x32, 0x0A, 0x50, 0x41, 0x50, 0x42, 0x00});
    auto expected = glyph_pixels(text::console_font_bits[0x41 - 32], 50, 10);
    auto b = glyph_pixels(text::console_font_bits[0x42 - 32], 58, 10);
    expected.insert(b.begin(), b.end());
    EXPECT_EQ(pixels_of(*m, 3), expected);
    EXPECT_EQ(m->picture.text_x, 66);
    EXPECT_EQ(m->picture.text_y, 10);
    // A glyph takes the pattern's pixels under its 1 bits: pattern 4 here.
    m = graphics_machine();
    draw(*m, {0x60, 4, 0x10, 0, 0, 0x50, 18, 0x00});  // glyph 18: brush shape 4, top right
    auto shape = glyph_pixels(graphics::picture_glyph(18), 0, 0);
    // The pattern is aligned to the screen, not to the glyph, and picture x 0 is screen x 20. On
    // even rows 0x33 lights odd screen pixels, on odd rows 0xCC lights even ones: x 5 on row 0 is
    // screen x 25 and comes out 3, x 4 comes out 0.
    for (auto [x, y] : shape) EXPECT_EQ(pixel(*m, x, y), ((x + 20) % 2 == 1) == (y % 2 == 0) ? 3u : 0u);
}

TEST(PictureCharacters, SharePictureGlyphsWithTheConsoleFont) {
    for (unsigned code = 32; code < 128; ++code)
        EXPECT_EQ(graphics::picture_glyph(static_cast<uint8_t>(code)), text::console_font_bits[code - 32]);
    // The loop compares the two fonts only with each other; the bytes spelled out for 'A' also
    // catch a change that alters both alike.
    EXPECT_EQ(graphics::picture_glyph('A'), (graphics::GlyphBits{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}));
    EXPECT_EQ(graphics::picture_glyph(128), graphics::GlyphBits{});
}

TEST(PictureCharacters, ExclusiveOrTurnsVInto3MinusVAndTwiceRestores) {
    for (uint8_t code : {uint8_t{0x43}, uint8_t{21}}) {
        auto m = graphics_machine();
        paint_white(*m);
        draw(*m, {0x10, 40, 30, 0x30, code, 0x00});
        auto shape = glyph_pixels(graphics::picture_glyph(code), 40, 30);
        // On white, 3 exclusive-or 3 is 0, so the black pixels are exactly the glyph. The second
        // drawing turns them back to 3, which needs the screen kept between the two draws.
        EXPECT_EQ(pixels_of(*m, 0), shape);
        EXPECT_EQ(m->picture.xor_glyphs, 0);
        draw(*m, {0x10, 40, 30, 0x30, code, 0x00});
        EXPECT_EQ(pixels_of(*m, 0).size(), 0u);
    }
    // Over colour 1 the glyph shows in colour 2.
    auto m = graphics_machine();
    // Colour 1 exclusive-or 3 is 2. The pixel at 0,0 is not part of glyph 21 and so keeps the
    // ground's colour.
    draw(*m, {0x60, 70 /* solid colour 1 */, 0xF3, 0x10, 0, 0, 0x30, 21, 0x00});
    auto shape = glyph_pixels(graphics::picture_glyph(21), 0, 0);
    EXPECT_EQ(pixels_of(*m, 2), shape);
    EXPECT_EQ(pixel(*m, 0, 0), 1u);
}

TEST(PictureCharacters, RowsAt160AndBelowAreSkipped) {
    auto m = graphics_machine();
    draw(*m, {0x10, 0, 155, 0x50, 21, 0x00});  // glyph 21: rows 0..7 all have pixels
    const auto& bits = graphics::picture_glyph(21);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j) {
            // Glyph rows 0 to 4 land on rows 155 to 159; rows 5 to 7 would land on 160 to 162 and
            // must leave them black.
            bool lit = bits[i] & (0x80 >> j);
            EXPECT_EQ(pixel(*m, j, 155 + i), (lit && i < 5) ? 3u : 0u) << i << "," << j;
        }
}

TEST(PictureBrush, StampsItsShapeAroundThePoint) {
    // The two instructions differ only in bit 3 and must stamp the same shape.
    for (uint8_t size : {uint8_t{0x44}, uint8_t{0x4C}}) {
        auto m = graphics_machine();
        draw(*m, {size, 0xC0, 0x14, 0x0A, 0x00});
        auto set = pixels_of(*m, 3);
        // The starting values lie outside any real result, so a stamp that draws nothing fails the
        // checks below.
        int top = 999, left = 999, right = -1;
        for (auto [x, y] : set) {
            top = std::min(top, y);
            if (y == 16) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        EXPECT_EQ(top, 13);
        EXPECT_EQ(left, 22);
        EXPECT_EQ(right, 31);
        for (int y = 17; y <= 19; ++y) EXPECT_TRUE(set.count({22, y}) && set.count({31, y}) && !set.count({21, y}));
    }
    auto m = graphics_machine();
    // The smallest brush shows that the shape lies right of and below the named point: 100,50 sets
    // the single pixel 107,57.
    draw(*m, {0x40, 0xC0, 100, 50, 0x00});
    EXPECT_EQ(pixels_of(*m, 3), (std::set<Point>{{107, 57}}));
}

TEST(PictureWindow, PaintsWholeBytesAndLimitsOutlinesBelow) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        // The last two window arguments are the bottom row, 0x32 = 50, and then the top row, 0x14
        // = 20.
        draw(*m, {0xF2, 0x0A, 0x05, 0x32, 0x14, 0xF3, 0x00});
        // Byte columns 15..23 (20..28 on the Hercules card): picture x 40..75.
        int bias = m->geometry.window_column_bias;
        for (int y = 0; y < 200; ++y)
            for (int c = 0; c < 90; ++c) {
                bool in = y >= 20 && y <= 50 && c >= 15 + bias && c <= 23 + bias;
                // An assertion that stops at the first wrong byte, as the loops make 18000
                // comparisons for each card.
                ASSERT_EQ(row_byte(*m, c, y), in ? 0xFF : 0x00) << c << "," << y;
            }
        // Nine byte columns of four pixels make 36 pixels: column 15 starts at screen x 60 on the
        // colour card, which is picture x 40.
        EXPECT_EQ(pixels_of(*m, 3), rectangle(40, 20, 75, 50));
        EXPECT_EQ(m->picture.window_left, 15 + bias);
        EXPECT_EQ(m->picture.window_right, 23 + bias);

        // A line afterwards shows above the window's top but not below its bottom.
        m = graphics_machine(kind);
        // The window is set but not painted, so the line is all that shows. It runs from 0,0 to
        // 279,159, the x being 0x100 + 23.
        draw(*m, {0xF2, 0x0A, 0x05, 0x32, 0x14, 0x21, 0x80, 0, 0, 0xA1, 23, 159, 0x00});
        auto line = pixels_of(*m, 1);
        EXPECT_TRUE(line.count({0, 0}) && line.count({10, 5}));
        int lowest = 0;
        for (auto [x, y] : line) lowest = std::max(lowest, y);
        EXPECT_EQ(lowest, 50);
    }
}

TEST(PictureWindow, IsResetByEveryPictureAndByItsOpcode) {
    auto m = graphics_machine(pc::MachineKind::hercules);
    draw(*m, {0xF2, 3, 1, 9, 2, 0x00});
    // The 5 is the Hercules card's column bias.
    EXPECT_EQ(m->picture.window_right, 11 + 5);
    // A picture that holds nothing but its end still resets the window left by the one before.
    draw(*m, {0x00});
    EXPECT_EQ(m->picture.window_left, 10);
    EXPECT_EQ(m->picture.window_right, 79);
    EXPECT_EQ(m->picture.window_top, 0);
    EXPECT_EQ(m->picture.window_bottom, 159);
    draw(*m, {0xF2, 3, 1, 9, 2, 0xF1, 0x00});
    EXPECT_EQ(m->picture.window_right, 79);
}

TEST(PictureBlock, WritesNibblePixelsCellByCell) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        // The data bytes FF 12 go to row 10 and 34 56 to row 11. Each nibble becomes one screen
        // byte: F gives FF, 1 gives 03, 2 gives 05, 3 gives 0F, 4 gives 30, 5 gives 33 and 6 gives
        // 35.
        draw(*m, {0xF0, 0x04, 0x02, 0x0B, 0x0A, 0xFF, 0x12, 0x34, 0x56, 0x21, 0x80, 0, 0, 0xA0, 5, 0, 0x00});
        // Four pixels to a byte: on the colour card the origin 20 is byte column 5, so the block
        // starts at column 9.
        int c = m->geometry.picture_origin_x / 4 + 4;
        EXPECT_EQ((std::array{row_byte(*m, c, 10), row_byte(*m, c + 1, 10), row_byte(*m, c + 2, 10),
                              row_byte(*m, c + 3, 10)}),
                  (std::array<uint8_t, 4>{0xFF, 0xFF, 0x03, 0x05}));
        EXPECT_EQ((std::array{row_byte(*m, c, 11), row_byte(*m, c + 1, 11), row_byte(*m, c + 2, 11),
                              row_byte(*m, c + 3, 11)}),
                  (std::array<uint8_t, 4>{0x0F, 0x30, 0x33, 0x35}));
        // The bytes on either side stay black, so the block is exactly four bytes wide.
        EXPECT_EQ(row_byte(*m, c - 1, 10), 0);
        EXPECT_EQ(row_byte(*m, c + 4, 10), 0);
        // The program goes on after the data: the line was drawn.
        for (int x = 0; x <= 5; ++x) EXPECT_EQ(pixel(*m, x, 0), 1u);
    }
}

}  // namespace
