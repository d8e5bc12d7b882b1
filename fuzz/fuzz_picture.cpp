// Picture programs ("t0", "t1", "jj", "mp"): drawn on the colour card and
// the Hercules card, and as the map under every city's marker.
#include <algorithm>

#include "fuzz_support.h"
#include "graphics/picture.h"
#include "graphics/picture_files.h"
#include "rules/case_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (auto kind : {pc::MachineKind::cga, pc::MachineKind::hercules}) {
        auto m = fuzzing::graphics_machine(kind);
        graphics::draw_picture(*m, {data, size});
        if (kind != pc::MachineKind::cga) continue;
        rules::load_case_data(*m);
        auto& map = m->pictures.map_picture;
        std::fill(map.begin(), map.end(), 0);
        std::copy_n(data, std::min(size, map.size()), map.begin());
        graphics::draw_map_picture(*m);
        for (uint8_t city = 0; city < m->case_data.city_count() && city < 32; ++city)
            graphics::draw_map_marker(*m, static_cast<uint8_t>(city % 4), city);
    }
    return 0;
}
