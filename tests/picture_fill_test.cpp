// The area fill: which pixels a flood paints, where the window ends its
// runs, and where the 32-slot queue makes it stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "graphics/area_fill.h"
#include "graphics/picture.h"
#include "picture_support.h"
#include "test_support.h"

namespace {

using namespace picture_support;

void put_point(Bytes& p, uint8_t opcode, int x, int y) {
    p.push_back(static_cast<uint8_t>(opcode | (x >> 8)));
    p.push_back(static_cast<uint8_t>(x));
    p.push_back(static_cast<uint8_t>(y));
}

// A white ground with a colour-1 rectangle outline from (x1, y1) to (x2, y2).
Bytes outlined_box(int x1, int y1, int x2, int y2) {
    Bytes p = {0x21};
    put_point(p, 0x80, x1, y1);
    put_point(p, 0x90, x2, y2);
    return p;
}

std::set<Point> rectangle(int x1, int y1, int x2, int y2) {
    std::set<Point> out;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) out.insert({x, y});
    return out;
}

TEST(PictureFill, PaintsTheInsideOfAClosedOutline) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        paint_white(*m);
        Bytes p = outlined_box(30, 20, 90, 60);
        p.insert(p.end(), {0x60, 80});
        put_point(p, 0xE0, 50, 40);
        p.push_back(0x00);
        draw(*m, p);
        EXPECT_EQ(pixels_of(*m, 0), rectangle(31, 21, 89, 59));
        EXPECT_EQ(pixels_of(*m, 1).size(), 2u * 61 + 2u * 39);
        // A second fill from the same seed finds black and paints nothing.
        auto before = picture_pixels(*m);
        p.back() = 0x60;
        p.insert(p.end(), {52});  // pattern 52: solid 3, would show if painted
        put_point(p, 0xE0, 50, 40);
        p.push_back(0x00);
        draw(*m, p);
        EXPECT_EQ(picture_pixels(*m), before);
    }
}

TEST(PictureFill, SeedsThatPaintNothing) {
    struct Case {
        const char* what;
        int x, y;
        Bytes setup;
    };
    const Case cases[] = {
        {"on the outline", 30, 40, {}},
        {"below the window", 50, 40, {0xF2, 39, 0, 39, 0}},
        {"on a black ground", 50, 40, {0x60, 80, 0xF3}},
    };
    for (const auto& c : cases) {
        auto m = graphics_machine();
        paint_white(*m);
        Bytes p = outlined_box(30, 20, 90, 60);
        p.insert(p.end(), c.setup.begin(), c.setup.end());
        auto before_fill = p;
        before_fill.push_back(0x00);
        draw(*m, before_fill);
        auto before = picture_pixels(*m);
        Bytes fill = c.setup;
        fill.insert(fill.end(), {0x60, 80});
        put_point(fill, 0xE0, c.x, c.y);
        fill.push_back(0x00);
        draw(*m, fill);
        EXPECT_EQ(picture_pixels(*m), before) << c.what;
    }
}

TEST(PictureFill, ASeedAboveTheWindowTopStillFills) {
    auto m = graphics_machine();
    paint_white(*m);
    Bytes p = outlined_box(30, 20, 90, 60);
    p.insert(p.end(), {0xF2, 39, 0, 159, 50, 0x60, 80});
    put_point(p, 0xE0, 50, 40);
    p.push_back(0x00);
    draw(*m, p);
    // Runs above window_top are painted, but none looking up from there is
    // queued: the seed's row and the rows down from it fill.
    EXPECT_EQ(pixels_of(*m, 0), rectangle(31, 40, 89, 59));
}

TEST(PictureFill, AFillStopsAtTheWindowsBottomRowWhereverItIsSeeded) {
    // The window ends at row 45: a fill seeded above it, or on it, paints
    // row 45 and never row 46 below it.
    for (int seed_y : {22, 40, 44, 45}) {
        auto m = graphics_machine();
        paint_white(*m);
        Bytes p = outlined_box(30, 20, 90, 60);
        p.insert(p.end(), {0xF2, 39, 0, 45, 0, 0x60, 80});
        put_point(p, 0xE0, 50, seed_y);
        p.push_back(0x00);
        draw(*m, p);
        EXPECT_EQ(pixels_of(*m, 0), rectangle(31, 21, 89, 45)) << "seed at row " << seed_y;
    }
}

TEST(PictureFill, ABrokenOutlineLeaks) {
    auto m = graphics_machine();
    paint_white(*m);
    Bytes p = outlined_box(30, 20, 90, 60);
    p.insert(p.end(), {0x23});  // a white pixel in the left side
    put_point(p, 0x80, 30, 40);
    put_point(p, 0xA0, 30, 40);
    p.insert(p.end(), {0x60, 80});
    put_point(p, 0xE0, 50, 40);
    p.push_back(0x00);
    draw(*m, p);
    EXPECT_EQ(pixel(*m, 10, 40), 0u);
    EXPECT_EQ(pixel(*m, 150, 100), 0u);
    EXPECT_EQ(pixel(*m, 50, 40), 0u);
}

TEST(PictureFill, APatternWithWhiteEndsInTheCheckerboard) {
    auto m = graphics_machine();
    paint_white(*m);
    Bytes p = outlined_box(30, 20, 90, 60);
    p.insert(p.end(), {0x60, 4});
    put_point(p, 0xE0, 50, 40);
    p.push_back(0x00);
    draw(*m, p);
    // Pattern 4: bitmap 8 (0x33) on even rows, 9 (0xCC) on odd ones.
    for (int y = 21; y <= 59; ++y)
        for (int x = 31; x <= 89; ++x) {
            int p_screen = x + 20;
            unsigned expected = ((p_screen % 2 == 1) == (y % 2 == 0)) ? 3u : 0u;
            ASSERT_EQ(pixel(*m, x, y), expected) << x << "," << y;
        }
    EXPECT_EQ(pixel(*m, 29, 40), 3u);
}

