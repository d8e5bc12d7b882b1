#include "rules/draw_limit.h"

#include "graphics/display_geometry.h"
#include "machine/machine.h"

namespace rules {

void end_endless_draw(Machine& m) {
    graphics::restore_text_mode(m);
    m.pc.dos_print("hideout: the random table of the case data file \"g0\" is damaged: "
                   "a hidden draw can never finish.\n$");
    m.pc.dos_terminate(1);
}

}  // namespace rules
