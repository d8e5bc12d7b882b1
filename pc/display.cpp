#include "pc/display.h"

#include <cstring>

#include "pc/pc.h"

namespace pc {

const RowTables& row_tables() {
    static const RowTables tables = [] {
        RowTables t{};
        for (unsigned s = 0; s < t.colour.size(); ++s)
            t.colour[s] = static_cast<uint16_t>(0x2000 * (s % 2) + 80 * (s / 2));
        for (unsigned s = 0; s < t.hercules.size(); ++s)
            t.hercules[s] = static_cast<uint16_t>(0x2000 * (s % 4) + 90 * (s / 4));
        return t;
    }();
    return tables;
}

bool monochrome_card(MachineKind kind) { return kind == MachineKind::hercules || kind == MachineKind::mda; }

namespace {

// The sixteen colours of the colour adapter's RGBI signal.
constexpr uint8_t rgbi[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};
constexpr uint8_t mono_lit[3] = {0xE8, 0xE8, 0xE0};

void put(Image& img, int x, int y, const uint8_t* colour) {
    std::memcpy(&img.rgb[(static_cast<size_t>(y) * img.width + x) * 3], colour, 3);
}

}  // namespace

ImageSize displayed_size(MachineKind kind) { return monochrome_card(kind) ? ImageSize{720, 348} : ImageSize{320, 200}; }

Image displayed_image(const Pc& pc) {
    Image img;
    ImageSize size = displayed_size(pc.kind());
    img.width = size.width;
    img.height = size.height;
    img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
    if (monochrome_card(pc.kind())) {
        if (!pc.hercules_graphics_shown()) return img;
        const uint8_t* video = pc.video(Pc::hercules_segment);
        const auto& rows = row_tables().hercules;
        for (int s = 0; s < img.height; ++s)
            for (int x = 0; x < img.width; ++x)
                if (video[rows[s] + x / 8] & (0x80 >> (x % 8))) put(img, x, s, mono_lit);
        return img;
    }
    if (pc.current_video_mode() != 4) return img;
    // Pixel values 1 to 3 are green, red, brown (palette 0) or cyan, magenta,
    // white (palette 1), bright when bit 4 of the background value is set;
    // value 0 is the background colour.
    const uint8_t intense = pc.cga_background() & 0x10 ? 8 : 0;
    const uint8_t base = pc.cga_palette() & 1 ? 3 : 2;
    const uint8_t* colours[4] = {rgbi[pc.cga_background() & 0x0F], rgbi[(base + intense)],
                                 rgbi[(base + 2 + intense)], rgbi[(base + 4 + intense)]};
    const uint8_t* video = pc.video(Pc::colour_segment);
    const auto& rows = row_tables().colour;
    for (int s = 0; s < img.height; ++s) {
        for (int x = 0; x < img.width; ++x) {
            uint8_t byte = video[rows[s] + x / 4];
            put(img, x, s, colours[(byte >> (6 - 2 * (x % 4))) & 3]);
        }
    }
    return img;
}

std::span<const uint8_t> displayed_memory(const Pc& pc) {
    if (monochrome_card(pc.kind())) return {pc.video(Pc::hercules_segment), Pc::hercules_bytes};
    return {pc.video(Pc::colour_segment), Pc::colour_bytes};
}

}  // namespace pc
