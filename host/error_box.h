// A reason the game cannot start, shown where a player who started it from
// the desktop's menu will see it: standard error goes nowhere they look.
#pragma once

#include <string_view>

namespace host {

// True when standard error is not a terminal (as when the desktop's menu
// started the program), so a message box should also tell the player.
bool errors_unseen();

// Shows `text` in an error message box titled "Hideout" and waits until the
// player closes it; does nothing when no display can show one.
void show_error_box(std::string_view text);

}  // namespace host
