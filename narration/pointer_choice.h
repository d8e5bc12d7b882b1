// A pointer alone plays: what a click or a tap on the picture does, the same
// in every front end. On a menu's item that is not marked, the mark is
// walked there (a Space, and another each time the game has moved the mark)
// and Enter chooses it; on a line that starts with a number (" 1  Solo",
// "2) Quit"), that number answers; anywhere else, Enter. The walk stops at
// any other input, when the item is gone (another screen), when the mark
// has gone round without meeting it, or when the game has not moved the mark
// for `patience_ms`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/display.h"

namespace narration {

// A cell of the console's grid: row 0 to 24, column 0 to 39.
using Cell = std::pair<unsigned, unsigned>;

// The cell at pixel (x, y) of the card's picture, if it is on the grid:
// eight lines a row, from line 0 on the colour card and from line 78 on the
// monochrome card; eight pixels a column on the colour card, sixteen from
// pixel 40 on the monochrome card.
std::optional<Cell> text_cell_at(pc::ImageSize card, int x, int y);

// The number a line starting with one gives when it is clicked.
std::optional<uint8_t> number_clicked(std::string_view row);

class PointerChoice {
public:
    // A click on `cell` (none: off the grid) of the screen whose rows are
    // `rows`: the first key to type.
    uint8_t click(const std::vector<std::string>& rows, std::optional<Cell> cell, uint64_t now_ms);
    // Once the game has read every key typed: the next key of a walk, if one
    // is due now.
    std::optional<uint8_t> next(const std::vector<std::string>& rows, uint64_t now_ms);
    // Any other input stops the walk.
    void stop() { walk_.reset(); }
    bool walking() const { return walk_.has_value(); }

    static constexpr unsigned patience_ms = 10000;

private:
    struct Walk {
        Cell item;  // the item clicked: its row and mark column, and its text
        std::string text;
        std::optional<Cell> mark;  // where the mark was at the last Space
        unsigned spaces_left;
        uint64_t since_ms;
    };
    std::optional<Walk> walk_;
};

}  // namespace narration
