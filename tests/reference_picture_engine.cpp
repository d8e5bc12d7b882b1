// The picture engine as it was before it was made fast, kept only as the
// reference that the picture differential test (picture_differential_test.cpp)
// compares the real engine with: same pixels, same queue overflows, same
// state afterwards. It is slow on purpose: pixel by pixel, a linear queue.
// Nothing but that test uses it; it is never built into the game.
#include "reference_picture_engine.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "graphics/area_fill.h"
#include "graphics/brushes.h"
#include "graphics/patterns.h"
#include "graphics/picture.h"
#include "graphics/picture_font.h"
#include "graphics/plotting.h"
#include "machine/machine.h"

namespace reference_engine {

// The tables, records and plain setters are shared with the real engine;
// everything that draws is a copy of its own.
using graphics::ColumnSpot;
using graphics::decode_point;
using graphics::fill_cancelled;
using graphics::fill_down;
using graphics::fill_queue_slots;
using graphics::fill_up;
using graphics::FillSpan;
using graphics::GlyphBits;
using graphics::GlyphMode;
using graphics::nibble_pixels;
using graphics::pattern_bitmap_count;
using graphics::picture_fill_work_limit;
using graphics::picture_glyph;
using graphics::PicturePoint;
using graphics::RowSpot;
using graphics::select_pattern;
using graphics::window_columns;

// ---- plotting: rows, columns, points, lines, boxes, circles

RowSpot locate_row(const Machine& m, uint16_t y) {
    const auto& g = m.geometry;
    uint16_t scan_line = static_cast<uint16_t>(y + g.row_origin);
    uint8_t bitmap = (scan_line & 1) ? m.picture.odd_row_bitmap : m.picture.even_row_bitmap;
    // bitmap_byte, at hand: fills look up every row they touch.
    uint8_t byte = bitmap < pattern_bitmap_count ? static_cast<uint8_t>(m.patterns.bitmaps[bitmap]) : 0;
    return {g.clamped_row_address(scan_line), byte};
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

// ---- area fill

namespace {

enum class FillEnd { nothing, complete, overflow, bound };

// The cells (8 pixels each) that left..right touches: the unit of fill work.
uint32_t cells(int left, int right) { return static_cast<uint32_t>((right >> 3) - (left >> 3) + 1); }

// Whether any of the byte's four 2-bit pixels is 3.
constexpr bool has_colour_3(uint8_t b) { return (b & (b >> 1) & 0x55) != 0; }

struct FillRow {
    uint8_t* video;
    uint16_t address;
    uint8_t bitmap;

    // Positions are read through the card's 16-bit address arithmetic, as
    // every row of the 64 KB segment is.
    uint8_t& byte(int p) const { return video[static_cast<uint16_t>(address + (p >> 2))]; }
    unsigned pixel(int p) const { return (byte(p) >> (6 - 2 * (p & 3))) & 3u; }
    bool white_cell(int p) const {  // all 8 pixels of the cell holding p are 3
        return byte(p & ~7) == 0xFF && byte((p & ~7) + 4) == 0xFF;
    }
};

class Fill {
public:
    Fill(Machine& m) : m_(m), video_(m.pc.video(m.geometry.video_segment)), work_(m.picture.fill_work) {}
    FillEnd run(uint16_t x, uint16_t y);

private:
    FillRow row_at(uint16_t y) const {
        RowSpot spot = locate_row(m_, y);
        return {video_, spot.address, spot.bitmap};
    }
    struct Run {
        int left, right;
    };
    Run fill_span(const FillRow& row, int p);
    // Appends an entry unless the window keeps it out; true on overflow.
    bool queue_span(uint16_t row, int left, int right, uint8_t direction);
    // Examines the entry at the head; false when the fill has to stop.
    bool examine_head();

    Machine& m_;
    uint8_t* video_;
    uint32_t& work_;
    std::array<FillSpan, fill_queue_slots> queue_{};
    unsigned head_ = 0;
    unsigned tail_ = 0;
};

Fill::Run Fill::fill_span(const FillRow& row, int p) {
    // Left: no bound of its own, the black side margins end it; it stops at
    // the screen's left edge at the latest.
    int left = p;
    while (left > 0) {
        if ((left & 7) == 0 && left >= 8 && row.white_cell(left - 8)) {
            left -= 8;
            continue;
        }
        // Inside a cell a byte of four 3s is passed at once.
        if ((left & 7) == 4 && row.byte(left - 4) == 0xFF) {
            left -= 4;
            continue;
        }
        if (row.pixel(left - 1) != 3) break;
        --left;
    }
    // Right: never into the next cell once the cell's byte column is at or
    // beyond window_right, so a run may end inside that cell.
    uint8_t window_right = m_.picture.window_right;
    int right = p;
    for (;;) {
        if ((right & 7) == 7) {
            if (2 * (right >> 3) >= window_right) break;
            if (row.white_cell(right + 1)) {
                right += 8;
                continue;
            }
        } else if ((right & 7) == 3 && row.byte(right + 1) == 0xFF) {
            right += 4;
            continue;
        }
        if (row.pixel(right + 1) != 3) break;
        ++right;
    }
    // Paint left..right with the row's bitmap: the part bytes at the ends
    // through a mask, the whole bytes between at once.
    auto paint = [&](int q, int first, int last) {
        uint8_t mask = static_cast<uint8_t>((0xFFu >> (2 * first)) & (0xFFu << (2 * (3 - last))));
        uint8_t& byte = row.byte(q);
        byte = static_cast<uint8_t>((byte & ~mask) | (row.bitmap & mask));
    };
    int first_byte = left >> 2, last_byte = right >> 2;
    if (first_byte == last_byte) {
        paint(left, left & 3, right & 3);
    } else {
        paint(left, left & 3, 3);
        for (int b = first_byte + 1; b < last_byte; ++b) row.byte(4 * b) = row.bitmap;
        paint(right, 0, right & 3);
    }
    work_ += 1 + cells(left, right);
    return {left, right};
}

bool Fill::queue_span(uint16_t row, int left, int right, uint8_t direction) {
    const auto& s = m_.picture;
    uint8_t row8 = static_cast<uint8_t>(row);
    if (direction == fill_up ? row8 < s.window_top : row8 >= s.window_bottom) return false;
    queue_[tail_] = {static_cast<uint16_t>(left), static_cast<uint16_t>(right), row8, direction};
    tail_ = (tail_ + 1) % fill_queue_slots;
    return tail_ == head_;
}

bool Fill::examine_head() {
    const FillSpan h = queue_[head_];
    if (h.span_direction == fill_cancelled) {
        work_ += 1;
        return true;
    }
    const int h_left = h.span_left, h_right = h.span_right;
    work_ += 1 + cells(h_left, h_right);
    const uint8_t opposite = h.span_direction == fill_up ? fill_down : fill_up;
    uint16_t r = static_cast<uint16_t>(h.span_row + (h.span_direction == fill_up ? -1 : 1));
    uint8_t r8 = static_cast<uint8_t>(r);
    FillRow row = row_at(r);
    int c = h_left;
    for (;;) {
        // Whole bytes without a pixel of colour 3 are passed at once; the
        // loop below would only step over them.
        while ((c & 3) == 0 && c + 3 < h_right && !has_colour_3(row.byte(c))) c += 4;
        if (row.pixel(c) == 3) {
            // A run of this row that is already painted and still waits in
            // the queue, looking the other way?
            FillSpan* e = nullptr;
            for (unsigned i = (head_ + 1) % fill_queue_slots; i != tail_; i = (i + 1) % fill_queue_slots) {
                FillSpan& cand = queue_[i];
                if (cand.span_row == r8 && cand.span_direction != h.span_direction && cand.span_left <= c &&
                    c <= cand.span_right) {
                    e = &cand;
                    break;
                }
            }
            if (e) {
                if (c > e->span_left && e->span_left < h_left - 1) {
                    if (queue_span(r, e->span_left, h_left - 2, e->span_direction)) return false;
                }
                if (e->span_right <= h_right) {
                    e->span_direction = fill_cancelled;
                    c = e->span_right;
                } else {
                    e->span_left = static_cast<uint16_t>(h_right + 1);
                    return true;
                }
            } else {
                Run run = fill_span(row, c);
                if (queue_span(r, run.left, run.right, h.span_direction)) return false;
                if (run.left < h_left - 1 && queue_span(r, run.left, h_left - 2, opposite)) return false;
                if (run.right > h_right + 1) return !queue_span(r, h_right + 2, run.right, opposite);
                if (run.right == h_right + 1) return true;
                c = run.right;
            }
        }
        if (c >= h_right) return true;
        ++c;
    }
}

FillEnd Fill::run(uint16_t x, uint16_t y) {
    if (y > m_.picture.window_bottom) return FillEnd::nothing;
    FillRow seed_row = row_at(y);
    int p = static_cast<uint16_t>(x + m_.geometry.picture_origin_x);
    if (seed_row.pixel(p) != 3) return FillEnd::nothing;
    if (work_ >= picture_fill_work_limit) return FillEnd::bound;
    head_ = tail_ = 0;
    Run run = fill_span(seed_row, p);
    queue_span(y, run.left, run.right, fill_up);
    queue_span(y, run.left, run.right, fill_down);
    while (head_ != tail_) {
        // The queue ran full or the picture spent its fill work: stop here.
        if (work_ >= picture_fill_work_limit) return FillEnd::bound;
        if (!examine_head()) return FillEnd::overflow;
        head_ = (head_ + 1) % fill_queue_slots;
    }
    return FillEnd::complete;
}

}  // namespace

FillEnd area_fill(Machine& m, uint16_t x, uint16_t y) { return Fill(m).run(x, y); }

// ---- glyphs, brushes, the window and the block copy

namespace {

uint16_t scan_line_bytes(const Machine& m) { return static_cast<uint16_t>(m.geometry.row_last_word + 2); }

// Every bit of the glyph byte doubled: a 1 bit becomes a pixel of value 3.
uint16_t widen(uint8_t bits) {
    uint16_t wide = 0;
    for (unsigned bit = 0; bit < 8; ++bit)
        if (bits & (1u << bit)) wide = static_cast<uint16_t>(wide | 3u << (2 * bit));
    return wide;
}

}  // namespace

void draw_glyph(Machine& m, uint8_t glyph, uint16_t x, uint16_t y, GlyphMode mode) {
    GlyphBits bits = picture_glyph(glyph);
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    ColumnSpot column = locate_column(m, x);
    uint16_t line_bytes = scan_line_bytes(m);
    for (unsigned i = 0; i < 8; ++i) {
        uint16_t picture_row = static_cast<uint16_t>(y + i);
        if (picture_row >= 160) continue;
        RowSpot row = locate_row(m, picture_row);
        uint32_t mask = static_cast<uint32_t>(widen(bits[i])) << 8 >> (2 * column.pixel);
        for (unsigned k = 0; k < 3; ++k) {
            uint8_t part = static_cast<uint8_t>(mask >> (16 - 8 * k));
            uint32_t byte_column = column.byte_column + k;
            // Nothing is drawn beyond the end of the scan line.
            if (part == 0 || byte_column >= line_bytes) continue;
            uint8_t& byte = video[static_cast<uint16_t>(row.address + byte_column)];
            if (mode == GlyphMode::exclusive_or)
                byte ^= part;
            else
                byte = static_cast<uint8_t>((byte & ~part) | (part & row.bitmap));
        }
    }
}

void stamp_brush(Machine& m, uint16_t x, uint16_t y) {
    uint8_t first = static_cast<uint8_t>(4 * (m.picture.brush_size % 8));
    uint16_t left = static_cast<uint16_t>(x - 1), right = static_cast<uint16_t>(x + 7);
    uint16_t lower = static_cast<uint16_t>(y + 8);
    reference_engine::draw_glyph(m, first, left, y, GlyphMode::pattern);
    reference_engine::draw_glyph(m, static_cast<uint8_t>(first + 1), left, lower, GlyphMode::pattern);
    reference_engine::draw_glyph(m, static_cast<uint8_t>(first + 2), right, y, GlyphMode::pattern);
    reference_engine::draw_glyph(m, static_cast<uint8_t>(first + 3), right, lower, GlyphMode::pattern);
}

void reset_window(Machine& m) {
    auto& s = m.picture;
    uint8_t bias = m.geometry.window_column_bias;
    s.window_top = 0;
    s.window_bottom = 159;
    s.window_left = static_cast<uint8_t>(5 + bias);
    s.window_right = static_cast<uint8_t>(74 + bias);
}

void set_window(Machine& m, uint8_t right, uint8_t left, uint8_t bottom, uint8_t top) {
    auto& s = m.picture;
    uint8_t bias = m.geometry.window_column_bias;
    // Column numbers beyond the table are taken as the last column.
    auto column = [&](uint8_t n) { return static_cast<uint8_t>(window_columns[n < 40 ? n : 39] + bias); };
    s.window_right = column(right);
    s.window_left = column(left);
    s.window_bottom = bottom;
    s.window_top = top;
}

void fill_window(Machine& m) {
    const auto& s = m.picture;
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    // An inverted window (left beyond right, top below bottom) is empty.
    for (unsigned r = s.window_top; r <= s.window_bottom; ++r) {
        RowSpot row = locate_row(m, static_cast<uint16_t>(r));
        if (s.window_left > s.window_right) continue;
        size_t start = row.address + s.window_left, length = s.window_right - s.window_left + 1u;
        if (start + length <= 0x10000) {
            std::memset(video + start, row.bitmap, length);  // the usual case: the run does not wrap
        } else {
            for (unsigned c = s.window_left; c <= s.window_right; ++c)
                video[static_cast<uint16_t>(row.address + c)] = row.bitmap;
        }
    }
}

size_t block_data_size(uint8_t e, uint8_t f, uint8_t r1, uint8_t r0) {
    if (f >= e || r0 > r1) return 0;
    return static_cast<size_t>(r1 - r0 + 1) * static_cast<size_t>(e - f);
}

void draw_block(Machine& m, uint8_t e, uint8_t f, uint8_t r1, uint8_t r0, std::span<const uint8_t> data) {
    if (data.size() < block_data_size(e, f, r1, r0)) return;
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    uint16_t left_edge = static_cast<uint16_t>(m.geometry.picture_origin_x / 4);
    size_t next = 0;
    if (block_data_size(e, f, r1, r0) == 0) return;
    for (unsigned r = r0; r <= r1; ++r) {
        uint16_t line = m.geometry.row_address(static_cast<uint16_t>(r));
        for (unsigned k = f; k < e; ++k) {
            uint8_t value = data[next++];
            // The block stays inside the picture area: cells and rows beyond
            // it take their data bytes but draw nothing.
            if (r >= 160 || k >= 35) continue;
            uint16_t at = static_cast<uint16_t>(line + left_edge + 2 * k);
            video[at] = nibble_pixels[value >> 4];
            video[static_cast<uint16_t>(at + 1)] = nibble_pixels[value & 15];
        }
    }
}

// ---- the interpreter

namespace {

// The program being read and the current instruction's argument.
struct ProgramReader {
    std::span<const uint8_t> program;
    size_t next = 0;
    uint8_t argument = 0;
    bool ended = false;
    FillCounts* counts = nullptr;

    // The next n operand bytes, or an empty span (and the picture ends) when
    // the program does not hold them.
    std::span<const uint8_t> take(size_t n) {
        if (program.size() - next < n) {
            ended = true;
            next = program.size();
            return {};
        }
        auto bytes = program.subspan(next, n);
        next += n;
        return bytes;
    }
};

using Handler = void (*)(Machine&, ProgramReader&);

void op_end(Machine& m, ProgramReader&) { m.picture.picture_stop = 1; }

void op_text_position(Machine& m, ProgramReader& r) {
    auto b = r.take(2);
    if (b.empty()) return;
    PicturePoint p = decode_point(r.argument, b[0], b[1]);
    m.picture.text_x = p.x;
    m.picture.text_y = p.y;
}

void op_colour(Machine& m, ProgramReader& r) { m.picture.pen_colour = r.argument & 3; }

void character(Machine& m, ProgramReader& r, GlyphMode mode) {
    auto b = r.take(1);
    if (b.empty()) return;
    auto& s = m.picture;
    s.xor_glyphs = mode == GlyphMode::exclusive_or;
    reference_engine::draw_glyph(m, b[0], s.text_x, s.text_y, mode);
    s.xor_glyphs = 0;
    s.text_x = static_cast<uint16_t>(s.text_x + 8);
}

void op_xor_character(Machine& m, ProgramReader& r) { character(m, r, GlyphMode::exclusive_or); }
void op_character(Machine& m, ProgramReader& r) { character(m, r, GlyphMode::pattern); }

void op_brush_size(Machine& m, ProgramReader& r) { m.picture.brush_size = r.argument; }

void op_pattern(Machine& m, ProgramReader& r) {
    auto b = r.take(1);
    if (!b.empty()) select_pattern(m, b[0]);
}

void op_skip(Machine&, ProgramReader& r) { r.take(2); }

template <void (*Draw)(Machine&, uint16_t, uint16_t)>
void point_op(Machine& m, ProgramReader& r) {
    auto b = r.take(2);
    if (b.empty()) return;
    PicturePoint p = decode_point(r.argument, b[0], b[1]);
    Draw(m, p.x, p.y);
}

void move_pen(Machine& m, uint16_t x, uint16_t y) {
    m.picture.pen_x = x;
    m.picture.pen_y = y;
}

// A fill, counted by how it ended.
void op_fill(Machine& m, ProgramReader& r) {
    auto b = r.take(2);
    if (b.empty()) return;
    PicturePoint p = decode_point(r.argument, b[0], b[1]);
    const auto& s = m.picture;
    bool windowed = s.window_top > 0 || s.window_bottom < 159 || s.window_left > 5 + m.geometry.window_column_bias ||
                    s.window_right < 74 + m.geometry.window_column_bias;
    FillEnd end = area_fill(m, p.x, p.y);
    if (!r.counts || end == FillEnd::nothing) return;
    ++r.counts->fills;
    r.counts->windowed += windowed;
    r.counts->overflows += end == FillEnd::overflow;
    r.counts->bound_stops += end == FillEnd::bound;
}

void op_circle(Machine& m, ProgramReader& r) {
    auto b = r.take(1);
    if (!b.empty()) draw_circle(m, b[0]);
}

void op_delay(Machine& m, ProgramReader& r) {
    auto b = r.take(1);
    if (!b.empty()) m.pc.delay(b[0] == 0 ? 256u : b[0]);
}

void op_window(Machine& m, ProgramReader& r) {
    switch (r.argument) {
    case 0: {
        auto b = r.take(4);
        if (b.empty()) return;
        auto data = r.take(block_data_size(b[0], b[1], b[2], b[3]));
        if (!r.ended) draw_block(m, b[0], b[1], b[2], b[3], data);
        return;
    }
    case 1: reset_window(m); return;
    case 3: fill_window(m); return;
    default: {
        auto b = r.take(4);
        if (!b.empty()) set_window(m, b[0], b[1], b[2], b[3]);
        return;
    }
    }
}

constexpr std::array<Handler, 16> opcode_table = {
    op_end,                 // 0: end (0x00) and stop (0x01 to 0x0F)
    op_text_position,       // 1
    op_colour,              // 2
    op_xor_character,       // 3
    op_brush_size,          // 4
    op_character,           // 5
    op_pattern,             // 6
    op_skip,                // 7
    point_op<move_pen>,     // 8
    point_op<draw_box>,     // 9
    point_op<draw_line>,    // 10
    op_circle,              // 11
    point_op<stamp_brush>,  // 12
    op_delay,               // 13
    op_fill,                // 14
    op_window,              // 15
};

}  // namespace

void draw_picture(Machine& m, std::span<const uint8_t> program, FillCounts* counts) {
    auto& s = m.picture;
    reset_window(m);
    s.pen_x = 140;
    s.pen_y = 6;
    s.text_x = 0;
    s.text_y = 0;
    select_pattern(m, 0);
    s.pen_colour = 0;
    s.brush_size = 5;
    s.picture_stop = 0;
    s.xor_glyphs = 0;
    s.fill_work = 0;

    ProgramReader reader{program};
    reader.counts = counts;
    while (reader.next < program.size()) {
        uint8_t instruction = program[reader.next++];
        if (instruction == 0x00) break;
        reader.argument = instruction & 0x0F;
        opcode_table[instruction >> 4](m, reader);
        if (s.picture_stop || reader.ended) break;
    }
    m.pc.touch_video();
}

}  // namespace reference_engine
