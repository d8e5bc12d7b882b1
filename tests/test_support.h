// Shared fixtures: a fresh machine with keys from a script and a scratch
// folder standing for the DOS current directory.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/headless_host.h"
#include "pc/key_script.h"
#include "machine/machine.h"

namespace testing_support {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path& path() const { return path_; }
    void write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    void write(const std::string& name, const std::string& text) const;
    std::vector<uint8_t> read(const std::string& name) const;
    bool exists(const std::string& name) const;
    std::vector<std::string> names() const;  // every entry, sorted

private:
    std::filesystem::path path_;
};

// A machine whose keyboard plays the given key script and whose folder is a
// fresh scratch folder.
struct TestMachine {
    explicit TestMachine(const std::string& keys = "", pc::MachineKind kind = pc::MachineKind::cga);
    ScratchFolder folder;
    host::HeadlessHost host;
    std::unique_ptr<Machine> machine;
    Machine& m() { return *machine; }
    void set_keys(const std::string& keys);
};

// Runs a program and returns its standard output and exit status.
struct ProcessResult {
    int status = -1;
    std::string output;
};
ProcessResult run_process(const std::string& command);

// A small, valid case data file: ten cities of three sites each, two routes
// each, one marker part each, a well-mixed generator table and an area of
// empty messages.
std::vector<uint8_t> make_case_data_file();

std::string binary_dir();
std::string source_dir();

}  // namespace testing_support
