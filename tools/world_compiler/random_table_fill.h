// The generator's table is the 256 bytes of "g0" from 0x1A7; the marker
// records fill its start and the bytes behind them are free. This fills them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace data_tools {

// Fills g0[begin, end) with well-mixed bytes that follow from the rest of the
// image and from `variant` (0 for the first choice; others give other
// fillings). When at least one byte is free, the 256 table bytes are made to
// sum to an odd number: then 256 draws move the value by an odd amount, and
// the generator runs through all 65536 states before it repeats.
void fill_free_table_bytes(std::vector<uint8_t>& g0, size_t begin, size_t end, uint64_t variant = 0);

}  // namespace data_tools
