// The built files of a world: the case data "g0", the landmark names "xa"
// and the resident message store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/world_sources/diagnostics.h"
#include "tools/world_sources/world_sources.h"

namespace data_tools {

struct WorldImages {
    std::vector<uint8_t> g0;        // as stored: message_directory carries its bias
    std::vector<uint8_t> xa;
    std::vector<uint8_t> resident;
    // The bytes of the generator's table behind the marker records, which
    // the world does not define: [free_begin, free_end) of g0.
    size_t free_begin = 0;
    size_t free_end = 0;
};

// Numbers the messages, packs them and lays out the three files, leaving
// the free table bytes zero. Reports colliding or out-of-range message
// numbers, characters that cannot be packed and files that grow too large.
WorldImages build_images(const World& world, Diagnostics& diagnostics);

}  // namespace data_tools
