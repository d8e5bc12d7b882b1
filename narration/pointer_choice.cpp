/*
 * Turns a click on the picture into keys for the game. text_cell_at finds the cell, click gives
 * the first key and may start a walk, and next, called with fresh rows and the time, gives the
 * keys that follow. The walk lives in walk_ alone, so a new click replaces the old one.
 */
#include "narration/pointer_choice.h"

#include <algorithm>
#include <cctype>

#include "narration/narrator.h"

namespace narration {

std::optional<Cell> text_cell_at(pc::ImageSize card, int x, int y) {
    bool mono = card.width > 320;
    int top = mono ? 78 : 0, left = mono ? 40 : 0, width = mono ? 16 : 8;
    // Tested before dividing, since division rounds toward zero and x = -3 would otherwise land in
    // column 0.
    if (x < left || y < top) return std::nullopt;
    int row = (y - top) / 8, column = (x - left) / width;
    if (row > 24 || column > 39) return std::nullopt;
    return Cell{static_cast<unsigned>(row), static_cast<unsigned>(column)};
}

std::optional<uint8_t> number_clicked(std::string_view row) {
    size_t at = row.find_first_not_of(' ');
    if (at == std::string_view::npos || row[at] < '1' || row[at] > '9') return std::nullopt;
    // A second letter or digit rules the row out: "10 Back" gives nothing, "2) Quit" gives '2'.
    if (at + 1 < row.size() && std::isalnum(static_cast<unsigned char>(row[at + 1]))) return std::nullopt;
    return static_cast<uint8_t>(row[at]);
}

uint8_t PointerChoice::click(const std::vector<std::string>& rows, std::optional<Cell> cell, uint64_t now_ms) {
    walk_.reset();
    if (!cell || cell->first >= rows.size()) return '\r';
    std::vector<MenuItem> items = menu_items(rows);
    auto item = menu_item_at(rows, cell->first, cell->second);
    auto marked = std::find_if(items.begin(), items.end(), [](const auto& i) { return i.marked; });
    if (item && !item->marked && marked != items.end()) {
        // The Space returned here is not counted: with 4 items spaces_left is 3, so at most 4
        // Spaces are typed, one full round.
        walk_ = Walk{{item->row, item->mark_column}, item->text, Cell{marked->row, marked->mark_column},
                     static_cast<unsigned>(items.size()) - 1, now_ms};
        return ' ';
    }
    return number_clicked(rows[cell->first]).value_or('\r');
}

std::optional<uint8_t> PointerChoice::next(const std::vector<std::string>& rows, uint64_t now_ms) {
    if (!walk_) return std::nullopt;
    std::optional<Cell> mark;
    bool item_there = false;
    for (const auto& item : menu_items(rows)) {
        if (item.marked) mark = Cell{item.row, item.mark_column};
        if (Cell{item.row, item.mark_column} == walk_->item && item.text == walk_->text) item_there = true;
    }
    if (mark && item_there && mark == walk_->item) {
        walk_.reset();
        return '\r';
    }
    // Compared with the place at the last Space, so one move of the mark earns one Space, however
    // often this is called.
    if (mark && item_there && mark != walk_->mark && walk_->spaces_left > 0) {
        // The game moved the mark for the last Space: on to the next item.
        walk_->mark = mark;
        --walk_->spaces_left;
        walk_->since_ms = now_ms;
        return ' ';
    }
    // A screen showing no mark does not end the walk at once; it only runs out of patience.
    if (now_ms - walk_->since_ms >= patience_ms || (mark && mark != walk_->mark))
        walk_.reset();  // another screen, or the mark went round without meeting the item
    return std::nullopt;
}

}  // namespace narration
