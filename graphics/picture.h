// The picture interpreter: draws a picture program into the picture area.
#pragma once

#include <cstdint>
#include <span>

struct Machine;

namespace graphics {

// Interprets the program into the picture area on top of what it shows,
// starting from a fresh interpreter state and the whole picture area as the
// window. The program is read only within `program`; picture.cpp lists what
// happens with programs and operands outside the data.
void draw_picture(Machine& m, std::span<const uint8_t> program);

struct PicturePoint {
    uint16_t x;
    uint16_t y;
};
// Bit 8 of x is bit 0 of the instruction's argument; then the low 8 bits of
// x and y follow.
PicturePoint decode_point(uint8_t argument, uint8_t x_low, uint8_t y);

}  // namespace graphics
