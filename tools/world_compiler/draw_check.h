// The proof that the case data's random table lets every hidden draw of the
// game finish: the placement of a new game for every generator state, every
// mode and every number of players, and the draw of a letter position for
// every state and every position. It runs the game's own setup and draw code.
#pragma once

#include <optional>
#include <string>

#include "machine/game_records.h"

namespace data_tools {

// Nothing when every draw finishes; otherwise what fails, for the first
// failure found.
std::optional<std::string> endless_draw_fault(const rules::CaseData& data);

}  // namespace data_tools
