// The status screen: where the player is and what money they hold, and the
// turn menu with the summary, travel, the site visit, the arrest attempt and
// saving.
#pragma once

#include "rules/screens.h"

struct Machine;

namespace rules {

class ScreenText;

Screen status_screen(Machine& m);
// What the status screen prints on the cleared screen: the status lines and
// the turn menu, for the current city and player.
void status_text(Machine& m, ScreenText& out);
// Arrests the villain in the current city, or uses up a try.
Screen arrest_attempt(Machine& m);
// What the arrest attempt prints on the cleared screen: the arrest (true),
// or the false arrest; below a false arrest at the last try, the villain's
// escape and the hideout; and the page that begins the end of a lost case.
bool arrest_text(Machine& m, ScreenText& out);
void last_try_text(Machine& m, ScreenText& out);
void lost_case_text(Machine& m, ScreenText& out);

}  // namespace rules
