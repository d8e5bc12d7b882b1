// An empty resident message store, until the data compiler makes the real one.
#include <cstddef>
#include <cstdint>

extern const uint8_t hideout_resident_store[] = {0};
extern const size_t hideout_resident_store_size = 0;
