#include "rules/menu.h"

#include "machine/machine.h"
#include "text/console.h"
#include "text/keyboard.h"

namespace rules {

void put_menu_mark(Machine& m, const Menu& menu, uint8_t item, uint8_t code) {
    TextPlace place = menu.place(item);
    text::set_cursor(m, place.row, place.column);
    text::put_char(m, code);
}

void show_menu_mark(Machine& m, const Menu& menu, uint8_t mark) {
    put_menu_mark(m, menu, mark, '>');
    if (menu.marked) menu.marked(m, mark);
}

void move_menu_mark(Machine& m, const Menu& menu, uint8_t& mark) {
    if (menu.leaving) menu.leaving(m, mark);
    put_menu_mark(m, menu, mark, ' ');
    mark = static_cast<uint8_t>(mark < menu.last_item ? mark + 1 : 0);
    show_menu_mark(m, menu, mark);
}

uint8_t next_menu_key(Machine& m) { return text::wait_key(m); }

MenuEnd run_menu(Machine& m, const Menu& menu, uint8_t& mark) {
    return run_menu(m, menu, mark, [](uint8_t) { return MenuKey::dropped(); });
}

}  // namespace rules
