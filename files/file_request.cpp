#include "files/file_request.h"

#include <algorithm>

#include "startup/machine.h"

namespace files {

const std::vector<std::string>& data_file_names() {
    // The data files, the saved games, and the temporaries that a store
    // writes before renaming them over "hs" and "g1" to "g3".
    static const std::vector<std::string> names = {"dj", "t0", "t1", "g0", "jj", "mp", "xa", "ra",
                                                   "hs", "g1", "g2", "g3", "h$", "1$", "2$", "3$"};
    return names;
}

void set_file_name(Machine& m, std::string_view two_letters) {
    auto& name = m.file_request.file_name;
    name[0] = two_letters.size() > 0 ? two_letters[0] : 0;
    name[1] = two_letters.size() > 1 ? two_letters[1] : 0;
    name[2] = 0;
}

namespace {
std::string_view name_of(const FileRequest& r) { return {r.file_name.data(), 2}; }

// The one error hook: failures are neither shown nor logged.
bool file_error() { return true; }

size_t request_size(const FileRequest& r) {
    return std::min<size_t>(r.file_count, r.file_buffer.size());
}
}  // namespace

bool file_open(Machine& m) {
    auto handle = m.pc.files().open(name_of(m.file_request));
    if (!handle) return file_error();
    m.file_request.file_handle = *handle;
    return false;
}

bool file_seek(Machine& m) {
    if (!m.pc.files().seek(m.file_request.file_handle, m.file_request.file_offset)) return file_error();
    return false;
}

bool file_read(Machine& m) {
    auto& r = m.file_request;
    auto moved = m.pc.files().read(r.file_handle, r.file_buffer.first(request_size(r)));
    if (!moved) return file_error();
    r.file_moved = *moved;
    return false;
}

bool file_write(Machine& m) {
    auto& r = m.file_request;
    auto moved = m.pc.files().write(r.file_handle, r.file_buffer.first(request_size(r)));
    if (!moved) return file_error();
    r.file_moved = *moved;
    return false;
}

bool file_close(Machine& m) {
    if (!m.pc.files().close(m.file_request.file_handle)) return file_error();
    return false;
}

void load_whole_file(Machine& m, std::string_view name, std::span<uint8_t> target, uint16_t count) {
    set_file_name(m, name);
    m.file_request.file_buffer = target;
    m.file_request.file_count = count;
    file_open(m);
    file_read(m);
    file_close(m);
}

void load_record(Machine& m, std::string_view name, uint32_t offset, std::span<uint8_t> target,
                 uint16_t count) {
    set_file_name(m, name);
    m.file_request.file_offset = offset;
    m.file_request.file_count = count;
    file_open(m);
    file_seek(m);
    m.file_request.file_buffer = target;
    file_read(m);
    file_close(m);
}

}  // namespace files
