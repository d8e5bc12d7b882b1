#include "graphics/area_fill.h"

#include "graphics/plotting.h"
#include "machine/machine.h"

namespace graphics {

namespace {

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
    void run(uint16_t x, uint16_t y);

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

void Fill::run(uint16_t x, uint16_t y) {
    if (y > m_.picture.window_bottom) return;
    FillRow seed_row = row_at(y);
    int p = static_cast<uint16_t>(x + m_.geometry.picture_origin_x);
    if (seed_row.pixel(p) != 3 || work_ >= picture_fill_work_limit) return;
    head_ = tail_ = 0;
    Run run = fill_span(seed_row, p);
    queue_span(y, run.left, run.right, fill_up);
    queue_span(y, run.left, run.right, fill_down);
    while (head_ != tail_) {
        // The queue ran full or the picture spent its fill work: stop here.
        if (work_ >= picture_fill_work_limit || !examine_head()) return;
        head_ = (head_ + 1) % fill_queue_slots;
    }
}

}  // namespace

void area_fill(Machine& m, uint16_t x, uint16_t y) { Fill(m).run(x, y); }

}  // namespace graphics
