// The picture interpreter: dispatch, the state every picture starts from,
// point operands, skip and delay, and programs that run out of bytes.
#include <gtest/gtest.h>

#include "graphics/picture.h"
#include "picture_support.h"

namespace {

using namespace picture_support;

TEST(PictureInterpreter, EveryPictureStartsFromTheSameState) {
    auto m = graphics_machine(pc::MachineKind::hercules);
    draw(*m, {0x23, 0x4A, 0x60, 80, 0x81, 1, 2, 0x11, 3, 4, 0xF2, 1, 0, 9, 3, 0x00});
    EXPECT_EQ(m->picture.pen_colour, 3);
    EXPECT_EQ(m->picture.pen_x, 257);
    EXPECT_EQ(m->picture.text_x, 259);
    draw(*m, {0x00});
    const auto& s = m->picture;
    EXPECT_EQ(s.pen_x, 140);
    EXPECT_EQ(s.pen_y, 6);
    EXPECT_EQ(s.text_x, 0);
    EXPECT_EQ(s.text_y, 0);
    EXPECT_EQ(s.pen_colour, 0);
    EXPECT_EQ(s.brush_size, 5);
    EXPECT_EQ(s.pattern_number, 0);
    EXPECT_EQ(s.even_row_bitmap, 3);
    EXPECT_EQ(s.odd_row_bitmap, 3);
    EXPECT_EQ(s.window_left, 10);
    EXPECT_EQ(s.window_right, 79);
    EXPECT_EQ(s.window_top, 0);
    EXPECT_EQ(s.window_bottom, 159);
    EXPECT_EQ(s.picture_stop, 0);
    EXPECT_EQ(pixels_of(*m, 3).size(), 0u);
}

TEST(PictureInterpreter, EndAndStopInstructionsEndThePicture) {
    for (uint8_t end : {uint8_t{0x00}, uint8_t{0x01}, uint8_t{0x05}, uint8_t{0x0F}}) {
        auto m = graphics_machine();
        draw(*m, {0x23, 0x80, 5, 5, 0xA0, 9, 5, end, 0xA0, 9, 50, 0x00});
        EXPECT_EQ(pixels_of(*m, 3).size(), 5u) << int(end);
        EXPECT_EQ(m->picture.picture_stop, end ? 1 : 0);
        // The next picture draws its whole program.
        draw(*m, {0x23, 0x80, 5, 6, 0xA0, 9, 6, 0x80, 5, 7, 0xA0, 9, 7, 0x00});
        EXPECT_EQ(pixels_of(*m, 3).size(), 15u);
    }
}

TEST(PictureInterpreter, PointsTakeBit8OfXFromTheArgument) {
    const std::tuple<uint8_t, uint8_t, uint8_t, int, int> cases[] = {
        {0x81, 0x10, 0x20, 272, 32}, {0x80, 0x10, 0x20, 16, 32}, {0x8F, 0xFF, 0xFF, 511, 255}, {0x8E, 0x10, 0x20, 16, 32}};
    for (auto [op, x, y, ex, ey] : cases) {
        auto m = graphics_machine();
        draw(*m, {op, x, y, 0x00});
        EXPECT_EQ(m->picture.pen_x, ex);
        EXPECT_EQ(m->picture.pen_y, ey);
    }
    auto p = graphics::decode_point(0x3, 0x01, 0x02);
    EXPECT_EQ(p.x, 257);
    EXPECT_EQ(p.y, 2);
}

TEST(PictureInterpreter, ArgumentsThatChangeNothing) {
    // The circle ignores its argument; skip passes over zero bytes.
    const std::pair<Bytes, Bytes> same[] = {
        {{0x21, 0xB7, 0x0A, 0x00}, {0x21, 0xB0, 0x0A, 0x00}},
        {{0x21, 0x70, 0x00, 0x00, 0xA0, 0x05, 0x05, 0x00}, {0x21, 0xA0, 0x05, 0x05, 0x00}},
        {{0x21, 0xD3, 0x07, 0xA0, 0x05, 0x05, 0x00}, {0x21, 0xA0, 0x05, 0x05, 0x00}},
    };
    for (const auto& [a, b] : same) {
        auto ma = graphics_machine(), mb = graphics_machine();
        draw(*ma, a);
        draw(*mb, b);
        EXPECT_EQ(picture_pixels(*ma), picture_pixels(*mb));
        EXPECT_GT(pixels_of(*ma, 1).size(), 1u);
    }
}

struct DelayRecorder : pc::Host {
    std::vector<unsigned> delays;
    void delay(pc::Pc&, unsigned units) override { delays.push_back(units); }
};

TEST(PictureInterpreter, DelaysWaitThroughTheHost) {
    DelayRecorder host;
    Machine m(pc::MachineKind::cga, &host);
    draw(m, {0xD0, 0x00, 0xD0, 0x01, 0xD9, 0x30, 0x00});
    EXPECT_EQ(host.delays, (std::vector<unsigned>{256, 1, 48}));
}

TEST(PictureInterpreter, ProgramsThatRunOutOfBytesEndWhereTheyStop) {
    // Each program lacks its end instruction; the last instruction is cut
    // short and is not carried out.
    struct Case {
        Bytes program;
        size_t white_pixels;
    };
    const Case cases[] = {
        {{0x23, 0x80, 5, 5, 0xA0, 9, 5}, 5},        // runs off after a whole line
        {{0x23, 0x80, 5, 5, 0xA0, 9}, 0},           // the line's point is cut
        {{0x23, 0x80, 5, 5, 0xA0, 9, 5, 0xB0}, 5},  // the circle's radius is missing
        {{0x23, 0x80, 5, 5, 0xA0, 9, 5, 0xF0, 2, 0, 0, 0, 0xFF}, 5},  // block data missing
        {{0x23, 0x80, 5, 5, 0xA0, 9, 5, 0xF2, 39, 0}, 5},
        {{}, 0},
    };
    for (const auto& c : cases) {
        auto m = graphics_machine();
        // Bytes after the span must never be read: put a line there.
        Bytes backing = c.program;
        backing.insert(backing.end(), {0xA0, 200, 100, 0x00});
        graphics::draw_picture(*m, std::span<const uint8_t>(backing).first(c.program.size()));
        EXPECT_EQ(pixels_of(*m, 3).size(), c.white_pixels) << c.program.size();
    }
}

TEST(PictureInterpreter, OperandsOutsideTheDataHaveDefinedResults) {
    // Pattern numbers beyond the table keep the pattern.
    auto m = graphics_machine();
    draw(*m, {0x60, 4, 0x60, 108, 0x60, 255, 0xF3, 0x00});
    EXPECT_EQ(m->picture.pattern_number, 4);
    EXPECT_EQ(row_byte(*m, 30, 0), 0x33);

    // Glyph codes beyond 127 draw nothing but move the text position.
    m = graphics_machine();
    draw(*m, {0x50, 200, 0x30, 128, 0x00});
    EXPECT_EQ(m->picture.text_x, 16);
    EXPECT_EQ(pixels_of(*m, 3).size(), 0u);

    // Column numbers beyond 39 are the last column; inverted windows paint nothing.
    m = graphics_machine();
    draw(*m, {0xF2, 200, 39, 9, 0, 0x00});
    EXPECT_EQ(m->picture.window_right, 74);
    draw(*m, {0xF2, 5, 10, 9, 0, 0xF3, 0xF2, 10, 5, 0, 9, 0xF3, 0x00});
    EXPECT_EQ(pixels_of(*m, 3).size(), 0u);

    // Blocks: inverted ranges have no data; cells and rows beyond the
    // picture take their data and draw nothing; the program goes on.
    m = graphics_machine();
    draw(*m, {0xF0, 2, 4, 1, 0, 0xF0, 4, 2, 0, 1, 0xF0, 37, 34, 160, 159, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
              0x23, 0x80, 0, 0, 0xA0, 0, 0, 0x00});
    auto white = pixels_of(*m, 3);
    std::set<Point> expected = {{0, 0}};
    for (int x = 272; x < 280; ++x) expected.insert({x, 159});
    EXPECT_EQ(white, expected);
    EXPECT_EQ(row_byte(*m, 77, 159), 0);
    EXPECT_EQ(row_byte(*m, 75, 160), 0);
}

TEST(PictureInterpreter, GlyphsPastTheRightEdgeAreCutAtTheEndOfTheScanLine) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        int line_bytes = m->geometry.row_last_word + 2;
        // At x 276 the glyph reaches into the right margin.
        draw(*m, {0x11, 276 - 256, 0, 0x50, 21, 0x00});
        EXPECT_NE(row_byte(*m, (276 + m->geometry.picture_origin_x + 4) / 4, 1), 0);
        // Placed near the end of the scan line, it stops there: nothing
        // appears at the start of the next line of the bank.
        int x = (line_bytes - 1) * 4 - m->geometry.picture_origin_x;
        m = graphics_machine(kind);
        draw(*m, {static_cast<uint8_t>(0x10 | (x >> 8)), static_cast<uint8_t>(x), 0, 0x50, 21, 0x11, 0xFF, 40,
                  0x50, 21, 0x00});
        for (int y = 0; y < 200; ++y)
            for (int c = 0; c < line_bytes - 1; ++c) ASSERT_EQ(row_byte(*m, c, y), 0) << c << "," << y;
    }
}

