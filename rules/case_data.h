// Loading and checking the case data, and reading landmark records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/game_records.h"

struct Machine;

namespace rules {

// Loads "g0" whole into CaseData and removes the bias of message_directory.
void load_case_data(Machine& m);

// What is wrong with case data of `loaded` bytes (after the message
// directory's bias is removed), or nothing when the rules can rely on it.
std::optional<std::string> case_data_fault(const CaseData& data, size_t loaded);

// Loads bytes 16 r to 16 r + 15 of "xa" into the landmark scratch buffer.
void read_landmark(Machine& m, uint8_t record);

}  // namespace rules
