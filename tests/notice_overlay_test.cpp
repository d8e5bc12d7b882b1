#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/notice_overlay.h"
#include "text/console_font.h"

namespace {

// The notice lies in a framed band near the top of a copy of the picture and
// leaves every other pixel alone, on both cards' sizes; too small a picture
// or too long a text does no harm.
TEST(NoticeOverlay, ABandNearTheTopAndTheRestOfThePictureUntouched) {
    for (auto [w, h] : {std::pair{320, 200}, std::pair{720, 348}}) {
        std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3, 0xAA);
        host::draw_notice(w, h, rgb, text::console_font_bits, "Saved to slot 1");
        auto at = [&](int x, int y) { return rgb[(static_cast<size_t>(y) * w + x) * 3]; };
        const int cell = w >= 640 ? 16 : 8;
        const int panel_w = 17 * cell;
        const int x0 = (w - panel_w) / 2;
        EXPECT_EQ(at(x0, 8), 0xFF) << w << ": the frame";
        EXPECT_EQ(at(x0 + 2, 9), 0x20) << w << ": the panel";
        EXPECT_EQ(at(x0 - 1, 12), 0xAA) << w << ": left of the band";
        EXPECT_EQ(at(w / 2, 40), 0xAA) << w << ": below the band";
        EXPECT_EQ(at(0, h - 1), 0xAA);
        // Ink: some white inside the text row.
        int ink = 0;
        for (int y = 16; y < 24; ++y)
            for (int x = x0 + cell; x < x0 + panel_w - cell; ++x) ink += at(x, y) == 0xFF;
        EXPECT_GT(ink, 40) << w;
    }
    std::vector<uint8_t> small(3 * 10 * 2, 0);
    host::draw_notice(10, 2, small, text::console_font_bits, std::string(200, 'x'));
    host::draw_notice(0, 0, {}, text::console_font_bits, "x");
}

}  // namespace
