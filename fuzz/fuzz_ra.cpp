// "ra", the indexed site pictures: every picture number is read through
// the one-picture cache and drawn.
#include "fuzz_support.h"
#include "graphics/picture_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::put_file("ra", {data, size});
    auto m = fuzzing::graphics_machine(pc::MachineKind::cga);
    for (unsigned n = 0; n < 70; ++n) graphics::draw_site_picture(*m, static_cast<uint8_t>(n));
    graphics::draw_site_picture(*m, 3);
    graphics::draw_site_picture(*m, 3);
    graphics::draw_site_picture(*m, 0xFF);
    return 0;
}
