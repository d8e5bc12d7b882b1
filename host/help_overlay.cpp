#include "host/help_overlay.h"

#include <algorithm>

namespace host {

void draw_help(int width, int height, std::span<uint8_t> rgb, const HelpFont& font,
               std::span<const std::string> lines) {
    if (width <= 0 || height <= 0 || rgb.size() < static_cast<size_t>(width) * height * 3) return;
    // The dimmed picture shows through around the panel.
    for (uint8_t& b : rgb) b = static_cast<uint8_t>(b / 4);

    const int cell_w = width >= 640 ? 16 : 8;  // two pixels a glyph pixel on 720-pixel lines
    const int cell_h = 8;
    const int columns = 40;
    const int rows = static_cast<int>(std::min<size_t>(lines.size(), static_cast<size_t>(height / cell_h)));
    const int panel_w = std::min(width, columns * cell_w);
    const int panel_h = rows * cell_h;
    const int x0 = (width - panel_w) / 2;
    const int y0 = (height - panel_h) / 2;

    // Dark blue on the colour card; on the monochrome card's wider lines a
    // dark grey panel keeps to the monitor's one colour.
    constexpr uint8_t colour_panel[3] = {0x00, 0x00, 0x40};
    constexpr uint8_t mono_panel[3] = {0x20, 0x20, 0x20};
    const uint8_t* panel = width >= 640 ? mono_panel : colour_panel;
    constexpr uint8_t ink[3] = {0xFF, 0xFF, 0xFF};
    auto put = [&](int x, int y, const uint8_t* colour) {
        if (x < 0 || y < 0 || x >= width || y >= height) return;
        std::copy_n(colour, 3, &rgb[(static_cast<size_t>(y) * width + x) * 3]);
    };
    for (int y = y0; y < y0 + panel_h; ++y)
        for (int x = x0; x < x0 + panel_w; ++x) put(x, y, panel);

    for (int r = 0; r < rows; ++r)
        draw_text_line(width, height, rgb, font, std::string_view(lines[static_cast<size_t>(r)]).substr(0, columns), x0,
                       y0 + r * cell_h, cell_w, ink);
}

void draw_text_line(int width, int height, std::span<uint8_t> rgb, const HelpFont& font, std::string_view text,
                    int x, int y, int cell_w, const uint8_t (&ink)[3]) {
    const int scale = cell_w / 8;
    auto put = [&](int px, int py) {
        if (px < 0 || py < 0 || px >= width || py >= height) return;
        std::copy_n(ink, 3, &rgb[(static_cast<size_t>(py) * width + px) * 3]);
    };
    for (size_t c = 0; c < text.size(); ++c) {
        auto code = static_cast<unsigned char>(text[c]);
        if (code < 0x20 || code > 0x7F) code = '?';
        const auto& glyph = font[code - 0x20];
        const int left = x + static_cast<int>(c) * cell_w;
        for (int gy = 0; gy < 8; ++gy)
            for (int gx = 0; gx < 8; ++gx)
                if (glyph[gy] & (0x80 >> gx))
                    for (int k = 0; k < scale; ++k) put(left + gx * scale + k, y + gy);
    }
}

}  // namespace host
