// The one file request record and its five operations. A caller fills in the
// fields an access needs, opens, seeks, reads or writes, and closes; there is
// never more than one file open.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct Machine;

namespace files {

struct FileRequest {
    std::array<char, 3> file_name{};   // two letters and a zero byte
    uint16_t file_handle = 0;
    uint16_t file_count = 0;
    std::span<uint8_t> file_buffer;    // where read bytes go and written bytes come from
    uint16_t file_moved = 0;
    uint32_t file_offset = 0;
};

// Every name of the game's file list, the only names that reach the disk.
const std::vector<std::string>& data_file_names();

void set_file_name(Machine& m, std::string_view two_letters);

// Each returns the failure flag: true on failure.
bool file_open(Machine& m);
bool file_seek(Machine& m);
bool file_read(Machine& m);
bool file_write(Machine& m);
bool file_close(Machine& m);

// The access sequences that callers use.
void load_whole_file(Machine& m, std::string_view name, std::span<uint8_t> target, uint16_t count);
void load_record(Machine& m, std::string_view name, uint32_t offset, std::span<uint8_t> target,
                 uint16_t count);

}  // namespace files
