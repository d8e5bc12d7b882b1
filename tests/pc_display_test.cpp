// What the PC shows its front end: the picture read out of the card, and when
// it hands that picture to the host.
#include <gtest/gtest.h>

#include <vector>

#include "pc/display.h"
#include "pc/pc.h"

namespace {

using pc::MachineKind;

// A host that counts the pictures it is given; it always has a key.
struct CountingHost : pc::Host {
    unsigned presents = 0;
    void present(const pc::Pc&) override { ++presents; }
    bool service(pc::Pc& pc) override {
        if (pc.keyboard().buffer().empty()) pc.keyboard().push('k');
        return false;
    }
};

TEST(Present, ComesAtEveryKindOfWaitOnlyWhenThePictureChanged) {
    CountingHost host;
    pc::Pc pc(MachineKind::cga, &host);
    pc.bios_key_waiting();  // the first wait shows the screen as it is
    EXPECT_EQ(host.presents, 1u);
    pc.bios_key_waiting();
    pc.bios_read_key();
    pc.delay(1);
    EXPECT_EQ(host.presents, 1u);
    // Each of the three waits shows a picture that changed before it.
    pc.touch_video();
    pc.bios_key_waiting();
    pc.touch_video();
    pc.bios_read_key();
    pc.touch_video();
    pc.delay(1);
    EXPECT_EQ(host.presents, 4u);
    EXPECT_EQ(pc.presented_generation(), pc.video_generation());
}

std::vector<uint8_t> pixel(const pc::Image& image, int x, int y) {
    auto at = image.rgb.begin() + (static_cast<size_t>(y) * image.width + x) * 3;
    return {at, at + 3};
}

TEST(DisplayedImage, ShowsMode4InThePaletteAndBackgroundTheRegistersHold) {
    struct Case {
        uint8_t palette, background;
        std::vector<std::vector<uint8_t>> colours;  // pixel values 0 to 3
    };
    const Case cases[] = {
        {1, 0x00, {{0, 0, 0}, {0, 0xAA, 0xAA}, {0xAA, 0, 0xAA}, {0xAA, 0xAA, 0xAA}}},
        {0, 0x01, {{0, 0, 0xAA}, {0, 0xAA, 0}, {0xAA, 0, 0}, {0xAA, 0x55, 0}}},
        {1, 0x10, {{0, 0, 0}, {0x55, 0xFF, 0xFF}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0xFF}}},
    };
    for (const Case& c : cases) {
        pc::Pc pc(MachineKind::cga);
        pc.bios_set_video_mode(4);
        pc.bios_set_palette(1, c.palette);
        pc.bios_set_palette(0, c.background);
        pc.video(pc::Pc::colour_segment)[80] = 0b00011011;  // scan line 2: values 0, 1, 2, 3
        pc::Image image = pc::displayed_image(pc);
        ASSERT_EQ(image.width, 320);
        ASSERT_EQ(image.height, 200);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixel(image, x, 2), c.colours[x]) << int(c.palette) << " " << int(c.background) << " " << x;
        EXPECT_EQ(pixel(image, 4, 2), c.colours[0]);
    }
}

TEST(DisplayedImage, IsBlackOutsideTheGraphicsModes) {
    for (auto kind : {MachineKind::cga, MachineKind::hercules}) {
        pc::Pc pc(kind);
        pc.video(pc::Pc::colour_segment)[0] = 0xFF;
        pc.video(pc::Pc::hercules_segment)[0] = 0xFF;
        pc::Image image = pc::displayed_image(pc);
        EXPECT_EQ(image.width, kind == MachineKind::cga ? 320 : 720);
        EXPECT_EQ(image.rgb, std::vector<uint8_t>(image.rgb.size(), 0));
        EXPECT_EQ(pc::displayed_memory(pc).size(), kind == MachineKind::cga ? 16384u : 32768u);
    }
}

}  // namespace
