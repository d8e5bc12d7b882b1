// The rules' working values: held in memory, outside GameState, and rebuilt
// at every turn start and site arrival.
#pragma once

#include <array>
#include <cstdint>

#include "machine/high_score_records.h"

namespace rules {

constexpr uint8_t no_agent = 0xFF;

struct RulesState {
    // Set by the turn start for the rest of the turn.
    uint8_t current_city = 0;
    uint8_t first_cell = 0;        // current_city * 3
    uint8_t first_route_slot = 0;  // current_city * 5
    uint8_t score_entry = 0;       // the current player's entry in the score table

    // The travel screen's menu.
    uint8_t travel_item = 0;       // the item under the mark
    uint8_t travel_last_item = 0;  // route_last + 1 of the current city

    // Set on every arrival at a site.
    uint8_t current_cell = 0;
    uint8_t current_site_code = 0;
    std::array<uint8_t, 2> site_choices{};  // the city's other sites, in menu order
    uint8_t overlay_shown = 0;
    uint8_t site_menu_row = 0;
    uint8_t site_menu_last_row = 0;
    uint8_t capture_candidate = no_agent;  // left behind by the agent search

    // The status screen's turn menu.
    uint8_t status_menu_row = 0;

    // Handed from the arrest attempt to the end of the case.
    uint8_t case_won = 0;

    // The scratch buffer of read_landmark.
    std::array<uint8_t, 16> landmark_record{};

    // The high-score tables as last read, updated or built in.
    HighScoreTable high_scores = built_in_high_scores();
};

}  // namespace rules
