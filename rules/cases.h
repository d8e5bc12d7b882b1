// Cases: one villain, hideout, landmark and its tries. In team mode every
// player works on case 0; otherwise each player has the case of their index.
#pragma once

#include <cstdint>

struct Machine;

namespace rules {

uint8_t case_index(const Machine& m);
// The highest case in play: 0 in team mode, else last_player.
uint8_t highest_case(const Machine& m);
// Makes the next message's mark name the villain of the current case.
void select_villain_field(Machine& m);

}  // namespace rules