TEST(PictureInterpreter, TheSamePictureLooksTheSameOnBothCards) {
    // Outlines, circles, characters, brushes, fills and a block: only the
    // memory layout differs between the cards.
    Bytes p = {0x60, 0, 0xF3, 0x21, 0x80, 10, 10, 0x90, 120, 90, 0x22, 0x80, 60, 50, 0xB0, 30, 0xB0, 70,
               0x60, 4, 0xE0, 60, 50, 0x60, 50, 0xE0, 15, 15, 0x60, 80, 0xE0, 200, 20, 0x43, 0x60, 7,
               0xC0, 150, 100, 0x47, 0xC0, 180, 110, 0x11, 0x00, 140, 0x50, 21, 0x30, 22, 0x50, 23,
               0xF0, 30, 28, 101, 100, 1, 2, 3, 4, 0x23, 0xA1, 0x10, 159, 0x00};
    auto cga = graphics_machine(pc::MachineKind::cga);
    auto herc = graphics_machine(pc::MachineKind::hercules);
    draw(*cga, p);
    draw(*herc, p);
    EXPECT_EQ(picture_pixels(*cga), picture_pixels(*herc));
    EXPECT_GT(pixels_of(*cga, 0).size(), 1000u);
    EXPECT_GT(pixels_of(*cga, 1).size(), 100u);
    EXPECT_GT(pixels_of(*cga, 2).size(), 100u);
    // Logical row 0 is scan line 78 of the Hercules card: bank 2, line 19.
    const uint8_t* video = herc->pc.video(0xB000);
    EXPECT_EQ(video[0x4000 + 90 * 19 + 10], 0xFF);
    EXPECT_EQ(video[0x4000 + 90 * 19 + 9], 0x00);
}

}  // namespace
