// The memo of the stored pictures: drawings done before, each with
// everything it read (the program, the card, the video memory a picture can
// reach) and what it left (the video bytes it changed, the interpreter
// state after it). The functions over it live in graphics/picture_memo.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "machine/graphics_records.h"

namespace graphics {

// A few megabytes: a long game's screens (about a hundred drawings, each
// over 16 KB of video memory on the colour adapter and 32 KB on the
// Hercules card) fit, and the browser edition carries it too.
constexpr size_t picture_memo_default_budget = size_t{4} << 20;

// Video bytes a drawing left: `length` bytes from `offset` of the segment,
// held in the entry's `bytes` one run after another.
struct MemoRun {
    uint32_t offset;
    uint32_t length;
};

// A piece of the video memory a drawing saw before it began. Most of the
// screen stays as it was from one drawing to the next, so the entries share
// the blocks they have in common.
constexpr size_t memo_block_bytes = 1024;
struct MemoBlock {
    std::vector<uint8_t> bytes;  // memo_block_bytes, fewer at the end of the video memory kept
    uint64_t hash = 0;
};

struct MemoEntry {
    uint64_t tag = 0;                     // the program's length and first bytes: a quick "not this one"
    std::vector<uint8_t> program;         // every byte of the program as it was passed
    std::vector<uint8_t> card;            // the card as the drawing read it (graphics/picture_memo.cpp)
    size_t video_size = 0;                // bytes of video memory from the segment's start
    std::vector<std::shared_ptr<const MemoBlock>> video_before;  // those bytes, block by block
    std::vector<MemoRun> runs;
    std::vector<uint8_t> bytes;
    PictureState after{};
    uint64_t last_used = 0;
};

struct PictureMemo {
    bool enabled = true;
    size_t budget = picture_memo_default_budget;  // bytes the entries may hold
    size_t held = 0;                              // bytes they hold now
    uint64_t clock = 0;                           // counts lookups, for last_used
    std::vector<MemoEntry> entries;
    // The blocks the entries hold, by hash, to find one to share.
    std::unordered_map<uint64_t, std::weak_ptr<const MemoBlock>> blocks;
    std::vector<uint8_t> card_now;  // the card of the current lookup, kept to save allocations

    // For measuring.
    uint64_t hits = 0;
    uint64_t misses = 0;
    uint64_t not_kept = 0;  // drawings that delayed, or would not fit the budget alone
    uint64_t evicted = 0;
    size_t peak_held = 0;
};

}  // namespace graphics
