#include "picture_support.h"

#include "graphics/display_geometry.h"
#include "graphics/picture.h"

namespace picture_support {

std::unique_ptr<Machine> graphics_machine(pc::MachineKind kind) {
    auto m = std::make_unique<Machine>(kind);
    graphics::select_adapter(*m, false);
    graphics::enter_graphics_mode(*m);
    return m;
}

uint8_t row_byte(const Machine& m, int column, int y) {
    const uint8_t* video = m.pc.video(m.geometry.video_segment);
    return video[static_cast<uint16_t>(m.geometry.row_address(static_cast<uint16_t>(y)) + column)];
}

unsigned pixel(const Machine& m, int x, int y) {
    int p = x + m.geometry.picture_origin_x;
    return (row_byte(m, p / 4, y) >> (6 - 2 * (p % 4))) & 3u;
}

void paint_white(Machine& m) {
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    int first = m.geometry.picture_origin_x / 4;
    for (int y = 0; y < 160; ++y)
        for (int c = first; c < first + 70; ++c)
            video[static_cast<uint16_t>(m.geometry.row_address(static_cast<uint16_t>(y)) + c)] = 0xFF;
}

std::set<Point> pixels_of(const Machine& m, unsigned v) {
    std::set<Point> out;
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 280; ++x)
            if (pixel(m, x, y) == v) out.insert({x, y});
    return out;
}

std::vector<uint8_t> picture_pixels(const Machine& m) {
    std::vector<uint8_t> out;
    out.reserve(280 * 160);
    for (int y = 0; y < 160; ++y)
        for (int x = 0; x < 280; ++x) out.push_back(static_cast<uint8_t>(pixel(m, x, y)));
    return out;
}

void draw(Machine& m, const Bytes& program) { graphics::draw_picture(m, program); }

}  // namespace picture_support
