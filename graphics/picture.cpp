#include "graphics/picture.h"

#include "startup/machine.h"

namespace graphics {

// Placeholder until the picture engine lands: draws nothing.
void draw_picture(Machine& m, std::span<const uint8_t> program) {
    (void)m;
    (void)program;
}

}  // namespace graphics
