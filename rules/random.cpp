#include "rules/random.h"

#include "startup/machine.h"

namespace rules {

uint8_t random_byte(Machine& m) {
    uint8_t position = static_cast<uint8_t>((m.random_state >> 8) + 0x1D);
    uint8_t value = static_cast<uint8_t>(m.random_state);
    uint8_t next = static_cast<uint8_t>(value + m.case_data.random_table()[position]);
    m.random_state = static_cast<uint16_t>(position << 8 | next);
    return value;
}

// Placeholder until the data issue lands.
void seed_random(Machine& m) { (void)m; }

}  // namespace rules