TEST(PictureFill, RunsEndInTheFirstCellAtOrBeyondWindowRight) {
    // window_right becomes byte column 23 (+ 5 on the Hercules card). The
    // cells are counted from the screen's left edge, so the cut falls at a
    // different picture x on each card.
    const std::pair<pc::MachineKind, int> cases[] = {{pc::MachineKind::cga, 83}, {pc::MachineKind::hercules, 79}};
    for (auto [kind, last_x] : cases) {
        auto m = graphics_machine(kind);
        paint_white(*m);
        draw(*m, {0xF2, 0x0A, 0x00, 0x9F, 0x00, 0x60, 80, 0xE0, 30, 50, 0x00});
        EXPECT_EQ(pixels_of(*m, 0), rectangle(0, 0, last_x, 159));
    }
}

TEST(PictureFill, TheCombOverflowsTheQueueAndStopsEarly) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        paint_white(*m);
        Bytes p = {0x21};
        for (int x = 10; x <= 244; x += 6) {
            put_point(p, 0x80, x, 20);
            put_point(p, 0xA0, x, 150);
        }
        put_point(p, 0x80, 5, 150);
        put_point(p, 0xA0, 260, 150);
        p.insert(p.end(), {0x60, 80});
        put_point(p, 0xE0, 12, 100);
        p.push_back(0x00);
        draw(*m, p);

        std::set<Point> painted = rectangle(11, 21, 15, 149);
        auto rows = rectangle(0, 18, 279, 19);
        painted.insert(rows.begin(), rows.end());
        auto before = rectangle(0, 20, 9, 20);
        painted.insert(before.begin(), before.end());
        for (int k = 1; k < 31; ++k) {
            auto gap = rectangle(10 + 6 * (k - 1) + 1, 20, 10 + 6 * k - 1, 20);
            painted.insert(gap.begin(), gap.end());
        }
        EXPECT_EQ(pixels_of(*m, 0), painted);
        EXPECT_EQ(pixels_of(*m, 2).size(), 0u);
        EXPECT_EQ(pixels_of(*m, 3).size() + pixels_of(*m, 1).size() + painted.size(), 280u * 160u);
    }
}

TEST(PictureFill, AFillThatWouldGoRoundForeverStopsAtThePicturesBound) {
    // Solid white (pattern 0) repaints white, so runs that have left the
    // queue are found and painted again: after 392 entries this fill comes
    // back to the same queue and screen every 480 entries. It gives up when
    // the picture has spent its fill work; a later fill of the same picture
    // paints nothing, and the next picture fills again.
    Bytes program = {0xF3, 0x80, 0x8D, 0x13, 0xA0, 0xF8, 0x98, 0xA0, 0x19, 0x99, 0x80, 0x65, 0x6C, 0xA0,
                     0x59, 0x51, 0xF7, 0x22, 0x0A, 0x9E, 0x94, 0xC0, 0xDD, 0x96, 0xE0, 0xAD, 0x0B};
    const Bytes black_fill = {0x60, 80, 0xE0, 10, 150, 0x00};
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        Bytes looping_then_black = program;
        looping_then_black.insert(looping_then_black.end(), black_fill.begin(), black_fill.end());
        draw(*m, looping_then_black);
        EXPECT_GE(m->picture.fill_work, graphics::picture_fill_work_limit);
        EXPECT_LT(m->picture.fill_work, graphics::picture_fill_work_limit + 1000);
        EXPECT_EQ(pixel(*m, 173, 11), 3u);
        EXPECT_EQ(pixel(*m, 10, 150), 3u) << "the black fill came after the bound";
        draw(*m, black_fill);
        EXPECT_EQ(pixel(*m, 10, 150), 0u) << "a new picture has its own bound";
    }
}

// A picture found by fuzzing whose fills go round for ever: before the
// bound it took 0.4 s to draw, at every turn start when it was the map.
TEST(PictureFill, TheSlowPictureFromFuzzingIsBounded) {
    std::ifstream in(testing_support::source_dir() + "/tests/fixtures/slow-picture.bin", std::ios::binary);
    const Bytes slow(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(slow.size(), 3679u);
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules}) {
        auto m = graphics_machine(kind);
        draw(*m, slow);
        EXPECT_GE(m->picture.fill_work, graphics::picture_fill_work_limit);
        EXPECT_LT(m->picture.fill_work, graphics::picture_fill_work_limit + 20000);
    }
}

// The bound is far from anything the game draws: every stored picture, as
// the game draws it, spends less than a twentieth of it.
TEST(PictureFill, StoredPicturesStayFarBelowTheBound) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::pcjr, pc::MachineKind::hercules}) {
        uint32_t most = 0;
        draw_shipped_pictures(kind, [&](Machine& m, const Bytes& program, const std::string& name) {
            draw(m, program);
            EXPECT_LT(m.picture.fill_work, graphics::picture_fill_work_limit / 20) << name;
            most = std::max(most, m.picture.fill_work);
        });
        EXPECT_GT(most, 1000u);  // the pictures were there and were drawn
    }
}

TEST(PictureFill, LeavesThePenAndTheStateAlone) {
    auto m = graphics_machine();
    paint_white(*m);
    draw(*m, {0x80, 33, 44, 0x60, 80, 0xE0, 100, 100, 0x00});
    EXPECT_EQ(m->picture.pen_x, 33);
    EXPECT_EQ(m->picture.pen_y, 44);
    EXPECT_EQ(pixels_of(*m, 3).size(), 0u);  // the whole area turned black
}

}  // namespace
