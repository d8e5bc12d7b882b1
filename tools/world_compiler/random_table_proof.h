// The free bytes of the generator's table are chosen so that every hidden
// draw of the game finishes: the game's own placement and letter draw are
// run on the image for every generator state, every mode and every number
// of players, and the next filling is tried while one of them would loop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace data_tools {

// How many fillings are tried before the build stops.
constexpr unsigned random_table_fillings = 16;

// Fills g0[begin, end) and proves the draws; returns what still fails when
// no filling passes (the world then needs more free table bytes or other
// markers).
std::optional<std::string> fill_and_prove_random_table(std::vector<uint8_t>& g0, size_t begin, size_t end);

// The proof alone, on a whole image as the compiler writes it.
std::optional<std::string> random_table_fault(const std::vector<uint8_t>& g0);

}  // namespace data_tools
