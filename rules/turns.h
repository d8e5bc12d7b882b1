// The turn loop and the travel screen: each turn begins on the map in the
// current player's city; leaving for another city ends it.
#pragma once

#include <cstdint>

#include "rules/screens.h"

struct Machine;

namespace rules {

Screen turn_start(Machine& m);
// The travel screen again during a turn: the saved map is put back first.
Screen travel_screen(Machine& m);
// The travel screen over the map the turn start has just drawn.
Screen travel_menu(Machine& m);
Screen next_turn(Machine& m);

class ScreenText;
// What the travel screen prints in the cleared text window: the player's
// line and the menu of the current city's routes (travel_last_item set).
void travel_text(Machine& m, ScreenText& out);

// At each round end: every tracked, uncaptured agent's tip grows one round
// older, up to 9.
void age_tracked_agents(Machine& m);


constexpr uint8_t marker_current_city = 0x32;
constexpr uint8_t marker_destination = 0x3E;

}  // namespace rules
