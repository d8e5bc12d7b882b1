// Points, lines, boxes and circles: the exact pixels they set and how they clip.
#include <gtest/gtest.h>

#include <algorithm>

#include "graphics/plotting.h"
#include "picture_support.h"

namespace {

using namespace picture_support;

// move x1 y1, colour 1, line x2 y2 (all within 0..511 / 0..255)
Bytes line_program(int x1, int y1, int x2, int y2) {
    return {static_cast<uint8_t>(0x80 | (x1 >> 8)), static_cast<uint8_t>(x1), static_cast<uint8_t>(y1), 0x21,
            static_cast<uint8_t>(0xA0 | (x2 >> 8)), static_cast<uint8_t>(x2), static_cast<uint8_t>(y2), 0x00};
}

struct LineCase {
    Point from, to;
    std::set<Point> expected;
};

TEST(PictureLine, PlotsTheMajorDeltaPlusOnePoints) {
    const LineCase cases[] = {
        {{0, 0}, {10, 3}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {8, 2}, {9, 2}, {10, 3}}},
        {{5, 40}, {8, 50},
         {{5, 40}, {5, 41}, {5, 42}, {5, 43}, {6, 44}, {6, 45}, {6, 46}, {7, 47}, {7, 48}, {7, 49}, {8, 50}}},
        {{10, 3}, {0, 0}, {{10, 3}, {9, 3}, {8, 3}, {7, 3}, {6, 2}, {5, 2}, {4, 2}, {3, 1}, {2, 1}, {1, 1}, {0, 0}}},
        {{7, 7}, {7, 7}, {{7, 7}}},
        {{3, 9}, {0, 6}, {{3, 9}, {2, 8}, {1, 7}, {0, 6}}},  // equal deltas: x is the major axis
    };
    for (const auto& c : cases) {
        auto m = graphics_machine();
        draw(*m, line_program(c.from.first, c.from.second, c.to.first, c.to.second));
        EXPECT_EQ(pixels_of(*m, 1), c.expected) << c.from.first << "," << c.from.second;
        EXPECT_EQ(m->picture.pen_x, c.to.first);
        EXPECT_EQ(m->picture.pen_y, c.to.second);
    }
}

TEST(PictureLine, ClipsAtTheRightEdgeAndTheWindowBottomOnly) {
    auto m = graphics_machine();
    draw(*m, line_program(0, 0, 300, 0));
    std::set<Point> row;
    for (int x = 0; x < 280; ++x) row.insert({x, 0});
    EXPECT_EQ(pixels_of(*m, 1), row);
    EXPECT_EQ(pixel(*m, 280, 0), 0u);  // the margin stays black
    EXPECT_EQ(m->picture.pen_x, 300);

    // Window rows 20..50: the line shows down to row 50, above row 20 too.
    m = graphics_machine();
    Bytes p = {0xF2, 39, 0, 50, 20, 0x21, 0x80, 0, 0, 0xA0, 100, 100, 0x00};
    draw(*m, p);
    std::set<Point> diagonal;
    for (int i = 0; i <= 50; ++i) diagonal.insert({i, i});
    EXPECT_EQ(pixels_of(*m, 1), diagonal);
    EXPECT_EQ(m->picture.pen_x, 100);
    EXPECT_EQ(m->picture.pen_y, 100);
}

TEST(PictureLine, AColumnSetsEveryRowBetweenItsEndsOnEveryCard) {
    // Down, up, two rows, and from inside the picture to the last row a
    // point may name (the window's bottom row 159 cuts it).
    const std::pair<Point, Point> columns[] = {
        {{279, 3}, {279, 12}}, {{7, 12}, {7, 3}}, {{0, 0}, {0, 1}}, {{9, 150}, {9, 255}}, {{140, 255}, {140, 0}}};
    for (auto card : {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules})
        for (auto [from, to] : columns) {
            auto m = graphics_machine(card);
            draw(*m, line_program(from.first, from.second, to.first, to.second));
            std::set<Point> expected;
            for (int y = std::min(from.second, to.second); y <= std::min(std::max(from.second, to.second), 159); ++y)
                expected.insert({from.first, y});
            EXPECT_EQ(pixels_of(*m, 1), expected) << int(card) << ": " << from.first << "," << from.second;
            EXPECT_EQ(m->picture.pen_y, to.second);
        }
    // A column beyond the right edge sets nothing, and the pen still moves.
    auto m = graphics_machine();
    draw(*m, line_program(280, 0, 280, 100));
    for (int y = 0; y <= 100; ++y) EXPECT_EQ(pixel(*m, 280, y), 0u) << y;
    EXPECT_EQ(m->picture.pen_y, 100);
}

TEST(PictureBox, DrawsFourSidesAndLeavesThePenOnTheCorner) {
    auto m = graphics_machine();
    draw(*m, {0x22, 0x80, 10, 10, 0x90, 50, 20, 0x00});
    auto set = pixels_of(*m, 2);
    EXPECT_EQ(set.size(), 2u * 41 + 2u * 9);
    for (int x = 10; x <= 50; ++x) EXPECT_TRUE(set.count({x, 10}) && set.count({x, 20}));
    for (int y = 10; y <= 20; ++y) EXPECT_TRUE(set.count({10, y}) && set.count({50, y}));
    EXPECT_EQ(m->picture.pen_x, 50);
    EXPECT_EQ(m->picture.pen_y, 20);
}

