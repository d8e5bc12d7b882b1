// New game setup: who plays and how, the starting cities, and the hidden
// placement of agents, informants, finds, hideouts and landmark names.
#pragma once

#include <cstdint>

#include "rules/screens.h"

struct Machine;

namespace rules {

// Runs the setup questions and the placement, then begins the first turn;
// or begins the turn of a game restored at the first question.
Screen start_new_game(Machine& m);

enum class SetupResult { new_game, restored };
SetupResult new_game_setup(Machine& m);

// The initial values and the hidden placement, drawn from the generator
// state of this moment, which becomes the game number.
void init_game(Machine& m);

struct FreeSite {
    uint8_t cell;
    uint8_t first_cell;  // city * 3
};
FreeSite random_free_site(Machine& m);

class ScreenText;

// What the player answers at the setup questions: the game reads its
// keyboard; the layout check answers with the widest.
class SetupAnswers {
public:
    virtual ~SetupAnswers() = default;
    virtual uint8_t players(Machine& m) = 0;              // '2' to '6'
    virtual void name(Machine& m, uint8_t number) = 0;   // a name typed for player `number`
};

// The setup screens' texts: the mode question on the cleared screen; after
// the mode key, the name prompts with the players' answers; the list of
// starting cities, under the heading with the choosing player's name; and
// the message shown while agents are hidden.
void mode_question_text(Machine& m, ScreenText& out);
void name_prompts_text(Machine& m, ScreenText& out, uint8_t mode_key, SetupAnswers& answers);
void city_list_text(Machine& m, ScreenText& out);
void hiding_text(Machine& m, ScreenText& out);

// Copies the entry of the line buffer as the name of player `number` (1 to 6).
void copy_player_name(Machine& m, uint8_t number);

}  // namespace rules
