#include "graphics/area_fill.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/patterns.h"
#include "graphics/plotting.h"
#include "machine/machine.h"

namespace graphics {

namespace {

// The cells (8 pixels each) that left..right touches: the unit of fill work.
uint32_t cells(int left, int right) { return static_cast<uint32_t>((right >> 3) - (left >> 3) + 1); }

// Rows are scanned 32 pixels (8 bytes) at a time. A word's pixels of value
// 3 are found byte by byte, so the order its bytes were loaded in does not
// matter to whether it has any; only a word that does is put in screen order
// (first byte highest), where pixel k sits in bits 63-2k and 62-2k and the
// first pixel of a run is the highest bit.
constexpr uint64_t low_bits = 0x5555555555555555ull;  // the low bit of every pixel

uint64_t load_word(const uint8_t* at) {
    uint64_t v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

uint64_t screen_order(uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
    return v;
}

// One bit (the low bit of the pixel) for every pixel of value 3.
uint64_t white_pixels(uint64_t v) { return v & (v >> 1) & low_bits; }

// Pixel k of a word in screen order from its bit among white_pixels: 62-2k.
int pixel_of_high_bit(uint64_t bits) { return (std::countl_zero(bits) - 1) / 2; }
int pixel_of_low_bit(uint64_t bits) { return (62 - std::countr_zero(bits)) / 2; }

// A located row of the fill. Every row address of either card lies below
// 0x7F00 and every position a fill reaches below 600 (picture x up to 511),
// so the row and the 24 bytes a scan loads past a position all lie inside
// the 64 KB segment: plain pointer arithmetic, no 16-bit wrap needed.
struct FillRow {
    uint8_t* line;
    uint8_t bitmap;

    bool white(int p) const { return ((line[p >> 2] >> (6 - 2 * (p & 3))) & 3u) == 3u; }

    // The first position in p..last whose pixel is 3 (Want true) or is not
    // (Want false), or last + 1 when there is none.
    template <bool Want>
    int next(int p, int last) const {
        // A bit for every pixel that is of the wanted kind.
        auto wanted = [&](int at) {
            uint64_t white = white_pixels(load_word(line + (at >> 2)));
            return Want ? white : ~white & low_bits;
        };
        auto found_at = [&](int at, uint64_t bits) { return std::min(at + pixel_of_high_bit(bits), last + 1); };
        // The word from p's byte, without the pixels of that byte left of p.
        int at = p & ~3;
        if (uint64_t bits = screen_order(wanted(at)) & (~0ull >> (2 * (p - at)))) return found_at(at, bits);
        // Then two words a turn: most rows are long runs of one kind. Words
        // of white alone are told by one compare, four at once while they last.
        at += 32;
        if (!Want) {
            auto white_from = [&](int at, int words) {
                uint64_t all = ~0ull;
                for (int k = 0; k < words; ++k) all &= load_word(line + (at >> 2) + 8 * k);
                return all == ~0ull;
            };
            while (at + 96 <= last && white_from(at, 4)) at += 128;
        }
        for (; at <= last; at += 64) {
            if (!Want && (load_word(line + (at >> 2)) & load_word(line + (at >> 2) + 8)) == ~0ull) continue;
            uint64_t first = wanted(at), second = wanted(at + 32);
            if ((first | second) == 0) continue;
            return first ? found_at(at, screen_order(first)) : found_at(at + 32, screen_order(second));
        }
        return last + 1;
    }

    // Paints left..right, a run of colour-3 pixels, with the row's bitmap,
    // a word (32 pixels) at a time: the words at the run's ends through a
    // mask, the whole bytes between with a few wide stores. A word may
    // reach past the run; its bytes there are stored back as they were.
    void paint(int left, int right) const {
        const uint64_t pattern = bitmap * 0x0101010101010101ull;
        // The word of 32 pixels from pixel `at` (a multiple of 4) with the
        // pixels of `mask` (in screen order) painted.
        auto painted = [&](int at, uint64_t mask) {
            mask = screen_order(mask);
            return (load_word(line + (at >> 2)) & ~mask) | (pattern & mask);
        };
        auto store = [&](int at, uint64_t word) { std::memcpy(line + (at >> 2), &word, 8); };
        auto from = [](int p, int at) { return ~0ull >> (2 * (p - at)); };         // p and the pixels after it
        auto up_to = [](int p, int at) { return ~0ull << (2 * (at + 31 - p)); };  // p and the pixels before it
        const int first = left & ~3, last = (right & ~3) - 28;  // the first and the last word's first pixel
        if (last <= first) {
            store(first, painted(first, from(left, first) & up_to(right, first)));
            return;
        }
        // Both end words are read before anything is stored: a load that
        // overlaps part of a store still on its way waits for it. Where
        // they overlap each other or the words between, all is run.
        const uint64_t first_word = painted(first, from(left, first)), last_word = painted(last, up_to(right, last));
        store(first, first_word);
        if (last > first + 32) set_bytes(line + (first >> 2) + 8, bitmap, static_cast<size_t>((last - first - 32) >> 2));
        store(last, last_word);
    }

    // The last position in 0..p whose pixel is not 3, or -1.
    int previous_not_white(int p) const {
        while (p >= 0) {
            int first_byte = std::max((p >> 2) - 7, 0);
            int at = 4 * first_byte;
            uint64_t up_to_p = ~0ull << (62 - 2 * (p - at));  // pixels right of p drop out
            uint64_t found = ~white_pixels(load_word(line + first_byte)) & low_bits;
            if (found) {
                found = screen_order(found) & up_to_p;
                if (found) return at + pixel_of_low_bit(found);
            }
            p = at - 1;
        }
        return -1;
    }
};

// The fill keeps what it reads of the machine, and the work it spends, in
// itself: none of it changes while it runs, and held apart from the machine
// it need not be read again after every store to video memory.
class Fill {
public:
    Fill(const Machine& m, uint8_t* video)
        : geometry_(m.geometry), video_(video), window_(m.picture), work_(m.picture.fill_work),
          bitmaps_{bitmap_byte(m.patterns, m.picture.even_row_bitmap), bitmap_byte(m.patterns, m.picture.odd_row_bitmap)} {}
    void run(uint16_t x, uint16_t y);
    uint32_t work() const { return work_; }

private:
    // The row as locate_row finds it, from what the fill keeps of the
    // machine: the geometry and the two row bitmaps do not change while it
    // runs.
    FillRow row_at(uint16_t y) const {
        uint16_t scan_line = static_cast<uint16_t>(y + geometry_.row_origin);
        return {video_ + geometry_.clamped_row_address(scan_line), bitmaps_[scan_line & 1]};
    }
    struct Run {
        int left, right;
    };
    [[gnu::always_inline]] Run fill_span(const FillRow& row, int p);
    // Appends an entry unless the window keeps it out; true on overflow.
    bool queue_span(uint16_t row, int left, int right, uint8_t direction);
    // The first entry behind the head, in queue order, that is a painted run
    // of row r8 looking another way than `direction` and holding c.
    FillSpan* painted_run(uint8_t r8, uint8_t direction, int c);
    void cancel(FillSpan& e);
    void advance_head();
    // Examines the entry at the head; false when the fill has to stop.
    bool examine_head();

    const DisplayGeometry geometry_;
    uint8_t* const video_;
    struct Window {
        explicit Window(const PictureState& s)
            : last_cell((s.window_right + 1) / 2), top(s.window_top), bottom(s.window_bottom) {}
        int last_cell;  // runs reach no further right than this cell, unless they start beyond it
        uint8_t top, bottom;
    } const window_;
    uint32_t work_;
    const uint8_t bitmaps_[2];  // the even and the odd scan lines'

    std::array<FillSpan, fill_queue_slots> queue_{};
    unsigned head_ = 0;
    unsigned tail_ = 0;
    // Which slots hold entries of each row (of rows r, r + 32, r + 64 and so
    // on: a queue seldom holds rows that far apart, and a small table is
    // quick to clear for every fill), and which look up and down (cancelled
    // entries are in neither): painted_run looks only at the entries of its
    // row instead of going through the whole queue.
    static uint32_t bucket(uint8_t row) { return row % 32u; }
    std::array<uint32_t, 32> row_slots_{};
    std::array<uint32_t, 2> direction_slots_{};
};

inline Fill::Run Fill::fill_span(const FillRow& row, int p) {
    // Left: no bound of its own, the black side margins end it; it stops at
    // the screen's left edge at the latest.
    // Most runs found under another start just after a pixel of another
    // colour: one look settles those.
    int left = p > 0 && row.white(p - 1) ? row.previous_not_white(p - 2) + 1 : p;
    // Right: never into the next cell once the cell's byte column is at or
    // beyond window_right, so a run may end inside the first such cell.
    int last_cell = std::max(p >> 3, window_.last_cell);
    int right = row.next<false>(p + 1, 8 * last_cell + 7) - 1;
    row.paint(left, right);
    work_ += 1 + cells(left, right);
    return {left, right};
}

bool Fill::queue_span(uint16_t row, int left, int right, uint8_t direction) {
    uint8_t row8 = static_cast<uint8_t>(row);
    // Told without a branch on the direction, which has no pattern to guess.
    bool up = direction == fill_up;
    bool kept_out = (up & (row8 < window_.top)) | (!up & (row8 >= window_.bottom));
    if (kept_out) return false;
    queue_[tail_] = {static_cast<uint16_t>(left), static_cast<uint16_t>(right), row8, direction};
    row_slots_[bucket(row8)] |= 1u << tail_;
    if (direction != fill_cancelled) direction_slots_[direction] |= 1u << tail_;
    tail_ = (tail_ + 1) % fill_queue_slots;
    return tail_ == head_;
}

FillSpan* Fill::painted_run(uint8_t r8, uint8_t direction, int c) {
    // The candidates, turned so that the slot after the head is bit 0: the
    // lowest bit left is then the first candidate in queue order.
    unsigned start = (head_ + 1) % fill_queue_slots;
    uint32_t candidates = row_slots_[bucket(r8)] & ~direction_slots_[direction] & ~(1u << head_);
    for (uint32_t turned = std::rotr(candidates, static_cast<int>(start)); turned; turned &= turned - 1) {
        FillSpan& e = queue_[(start + static_cast<unsigned>(std::countr_zero(turned))) % fill_queue_slots];
        if (e.span_row == r8 && e.span_left <= c && c <= e.span_right) return &e;
    }
    return nullptr;
}

void Fill::cancel(FillSpan& e) {
    if (e.span_direction != fill_cancelled) direction_slots_[e.span_direction] &= ~(1u << (&e - queue_.data()));
    e.span_direction = fill_cancelled;
}

void Fill::advance_head() {
    const FillSpan& h = queue_[head_];
    uint32_t gone = ~(1u << head_);
    row_slots_[bucket(h.span_row)] &= gone;
    if (h.span_direction != fill_cancelled) direction_slots_[h.span_direction] &= gone;
    head_ = (head_ + 1) % fill_queue_slots;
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
    for (int c = h_left;;) {
        // The next pixel of colour 3 under H. Most rows under a run go on
        // with it: one look at c settles those.
        if (!row.white(c)) c = row.next<true>(c + 1, h_right);
        if (c > h_right) return true;
        // A run of this row that is already painted and still waits in the
        // queue, looking the other way?
        if (FillSpan* e = painted_run(r8, h.span_direction, c)) {
            if (c > e->span_left && e->span_left < h_left - 1) {
                if (queue_span(r, e->span_left, h_left - 2, e->span_direction)) return false;
            }
            if (e->span_right <= h_right) {
                cancel(*e);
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
        if (c >= h_right) return true;
        ++c;
    }
}

void Fill::run(uint16_t x, uint16_t y) {
    if (y > window_.bottom) return;
    FillRow seed_row = row_at(y);
    int p = static_cast<uint16_t>(x + geometry_.picture_origin_x);
    if (!seed_row.white(p) || work_ >= picture_fill_work_limit) return;
    Run run = fill_span(seed_row, p);
    queue_span(y, run.left, run.right, fill_up);
    queue_span(y, run.left, run.right, fill_down);
    while (head_ != tail_) {
        // The queue ran full or the picture spent its fill work: stop here.
        if (work_ >= picture_fill_work_limit || !examine_head()) return;
        advance_head();
    }
}

}  // namespace

void area_fill(Machine& m, uint16_t x, uint16_t y) {
    Fill fill(m, m.pc.video(m.geometry.video_segment));
    fill.run(x, y);
    m.picture.fill_work = fill.work();
}

}  // namespace graphics