// Draws a circle of radius r around (cx, cy) in colour 1.
std::set<Point> circle(pc::MachineKind kind, int cx, int cy, int r) {
    auto m = graphics_machine(kind);
    draw(*m, {static_cast<uint8_t>(0x80 | (cx >> 8)), static_cast<uint8_t>(cx), static_cast<uint8_t>(cy), 0x21, 0xB0,
              static_cast<uint8_t>(r), 0x00});
    return pixels_of(*m, 1);
}

// The same walk deciding its steps by the sign of d.
std::set<Point> signed_circle(int cx, int cy, int r) {
    std::set<Point> out;
    int a = 0, b = r, d = -r;
    while (b >= a) {
        for (auto [x, y] : {Point{cx - a, cy - b}, {cx + a, cy - b}, {cx + a, cy + b}, {cx - a, cy + b},
                            {cx + b, cy - a}, {cx - b, cy - a}, {cx - b, cy + a}, {cx + b, cy + a}})
            if (x >= 0 && x < 280 && y >= 0 && y < 160) out.insert({x, y});
        d += 2 * a + 1;
        ++a;
        if (d >= 0) {
            d += 2 - 2 * b;
            --b;
        }
    }
    return out;
}

TEST(PictureCircle, PlotsTheEightfoldPoints) {
    EXPECT_EQ(circle(pc::MachineKind::cga, 20, 20, 0), (std::set<Point>{{20, 20}}));
    std::set<Point> radius3 = {{19, 17}, {20, 17}, {21, 17}, {18, 18}, {22, 18}, {17, 19}, {23, 19}, {17, 20},
                               {23, 20}, {17, 21}, {23, 21}, {18, 22}, {22, 22}, {19, 23}, {20, 23}, {21, 23}};
    EXPECT_EQ(circle(pc::MachineKind::cga, 20, 20, 3), radius3);
    EXPECT_EQ(circle(pc::MachineKind::hercules, 20, 20, 3), radius3);
}

TEST(PictureCircle, StepsByBit7OfTheDecisionValue) {
    // Up to radius 76 the bit-7 test agrees with the sign of d; beyond, the
    // circle comes out flatter.
    for (int r : {1, 10, 40, 75, 76})
        EXPECT_EQ(circle(pc::MachineKind::cga, 140, 80, r), signed_circle(140, 80, r)) << r;
    for (int r : {77, 100, 120})
        EXPECT_NE(circle(pc::MachineKind::cga, 140, 80, r), signed_circle(140, 80, r)) << r;
}

TEST(PictureCircle, DropsPointsOutsideThePictureWithoutWrapping) {
    auto points = circle(pc::MachineKind::cga, 10, 10, 20);
    EXPECT_EQ(points, signed_circle(10, 10, 20));
    for (auto [x, y] : points) EXPECT_TRUE(x <= 30 && y <= 30) << x << "," << y;
    // Near the bottom right, nothing lands in the margin or the text window.
    auto m = graphics_machine();
    draw(*m, {0x81, 10, 150, 0x23, 0xB0, 30, 0x00});
    for (int y = 0; y < 200; ++y)
        for (int x = -20; x < 300; ++x) {
            if (x >= 280 || y >= 160) {
                EXPECT_EQ(pixel(*m, x, y), 0u) << x << "," << y;
            }
        }
}

TEST(PicturePlot, OnlyTheTwoBitsOfThePixelChange) {
    auto m = graphics_machine();
    paint_white(*m);
    m->picture.pen_colour = 1;
    m->picture.window_bottom = 159;
    graphics::plot_pixel(*m, 1, 0);  // screen x 21: pixel 1 of byte column 5
    EXPECT_EQ(row_byte(*m, 5, 0), 0xDF);
    graphics::plot_pixel(*m, 280, 0);
    graphics::plot_pixel(*m, 0, 160);
    EXPECT_EQ(row_byte(*m, 75, 0), 0x00);
    EXPECT_EQ(row_byte(*m, 5, 160), 0x00);
}

TEST(PictureCircle, StaysInThePictureAreaUnderAWindowThatReachesTheTextRows) {
    // The window's bottom at row 199 lets other drawing reach the text rows;
    // a circle stays above row 160 all the same.
    auto m = graphics_machine();
    draw(*m, {0xF2, 39, 0, 199, 0, 0x80, 140, 150, 0x23, 0xB0, 40, 0x00});
    EXPECT_EQ(m->picture.window_bottom, 199);
    EXPECT_FALSE(pixels_of(*m, 3).empty());
    for (int y = 160; y < 200; ++y)
        for (int x = 0; x < 320; ++x) EXPECT_EQ(pixel(*m, x, y), 0u) << x << "," << y;
}

}  // namespace
