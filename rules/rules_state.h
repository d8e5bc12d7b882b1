// The rules' working values: held in memory, outside GameState, and rebuilt
// at every turn start and site arrival.
#pragma once

#include <array>
#include <cstdint>

namespace rules {

struct RulesState {
    uint8_t current_city = 0;
    uint8_t first_cell = 0;
    uint8_t first_route_slot = 0;
    std::array<uint8_t, 16> landmark_record{};  // the scratch buffer of read_landmark
};

}  // namespace rules
