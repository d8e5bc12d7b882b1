// The test world (tests/world/), compiled by the build into build/testworld/:
// a small world of twelve cities that the tests can rely on, whatever the
// real world holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

struct WorldFiles {
    std::vector<uint8_t> g0;
    std::vector<uint8_t> xa;
    std::vector<uint8_t> resident;
};

// The built files of the test world, read once.
const WorldFiles& test_world();
std::string test_world_dir();  // build/testworld

// Writes the test world's "g0" and "xa" into the machine's folder, loads the
// case data as start-up does, and gives the machine the resident store.
void install_test_world(TestMachine& t);

}  // namespace testing_support
