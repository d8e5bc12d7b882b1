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
int pixel_of_high_bit(uint64_t bits) { return (std::countl_zero(bits) - 1) >> 1; }
int pixel_of_low_bit(uint64_t bits) { return (62 - std::countr_zero(bits)) / 2; }

// A located row of the fill. Every row address of either card lies below
// 0x7F00 and every position a fill reaches below 1100 (picture x up to 511,
// a run's end no further than the cell after window_right), so the row and
// the 16 bytes a scan loads past a position all lie inside the 64 KB
// segment: plain pointer arithmetic, no 16-bit wrap needed.
struct FillRow {
    uint8_t* line;
    uint64_t pattern;  // the row's bitmap in every byte

    bool white(int p) const { return ((line[p >> 2] >> (6 - 2 * (p & 3))) & 3u) == 3u; }

    // The first position in p..last whose pixel is 3, or last + 1 when
    // there is none.
    int next_white(int p, int last) const {
        auto white_at = [&](int at) { return white_pixels(load_word(line + (at >> 2))); };
        auto found_at = [&](int at, uint64_t bits) { return std::min(at + pixel_of_high_bit(bits), last + 1); };
        // The word from p's byte, without the pixels of that byte left of p;
        // then two words a turn.
        int at = p & ~3;
        if (uint64_t bits = screen_order(white_at(at)) & (~0ull >> (2 * (p - at)))) return found_at(at, bits);
        for (at += 32; at <= last; at += 64) {
            uint64_t first = white_at(at), second = white_at(at + 32);
            if ((first | second) == 0) continue;
            return first ? found_at(at, screen_order(first)) : found_at(at + 32, screen_order(second));
        }
        return last + 1;
    }

