// The world's TOML sources as the data compiler reads, checks and builds
// them: the first byte chooses which source of the test world the rest
// replaces.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/world_sources/diagnostics.h"
#include "tools/world_compiler/screen_layout.h"
#include "tools/world_compiler/world_image.h"
#include "tools/world_sources/world_sources.h"

namespace {

namespace fs = std::filesystem;

struct World {
    fs::path folder;
    std::vector<fs::path> sources;
    std::vector<std::string> originals;
    World() {
        folder = fs::temp_directory_path() / ("hideout-fuzz-world-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::copy(HIDEOUT_TEST_WORLD_DIR, folder, fs::copy_options::recursive);
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file()) sources.push_back(entry.path());
        std::sort(sources.begin(), sources.end());
        for (const auto& path : sources) {
            std::ifstream in(path, std::ios::binary);
            originals.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    ~World() {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
};

void write(const fs::path& path, const char* data, size_t size) {
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    if (size == 0) return 0;
    size_t which = data[0] % world.sources.size();
    const fs::path& source = world.sources[which];
    write(source, reinterpret_cast<const char*>(data + 1), size - 1);
    data_tools::Diagnostics diagnostics;
    data_tools::World read = data_tools::read_world(world.folder, diagnostics);
    data_tools::check_screen_layout(read, diagnostics);
    data_tools::build_images(read, diagnostics);
    write(source, world.originals[which].data(), world.originals[which].size());
    return 0;
}
