#include "machine/game_records.h"

namespace rules {

uint32_t read24(const Number24& n) {
    return n[0] | n[1] << 8 | static_cast<uint32_t>(n[2]) << 16;
}

void write24(Number24& n, uint32_t value) {
    n[0] = static_cast<uint8_t>(value);
    n[1] = static_cast<uint8_t>(value >> 8);
    n[2] = static_cast<uint8_t>(value >> 16);
}

void add24(Number24& n, uint32_t value) { write24(n, read24(n) + value); }

size_t CaseData::marker_record(unsigned city) const {
    size_t at = marker_table_offset;
    for (unsigned c = 0; c < city; ++c) {
        if (at >= size) return size;
        at += 1 + 3 * (static_cast<size_t>(bytes[at]) + 1);
    }
    return at < size ? at : size;
}

}  // namespace rules