    // Paints the run of colour-3 pixels that starts at `left` and goes on
    // through p and the colour-3 pixels after it, but not into the byte at
    // end_byte, with the row's bitmap; returns the run's last pixel. From p
    // on the scan paints as it goes, a word (8 bytes, 32 pixels) at a time:
    // each word is read once and stored once, a word of white alone whole,
    // the word where the run ends through a mask.
    [[gnu::always_inline]] int paint_run(int left, int p, int end_byte) const {
        uint8_t* const row = line;  // held here: a store through it might otherwise be taken to change it
        uint8_t* const end = row + end_byte;
        // Pixels `first` and on of a word, and those before `first`.
        auto from = [](int first) { return ~0ull >> (2 * first); };
        auto painted = [&](uint64_t word, uint64_t mask) {
            mask = screen_order(mask);
            return (word & ~mask) | (pattern & mask);
        };
        auto store = [](uint8_t* at, uint64_t word) { std::memcpy(at, &word, 8); };
        // A bit for each pixel of the word at `at` where the run cannot go
        // on: one that is not 3, or one in a byte at or beyond end.
        auto ends = [&](uint64_t word, const uint8_t* at) {
            uint64_t bits = screen_order(~white_pixels(word) & low_bits);
            ptrdiff_t inside = end - at;
            return inside < 8 ? bits | (~0ull >> (8 * inside) & low_bits) : bits;
        };
        uint8_t* at = row + (p >> 2);
        const int word_start = p & ~3;
        // The bytes left of p's byte first, so that no store overlaps a word
        // still to be read.
        if (left < word_start) paint_pixels(row, left, word_start - 1, static_cast<uint8_t>(pattern));
        int first = std::max(left - word_start, 0);  // the word's first pixel to paint
        uint64_t word = load_word(at);
        uint64_t stop = ends(word, at) & from((p & 3) + 1);
        if (stop == 0) {
            store(at, painted(word, from(first)));
            first = 0;
            // Two words of white a turn while they last, told by one compare.
            for (at += 8; at + 16 <= end && (load_word(at) & load_word(at + 8)) == ~0ull; at += 16) {
                store(at, pattern);
                store(at + 8, pattern);
            }
            if (at + 8 <= end && load_word(at) == ~0ull) {
                store(at, pattern);
                at += 8;
            }
            if (at >= end) return 4 * end_byte - 1;
            word = load_word(at);
            stop = ends(word, at);
        }
        int reached = pixel_of_high_bit(stop);  // the word's first pixel outside the run
        if (reached > first) store(at, painted(word, from(first) & ~from(reached)));
        return 4 * static_cast<int>(at - row) + reached - 1;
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
          patterns_{pattern_word(bitmap_byte(m.patterns, m.picture.even_row_bitmap)),
                    pattern_word(bitmap_byte(m.patterns, m.picture.odd_row_bitmap))} {}
    void run(uint16_t x, uint16_t y);
    uint32_t work() const { return work_; }

private:
    // The row as locate_row finds it, from what the fill keeps of the
    // machine: the geometry and the two row bitmaps do not change while it
    // runs.
    FillRow row_at(uint16_t y) const {
        uint16_t scan_line = static_cast<uint16_t>(y + geometry_.row_origin);
        return {video_ + geometry_.clamped_row_address(scan_line), patterns_[scan_line & 1]};
    }
    struct Run {
        int left, right;
    };
    // All inline: the fill is one function to the compiler, which can then
    // tell that the stores to video memory leave the fill's own state alone
    // and keep it in registers.
    [[gnu::always_inline]] Run fill_span(const FillRow& row, int p);
    // Appends an entry unless the window keeps it out; true on overflow.
    [[gnu::always_inline]] bool queue_span(uint16_t row, int left, int right, uint8_t direction);
    // The first entry behind the head, in queue order, that is a painted run
    // of row r8 looking another way than `direction` and holding c.
    [[gnu::always_inline]] FillSpan* painted_run(uint8_t r8, uint8_t direction, int c);
    // Examines the entry at the head; false when the fill has to stop.
    [[gnu::always_inline]] bool examine_head();

    const DisplayGeometry geometry_;
    uint8_t* const video_;
    struct Window {
        explicit Window(const PictureState& s)
            : last_cell((s.window_right + 1) / 2), bottom(s.window_bottom),
              lowest_kept{s.window_top, 0}, kept{256u - s.window_top, s.window_bottom} {}
        int last_cell;  // runs reach no further right than this cell, unless they start beyond it
        uint8_t bottom;
        // The rows whose entries are queued, by the direction's low bit:
        // looking up (0) from window_top on, looking down (1, and cancelled,
        // 0xFF, with it) above window_bottom. One compare, and no branch on
        // the direction, which has no pattern to guess.
        unsigned lowest_kept[2], kept[2];
        bool keeps(uint8_t row8, uint8_t direction) const {
            unsigned d = direction & 1u;
            return row8 - lowest_kept[d] < kept[d];
        }
    } const window_;
    uint32_t work_;
    static uint64_t pattern_word(uint8_t bitmap) { return bitmap * 0x0101010101010101ull; }
    const uint64_t patterns_[2];  // the even and the odd scan lines' bitmaps, in every byte

    std::array<FillSpan, fill_queue_slots> queue_;  // a slot is written before it is read
    unsigned head_ = 0;
    unsigned tail_ = 0;
    // Which slots behind the head hold entries of each row (of rows r,
    // r + 32, r + 64 and so on: a queue seldom holds rows that far apart,
    // and a small table is quick to clear for every fill): painted_run looks
    // only at the entries of its row instead of going through the whole
    // queue. The head's own entry leaves its row's slots when it is
    // examined: it looks at another row.
    static uint32_t bucket(uint8_t row) { return row % 32u; }
    std::array<uint32_t, 32> row_slots_{};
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
    int right = row.paint_run(left, p, 2 * last_cell + 2);
    work_ += 1 + cells(left, right);
    return {left, right};
}

inline bool Fill::queue_span(uint16_t row, int left, int right, uint8_t direction) {
    uint8_t row8 = static_cast<uint8_t>(row);
    if (!window_.keeps(row8, direction)) return false;
    queue_[tail_] = {static_cast<uint16_t>(left), static_cast<uint16_t>(right), row8, direction};
    row_slots_[bucket(row8)] |= 1u << tail_;
    tail_ = (tail_ + 1) % fill_queue_slots;
    return tail_ == head_;
}

inline FillSpan* Fill::painted_run(uint8_t r8, uint8_t direction, int c) {
    // The candidates, turned so that the slot after the head is bit 0: the
    // lowest bit left is then the first candidate in queue order. Most
    // rows have none.
    uint32_t candidates = row_slots_[bucket(r8)];
    if (candidates == 0) return nullptr;
    unsigned start = (head_ + 1) % fill_queue_slots;
    for (uint32_t turned = std::rotr(candidates, static_cast<int>(start)); turned; turned &= turned - 1) {
        FillSpan& e = queue_[(start + static_cast<unsigned>(std::countr_zero(turned))) % fill_queue_slots];
        // A cancelled entry differs from any direction.
        if (e.span_row == r8 && e.span_direction != direction && e.span_left <= c && c <= e.span_right) return &e;
    }
    return nullptr;
}

inline bool Fill::examine_head() {
    // The head's fields one by one, as queue_span stored them: a load
    // spanning two stores still on their way waits until they are written.
    const FillSpan& h = queue_[head_];
    const uint8_t h_row = h.span_row, direction = h.span_direction;
    const int h_left = h.span_left, h_right = h.span_right;
    row_slots_[bucket(h_row)] &= ~(1u << head_);
    if (direction == fill_cancelled) {
        work_ += 1;
        return true;
    }
    work_ += 1 + cells(h_left, h_right);
    const uint8_t opposite = direction == fill_up ? fill_down : fill_up;
    uint16_t r = static_cast<uint16_t>(h_row + (direction == fill_up ? -1 : 1));
    uint8_t r8 = static_cast<uint8_t>(r);
    FillRow row = row_at(r);
    for (int c = h_left;;) {
        // The next pixel of colour 3 under H. Most rows under a run go on
        // with it: one look at c settles those.
        if (!row.white(c)) c = row.next_white(c + 1, h_right);
        if (c > h_right) return true;
        // A run of this row that is already painted and still waits in the
        // queue, looking the other way?
        if (FillSpan* e = painted_run(r8, direction, c)) {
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
            if (queue_span(r, run.left, run.right, direction)) return false;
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
        head_ = (head_ + 1) % fill_queue_slots;
    }
}

}  // namespace

void area_fill(Machine& m, uint16_t x, uint16_t y) {
    Fill fill(m, m.pc.video(m.geometry.video_segment));
    fill.run(x, y);
    m.picture.fill_work = fill.work();
}

}  // namespace graphics
