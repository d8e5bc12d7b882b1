#include "tools/world_compiler/random_table_fill.h"

#include "machine/game_records.h"

namespace data_tools {

namespace {

uint64_t split_mix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void fill_free_table_bytes(std::vector<uint8_t>& g0, size_t begin, size_t end, uint64_t variant) {
    constexpr size_t table_begin = rules::CaseData::random_table_offset;
    constexpr size_t table_end = table_begin + rules::CaseData::random_table_size;
    if (end > g0.size()) end = g0.size();
    if (begin >= end) return;

    // The same world always gives the same bytes: the seed is a hash of the
    // image outside the free bytes.
    uint64_t state = 0xCBF29CE484222325ull ^ variant * 0x100000001B3ull;
    for (size_t i = 0; i < g0.size(); ++i) {
        if (i >= begin && i < end) continue;
        state = (state ^ g0[i]) * 0x100000001B3ull;
    }
    for (size_t i = begin; i < end; ++i) g0[i] = static_cast<uint8_t>(split_mix(state) >> 56);

    unsigned sum = 0;
    for (size_t i = table_begin; i < table_end && i < g0.size(); ++i) sum += g0[i];
    if (sum % 2 == 0) g0[end - 1] ^= 1;
}

}  // namespace data_tools
