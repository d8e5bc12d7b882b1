// The picture interpreter's state, shared by the drawing primitives.
#pragma once

#include <cstdint>

namespace graphics {

struct PictureState {
    uint16_t pen_x = 140;
    uint16_t pen_y = 6;
    uint8_t pen_colour = 0;
    uint16_t text_x = 0;
    uint16_t text_y = 0;
    uint8_t brush_size = 5;
    uint8_t picture_stop = 0;
    uint8_t pattern_number = 0;
    uint8_t xor_glyphs = 0;
    uint8_t odd_row_bitmap = 0;
    uint8_t even_row_bitmap = 0;
    uint8_t window_left = 5;
    uint8_t window_right = 74;
    uint8_t window_top = 0;
    uint8_t window_bottom = 159;
};

}  // namespace graphics
