#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "text/console.h"
#include "text/console_font.h"
#include "graphics/display_geometry.h"

namespace {

// The 16 bytes of the cell at (row, column), read back through the geometry.
std::vector<uint8_t> cell(const Machine& m, unsigned row, unsigned column) {
    std::vector<uint8_t> bytes;
    const auto& g = m.geometry;
    const uint8_t* video = m.pc.video(g.video_segment);
    for (unsigned i = 0; i < 8; ++i) {
        uint16_t line = g.row_address(static_cast<uint16_t>(8 * row + i));
        bytes.push_back(video[line + 2 * column + g.text_column_origin]);
        bytes.push_back(video[line + 2 * column + 1 + g.text_column_origin]);
    }
    return bytes;
}

std::vector<uint8_t> glyph(char c) {
    const auto& g = text::console_font[static_cast<unsigned>(c) - 0x20];
    return {g.begin(), g.end()};
}

struct ConsoleTest : ::testing::TestWithParam<pc::MachineKind> {
    ConsoleTest() : m(GetParam()) {
        if (GetParam() == pc::MachineKind::hercules) m.geometry = graphics::hercules_geometry();
    }
    Machine m;
};

TEST_P(ConsoleTest, FortyCharactersWrapAndACarriageReturnLeavesTheNextRowEmpty) {
    text::set_cursor(m, 3, 0);
    for (int i = 0; i < 40; ++i) text::put_char(m, 'A');
    EXPECT_EQ(m.console.cursor_row, 4);
    EXPECT_EQ(m.console.cursor_column, 0);
    EXPECT_EQ(cell(m, 3, 39), glyph('A'));
    text::put_char(m, 0x0D);
    EXPECT_EQ(m.console.cursor_row, 5);
    EXPECT_EQ(cell(m, 4, 0), std::vector<uint8_t>(16, 0));
}

TEST_P(ConsoleTest, RowTwentyFourNeverScrolls) {
    text::set_cursor(m, 24, 5);
    text::put_char(m, 0x0D);
    EXPECT_EQ(m.console.cursor_row, 24);
    EXPECT_EQ(m.console.cursor_column, 0);
    text::set_cursor(m, 24, 39);
    text::put_char(m, 'B');
    EXPECT_EQ(m.console.cursor_row, 24);
    EXPECT_EQ(m.console.cursor_column, 0);
    text::put_char(m, 'A');
    EXPECT_EQ(cell(m, 24, 0), glyph('A'));
}

TEST_P(ConsoleTest, BackspaceBacksUpOverRowsButNotPastTheTopLeft) {
    text::set_cursor(m, 20, 39);
    text::put_char(m, 'A');  // wraps to row 21, column 0
    text::put_char(m, 0x08);
    EXPECT_EQ(m.console.cursor_row, 20);
    EXPECT_EQ(m.console.cursor_column, 39);
    EXPECT_EQ(cell(m, 20, 39), std::vector<uint8_t>(16, 0));

    text::set_cursor(m, 0, 0);
    text::put_char(m, 'A');
    text::set_cursor(m, 0, 0);
    std::vector<uint8_t> before(m.pc.video(m.geometry.video_segment),
                                m.pc.video(m.geometry.video_segment) + 32768);
    text::put_char(m, 0x08);
    EXPECT_EQ(m.console.cursor_row, 0);
    EXPECT_EQ(m.console.cursor_column, 0);
    EXPECT_EQ(0, std::memcmp(before.data(), m.pc.video(m.geometry.video_segment), before.size()));
}

TEST_P(ConsoleTest, CodesWithBitSevenActAsTheCodeBelowAndComeBackUnchanged) {
    text::set_cursor(m, 2, 10);
    EXPECT_EQ(text::put_char(m, 0x8D), 0x8D);  // a new line, like 0x0D
    EXPECT_EQ(m.console.cursor_row, 3);
    EXPECT_EQ(m.console.cursor_column, 0);
    EXPECT_EQ(text::put_char(m, 0xC1), 0xC1);  // 'A'
    EXPECT_EQ(cell(m, 3, 0), glyph('A'));
    EXPECT_EQ(text::put_char(m, 0xFF), 0xFF);  // delete backs up like 0x7F
    EXPECT_EQ(m.console.cursor_column, 0);
    EXPECT_EQ(cell(m, 3, 0), std::vector<uint8_t>(16, 0));
}

TEST_P(ConsoleTest, ClearingTheTextWindowLeavesThePictureArea) {
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    std::memset(video, 0x5A, 0x10000);
    text::clear_text_window(m);
    EXPECT_EQ(m.console.cursor_row, 20);
    EXPECT_EQ(m.console.cursor_column, 0);
    const auto& g = m.geometry;
    // Exactly the window's lines, and nothing between or beside them.
    std::vector<uint8_t> expected(0x10000, 0x5A);
    for (uint16_t row = 160; row < 200; ++row)
        std::memset(expected.data() + g.row_address(row), 0, g.row_last_word + 2u);
    EXPECT_EQ(std::memcmp(video, expected.data(), expected.size()), 0);
    for (uint16_t row = 0; row < 200; ++row) {
        uint16_t line = g.row_address(row);
        for (unsigned b = 0; b < g.row_last_word + 2u; ++b)
            ASSERT_EQ(video[line + b], row < 160 ? 0x5A : 0x00) << "row " << row << " byte " << b;
    }
    text::clear_screen(m);
    for (unsigned i = 0; i < g.clear_bytes; ++i) ASSERT_EQ(video[i], 0);
    EXPECT_EQ(m.console.cursor_row, 0);
}

// The PC's grid of text cells reads back what the console drew, as long as
// the cell's bytes stay in memory, and counts every draw into a row.
TEST_P(ConsoleTest, TheTextCellsHoldWhatTheConsoleDrewUntilSomethingDrawsOverIt) {
    const pc::TextCells& cells = m.pc.text_cells();
    text::set_cursor(m, 3, 2);
    text::print_string(m, "Go\x01 to\xC1");  // a control code shows blank; bit 7 is dropped
    EXPECT_EQ(cells.row_text(m.pc, 3), "  Go  toA" + std::string(31, ' '));
    uint64_t drawn = cells.row_generation(3);
    text::set_cursor(m, 3, 2);
    text::put_char(m, 'G');
    EXPECT_EQ(cells.row_generation(3), drawn + 1) << "drawing the same character again counts";
    EXPECT_EQ(cells.row_generation(4), 0u);

    text::put_char(m, 0x08);  // the backspace blanks the 'G' again
    text::put_char(m, 0x08);
    EXPECT_EQ(cells.at(m.pc, 3, 2), ' ');
    EXPECT_EQ(cells.at(m.pc, 3, 3), 'o');

    // A picture drawn over one line of a cell: the cell no longer shows its letter.
    const auto& g = m.geometry;
    uint8_t* video = m.pc.video(g.video_segment);
    video[g.row_address(8 * 3 + 5) + 2 * 8 + g.text_column_origin] ^= 0x0F;
    EXPECT_EQ(cells.at(m.pc, 3, 8), ' ');
    EXPECT_EQ(cells.at(m.pc, 3, 7), 'o');

    text::set_cursor(m, 22, 0);
    text::print_string(m, "Press any key");
    text::clear_text_window(m);
    EXPECT_EQ(cells.row_text(m.pc, 22), std::string(40, ' '));
    EXPECT_EQ(cells.at(m.pc, 3, 7), 'o') << "the picture area keeps its text";
    text::clear_screen(m);
    std::string blank_screen;
    for (unsigned r = 0; r < 25; ++r) blank_screen += std::string(40, ' ') + '\n';
    EXPECT_EQ(cells.screen_text(m.pc), blank_screen);
    EXPECT_EQ(cells.at(m.pc, 99, 0), ' ') << "cells outside the grid read empty";
}

TEST_P(ConsoleTest, ARunOfCodesLeavesWhatTheSameCodesOneByOneLeave) {
    struct Case {
        uint8_t row, column;
        std::string codes;
    };
    const Case cases[] = {
        {3, 30, "Wraps past the end\rand breaks"},
        {0, 0, "\x08\x7F" "ab\x08\x08\x08" "c"},          // backing up stops at the top left
        {21, 0, "\x08" "x\x8D" "y\xFF" "z\x01\x1F"},     // over a row, bit 7, control codes
        {24, 35, "past the last row: no scrolling\r\rend"},
        {5, 39, std::string(90, 'M')},
    };
    for (const auto& c : cases) {
        Machine one(GetParam());
        one.geometry = m.geometry;
        Machine run(GetParam());
        run.geometry = m.geometry;
        text::set_cursor(one, c.row, c.column);
        text::set_cursor(run, c.row, c.column);
        for (char code : c.codes) text::put_char(one, static_cast<uint8_t>(code));
        text::put_chars(run, reinterpret_cast<const uint8_t*>(c.codes.data()), c.codes.size());
        const uint16_t segment = m.geometry.video_segment;
        EXPECT_EQ(std::memcmp(one.pc.video(segment), run.pc.video(segment), 0x10000), 0) << c.codes;
        EXPECT_EQ(run.console.cursor_row, one.console.cursor_row) << c.codes;
        EXPECT_EQ(run.console.cursor_column, one.console.cursor_column) << c.codes;
        EXPECT_EQ(run.pc.text_cells().screen_text(run.pc), one.pc.text_cells().screen_text(one.pc)) << c.codes;
        EXPECT_EQ(run.pc.video_generation(), one.pc.video_generation()) << c.codes;
        for (unsigned r = 0; r < pc::TextCells::rows; ++r)
            EXPECT_EQ(run.pc.text_cells().row_generation(r), one.pc.text_cells().row_generation(r)) << c.codes;
    }
}

INSTANTIATE_TEST_SUITE_P(BothCards, ConsoleTest,
                         ::testing::Values(pc::MachineKind::cga, pc::MachineKind::hercules),
                         [](const auto& info) { return std::string(pc::machine_kind_name(info.param)); });

TEST(Console, HerculesCellsSitFortyPixelsInOnScanLinesFrom78) {
    Machine m(pc::MachineKind::hercules);
    m.geometry = graphics::hercules_geometry();
    text::set_cursor(m, 0, 0);
    text::put_char(m, 'A');
    const uint8_t* video = m.pc.video(0xB000);
    const auto& rows = graphics::row_tables().hercules;
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_EQ(video[rows[78 + i] + 5], text::console_font[0x21][2 * i]);
        EXPECT_EQ(video[rows[78 + i] + 6], text::console_font[0x21][2 * i + 1]);
    }
}

}  // namespace
