// Helpers for the picture tests: a machine in graphics mode on a given card,
// reading picture pixels back, and a white ground to fill on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "machine/machine.h"

namespace picture_support {

using Bytes = std::vector<uint8_t>;
using Point = std::pair<int, int>;  // picture x, y

// A machine of that kind with its card chosen and in graphics mode, as the
// game starts.
std::unique_ptr<Machine> graphics_machine(pc::MachineKind kind = pc::MachineKind::cga);

// The 2-bit value of picture pixel (x, y) of logical row y (x may reach into
// the margins: -picture_origin_x up to the line's end).
unsigned pixel(const Machine& m, int x, int y);
// The byte at byte column c of logical row y.
uint8_t row_byte(const Machine& m, int column, int y);
// Paints the picture area (picture x 0..279, y 0..159) with value 3.
void paint_white(Machine& m);
// Every picture pixel (x 0..279, y 0..159) whose value is v.
std::set<Point> pixels_of(const Machine& m, unsigned v);
// All 280 x 160 pixel values, row by row.
std::vector<uint8_t> picture_pixels(const Machine& m);

void draw(Machine& m, const Bytes& program);

// The interpreter's lasting state as text, to compare and to show.
std::string picture_state_text(const Machine& m);

// A random picture program: mostly real instructions with operands anywhere
// in their byte range, some raw bytes, sometimes no end instruction; never
// a delay.
Bytes random_program(std::mt19937& rng);

// The built game's pictures drawn as the game draws them, one after another
// on one machine of that kind: the title pictures, the map under every
// city's marker and every destination's, every site picture with the
// overlay over it. Each picture goes through `draw` (which draws it with
// the engine under test), named for messages.
using PictureDrawer = std::function<void(Machine& m, const Bytes& program, const std::string& name)>;
void draw_shipped_pictures(pc::MachineKind kind, const PictureDrawer& draw);

}  // namespace picture_support
