// What a screen prints, told a stretch at a time: where each stretch starts,
// and the messages, city and site texts, tips and characters it is made of.
// The rules print every screen through this one interface. In the game the
// console prints it (ConsoleText); the data compiler's layout check records
// the same calls and lays them out with the widest value of every field, so
// the check reads each screen from the code that prints it.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "rules/screen_places.h"

struct Machine;

namespace rules {

// What the rules chose for the substitution mark of a message (the field
// itself is chosen by the rules before they print).
enum class Field : uint8_t { none, player, landmark, villain, number };

// Where a stretch of text starts, and what holds it there.
struct Stretch {
    TextPlace place;
    std::string_view what;  // what a player sees there: "the press-key prompt"
    bool fixed = false;     // a fixed line: text that runs into it is at fault
    bool one_row = false;   // it must stay on its row (a menu item, a list entry)
    uint8_t last_column = places::last_column;  // the last column its first row may use
    int8_t mark_column = -1;  // where its first field must begin, if the rules rely on it
    bool whole_row = false;   // nothing else may stand on its row, left of it either
};

class ScreenText {
public:
    virtual ~ScreenText() = default;
    // The cursor goes to the stretch's place; what follows is printed there.
    virtual void begin(const Stretch& stretch) = 0;
    virtual void message(uint16_t number, Field field = Field::none) = 0;
    virtual void city_text(uint8_t city, uint8_t k) = 0;       // city message k of a city
    virtual void site_text(uint8_t site_code, uint8_t k) = 0;  // site message k of a site kind
    virtual void tip(uint8_t post) = 0;                        // the resident message of a tip
    virtual void put(uint8_t c) = 0;                           // the rules' own character
    // What the player types at the cursor, as wide as it may be: the
    // console echoes it itself, so the game prints nothing here.
    virtual void typed(std::string_view widest) = 0;
    // Text kept in a file (a name of the high-score tables): its bytes up to
    // their zero byte; the layout check lays out the widest instead.
    virtual void kept_text(std::span<const uint8_t> bytes, std::string_view widest) = 0;

    // The stretches of a screen.
    void at(TextPlace place, std::string_view what) { begin({place, what}); }
    void fixed_line(TextPlace place, std::string_view what) { begin({place, what, true}); }
    void row_item(TextPlace place, std::string_view what, uint8_t last_column = places::last_column) {
        begin({place, what, true, true, last_column});
    }
};

// The last column of an item of a two-column list that starts at `place`.
constexpr uint8_t half_last_column(TextPlace place) {
    return place.column == 0 ? places::left_half_last_column : places::last_column;
}

// The game's console.
class ConsoleText final : public ScreenText {
public:
    explicit ConsoleText(Machine& m) : m_(m) {}
    void begin(const Stretch& stretch) override;
    void message(uint16_t number, Field field = Field::none) override;
    void city_text(uint8_t city, uint8_t k) override;
    void site_text(uint8_t site_code, uint8_t k) override;
    void tip(uint8_t post) override;
    void put(uint8_t c) override;
    void typed(std::string_view) override {}
    void kept_text(std::span<const uint8_t> bytes, std::string_view widest) override;

private:
    Machine& m_;
};

}  // namespace rules
