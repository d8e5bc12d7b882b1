#include "graphics/plotting.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

// plot_pixel with what it reads of the machine copied once, for the loops
// that plot many points: plain values that the writes to video memory
// cannot change, so a loop keeps them in registers.
struct Plotter {
    explicit Plotter(Machine& m)
        : video(m.pc.video(m.geometry.video_segment)), row_table(m.geometry.row_table),
          row_origin(m.geometry.row_origin), row_limit(m.geometry.row_limit),
          origin_x(m.geometry.picture_origin_x), bottom(m.picture.window_bottom), colour(m.picture.pen_colour & 3u) {}
    // The row's scan line as locate_row finds it; a point needs no bitmap.
    uint8_t* line(uint16_t y) const {
        uint16_t scan_line = static_cast<uint16_t>(y + row_origin);
        return video + row_table[scan_line >= row_limit ? row_limit : scan_line];
    }
    void plot(uint16_t x, uint16_t y) const {
        if (y > bottom || x >= 280) return;
        uint16_t screen_x = static_cast<uint16_t>(x + origin_x);
        uint8_t& byte = line(y)[screen_x >> 2];
        unsigned shift = 6 - 2 * (screen_x & 3);
        byte = static_cast<uint8_t>((byte & ~(3u << shift)) | (colour << shift));
    }
    // Where a picture x lies in a row, for the points of one column.
    struct Column {
        bool visible;  // x < 280
        unsigned byte;
        uint8_t keep, set;  // the byte becomes (byte & keep) | set
    };
    Column column(int x) const {
        if (x >= 280) return {false, 0, 0xFF, 0};
        unsigned screen_x = static_cast<unsigned>(x) + origin_x;
        unsigned shift = 6 - 2 * (screen_x & 3);
        return {true, screen_x >> 2, static_cast<uint8_t>(~(3u << shift)), static_cast<uint8_t>(colour << shift)};
    }
    void plot(const Column& c, uint16_t y) const {
        if (!c.visible || y > bottom) return;
        uint8_t& byte = line(y)[c.byte];
        byte = static_cast<uint8_t>((byte & c.keep) | c.set);
    }
    // The points from x to x_end (either way round) on row y at once, as
    // plot would set them one by one.
    [[gnu::always_inline]] void plot_run(int x, int x_end, uint16_t y) const {
        if (y > bottom) return;
        int first = std::min(x, x_end), last = std::min(std::max(x, x_end), 279);
        if (first > last) return;
        paint_pixels(line(y), first + origin_x, last + origin_x, static_cast<uint8_t>(colour * 0x55));
    }
    // The points of column x from row y_a to row y_b (either way round),
    // every fourth row in turn: scan lines next to each other lie 8 KB
    // apart, which the processor takes for one address until it has
    // checked, so that each read would wait for the write to the row before.
    void plot_column(int x, int y_a, int y_b) const {
        if (x >= 280) return;
        const int top = std::min(y_a, y_b), last = std::min(std::max(y_a, y_b), int{bottom});
        const Column c = column(x);
        for (int first = top; first < top + 4; ++first)
            for (int r = first; r <= last; r += 4) {
                uint8_t& byte = line(static_cast<uint16_t>(r))[c.byte];
                byte = static_cast<uint8_t>((byte & c.keep) | c.set);
            }
    }
    uint8_t* video;
    const uint16_t* row_table;
    uint16_t row_origin, row_limit, origin_x;
    uint8_t bottom;
    unsigned colour;
};

}  // namespace

void plot_pixel(Machine& m, uint16_t x, uint16_t y) { Plotter(m).plot(x, y); }

void draw_line(Machine& m, uint16_t x2, uint16_t y2) {
    auto& s = m.picture;
    const Plotter plotter(m);
    // The pen walks straight towards the target, so x and y stay between
    // their ends: no 16-bit wrap on the way.
    int x = s.pen_x, y = s.pen_y;
    int x_step = x2 > x ? 1 : -1;
    int y_step = y2 > y ? 1 : -1;
    int dx = std::abs(int{x2} - x);
    int dy = std::abs(int{y2} - y);
    bool y_major = dx < dy;
    int major = y_major ? dy : dx;
    int minor = y_major ? dx : dy;
    int error = minor - major;
    if (y_major && minor == 0) {
        plotter.plot_column(x, y, y2);
        y = y2;
    } else if (y_major) {
        // Along y the column changes only now and then: its byte and bits
        // are worked out when it does.
        Plotter::Column column = plotter.column(x);
        plotter.plot(column, static_cast<uint16_t>(y));
        for (int i = 0; i < major; ++i) {
            bool minor_step = error >= 0;
            error += minor_step ? minor - major : minor;
            y += y_step;
            if (minor_step) {
                x += x_step;
                column = plotter.column(x);
            }
            plotter.plot(column, static_cast<uint16_t>(y));
        }
    } else if (minor == 0) {
        // A level line is one run (boxes are made of them).
        x += major * x_step;
        plotter.plot_run(s.pen_x, x, static_cast<uint16_t>(y));
    } else {
        // Along x the points of one row are a run: each run is painted at
        // once when the line steps to the next row, and at its end.
        int run_start = x;
        for (int i = 0; i < major; ++i) {
            bool minor_step = error >= 0;
            error += minor_step ? minor - major : minor;
            if (minor_step) {
                plotter.plot_run(run_start, x, static_cast<uint16_t>(y));
                y += y_step;
                run_start = x + x_step;
            }
            x += x_step;
        }
        plotter.plot_run(run_start, x, static_cast<uint16_t>(y));
    }
    s.pen_x = static_cast<uint16_t>(x);
    s.pen_y = static_cast<uint16_t>(y);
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

void draw_circle(Machine& m, uint8_t radius) {
    const Plotter plotter(m);
    // Circle points are kept inside the picture area: coordinates left of or
    // above it wrap to large unsigned values and fail the same test. The
    // points come in pairs on one row, which is looked up once for both;
    // every point takes the pen colour, so the order they are set in does
    // not change what the picture ends with.
    auto plot_pair = [&](int left_x, int right_x, int y) {
        uint16_t uy = static_cast<uint16_t>(y);
        if (uy >= 160 || uy > plotter.bottom) return;
        uint8_t* line = plotter.line(uy);
        for (int x : {left_x, right_x}) {
            Plotter::Column c = plotter.column(static_cast<uint16_t>(x));
            if (c.visible) line[c.byte] = static_cast<uint8_t>((line[c.byte] & c.keep) | c.set);
        }
    };
    int cx = m.picture.pen_x, cy = m.picture.pen_y;
    int a = 0, b = radius;
    uint16_t d = static_cast<uint16_t>(-int{radius});
    do {
        plot_pair(cx - a, cx + a, cy - b);
        plot_pair(cx - a, cx + a, cy + b);
        plot_pair(cx - b, cx + b, cy - a);
        plot_pair(cx - b, cx + b, cy + a);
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
