#include <gtest/gtest.h>

#include <set>
#include <string>

#include "graphics/display_geometry.h"
#include "support/screen_capture.h"
#include "test_support.h"
#include "text/console.h"
#include "text/console_font.h"

namespace {

using text::console_font;
using text::console_font_bits;

TEST(ConsoleFont, CapitalAHasItsFixedShape) {
    const std::array<uint8_t, 8> a{0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00};
    EXPECT_EQ(console_font_bits[0x41 - 0x20], a);
    // The two-bit form of the first line 0x30: pixels 0 0 3 3 | 0 0 0 0.
    EXPECT_EQ(console_font[0x41 - 0x20][0], 0x0F);
    EXPECT_EQ(console_font[0x41 - 0x20][1], 0x00);
}

TEST(ConsoleFont, SpaceIsBlankAndEveryPrintableGlyphHasInk) {
    for (uint8_t b : console_font[0]) EXPECT_EQ(b, 0);
    for (unsigned code = 0x21; code <= 0x7E; ++code) {
        unsigned ink = 0;
        for (uint8_t b : console_font_bits[code - 0x20]) ink |= b;
        EXPECT_NE(ink, 0u) << "glyph 0x" << std::hex << code << " is blank";
    }
}

TEST(ConsoleFont, AllGlyphsArePairwiseDistinct) {
    std::set<std::array<uint8_t, 8>> seen;
    for (unsigned g = 0; g < 96; ++g)
        EXPECT_TRUE(seen.insert(console_font_bits[g]).second) << "glyph 0x" << std::hex << g + 0x20 << " repeats";
}

TEST(ConsoleFont, TwoBitFormUsesOnlyValues0And3AndMatchesTheBits) {
    for (unsigned g = 0; g < 96; ++g) {
        for (unsigned line = 0; line < 8; ++line) {
            unsigned wide = console_font[g][2 * line] << 8 | console_font[g][2 * line + 1];
            for (unsigned px = 0; px < 8; ++px) {
                unsigned value = (wide >> (14 - 2 * px)) & 3;
                bool ink = console_font_bits[g][line] & (0x80 >> px);
                EXPECT_EQ(value, ink ? 3u : 0u) << "glyph 0x" << std::hex << g + 0x20 << " line " << line;
            }
        }
    }
}

// Every printable character drawn by the console reads back as itself, on
// both cards: the screen reader depends on exact, unambiguous cells.
TEST(ConsoleFont, PrintedCharactersReadBackExactly) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        testing_support::TestMachine t("", kind);
        graphics::select_adapter(t.m(), kind == pc::MachineKind::hercules);
        graphics::enter_graphics_mode(t.m());
        ASSERT_EQ(t.m().geometry.video_segment, kind == pc::MachineKind::hercules ? 0xB000 : 0xB800);
        std::string expected;
        for (unsigned code = 0x20; code <= 0x7E; ++code) {
            text::put_char(t.m(), static_cast<uint8_t>(code));
            expected.push_back(static_cast<char>(code));
        }
        auto rows = support::screen_text(t.m().pc);
        EXPECT_EQ(rows[0] + rows[1] + rows[2].substr(0, 15), expected) << pc::machine_kind_name(kind);
    }
}

}  // namespace
