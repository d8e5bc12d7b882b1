// The parts the rules draw over a picture, noted for the front ends that
// say what the picture shows (pc/picture_notes.h): the map's markers and
// the magnifying glass. The drawing is the same with or without the notes,
// which cost nothing until a front end turns them on.
#pragma once

#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace rules {

// What a noted part is.
namespace noted {
inline constexpr const char* current_city = "current-city";  // the marker of the player's city
inline constexpr const char* destination = "destination";    // the marker of the next stop under the mark
inline constexpr const char* find = "find";                  // the glass over a site at a known find
inline constexpr const char* offer = "offer";                // the glass over a site at a paid-capture offer
}  // namespace noted

// City message 0 of a city (its name) as text, for a note.
std::string city_name(const Machine& m, uint8_t city);

// Draws with `draw()` and notes what changed as a part of `kind`, of the
// thing `name()` names.
template <class Name, class Draw>
void draw_noted(Machine& m, const char* kind, Name name, Draw draw) {
    pc::PictureNotes& notes = m.pc.picture_notes();
    if (!notes.on()) {
        draw();
        return;
    }
    notes.before(m.pc);
    draw();
    notes.after(m.pc, kind, name());
}

}  // namespace rules
