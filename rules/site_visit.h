// Site visits: the sites of the current city, where informants give tips,
// agents are caught by tracking or for money, finds are recorded, and a
// capture is traded at a find for letters of the hidden landmark name.
#pragma once

#include <array>
#include <cstdint>

#include "rules/screen_places.h"
#include "rules/screens.h"

struct Machine;

namespace rules {

// Arrival at the current player's site of the current city.
Screen site_visit(Machine& m);
Screen site_menu(Machine& m);

// "Press any key" at its place, then the key.
void press_key_prompt(Machine& m);

class ScreenText;
// "Press any key" at its place: nothing else stands on its row.
void press_key_prompt_text(ScreenText& out);

// What the site visit prints in the cleared text window, for the current
// site: the arrival text; the site menu (its first row, the city's other
// sites, the way back; it sets site_choices and site_menu_last_row); a site
// with nothing there; an informant's tip (the tip of `post`); a tracked
// capture; the paid-capture offer (false: the player is short of money) and
// its answer; a redeemed find.
void arrival_text(Machine& m, ScreenText& out);
void site_menu_text(Machine& m, ScreenText& out);
void nothing_text(Machine& m, ScreenText& out);
void tip_text(Machine& m, ScreenText& out, uint8_t post);
void capture_text(Machine& m, ScreenText& out);
bool offer_text(Machine& m, ScreenText& out);
void offer_answer_text(Machine& m, ScreenText& out, bool paid);
void redeem_text(Machine& m, ScreenText& out);

constexpr std::array<uint16_t, 10> capture_reward{1000, 1000, 1000, 1000, 900, 800, 700, 600, 500, 400};

// How many letters a redeem reveals: the hidden letters times the players'
// factor (the number of players in competitive mode, else 1), divided by the
// letters pool and rounded up, but never more than are hidden.
uint8_t letters_to_reveal(uint8_t hidden, uint8_t factor, uint8_t pool);

// A position 0 to 14 where `shown` still hides a letter ('-'), drawn from
// the generator's low four bits.
uint8_t draw_letter_position(Machine& m, const uint8_t* shown);

}  // namespace rules
