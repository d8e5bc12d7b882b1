#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "pc/dos_files.h"

namespace pc {

namespace {

// An unusable file larger than this is moved aside rather than copied where
// the file system has no second links.
constexpr off_t largest_copy = 1 << 20;

// A temporary beside the file NAME is ".NAME-" and six letters or digits.
constexpr size_t temporary_name_size = 10;

bool is_temporary_name(const std::string& entry, const std::vector<std::string>& names) {
    if (entry.size() != temporary_name_size || entry[0] != '.' || entry[3] != '-') return false;
    if (std::find(names.begin(), names.end(), entry.substr(1, 2)) == names.end()) return false;
    return std::all_of(entry.begin() + 4, entry.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    });
}

// Whether `fd` is still the file at `path` (nobody removed or replaced it).
bool still_at(int fd, const std::filesystem::path& path) {
    struct stat open_file {}, named {};
    return ::fstat(fd, &open_file) == 0 && ::lstat(path.c_str(), &named) == 0 && open_file.st_dev == named.st_dev &&
           open_file.st_ino == named.st_ino;
}

// Creates a file of a fresh name ".NAME-xxxxxx" in `folder`: exclusively, so
// whatever already lies at a name (a file, a link, a folder) is never
// followed, truncated or reused. The file is locked (an advisory lock held
// for as long as it is open) so that another copy of the program sweeping
// the folder for temporaries a crash left leaves it alone. The descriptor,
// or -1.
int create_unique(const std::filesystem::path& folder, std::string_view name, std::filesystem::path& made) {
    static uint64_t counter = 0;
    uint64_t seed = static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
                    static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        uint64_t x = seed + 0xD1B54A32D192ED03ull * ++counter;
        x ^= x >> 29;
        x *= 0xBF58476D1CE4E5B9ull;
        x ^= x >> 32;
        std::string entry = "." + std::string(name) + "-";
        for (int i = 0; i < 6; ++i, x /= 36) entry += "abcdefghijklmnopqrstuvwxyz0123456789"[x % 36];
        made = folder / entry;
        int fd = ::open(made.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        // A sweep may have taken the file in the moment between its making
        // and its lock: then it is gone, and another name is tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_at(fd, made)) return fd;
        ::close(fd);
    }
    return -1;
}

// Removes the temporary at `path` if no running program holds it open.
void remove_if_abandoned(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    // Locked, the name is checked again: it must still be this file.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && still_at(fd, path))
        ::unlink(path.c_str());
    ::close(fd);
}

bool write_all(int fd, const uint8_t* bytes, size_t count) {
    while (count > 0) {
        ssize_t n = ::write(fd, bytes, count);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return false;
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

void sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A failure of the system in a player's words.
std::string words_for(int error) {
    switch (error) {
    case EACCES:
    case EPERM: return "permission denied";
    case EROFS: return "read-only file system";
    case ENOSPC: return "disk full";
    case EDQUOT: return "disk quota exceeded";
    case EFBIG: return "file too large";
    case EISDIR: return "it is a folder";
    case ENOENT: return "its folder is missing";
    case ENOTDIR: return "its folder is not a folder";
    case ELOOP: return "it is a link";
    case EIO: return "disk error";
    default: break;
    }
    std::string text = std::strerror(error);
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

// What lies at a name in place of a writable file, in a player's words.
std::string words_for_kind(mode_t mode) {
    if (S_ISLNK(mode)) return "a link is in its place";
    if (S_ISDIR(mode)) return "a folder is in its place";
    if (!S_ISREG(mode)) return "something other than a file is in its place";
    return "read-only file";
}

}  // namespace

DosFiles::DosFiles() {
    fds_.fill(-1);
    // A write past a file-size limit fails like a full disk instead of
    // ending the program, so a store can fail and the game go on.
    std::signal(SIGXFSZ, SIG_IGN);
}

DosFiles::~DosFiles() {
    for (size_t i = 0; i < fds_.size(); ++i)
        if (fds_[i] >= 0) close(static_cast<uint16_t>(i + 5));
}

void DosFiles::set_folder(std::filesystem::path folder) {
    folder_ = std::move(folder);
    saves_folder_ = folder_;
    written_.clear();
    split_ = false;
    remove_stale_temporaries();
}

void DosFiles::set_folders(std::filesystem::path data, std::filesystem::path saves, std::vector<std::string> written) {
    folder_ = std::move(data);
    saves_folder_ = std::move(saves);
    written_ = std::move(written);
    split_ = true;
    remove_stale_temporaries();
}

namespace {

std::string reason(const std::string& what, const std::filesystem::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

// The nearest folder at or above `path` that exists, or `path` itself when
// something other than "not there" stops the search.
std::filesystem::path existing_ancestor(std::filesystem::path path, int& error) {
    struct stat st {};
    for (;;) {
        if (::stat(path.c_str(), &st) == 0) return error = 0, path;
        if (errno != ENOENT) return error = errno, path;
        auto parent = path.parent_path();
        if (parent.empty() || parent == path) return error = 0, std::filesystem::path(".");
        path = parent;
    }
}

}  // namespace

std::optional<std::string> DosFiles::saves_folder_problem() const {
    if (!split_) return std::nullopt;
    if (saves_folder_.empty()) return "there is no folder for them";
    int error = 0;
    auto base = existing_ancestor(saves_folder_, error);
    if (error) return reason("cannot make", saves_folder_, error);
    struct stat st {};
    if (::stat(base.c_str(), &st) != 0) return reason("cannot make", saves_folder_, errno);
    if (!S_ISDIR(st.st_mode)) return base.string() + " is not a folder";
    if (::access(base.c_str(), W_OK | X_OK) != 0)
        return reason(base == saves_folder_ ? "cannot write to" : "cannot make", saves_folder_, errno);
    return std::nullopt;
}

void DosFiles::warn_saves_lost(const std::string& why) {
    if (saves_warned_) return;
    saves_warned_ = true;
    std::string line = saves_lost_line_ ? saves_lost_line_(why) : "the files written will not be kept: " + why;
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool make_private_folders(const std::filesystem::path& folder, std::string* why) {
    auto failed = [&](const std::filesystem::path& at, int error) {
        if (why) *why = reason("cannot make", at, error);
        return false;
    };
    int error = 0;
    auto base = existing_ancestor(folder, error);
    if (error) return failed(folder, error);
    if (base == folder) return true;  // there already (a folder, or a link to one)
    // Each missing folder from the top down, for its owner only.
    std::vector<std::filesystem::path> missing;
    for (auto p = folder; p != base && !p.empty(); p = p.parent_path()) missing.push_back(p);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return failed(*it, errno);
    return true;
}

bool DosFiles::make_saves_folder() {
    if (!split_) return true;
    if (saves_folder_.empty()) return warn_saves_lost("there is no folder for them"), false;
    std::string why;
    if (!make_private_folders(saves_folder_, &why)) return warn_saves_lost(why), false;
    return true;
}

void DosFiles::remove_stale_temporaries() const {
    if (saves_folder_.empty()) return;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(saves_folder_, ec), end; !ec && it != end; it.increment(ec)) {
        if (!is_temporary_name(it->path().filename().string(), allowed_)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) remove_if_abandoned(it->path());
    }
}

std::nullopt_t DosFiles::fail(uint16_t code) {
    last_error_ = code;
    return std::nullopt;
}

std::nullopt_t DosFiles::fail(uint16_t code, std::string reason) {
    last_reason_ = std::move(reason);
    return fail(code);
}

void DosFiles::not_saved(std::string_view name, std::string_view reason) {
    if (not_saved_) not_saved_(name, reason);
}

void DosFiles::set_allowed_names(std::vector<std::string> names) { allowed_ = std::move(names); }

std::optional<std::filesystem::path> DosFiles::path_of(std::string_view name) const {
    // A DOS name here is exactly two characters, and only declared names pass:
    // no separator, dot or drive can reach the host's file system.
    if (name.size() != 2) return std::nullopt;
    if (std::find(allowed_.begin(), allowed_.end(), name) == allowed_.end()) return std::nullopt;
    if (!is_written(name)) return folder_ / std::string(name);
    if (saves_folder_.empty()) return std::nullopt;
    return saves_folder_ / std::string(name);
}

bool DosFiles::is_written(std::string_view name) const {
    return std::find(written_.begin(), written_.end(), name) != written_.end();
}

std::optional<uint16_t> DosFiles::add_handle(int fd, std::filesystem::path temporary) {
    for (size_t i = 0; i < fds_.size(); ++i) {
        if (fds_[i] < 0) {
            fds_[i] = fd;
            temporaries_[i] = std::move(temporary);
            return static_cast<uint16_t>(i + 5);  // DOS hands out 5 and up
        }
    }
    ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return fail(4);  // too many open files
}

int DosFiles::fd_of(uint16_t handle) const {
    if (handle < 5 || handle - 5u >= fds_.size()) return -1;
    return fds_[handle - 5];
}

std::optional<uint16_t> DosFiles::open(std::string_view name) {
    auto path = path_of(name);
    if (!path) return fail(error_file_not_found);
    int fd = ::open(path->c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // A read-only data file still opens for reading.
        fd = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) return fail(errno == ENOENT ? error_file_not_found : error_access_denied, words_for(errno));
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(error_access_denied, S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file");
    }
    auto handle = add_handle(fd);
    if (handle) ++opens_;
    return handle;
}

std::optional<uint16_t> DosFiles::create_temporary(std::string_view name) {
    auto path = path_of(name);
    if (!path) return fail(error_file_not_found);
    // With two folders only the player's own files are ever written.
    if (split_ && !is_written(name)) return fail(error_access_denied, "it is one of the game's own files");
    auto refused = [&](std::string reason) {
        not_saved(name, reason);
        return fail(error_access_denied, std::move(reason));
    };
    if (!make_saves_folder()) return refused("the saves folder cannot be made");
    std::filesystem::path made;
    int fd = create_unique(path->parent_path(), name, made);
    if (fd < 0) return refused(words_for(errno));
    last_reason_.clear();
    return add_handle(fd, std::move(made));
}

bool DosFiles::commit(uint16_t handle, std::string_view name) {
    int fd = fd_of(handle);
    auto path = path_of(name);
    if (fd < 0 || temporaries_[handle - 5].empty()) return fail(6), false;  // invalid handle
    std::filesystem::path temporary = temporaries_[handle - 5];
    bool ok = path.has_value();
    uint16_t code = error_file_not_found;
    if (ok) {
        // Only a writable regular file is replaced; the new file keeps its
        // permissions. A file made read-only stays as it is.
        struct stat st {};
        if (::lstat(path->c_str(), &st) == 0) {
            ok = S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR);
            if (!ok) last_reason_ = words_for_kind(st.st_mode);
            if (ok && ::fchmod(fd, st.st_mode & 07777) != 0) ok = false, last_reason_ = words_for(errno);
            code = error_access_denied;
        } else if (errno != ENOENT) {
            ok = false;
            last_reason_ = words_for(errno);
            code = error_access_denied;
        }
    } else {
        last_reason_ = "it is not one of the game's files";
    }
    // The bytes reach the disk before the name points at them.
    if (ok && ::fsync(fd) != 0) ok = false, code = error_write_fault, last_reason_ = words_for(errno);
    if (ok && ::rename(temporary.c_str(), path->c_str()) != 0)
        ok = false, code = error_access_denied, last_reason_ = words_for(errno);
    if (ok) {
        temporaries_[handle - 5].clear();
        sync_folder(path->parent_path());
    }
    close(handle);
    if (!ok) last_error_ = code;
    if (ok && saved_) saved_(name);
    return ok;
}

bool DosFiles::seek(uint16_t handle, uint32_t offset) {
    int fd = fd_of(handle);
    return fd >= 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<uint16_t> DosFiles::read(uint16_t handle, std::span<uint8_t> into) {
    int fd = fd_of(handle);
    if (fd < 0) return fail(6);
    size_t done = 0;
    while (done < into.size()) {
        ssize_t n = ::read(fd, into.data() + done, into.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(error_access_denied, words_for(errno));
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<uint16_t>(done);
}

std::optional<uint16_t> DosFiles::write(uint16_t handle, std::span<const uint8_t> from) {
    int fd = fd_of(handle);
    if (fd < 0) return fail(6);
    // With a file-size limit the write fails (EFBIG) rather than signalling.
    if (!write_all(fd, from.data(), from.size())) return fail(error_write_fault, words_for(errno));
    return static_cast<uint16_t>(from.size());
}

bool DosFiles::close(uint16_t handle) {
    int fd = fd_of(handle);
    if (fd < 0) return fail(6), false;
    fds_[handle - 5] = -1;
    bool ok = ::close(fd) == 0;
    // A temporary closed without its commit is thrown away: its store failed.
    auto& temporary = temporaries_[handle - 5];
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        // The temporary of NAME is ".NAME-xxxxxx".
        std::string name = temporary.filename().string().substr(1, 2);
        temporary.clear();
        not_saved(name, last_reason_.empty() ? "write error" : last_reason_);
    }
    if (!ok) last_error_ = error_write_fault;
    return ok;
}

std::optional<uint32_t> DosFiles::size(uint16_t handle) {
    int fd = fd_of(handle);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return fail(6);
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), UINT32_MAX));
}

bool DosFiles::keep_unusable(std::string_view name) {
    auto path = path_of(name);
    if (!path || (split_ && !is_written(name))) return false;
    std::filesystem::path kept = path->parent_path() / (std::string(name) + ".bad");
    std::filesystem::path temporary;
    // A second name for the same bytes, put in place atomically; where the
    // file system has no links, a copy.
    bool ok = false;
    int fd = create_unique(path->parent_path(), name, temporary);
    if (fd < 0) return false;
    ::close(fd);
    ::unlink(temporary.c_str());
    struct stat st {};
    if (::link(path->c_str(), temporary.c_str()) == 0) {
        ok = true;
    } else if (::lstat(path->c_str(), &st) == 0 && st.st_size > largest_copy) {
        // Too large to copy: moved aside, as the new file follows at once.
        ok = S_ISREG(st.st_mode) && ::rename(path->c_str(), temporary.c_str()) == 0;
    } else {
        int from = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        int to = from < 0 ? -1 : create_unique(path->parent_path(), name, temporary);
        ok = to >= 0;
        std::array<uint8_t, 4096> chunk;
        for (ssize_t n; ok && (n = ::read(from, chunk.data(), chunk.size())) != 0;)
            ok = n > 0 ? write_all(to, chunk.data(), static_cast<size_t>(n)) : errno == EINTR;
        ok = ok && ::fsync(to) == 0;
        if (from >= 0) ::close(from);
        if (to >= 0) ::close(to);
    }
    ok = ok && ::rename(temporary.c_str(), kept.c_str()) == 0;
    // A rename onto another link of the same file does nothing, so the
    // temporary may still be there.
    ::unlink(temporary.c_str());
    if (!ok) return false;
    sync_folder(path->parent_path());
    // Said once a run for each file, however often it is kept again.
    if (std::find(kept_.begin(), kept_.end(), name) == kept_.end()) {
        kept_.emplace_back(name);
        std::fprintf(stderr, "hideout: %s could not be used; it is kept as %s\n", path->c_str(), kept.c_str());
    }
    return true;
}

unsigned DosFiles::open_count() const {
    return static_cast<unsigned>(std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; }));
}

}  // namespace pc
