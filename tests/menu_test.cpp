// The one menu loop: the mark, Space with its wrap, Enter, and the three
// things a menu's own key can do.
#include <gtest/gtest.h>

#include <string>

#include "rules/menu.h"
#include "support/screen_capture.h"
#include "test_support.h"

namespace {

using rules::MenuKey;
using rules::Screen;

constexpr rules::TextPlace row_of(uint8_t item) { return {static_cast<uint8_t>(2 + item), 0}; }

// The mark column of the three items as the screen shows it.
std::string marks(Machine& m) {
    auto rows = support::screen_text(m.pc);
    return {rows[2][0], rows[3][0], rows[4][0]};
}

TEST(Menu, SpaceWrapsEnterChoosesAndOtherKeysDoWhatTheMenuSays) {
    struct Case {
        const char* keys;
        bool chosen;
        Screen screen;  // where a key that left goes
        uint8_t mark;   // the item under the mark at the end
    };
    const Case cases[] = {
        {"{enter}", true, Screen::quit, 0},
        {"{space}{space}{enter}", true, Screen::quit, 2},
        {"{space}{space}{space}{enter}", true, Screen::quit, 0},  // wraps to the top
        {"q{space}zq{enter}", true, Screen::quit, 1},             // other keys dropped
        {"{space}x", false, Screen::status_screen, 1},            // a key that leaves
        {"t{space}{enter}", true, Screen::quit, 1},   // 't' reads the next key, hands Space back
        {"tx", false, Screen::site_visit, 0},         // ... or completes its command
    };
    for (const Case& c : cases) {
        testing_support::TestMachine t(c.keys);
        Machine& m = t.m();
        const rules::Menu menu{2, row_of};
        uint8_t mark = 0;
        rules::MenuEnd end = rules::run_menu(m, menu, mark, [&m](uint8_t key) {
            if (key == 'x') return MenuKey::leave(Screen::status_screen);
            if (key == 't') {
                uint8_t next = text::wait_key(m);
                return next == 'x' ? MenuKey::leave(Screen::site_visit) : MenuKey::next_key(next);
            }
            return MenuKey::dropped();
        });
        EXPECT_EQ(end.chosen, c.chosen) << c.keys;
        if (!c.chosen) {
            EXPECT_EQ(end.screen, c.screen) << c.keys;
        }
        EXPECT_EQ(mark, c.mark) << c.keys;
        std::string shown = "   ";
        shown[c.mark] = '>';
        EXPECT_EQ(marks(m), shown) << c.keys;
    }
}

TEST(Menu, TheHooksRunAroundEachMoveOfTheMark) {
    static std::string log;
    log.clear();
    testing_support::TestMachine t("{space}{space}{enter}");
    rules::Menu menu{1, row_of};
    menu.leaving = [](Machine&, uint8_t item) { log += "leave" + std::to_string(item) + " "; };
    menu.marked = [](Machine&, uint8_t item) { log += "mark" + std::to_string(item) + " "; };
    uint8_t mark = 0;
    rules::run_menu(t.m(), menu, mark);
    EXPECT_EQ(log, "mark0 leave0 mark1 leave1 mark0 ");
}

}  // namespace
