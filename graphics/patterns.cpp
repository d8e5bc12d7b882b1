#include "graphics/patterns.h"

#include "startup/machine.h"

namespace graphics {

// Placeholder tables until the picture engine lands.
const PatternTables& colour_patterns() {
    static const PatternTables t{};
    return t;
}

const PatternTables& pcjr_patterns() {
    static const PatternTables t{};
    return t;
}

void install_pcjr_patterns(Machine& m) { m.patterns = pcjr_patterns(); }

}  // namespace graphics
