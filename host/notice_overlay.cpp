#include "host/notice_overlay.h"

#include <algorithm>

namespace host {

void draw_notice(int width, int height, std::span<uint8_t> rgb, const HelpFont& font, std::string_view text) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return;
    const int cell_w = width >= 640 ? 16 : 8;
    const int cell_h = 8;
    const int columns = std::min<int>(static_cast<int>(text.size()), 38);
    const int panel_w = std::min(width, (columns + 2) * cell_w);
    const int panel_h = std::min(height, 3 * cell_h);
    const int x0 = (width - panel_w) / 2;
    const int y0 = std::min(height - panel_h, cell_h);

    constexpr uint8_t panel[3] = {0x20, 0x20, 0x20};
    constexpr uint8_t ink[3] = {0xFF, 0xFF, 0xFF};
    auto put = [&](int x, int y, const uint8_t* colour) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::copy_n(colour, 3, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
    };
    for (int y = y0; y < y0 + panel_h; ++y)
        for (int x = x0; x < x0 + panel_w; ++x) put(x, y, ink);  // a thin white frame
    for (int y = y0 + 1; y < y0 + panel_h - 1; ++y)
        for (int x = x0 + 1; x < x0 + panel_w - 1; ++x) put(x, y, panel);
    draw_text_line(width, height, rgb, font, text.substr(0, static_cast<size_t>(columns)), x0 + cell_w, y0 + cell_h,
                   cell_w, ink);
}

}  // namespace host
