#include "rules/random.h"

#include "machine/machine.h"

namespace rules {

uint8_t random_byte(Machine& m) {
    uint8_t position = static_cast<uint8_t>((m.random_state >> 8) + 0x1D);
    uint8_t value = static_cast<uint8_t>(m.random_state);
    uint8_t next = static_cast<uint8_t>(value + m.case_data.random_table()[position]);
    m.random_state = static_cast<uint16_t>(position << 8 | next);
    return value;
}

namespace {

// The seed block, in this order: the picture buffer (the title pictures),
// the map picture, the overlay picture, a 517-byte work area, the case data.
constexpr size_t picture_size = 4096;
constexpr size_t map_size = 6144;
constexpr size_t overlay_size = 1536;
constexpr size_t work_area_size = 517;
constexpr size_t map_start = picture_size;
constexpr size_t overlay_start = map_start + map_size;
constexpr size_t work_area_start = overlay_start + overlay_size;
constexpr size_t case_data_start = work_area_start + work_area_size;
constexpr size_t block_size = case_data_start + CaseData::size;

}  // namespace

// The frame count f chooses the word at 256 f. The work area holds nothing
// loaded when the seed is taken, and 256 f reaches past the case data for f
// of 89 and more; in both cases the word is taken from the case data instead,
// at 256 f modulo its size, so that every seed still depends on f and on the
// loaded data.
size_t seed_offset(uint8_t frame_count) {
    size_t offset = 256u * frame_count;
    bool loaded = offset < work_area_start || (offset >= case_data_start && offset + 1 < block_size);
    return loaded ? offset : case_data_start + offset % CaseData::size;
}

void seed_random(Machine& m) {
    auto byte_at = [&m](size_t offset) -> uint8_t {
        const auto& p = m.pictures;
        if (offset < map_start) return p.picture_buffer[offset];
        if (offset < overlay_start) return p.map_picture[offset - map_start];
        if (offset < work_area_start) return p.overlay_picture[offset - overlay_start];
        return m.case_data.bytes[offset - case_data_start];
    };
    size_t offset = seed_offset(static_cast<uint8_t>(m.random_state));
    m.random_state = static_cast<uint16_t>(byte_at(offset) | byte_at(offset + 1) << 8);
}

}  // namespace rules
