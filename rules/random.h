// The one random generator: a 16-bit state (low byte the value, high byte the
// table position) stepped through the 256-byte table of the case data.
#pragma once

#include <cstddef>
#include <cstdint>

struct Machine;

namespace rules {

// Steps the table position by 29 and adds the table byte there to the value;
// returns the value from before the call.
uint8_t random_byte(Machine& m);

// Replaces random_state by the word that the title frame count (its low byte)
// chooses in the loaded pictures and case data; called once after loading.
void seed_random(Machine& m);

// Where seed_random reads the word for frame count f, as an offset into the
// block of picture buffer, map picture, overlay picture, work area and case
// data (see random.cpp).
size_t seed_offset(uint8_t frame_count);

}  // namespace rules
