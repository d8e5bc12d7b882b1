// The one file request record (its operations live in files/), and the
// game's file list: the only names that reach the disk.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace files {

struct FileRequest {
    std::array<char, 3> file_name{};   // two letters and a zero byte
    uint16_t file_handle = 0;
    uint16_t file_count = 0;
    std::span<uint8_t> file_buffer;    // where read bytes go and written bytes come from
    uint16_t file_moved = 0;
    uint32_t file_offset = 0;
    uint32_t file_length = 0;             // set by file_measure
    uint16_t file_error_code = 0;         // the DOS error code of the last failure
};

// Every name of the game's file list, the only names that reach the disk.
const std::vector<std::string>& data_file_names();
// Those of them that the game writes: the high scores and the saved games,
// the player's own files.
const std::vector<std::string>& player_file_names();
// The others, the game's own data, in the list's order: what a shared
// game's data= term is made of.
const std::vector<std::string>& game_data_names();

}  // namespace files
