/*
 * Gives a test its own temporary folder and a machine that works in it, runs child programs, and
 * builds a case data file byte by byte. A TestMachine owns the folder, the scripted host and the
 * machine, and the machine is given a pointer to that host.
 */
#include "test_support.h"

#include "support/screen_capture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace testing_support {

ScratchFolder::ScratchFolder() {
    static std::atomic<unsigned> counter{0};
    // The process id keeps test programs running side by side apart, and the counter separates
    // folders within one process.
    path_ = std::filesystem::temp_directory_path() /
            ("hideout-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A killed run may have left a folder under a reused process id, so it is emptied first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    // With an error code, a failed removal does not throw out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

void ScratchFolder::write(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path_ / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void ScratchFolder::write(const std::string& name, const std::string& text) const {
    write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// A missing file reads as an empty vector, just like an empty one; exists() tells them apart.
std::vector<uint8_t> ScratchFolder::read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScratchFolder::exists(const std::string& name) const { return std::filesystem::exists(path_ / name); }

std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {
// A {dump PATH} in a test's script writes the screen as the program would.
host::HeadlessOutputs dump_outputs() {
    host::HeadlessOutputs outputs;
    outputs.dump = [](const pc::Pc& pc, const std::string& path) { (void)support::write_dump(pc, path); };
    return outputs;
}
}  // namespace

TestMachine::TestMachine(const std::string& keys, pc::MachineKind kind)
    : host(pc::parse_key_script(keys), dump_outputs()), machine(std::make_unique<Machine>(kind, &host)) {
    machine->pc.files().set_folder(folder.path());
}

void TestMachine::set_keys(const std::string& keys) {
    // Assigned in place, so the host pointer the machine holds stays valid.
    host = host::HeadlessHost(pc::parse_key_script(keys), dump_outputs());
}

ProcessResult run_process(const std::string& command) {
    ProcessResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> chunk;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0) result.output.append(chunk.data(), n);
    int status = ::pclose(pipe);
    // A program that exits with 3 gives 3; one ended by a signal gives -1, as does a pipe that
    // never opened.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::vector<uint8_t> make_case_data_file() {
    std::vector<uint8_t> g0(0x2A7 + 64, 0);
    const unsigned cities = 10;
    g0[0x000] = cities;
    g0[0x001] = 0x40;  // city message base
    g0[0x003] = 0x80;  // site message base
    for (unsigned c = 0; c < cities; ++c) {
        // A city's three values differ: city 4 gets 4, 0 and 1.
        for (unsigned s = 0; s < 3; ++s) g0[0x005 + 3 * c + s] = static_cast<uint8_t>((c + s) % 5);
        g0[0x065 + c] = 1;
        g0[0x085 + 5 * c] = static_cast<uint8_t>((c + 1) % cities);
        // Adding cities first keeps the unsigned sum from wrapping below zero: city 0 gets 9,
        // closing the ring.
        g0[0x085 + 5 * c + 1] = static_cast<uint8_t>((c + cities - 1) % cities);
        g0[0x125 + c] = 2;
        g0[0x145 + 3 * c] = static_cast<uint8_t>(3 * c);
    }
    // 167 is odd, so the 256 entries take every byte value once before the next loop overwrites
    // the first 40.
    for (unsigned i = 0; i < 256; ++i) g0[0x1A7 + i] = static_cast<uint8_t>(i * 167 + 13);
    for (unsigned c = 0; c < cities; ++c) {
        size_t at = 0x1A7 + 4 * c;
        g0[at] = 0;
        // The largest value, for city 9, is 245 and still fits a byte.
        g0[at + 1] = static_cast<uint8_t>(20 + 25 * c);
        g0[at + 2] = 0;
        g0[at + 3] = static_cast<uint8_t>(40 + 8 * c);
    }
    // 0x2A7 is where the table ends and the 64 zero bytes begin. The sum, 0x95A7, is stored low
    // byte first: A7, then 95.
    uint16_t stored = 0x9300 + 0x2A7;
    g0[0x1A5] = static_cast<uint8_t>(stored);
    g0[0x1A6] = static_cast<uint8_t>(stored >> 8);
    return g0;
}

std::string binary_dir() { return HIDEOUT_BINARY_DIR; }
std::string source_dir() { return HIDEOUT_SOURCE_DIR; }

}  // namespace testing_support
