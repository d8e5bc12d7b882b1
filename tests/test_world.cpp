/*
 * Reads the built world files once per process and copies them into each test's own folder and
 * machine, so tests share the bytes but not their changes.
 */
#include "test_world.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "rules/case_data.h"

namespace testing_support {

namespace {

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Throws, because empty bytes would hide a missing build step.
    if (!in) throw std::runtime_error("the test world is not built: " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::string test_world_dir() { return binary_dir() + "/testworld"; }

const WorldFiles& test_world() {
    // If a read throws, the static stays unset and the next call tries again.
    static const WorldFiles files{read_bytes(test_world_dir() + "/g0"), read_bytes(test_world_dir() + "/xa"),
                                  read_bytes(test_world_dir() + "/resident.bin")};
    return files;
}

void install_test_world(TestMachine& t) {
    const WorldFiles& w = test_world();
    // Both files must be in the folder before the case data is loaded.
    t.folder.write("g0", w.g0);
    t.folder.write("xa", w.xa);
    rules::load_case_data(t.m());
    t.m().resident_store = w.resident;
}

}  // namespace testing_support
