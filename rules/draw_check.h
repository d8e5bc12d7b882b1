// The proof that the case data's random table lets every hidden draw of the
// game finish: the placement of a new game for every generator state, every
// mode and every number of players, and the draw of a letter position for
// every state and every position. It runs the game's own setup and draw code.
#pragma once

#include <optional>
#include <string>

namespace rules {

struct CaseData;

// Nothing when every draw finishes; otherwise what fails, for the first
// failure found.
std::optional<std::string> endless_draw_fault(const CaseData& data);

}  // namespace rules
