#include "fuzz_support.h"

#include <unistd.h>

#include <fstream>

#include "graphics/display_geometry.h"
#include "host/headless_host.h"
#include "pc/key_script.h"
#include "resident_store.h"
#include "startup/startup.h"

namespace fuzzing {

namespace {

std::vector<uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Folder {
    std::filesystem::path path;
    Folder() {
        path = std::filesystem::temp_directory_path() / ("hideout-fuzz-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        for (const char* name : {"g0", "xa", "t0", "t1", "jj", "mp", "ra"}) {
            auto bytes = read_file(std::filesystem::path(HIDEOUT_GAME_DATA_DIR) / name);
            std::ofstream(path / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::filesystem::path& game_folder() {
    static Folder folder;
    return folder.path;
}

void put_file(const std::string& name, std::span<const uint8_t> bytes) {
    std::ofstream(game_folder() / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void remove_file(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(game_folder() / name, ec);
}

int run_game(const std::string& keys, pc::MachineKind kind) {
    for (const char* name : {"g1", "g2", "g3", "hs", "hs.bad"}) remove_file(name);
    host::HeadlessHost host(pc::parse_key_script(keys));
    auto machine = std::make_unique<Machine>(kind, &host);
    machine->pc.files().set_folder(game_folder());
    machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
    return startup::run_program(*machine);
}

std::unique_ptr<Machine> graphics_machine(pc::MachineKind kind) {
    auto m = std::make_unique<Machine>(kind);
    m->pc.files().set_folder(game_folder());
    graphics::select_adapter(*m, false);
    graphics::enter_graphics_mode(*m);
    return m;
}

std::string keys_from(std::span<const uint8_t> bytes) {
    static const char* const keys[] = {"{enter}", "{enter}", "{enter}", "{space}", "{space}", "{space}", "{esc}",
                                       "k",       "y",       "n",       "1",       "2",       "3",       "s1",
                                       "r1",      "5&",      "a"};
    std::string out;
    for (uint8_t b : bytes) out += keys[b % (sizeof keys / sizeof *keys)];
    return out;
}

}  // namespace fuzzing
