#include "graphics/picture_memo.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "graphics/picture.h"
#include "machine/machine.h"

namespace graphics {

// A drawing reads and writes the machine in these places only:
// - the program's bytes, within the span;
// - m.geometry, m.patterns (the card) and m.picture, which draw_picture sets
//   afresh at its start, so that what a picture left before cannot matter;
// - the video memory of m.geometry.video_segment, always at a row table
//   entry (every row lookup returns one) plus a byte column;
// - m.pc.delay, and m.pc.touch_video at its end.
// The byte columns stay below `past`: points, lines and circles clip to
// picture x 279; glyphs stop at the end of the scan line (row_last_word + 2
// bytes); a block's cells at 34 from picture_origin_x; the window's columns
// at 255 (an 8-bit column). A fill looks at positions up to its seed's
// (picture x 511 + picture_origin_x) or up to the last of window_right's
// cell (byte 257 at most); what its word loads and stores take in past the
// positions it looks at (16 bytes now) is masked out or stored back as it
// was, and `past` leaves room for 100 more.
size_t picture_reach(const DisplayGeometry& g) {
    if (g.row_table_size == 0 || g.row_limit >= g.row_table_size) return 0x10001;
    uint16_t highest = *std::max_element(g.row_table, g.row_table + g.row_table_size);
    size_t past = std::max<size_t>({0x180, (511u + g.picture_origin_x) / 4 + 64, g.row_last_word + 2u});
    return highest + past;
}

namespace {

template <typename T>
void append(std::vector<uint8_t>& out, const T& value) {
    static_assert(std::has_unique_object_representations_v<T>);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof value);
}

// The card as a drawing reads it: every field of the geometry, the row
// table's entries rather than where it lies, the pattern tables.
void card_bytes(const Machine& m, std::vector<uint8_t>& out) {
    const DisplayGeometry& g = m.geometry;
    out.clear();
    append(out, static_cast<uint8_t>(m.pc.kind()));
    for (uint16_t field : {uint16_t{g.window_column_bias}, g.clear_bytes, g.picture_origin_x, g.text_column_origin,
                           g.row_origin, g.row_limit, g.row_table_size, g.row_last_word, g.video_segment,
                           g.adapter_kind})
        append(out, field);
    const auto* table = reinterpret_cast<const uint8_t*>(g.row_table);
    out.insert(out.end(), table, table + sizeof(uint16_t) * g.row_table_size);
    append(out, m.patterns);
}

// Tells programs apart quickly; a match is confirmed byte for byte.
uint64_t program_tag(std::span<const uint8_t> program) {
    uint64_t h = program.size() * 0x9E3779B97F4A7C15ull;
    for (size_t i = 0; i < std::min<size_t>(program.size(), 64); ++i) h = (h ^ program[i]) * 0x100000001B3ull;
    return h;
}

uint64_t block_hash(const uint8_t* bytes, size_t size) {
    uint64_t h = 0xCBF29CE484222325ull ^ size;
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, 8);
        h = (h ^ w) * 0x100000001B3ull;
        h ^= h >> 29;
    }
    for (; i < size; ++i) h = (h ^ bytes[i]) * 0x100000001B3ull;
    return h;
}

bool same_bytes(const std::vector<uint8_t>& a, std::span<const uint8_t> b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size()) == 0);
}

// What an entry costs the budget, its video blocks apart.
size_t own_bytes(const MemoEntry& e) {
    return sizeof e + e.program.size() + e.card.size() + e.runs.size() * sizeof(MemoRun) + e.bytes.size() +
           e.video_before.size() * sizeof e.video_before[0];
}

size_t block_cost(const MemoBlock& b) { return sizeof b + b.bytes.size() + 64; }  // 64: the allocations and the index

// The bytes that changed between `before` and the video memory now, as
// runs; unchanged gaps of a few bytes join their neighbours (putting back a
// byte that did not change changes nothing).
void changed_runs(MemoEntry& e, const std::vector<uint8_t>& before_bytes, const uint8_t* video) {
    const uint8_t* before = before_bytes.data();
    const size_t size = before_bytes.size();
    constexpr size_t gap = 16;
    size_t i = 0;
    while (i < size) {
        if (before[i] == video[i]) {
            ++i;
            continue;
        }
        size_t start = i, end = i + 1;  // end: past the last changed byte
        // The bound moves on with every changed byte found before it.
        for (size_t j = end; j < size && j < end + gap; ++j)
            if (before[j] != video[j]) end = j + 1;
        e.runs.push_back({static_cast<uint32_t>(start), static_cast<uint32_t>(end - start)});
        e.bytes.insert(e.bytes.end(), video + start, video + end);
        i = end;
    }
}

