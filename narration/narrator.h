// The narrator: reads the screen's text (the PC's text cells) as the game
// draws it and says what a sighted player would see change, the way a
// screen reader follows a text-mode screen. New lines are said in reading
// order as they appear, once each (a line drawn again is said again); when
// only a menu's mark '>' moves, the item it moves to is said at once,
// interrupting; a menu's items are said one at a time, in the order the
// mark walks them, the marked one saying so; a single character drawn (a key
// echoed or erased) is said alone; a new picture that Enter on a menu item
// brought is announced, with the place it shows when that item named one;
// a part the game drew over a picture (a city's marker on the map, the
// magnifying glass) is said when it appears (pc/picture_notes.h), a marker
// of the next stop only the first time on each picture, since the mark's
// move already names the city.
// Keys that change nothing are not spoken, since nothing on the screen
// changed.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pc/picture_notes.h"
#include "pc/text_cells.h"

namespace pc {
class Pc;
}

namespace narration {

struct Utterance {
    std::string text;
    bool interrupt = false;  // cut off what is being said (see Voice::say) and say this at once

    bool operator==(const Utterance&) const = default;
};

// One screen row as it is read aloud: the menu marks dropped, the gaps
// between columns read as a pause (", "), leading and trailing spaces gone.
std::string spoken_row(const std::string& row);

// The screen's rows as the PC's text cells hold them, top to bottom.
std::vector<std::string> screen_rows(const pc::Pc& pc);

// An item of a menu on the screen: its text sits right after its mark
// column (column 0, or the middle one in a menu of two columns), which holds
// the mark '>' when the item is marked.
struct MenuItem {
    unsigned row = 0;
    unsigned mark_column = 0;
    std::string text;
    bool marked = false;
};
// The items of the menus on the screen, each menu's in the order the mark
// walks them: row by row, or down each column of a long list in two.
std::vector<MenuItem> menu_items(const std::vector<std::string>& rows);
// The item whose mark column or text holds the cell at `row`, `column`, if
// there is one.
std::optional<MenuItem> menu_item_at(const std::vector<std::string>& rows, unsigned row, unsigned column);
// What is said of the place a pointer is at: the menu item there (saying
// whether it is marked), else the row's text; empty on a blank row and
// beside a menu's items.
std::string pointed_text(const std::vector<std::string>& rows, unsigned row, unsigned column);

// A part drawn over the picture as it is said ("Map: Lima marked as
// yours"); empty for a kind of part the narrator does not know.
std::string spoken_note(const pc::PictureNotes::Note& note);

class Narrator {
public:
    // What to say about what was drawn since the last look; the front end
    // calls it whenever the picture changed.
    std::vector<Utterance> look(const pc::Pc& pc);
    // The game read this key (a picture is announced by the item Enter chose).
    void key_read(uint8_t key) {
        chose_ = key == '\r' && !marked_item_.empty();
        chosen_item_ = marked_item_;
        announced_ = false;
    }
    // Every line of the screen, top to bottom, the first interrupting (a key
    // such as F2 asks for it).
    std::vector<Utterance> whole_screen(const pc::Pc& pc) const;

    // A picture counts as new when at least this share of the shown memory
    // changed since the last one, and it is not a cleared screen.
    static constexpr double new_picture_share = 0.3;

private:
    void note_mark(const std::vector<std::string>& rows);

    std::vector<std::string> rows_ = std::vector<std::string>(pc::TextCells::rows,
                                                               std::string(pc::TextCells::columns, ' '));
    std::vector<uint64_t> generations_ = std::vector<uint64_t>(pc::TextCells::rows, 0);
    std::vector<uint8_t> picture_;   // the shown memory at the last new picture
    std::vector<uint64_t> notes_;    // the picture's notes shown at the last look
    std::set<std::string> noted_kinds_;  // kinds of note said since the last new picture
    std::string marked_item_;        // the item the mark is on now, if any
    std::string chosen_item_;        // the item marked when the last key was read
    bool announced_ = false;         // a picture was named since that key
    bool chose_ = false;             // the last key read was Enter on a marked item
};

}  // namespace narration
