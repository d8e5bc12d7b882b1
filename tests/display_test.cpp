/*
 * Checks the row address tables, the choice of display adapter and the switch in and out of
 * graphics mode on an emulated machine. Each mode test builds a machine of one kind, runs
 * select_adapter, which fills the machine's geometry and patterns or leaves through ProgramExit,
 * and then calls enter_graphics_mode and restore_text_mode. Results are read from what the
 * emulated hardware recorded: BIOS video calls, port writes, CRTC registers, video memory and
 * printed text. Selection has to come before the mode switch, as both mode tests do.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "graphics/display_geometry.h"
#include "graphics/patterns.h"
#include "machine/machine.h"

namespace {

using pc::MachineKind;

TEST(RowTables, FollowEachCardsMemoryLayout) {
    const auto& t = graphics::row_tables();
    EXPECT_EQ(t.colour[0], 0);
    EXPECT_EQ(t.colour[1], 0x2000);
    EXPECT_EQ(t.colour[2], 80);
    // Colour rows alternate between two banks 0x2000 apart, so an even row n starts at n / 2 * 80,
    // and row 200, one past the screen, gives 100 * 80 = 8000.
    EXPECT_EQ(t.colour[200], 8000);
    EXPECT_EQ(t.hercules[0], 0);
    EXPECT_EQ(t.hercules[1], 0x2000);
    EXPECT_EQ(t.hercules[4], 90);
    // The Hercules layout has four banks, so row 348, one past the last, is 348 / 4 * 90 = 87 * 90
    // = 7830.
    EXPECT_EQ(t.hercules[348], 7830);
    // The drawing code's short paths take no 16-bit wrap on this promise.
    for (uint16_t a : t.colour) EXPECT_LT(a, pc::row_address_limit);
    for (uint16_t a : t.hercules) EXPECT_LT(a, pc::row_address_limit);
}

TEST(RowTables, TheClampedLookupSendsRowsOffTheScreenToTheScratchRow) {
    auto colour = graphics::colour_geometry();
    EXPECT_EQ(colour.clamped_row_address(199), graphics::row_tables().colour[199]);
    EXPECT_EQ(colour.clamped_row_address(200), 8000);
    // A row above the screen arrives as 65535 after the cast and must land on the same scratch row
    // as one below it.
    EXPECT_EQ(colour.clamped_row_address(static_cast<uint16_t>(-1)), 8000);
    auto herc = graphics::hercules_geometry();
    // Picture rows are shifted down by 78 here: 269 becomes 347, the last screen row, 270 becomes
    // 348, and -79 wraps to 65535.
    EXPECT_EQ(herc.clamped_row_address(static_cast<uint16_t>(269 + 78)), graphics::row_tables().hercules[347]);
    EXPECT_EQ(herc.clamped_row_address(static_cast<uint16_t>(270 + 78)), 7830);
    EXPECT_EQ(herc.clamped_row_address(static_cast<uint16_t>(-79 + 78)), 7830);
    EXPECT_EQ(herc.clamped_row_address(static_cast<uint16_t>(-78 + 78)), 0);
}

struct Selection {
    MachineKind kind;
    bool option;
    // When set, select_adapter must stop the program, and the two fields below are not looked at.
    bool missing_card;
    uint16_t adapter;
    bool pcjr_tables;
};

class AdapterSelection : public ::testing::TestWithParam<Selection> {};

TEST_P(AdapterSelection, ChoosesTheCardOrStops) {
    const Selection s = GetParam();
    Machine m(s.kind);
    // No exit leaves -1 in place, which tells a normal return from the status 1 of a missing card.
    int status = -1;
    try {
        graphics::select_adapter(m, s.option);
    } catch (const pc::ProgramExit& e) {
        status = e.status;
    }
    if (s.missing_card) {
        EXPECT_EQ(status, 1);
        std::string expected = graphics::missing_card_message;
        expected.pop_back();  // the '$' that ends the DOS string
        EXPECT_EQ(m.pc.printed(), expected);
        EXPECT_EQ(m.pc.current_video_mode(), 3);
        return;
    }
    EXPECT_EQ(status, -1);
    EXPECT_EQ(m.geometry.adapter_kind, s.adapter);
    auto expected = s.adapter == graphics::adapter_hercules ? graphics::hercules_geometry() : graphics::colour_geometry();
    EXPECT_EQ(m.geometry.row_origin, expected.row_origin);
    EXPECT_EQ(m.geometry.picture_origin_x, expected.picture_origin_x);
    EXPECT_EQ(m.geometry.video_segment, expected.video_segment);
    EXPECT_EQ(m.geometry.clear_bytes, expected.clear_bytes);
    const auto& tables = s.pcjr_tables ? graphics::pcjr_patterns() : graphics::colour_patterns();
    // The tables are compared byte by byte as whole objects, so a difference in any one pattern
    // fails.
    EXPECT_EQ(0, std::memcmp(&m.patterns, &tables, sizeof tables));
}

INSTANTIATE_TEST_SUITE_P(
    EveryMachine, AdapterSelection,
    ::testing::Values(Selection{MachineKind::cga, false, false, graphics::adapter_colour, false},
                      Selection{MachineKind::pcjr, false, false, graphics::adapter_colour, true},
                      Selection{MachineKind::hercules, false, false, graphics::adapter_hercules, false},
                      Selection{MachineKind::hercules, true, false, graphics::adapter_hercules, false},
                      Selection{MachineKind::cga, true, true, 0, false},
                      Selection{MachineKind::pcjr, true, true, 0, false},
                      Selection{MachineKind::mda, false, true, 0, false},
                      Selection{MachineKind::mda, true, true, 0, false}),
    [](const auto& info) {
        // The suffix keeps the names unique, since each kind appears once with the option and once
        // without.
        return std::string(pc::machine_kind_name(info.param.kind)) + (info.param.option ? "_with_option" : "");
    });

TEST(GraphicsMode, TheColourAdapterGetsMode4WithPalette1OnBlack) {
    Machine m(MachineKind::cga);
    graphics::select_adapter(m, false);
    // A nonzero byte is planted so that the zero read later proves that entering the mode cleared
    // the memory.
    m.pc.video(0xB800)[100] = 0x55;
    graphics::enter_graphics_mode(m);
    const auto& calls = m.pc.bios_video_calls();
    ASSERT_EQ(calls.size(), 4u);  // read mode, set mode 4, palette, background
    EXPECT_EQ(calls[1].service, 0x00);
    EXPECT_EQ(calls[1].a, 4);
    EXPECT_EQ(calls[2].service, 0x0B);
    EXPECT_EQ(calls[2].a, 1);
    EXPECT_EQ(calls[2].b, 1);
    EXPECT_EQ(calls[3].a, 0);
    EXPECT_EQ(calls[3].b, 0);
    EXPECT_EQ(m.pc.video(0xB800)[100], 0);
    graphics::restore_text_mode(m);
    EXPECT_EQ(m.pc.current_video_mode(), 3);
}

TEST(GraphicsMode, TheHerculesCardIsProgrammedThroughItsPorts) {
    Machine m(MachineKind::hercules);
    graphics::select_adapter(m, false);
    m.pc.video(0xB000)[32767] = 0xAA;
    graphics::enter_graphics_mode(m);
    const uint8_t graphics_crtc[12] = {0x35, 0x2D, 0x2E, 0x07, 0x5B, 0x02, 0x57, 0x57, 0x02, 0x03, 0x00, 0x00};
    // The expected order is two setup writes, twelve pairs of register index and value, and a last
    // mode write: 2 + 24 + 1 = 27 writes.
    std::vector<pc::PortWrite> expected = {{0x3BF, 3}, {0x3B8, 0x02}};
    for (uint8_t i = 0; i < 12; ++i) {
        expected.push_back({0x3B4, i});
        expected.push_back({0x3B5, graphics_crtc[i]});
    }
    expected.push_back({0x3B8, 0x0A});
    const auto& writes = m.pc.port_writes();
    // The sizes must match before the loop, which indexes both lists by the length of one.
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].port, expected[i].port) << i;
        EXPECT_EQ(writes[i].value, expected[i].value) << i;
    }
    EXPECT_EQ(m.pc.video(0xB000)[32767], 0);
    EXPECT_TRUE(m.pc.hercules_graphics_shown());

    graphics::restore_text_mode(m);
    EXPECT_EQ(m.pc.hercules_mode_control(), 0x28);
    const std::array<uint8_t, 12> text_crtc = {0x61, 0x50, 0x52, 0x0F, 0x19, 0x06, 0x19, 0x19, 0x02, 0x0D, 0x0B, 0x0C};
    for (uint8_t i = 0; i < 12; ++i) EXPECT_EQ(m.pc.hercules_crtc()[i], text_crtc[i]) << int(i);
    EXPECT_EQ(m.pc.video(0xB000)[0], 0x20);
    EXPECT_EQ(m.pc.video(0xB000)[1], 0x07);
    // A text screen is 80 * 25 cells of two bytes, a blank and attribute 7, so byte 3999 is its
    // last and 4000 stays zero.
    EXPECT_EQ(m.pc.video(0xB000)[3999], 0x07);
    EXPECT_EQ(m.pc.video(0xB000)[4000], 0x00);
}

}  // namespace
