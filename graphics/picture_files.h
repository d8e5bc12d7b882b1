// Picture memory, the indexed site pictures of "ra" with a one-picture cache,
// the map and overlay pictures, map markers, and the picture-area save. They
// draw through draw_stored_picture (graphics/picture_memo.h).
#pragma once

#include <array>
#include <cstdint>

#include "machine/graphics_records.h"

struct Machine;

namespace graphics {

// Draws picture n of "ra", reading the file only when the buffer does not
// hold that picture already.
void draw_site_picture(Machine& m, uint8_t n);
// Reads picture n of "ra" into picture_buffer: one open and one close. A
// picture that cannot be read whole (no "ra", a number of 64 or more, an
// index entry outside the file, a length of 0 or over 4096, a short read)
// leaves an empty picture, which draws nothing.
void load_site_picture(Machine& m, uint8_t n);
void draw_map_picture(Machine& m);
void draw_overlay_picture(Machine& m);
// Fills, with pattern p, the white regions of the map that hold the seed
// points of city c's marker parts.
void draw_map_marker(Machine& m, uint8_t pattern, uint8_t city);
// Copy the 160 scan lines of the picture area, margins included, to and from
// picture_save_buffer; the text window is left alone.
void save_picture_area(Machine& m);
void restore_picture_area(Machine& m);

}  // namespace graphics
