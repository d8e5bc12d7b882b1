// The picture interpreter: draws a picture program into the picture area.
#pragma once

#include <cstdint>
#include <span>

struct Machine;

namespace graphics {

// Interprets the program into the picture area on top of what it shows.
// The program is read only within `program`; see picture.cpp for what
// happens with operands outside the data.
void draw_picture(Machine& m, std::span<const uint8_t> program);

}  // namespace graphics
