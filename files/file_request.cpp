#include "files/file_request.h"

#include <algorithm>

#include "machine/machine.h"

namespace files {


void set_file_name(Machine& m, std::string_view two_letters) {
    auto& name = m.file_request.file_name;
    name[0] = two_letters.size() > 0 ? two_letters[0] : 0;
    name[1] = two_letters.size() > 1 ? two_letters[1] : 0;
    name[2] = 0;
}

namespace {
std::string_view name_of(const FileRequest& r) { return {r.file_name.data(), 2}; }

// The one error hook: failures are neither shown nor logged, only noted in
// the request.
bool file_error(Machine& m) {
    m.file_request.file_error_code = m.pc.files().last_error();
    return true;
}

size_t request_size(const FileRequest& r) {
    return std::min<size_t>(r.file_count, r.file_buffer.size());
}
}  // namespace

bool file_open(Machine& m) {
    auto handle = m.pc.files().open(name_of(m.file_request));
    if (!handle) return file_error(m);
    m.file_request.file_handle = *handle;
    return false;
}

bool file_seek(Machine& m) {
    if (!m.pc.files().seek(m.file_request.file_handle, m.file_request.file_offset)) return file_error(m);
    return false;
}

bool file_read(Machine& m) {
    auto& r = m.file_request;
    auto moved = m.pc.files().read(r.file_handle, r.file_buffer.first(request_size(r)));
    if (!moved) return file_error(m);
    r.file_moved = *moved;
    return false;
}

bool file_write(Machine& m) {
    auto& r = m.file_request;
    auto moved = m.pc.files().write(r.file_handle, r.file_buffer.first(request_size(r)));
    if (!moved) return file_error(m);
    r.file_moved = *moved;
    return false;
}

bool file_close(Machine& m) {
    if (!m.pc.files().close(m.file_request.file_handle)) return file_error(m);
    return false;
}

bool file_create_temporary(Machine& m) {
    auto handle = m.pc.files().create_temporary(name_of(m.file_request));
    if (!handle) return file_error(m);
    m.file_request.file_handle = *handle;
    return false;
}

bool file_commit(Machine& m) {
    if (!m.pc.files().commit(m.file_request.file_handle, name_of(m.file_request))) return file_error(m);
    return false;
}

bool file_measure(Machine& m) {
    auto length = m.pc.files().size(m.file_request.file_handle);
    if (!length) return file_error(m);
    m.file_request.file_length = *length;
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

namespace files {

std::optional<uint32_t> file_length_of(Machine& m, std::string_view name) {
    set_file_name(m, name);
    if (file_open(m)) return std::nullopt;
    bool failed = file_measure(m);
    file_close(m);
    if (failed) return std::nullopt;
    return m.file_request.file_length;
}

namespace {

// Copies the old file's bytes from `from` to its end onto the end of the
// temporary `temporary` (a handle); the old file is the one named in the request.
bool copy_tail(Machine& m, uint16_t temporary, uint32_t from, uint32_t length) {
    auto& r = m.file_request;
    if (file_open(m)) return false;
    uint16_t old_file = r.file_handle;
    r.file_offset = from;
    bool ok = !file_seek(m);
    std::array<uint8_t, 4096> chunk;
    for (uint32_t at = from; ok && at < length;) {
        uint16_t count = static_cast<uint16_t>(std::min<uint32_t>(chunk.size(), length - at));
        r.file_handle = old_file;
        r.file_buffer = chunk;
        r.file_count = count;
        r.file_moved = 0;
        ok = !file_read(m) && r.file_moved == count;
        r.file_handle = temporary;
        ok = ok && !file_write(m) && r.file_moved == count;
        at += count;
    }
    r.file_handle = old_file;
    return !file_close(m) && ok;
}

}  // namespace

bool replace_file(Machine& m, std::string_view name, std::span<const uint8_t> bytes, bool keep_tail) {
    auto& r = m.file_request;
    uint32_t old_length = 0;
    if (keep_tail) old_length = file_length_of(m, name).value_or(0);

    set_file_name(m, name);
    if (file_create_temporary(m)) return false;
    uint16_t temporary = r.file_handle;
    r.file_buffer = std::span<uint8_t>(const_cast<uint8_t*>(bytes.data()), bytes.size());
    r.file_count = static_cast<uint16_t>(bytes.size());
    r.file_moved = 0;
    bool ok = !file_write(m) && r.file_moved == bytes.size();
    if (ok && old_length > bytes.size()) ok = copy_tail(m, temporary, static_cast<uint32_t>(bytes.size()), old_length);
    r.file_handle = temporary;
    if (!ok) {
        file_close(m);  // throws the temporary away
        return false;
    }
    return !file_commit(m);
}

bool keep_unusable_file(Machine& m, std::string_view name) { return m.pc.files().keep_unusable(name); }

std::string failure_reason(Machine& m) { return m.pc.files().last_reason(); }

void report_not_saved(Machine& m, std::string_view name, std::string_view reason) {
    m.pc.files().not_saved(name, reason);
}

}  // namespace files
