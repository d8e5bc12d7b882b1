// The one file request record and its five operations. A caller fills in the
// fields an access needs, opens, seeks, reads or writes, and closes; there is
// never more than one file open.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/file_records.h"

struct Machine;

namespace files {

// The DOS error codes in file_error_code that callers tell apart.
constexpr uint16_t error_file_not_found = 2;
constexpr uint16_t error_access_denied = 5;

void set_file_name(Machine& m, std::string_view two_letters);

// Each returns the failure flag: true on failure.
bool file_open(Machine& m);
bool file_seek(Machine& m);
bool file_read(Machine& m);
bool file_write(Machine& m);
bool file_close(Machine& m);
// Creates an empty temporary of a unique name beside file_name; sets
// file_handle. Closing it throws it away.
bool file_create_temporary(Machine& m);
// Puts the temporary file_handle, made durable, in place of file_name, and
// closes it.
bool file_commit(Machine& m);
// The length of the open file file_handle into file_length.
bool file_measure(Machine& m);

// The access sequences that callers use.
void load_whole_file(Machine& m, std::string_view name, std::span<uint8_t> target, uint16_t count);
void load_record(Machine& m, std::string_view name, uint32_t offset, std::span<uint8_t> target,
                 uint16_t count);

// A store that is never left half-written: the bytes go into a temporary
// beside the file, followed (when keep_tail) by whatever the old file held
// beyond them, and the temporary then takes the place of `name`, which is
// created when it is missing. A file made read-only is not replaced. True
// when the store was made.
bool replace_file(Machine& m, std::string_view name, std::span<const uint8_t> bytes, bool keep_tail);

// The length of a file, or nothing when it cannot be opened (file_error_code
// then tells a missing file from one that cannot be used).
std::optional<uint32_t> file_length_of(Machine& m, std::string_view name);

// Tells the front end that `name` was not stored and why, for a store the
// caller gave up before it began.
void report_not_saved(Machine& m, std::string_view name, std::string_view reason);

// The last failure of the file services in words ("permission denied").
std::string failure_reason(Machine& m);

// Keeps a file the game could not use beside it before the game writes a
// new one in its place; true when it was kept.
bool keep_unusable_file(Machine& m, std::string_view name);

}  // namespace files
