// Picture memory, the indexed site pictures of "ra" with a one-picture cache,
// the map and overlay pictures, map markers, and the picture-area save.
#pragma once

#include <array>
#include <cstdint>

struct Machine;

namespace graphics {

struct PictureMemory {
    std::array<uint8_t, 4096> picture_buffer{};
    std::array<uint8_t, 6144> map_picture{};
    std::array<uint8_t, 1536> overlay_picture{};
    uint8_t cached_site_picture = 0xFF;
    std::array<uint8_t, 14400> picture_save_buffer{};
    std::array<uint8_t, 6> marker_program{0x60, 0x00, 0xE0, 0x00, 0x00, 0x00};
};

void draw_site_picture(Machine& m, uint8_t n);
void load_site_picture(Machine& m, uint8_t n);
void draw_map_picture(Machine& m);
void draw_overlay_picture(Machine& m);
void draw_map_marker(Machine& m, uint8_t pattern, uint8_t city);
void save_picture_area(Machine& m);
void restore_picture_area(Machine& m);

}  // namespace graphics
