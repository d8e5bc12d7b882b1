#include "graphics/plotting.h"

#include <cstdlib>

#include "graphics/patterns.h"
#include "machine/machine.h"

namespace graphics {

RowSpot locate_row(const Machine& m, uint16_t y) {
    const auto& g = m.geometry;
    uint16_t scan_line = static_cast<uint16_t>(y + g.row_origin);
    uint8_t bitmap = (scan_line & 1) ? m.picture.odd_row_bitmap : m.picture.even_row_bitmap;
    return {g.clamped_row_address(scan_line), bitmap_byte(m.patterns, bitmap)};
}

ColumnSpot locate_column(const Machine& m, uint16_t x) {
    uint16_t screen_x = static_cast<uint16_t>(x + m.geometry.picture_origin_x);
    return {static_cast<uint16_t>(screen_x >> 2), static_cast<uint8_t>(screen_x & 3)};
}

namespace {

// plot_pixel with what it reads of the machine looked up once, for the
// loops that plot many points.
struct Plotter {
    explicit Plotter(Machine& m)
        : g(m.geometry), video(m.pc.video(m.geometry.video_segment)), bottom(m.picture.window_bottom),
          colour(m.picture.pen_colour & 3u) {}
    void plot(uint16_t x, uint16_t y) const {
        if (y > bottom || x >= 280) return;
        // The row's address as locate_row finds it; a point needs no bitmap.
        uint16_t address = g.clamped_row_address(static_cast<uint16_t>(y + g.row_origin));
        uint16_t screen_x = static_cast<uint16_t>(x + g.picture_origin_x);
        uint8_t& byte = video[static_cast<uint16_t>(address + (screen_x >> 2))];
        unsigned shift = 6 - 2 * (screen_x & 3);
        byte = static_cast<uint8_t>((byte & ~(3u << shift)) | (colour << shift));
    }
    const graphics::DisplayGeometry& g;
    uint8_t* video;
    uint8_t bottom;
    unsigned colour;
};

}  // namespace

void plot_pixel(Machine& m, uint16_t x, uint16_t y) { Plotter(m).plot(x, y); }

void draw_line(Machine& m, uint16_t x2, uint16_t y2) {
    auto& s = m.picture;
    const Plotter plotter(m);
    plotter.plot(s.pen_x, s.pen_y);
    int x_step = x2 > s.pen_x ? 1 : -1;
    int y_step = y2 > s.pen_y ? 1 : -1;
    int dx = std::abs(int{x2} - int{s.pen_x});
    int dy = std::abs(int{y2} - int{s.pen_y});
    bool y_major = dx < dy;
    int major = y_major ? dy : dx;
    int minor = y_major ? dx : dy;
    int error = minor - major;
    for (int i = 0; i < major; ++i) {
        bool minor_step = error >= 0;
        error += minor_step ? minor - major : minor;
        if (y_major) {
            s.pen_y = static_cast<uint16_t>(s.pen_y + y_step);
            if (minor_step) s.pen_x = static_cast<uint16_t>(s.pen_x + x_step);
        } else {
            s.pen_x = static_cast<uint16_t>(s.pen_x + x_step);
            if (minor_step) s.pen_y = static_cast<uint16_t>(s.pen_y + y_step);
        }
        plotter.plot(s.pen_x, s.pen_y);
    }
}

void draw_box(Machine& m, uint16_t x2, uint16_t y2) {
    uint16_t x1 = m.picture.pen_x, y1 = m.picture.pen_y;
    draw_line(m, x1, y2);
    draw_line(m, x2, y2);
    draw_line(m, x2, y1);
    draw_line(m, x1, y1);
    m.picture.pen_x = x2;
    m.picture.pen_y = y2;
}

namespace {
// Circle points are kept inside the picture area: coordinates left of or
// above it wrap to large unsigned values and fail the same test.
void plot_circle_point(Machine& m, int x, int y) {
    uint16_t ux = static_cast<uint16_t>(x), uy = static_cast<uint16_t>(y);
    if (ux < 280 && uy < 160) plot_pixel(m, ux, uy);
}
}  // namespace

void draw_circle(Machine& m, uint8_t radius) {
    int cx = m.picture.pen_x, cy = m.picture.pen_y;
    int a = 0, b = radius;
    uint16_t d = static_cast<uint16_t>(-int{radius});
    do {
        plot_circle_point(m, cx - a, cy - b);
        plot_circle_point(m, cx + a, cy - b);
        plot_circle_point(m, cx + a, cy + b);
        plot_circle_point(m, cx - a, cy + b);
        plot_circle_point(m, cx + b, cy - a);
        plot_circle_point(m, cx - b, cy - a);
        plot_circle_point(m, cx - b, cy + a);
        plot_circle_point(m, cx + b, cy + a);
        d = static_cast<uint16_t>(d + 2 * a + 1);
        ++a;
        // The step down is decided by bit 7 of d, not by its sign: for large
        // radii this flattens the circle, and the pictures rely on it.
        if ((d & 0x80) == 0) {
            d = static_cast<uint16_t>(d + 2 - 2 * b);
            --b;
        }
    } while (b >= a);
}

}  // namespace graphics
