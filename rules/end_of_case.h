// The end of a case and the summary: the landmark is revealed, the bonuses
// are added, the score becomes the final total and the player retires; the
// summary lists tips, the landmark so far, finds, captures and the total.
#pragma once

#include "rules/screens.h"

struct Machine;

namespace rules {

// Reads case_won from the working values.
Screen end_of_case(Machine& m);
// Shows the summary and waits for a key.
void summary_screen(Machine& m);

class ScreenText;
// What the end of a case prints below the arrest (and adds to the score):
// the landmark revealed, the bonuses and the final total.
void case_end_text(Machine& m, ScreenText& out);
// The final list on the cleared screen, once every player has retired.
void final_scores_text(Machine& m, ScreenText& out);
// What the summary prints on the cleared screen: the current player's tips,
// the landmark line, the finds, the captures and the running total.
void summary_text(Machine& m, ScreenText& out);

}  // namespace rules
