// Where the rules print on the console's 40 columns by 25 rows: the rows
// and columns of every menu and every fixed line. The rules print every
// screen through rules::ScreenText (screen_text.h) at these places; the data
// compiler's screen-layout check runs the same code, so the two cannot drift
// apart.
#pragma once

#include <cstdint>

#include "text/console.h"

namespace rules {

struct TextPlace {
    uint8_t row;
    uint8_t column;
};

namespace places {

constexpr uint8_t console_columns = text::last_column + 1;
constexpr uint8_t console_rows = text::last_row + 1;
constexpr uint8_t last_column = console_columns - 1;
// A two-column list: the left column ends here, the right one starts after.
constexpr uint8_t left_half_last_column = 19;
constexpr uint8_t right_half_column = 20;

// Pages that clear the screen start at the top; pages of the text window at
// its first row (where clearing the text window leaves the cursor).
constexpr TextPlace page_top{0, 0};
constexpr TextPlace text_window{text::text_window_row, 0};

// The title: the maker's word, and the credits from the text window's first row.
constexpr TextPlace banner{12, 15};
constexpr TextPlace credits = text_window;

// New game setup: the mode question, its answer and the name prompts after
// it; the starting-city list, whose heading shows the choosing player's
// name at column 7 (blanked with eight spaces for the next player).
constexpr TextPlace mode_answer{6, 0};
constexpr TextPlace city_list_name{0, 7};
constexpr uint8_t city_list_name_width = 8;
constexpr uint8_t city_list_rows = 16;  // cities 0 to 15 on the left, 16 to 31 on the right
constexpr TextPlace city_list_item(uint8_t city) {
    if (city < city_list_rows) return {static_cast<uint8_t>(5 + city), 0};
    return {static_cast<uint8_t>(city - 11), right_half_column};
}

// The travel screen: the player's line, then its items two to a row from
// row 21 (item 0 explores the city, items 1 to 5 are the routes).
constexpr TextPlace travel_player_line = text_window;
constexpr uint8_t travel_last_route = 5;
constexpr TextPlace travel_item(uint8_t item) {
    return {static_cast<uint8_t>(21 + item / 2), static_cast<uint8_t>(item % 2 ? right_half_column : 0)};
}

// The status screen's turn menu: five items from row 19.
constexpr uint8_t status_last_item = 4;
constexpr TextPlace status_item(uint8_t item) { return {static_cast<uint8_t>(19 + item), 0}; }

// The site menu: the action, up to two other sites and the way back, from
// the text window's first row; the press-key prompt of the site visit.
constexpr TextPlace site_item(uint8_t row) { return {static_cast<uint8_t>(text_window.row + row), 0}; }
constexpr TextPlace press_key_prompt{23, 11};

// The summary: the landmark line, the finds two to a row from row 17, and
// the captures below them (a row lower when a ninth find takes row 21).
constexpr TextPlace summary_landmark{13, 0};
constexpr TextPlace summary_find(unsigned i) {
    return {static_cast<uint8_t>(17 + i / 2), static_cast<uint8_t>(i % 2 ? right_half_column : 0)};
}
constexpr uint8_t summary_finds_before_shift = 8;
constexpr TextPlace summary_captures(unsigned finds) {
    return {static_cast<uint8_t>(finds > summary_finds_before_shift ? 22 : 21), 0};
}

// The high-score tables: three headings, three entries each; a team entry
// takes two rows and leaves one free.
constexpr TextPlace solo_heading{0, 4};
constexpr TextPlace team_heading{7, 4};
constexpr TextPlace rival_heading{19, 4};
constexpr TextPlace solo_entry(unsigned k) { return {static_cast<uint8_t>(2 + k), 12}; }
constexpr TextPlace rival_entry(unsigned k) { return {static_cast<uint8_t>(21 + k), 12}; }
constexpr TextPlace team_entry(unsigned k) { return {static_cast<uint8_t>(9 + 3 * k), 4}; }

}  // namespace places

}  // namespace rules