// The video memory as blocks, each shared with the entries that hold the
// same bytes; returns what the new blocks cost.
size_t cut_into_blocks(PictureMemo& memo, MemoEntry& e, const std::vector<uint8_t>& before) {
    size_t cost = 0;
    e.video_size = before.size();
    for (size_t at = 0; at < before.size(); at += memo_block_bytes) {
        const uint8_t* bytes = before.data() + at;
        const size_t size = std::min(memo_block_bytes, before.size() - at);
        const uint64_t hash = block_hash(bytes, size);
        std::weak_ptr<const MemoBlock>& known = memo.blocks[hash];
        auto block = known.lock();
        if (!block || block->bytes.size() != size || std::memcmp(block->bytes.data(), bytes, size) != 0) {
            bool collision = block != nullptr;
            auto made = std::make_shared<MemoBlock>();
            made->bytes.assign(bytes, bytes + size);
            made->hash = hash;
            block = made;
            cost += block_cost(*block);
            // Two blocks of one hash: the one known first stays the one to share.
            if (!collision) known = block;
        }
        e.video_before.push_back(std::move(block));
    }
    return cost;
}

// Lets go of an entry's blocks, taking those no other entry holds out of
// the index (and, for a kept entry, off what the memo holds).
void release_blocks(PictureMemo& memo, MemoEntry& e, bool counted) {
    for (auto& block : e.video_before) {
        if (block.use_count() == 1) {
            if (counted) memo.held -= block_cost(*block);
            auto known = memo.blocks.find(block->hash);
            if (known != memo.blocks.end() && known->second.lock() == block) memo.blocks.erase(known);
        }
        block.reset();
    }
}

void forget(PictureMemo& memo, size_t index) {
    MemoEntry& e = memo.entries[index];
    memo.held -= own_bytes(e);
    release_blocks(memo, e, true);
    if (index + 1 != memo.entries.size()) e = std::move(memo.entries.back());
    memo.entries.pop_back();
    ++memo.evicted;
}

// Keeps e, forgetting the entries used longest ago until it fits; `cost`
// is what its new blocks cost. The blocks it shares stay counted while it
// holds them.
void keep(PictureMemo& memo, MemoEntry&& e, size_t cost) {
    cost += own_bytes(e);
    if (cost > memo.budget) {
        ++memo.not_kept;
        release_blocks(memo, e, false);
        return;
    }
    while (memo.held + cost > memo.budget && !memo.entries.empty()) {
        auto oldest = std::min_element(memo.entries.begin(), memo.entries.end(),
                                       [](const MemoEntry& a, const MemoEntry& b) { return a.last_used < b.last_used; });
        forget(memo, static_cast<size_t>(oldest - memo.entries.begin()));
    }
    memo.held += cost;
    memo.peak_held = std::max(memo.peak_held, memo.held);
    memo.entries.push_back(std::move(e));
}

// Whether the video memory holds the entry's blocks, byte for byte (on the
// entry's card, whose reach is the entry's video_size).
bool saw_the_same(const MemoEntry& e, const uint8_t* video) {
    for (size_t k = 0; k < e.video_before.size(); ++k) {
        const MemoBlock& block = *e.video_before[k];
        if (std::memcmp(video + k * memo_block_bytes, block.bytes.data(), block.bytes.size()) != 0) return false;
    }
    return true;
}

}  // namespace

void draw_stored_picture(Machine& m, std::span<const uint8_t> program) {
    PictureMemo& memo = m.picture_memo;
    if (!memo.enabled) {
        draw_picture(m, program);
        return;
    }
    uint8_t* video = m.pc.video(m.geometry.video_segment);
    card_bytes(m, memo.card_now);
    const uint64_t tag = program_tag(program);
    ++memo.clock;
    for (MemoEntry& e : memo.entries) {
        if (e.tag != tag || !same_bytes(e.program, program) || e.card != memo.card_now) continue;
        if (!saw_the_same(e, video)) continue;
        const uint8_t* bytes = e.bytes.data();
        for (const MemoRun& run : e.runs) {
            std::memcpy(video + run.offset, bytes, run.length);
            bytes += run.length;
        }
        m.picture = e.after;
        m.pc.touch_video();
        e.last_used = memo.clock;
        ++memo.hits;
        return;
    }
    ++memo.misses;
    const size_t reach = picture_reach(m.geometry);
    if (reach > 0x10000) {
        draw_picture(m, program);
        return;
    }
    const std::vector<uint8_t> before(video, video + reach);
    const uint64_t delays = m.pc.delays_asked();
    draw_picture(m, program);
    if (m.pc.delays_asked() != delays) {
        ++memo.not_kept;
        return;
    }
    MemoEntry e;
    e.tag = tag;
    e.program.assign(program.begin(), program.end());
    e.card = memo.card_now;
    changed_runs(e, before, video);
    e.after = m.picture;
    e.last_used = memo.clock;
    size_t cost = cut_into_blocks(memo, e, before);
    keep(memo, std::move(e), cost);
}

}  // namespace graphics
