// Picture memory, the indexed site pictures of "ra" with a one-picture cache,
// the map and overlay pictures, map markers, and the picture-area save.
#pragma once

#include <array>
#include <cstdint>

struct Machine;

namespace graphics {

constexpr uint16_t site_picture_limit = 4096;  // bytes of picture_buffer
constexpr uint8_t site_picture_count = 64;     // picture numbers 0 to 63
constexpr uint8_t no_site_picture = 0xFF;

struct PictureMemory {
    std::array<uint8_t, site_picture_limit> picture_buffer{};
    // Bytes of picture_buffer that hold the site picture last loaded.
    uint16_t site_picture_length = 0;
    std::array<uint8_t, 6144> map_picture{};
    std::array<uint8_t, 1536> overlay_picture{};
    uint8_t cached_site_picture = no_site_picture;
    std::array<uint8_t, 14400> picture_save_buffer{};
    std::array<uint8_t, 6> marker_program{0x60, 0x00, 0xE0, 0x00, 0x00, 0x00};
};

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
