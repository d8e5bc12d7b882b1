// The game's menus: a mark column at the start of every item holds '>' on
// the marked item and a space on the others. Space moves the mark down and
// wraps to the top, Enter chooses the marked item, and each menu says what
// its other keys do.
#pragma once

#include <cstdint>

#include "rules/screen_places.h"
#include "rules/screens.h"
#include "text/keyboard.h"

struct Machine;

namespace rules {

// What a key other than Space and Enter does: nothing (the key is dropped),
// leave the menu for a screen, or hand on a key to be taken as the next one
// (the key that a two-key command read and did not want).
struct MenuKey {
    enum class Kind : uint8_t { dropped, leave, next_key };
    Kind kind = Kind::dropped;
    Screen screen = Screen::quit;
    uint8_t key = 0;

    static MenuKey dropped() { return {}; }
    static MenuKey leave(Screen s) { return {Kind::leave, s, 0}; }
    static MenuKey next_key(uint8_t k) { return {Kind::next_key, Screen::quit, k}; }
};

struct Menu {
    uint8_t last_item = 0;                 // items 0 to last_item
    TextPlace (*place)(uint8_t item) = nullptr;  // the mark column of each item
    // Before the mark leaves an item, and after it is drawn on the new one
    // (the travel screen puts the saved map back, then paints the marked
    // destination's marker).
    void (*leaving)(Machine& m, uint8_t item) = nullptr;
    void (*marked)(Machine& m, uint8_t item) = nullptr;
};

// The end of a menu: Enter on the item under the mark, or a key that left.
struct MenuEnd {
    bool chosen = false;
    Screen screen = Screen::quit;  // where a key that left goes
};

// Writes the mark at an item ('>' or ' ').
void put_menu_mark(Machine& m, const Menu& menu, uint8_t item, uint8_t code);

// Shows the mark on item `mark` and runs the menu: Space moves `mark` (which
// the caller keeps, so that it can be read back), Enter chooses it, and
// every other key goes to `other_key`.
template <class OtherKey>
MenuEnd run_menu(Machine& m, const Menu& menu, uint8_t& mark, OtherKey other_key);

// A menu whose other keys are all dropped.
MenuEnd run_menu(Machine& m, const Menu& menu, uint8_t& mark);

// The parts of run_menu that are not its template.
void show_menu_mark(Machine& m, const Menu& menu, uint8_t mark);
void move_menu_mark(Machine& m, const Menu& menu, uint8_t& mark);
uint8_t next_menu_key(Machine& m);

template <class OtherKey>
MenuEnd run_menu(Machine& m, const Menu& menu, uint8_t& mark, OtherKey other_key) {
    show_menu_mark(m, menu, mark);
    uint8_t key = next_menu_key(m);
    for (;;) {
        if (key == text::key_space) {
            move_menu_mark(m, menu, mark);
        } else if (key == text::key_enter) {
            return {true, Screen::quit};
        } else {
            MenuKey k = other_key(key);
            if (k.kind == MenuKey::Kind::leave) return {false, k.screen};
            if (k.kind == MenuKey::Kind::next_key) {
                key = k.key;
                continue;
            }
        }
        key = next_menu_key(m);
    }
}

}  // namespace rules
