// The program's spine: display selection, the title sequence, loading the
// data files, seeding the generator, and the new-game-or-quit choice.
#pragma once

#include <string>

#include "rules/screens.h"

struct Machine;

namespace rules {
class ScreenText;
}

namespace startup {

// Runs the whole program on the machine; returns the exit status.
int run_program(Machine& m);

// The steps of start-up up to and including the seeding of the generator.
void start_up(Machine& m);

// Start-up in its parts, in the order start_up runs them.
bool read_display_option(Machine& m);  // "dj": true when it starts with "/M"
void show_title(Machine& m);           // graphics mode, banner, title picture, credits
void title_loop(Machine& m);           // animates until a key, counting frames
void load_game_data(Machine& m);       // "g0" (checked), "jj", "mp"

rules::Screen new_game_or_quit(Machine& m);
// What the new-game question prints on the cleared screen.
void new_game_question_text(Machine& m, rules::ScreenText& out);

constexpr const char banner[] = "BRIGHTFEN";
extern const char credits[];

}  // namespace startup
