#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "pc/pc.h"

namespace pc {

DosFiles::DosFiles() { fds_.fill(-1); }

DosFiles::~DosFiles() {
    for (int fd : fds_)
        if (fd >= 0) ::close(fd);
}

void DosFiles::set_folder(std::filesystem::path folder) { folder_ = std::move(folder); }

void DosFiles::set_allowed_names(std::vector<std::string> names) { allowed_ = std::move(names); }

std::optional<std::filesystem::path> DosFiles::path_of(std::string_view name) const {
    // A DOS name here is exactly two characters, and only declared names pass:
    // no separator, dot or drive can reach the host's file system.
    if (name.size() != 2) return std::nullopt;
    if (std::find(allowed_.begin(), allowed_.end(), name) == allowed_.end()) return std::nullopt;
    return folder_ / std::string(name);
}

std::optional<uint16_t> DosFiles::add_handle(int fd) {
    for (size_t i = 0; i < fds_.size(); ++i) {
        if (fds_[i] < 0) {
            fds_[i] = fd;
            return static_cast<uint16_t>(i + 5);  // DOS hands out 5 and up
        }
    }
    ::close(fd);
    return std::nullopt;
}

int DosFiles::fd_of(uint16_t handle) const {
    if (handle < 5 || handle - 5u >= fds_.size()) return -1;
    return fds_[handle - 5];
}

std::optional<uint16_t> DosFiles::open(std::string_view name) {
    auto path = path_of(name);
    if (!path) return std::nullopt;
    int fd = ::open(path->c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // A read-only data file still opens for reading.
        fd = ::open(path->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    auto handle = add_handle(fd);
    if (handle) ++opens_;
    return handle;
}

std::optional<uint16_t> DosFiles::create(std::string_view name) {
    auto path = path_of(name);
    if (!path) return std::nullopt;
    int fd = ::open(path->c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return std::nullopt;
    return add_handle(fd);
}

bool DosFiles::seek(uint16_t handle, uint32_t offset) {
    int fd = fd_of(handle);
    return fd >= 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::optional<uint16_t> DosFiles::read(uint16_t handle, std::span<uint8_t> into) {
    int fd = fd_of(handle);
    if (fd < 0) return std::nullopt;
    size_t done = 0;
    while (done < into.size()) {
        ssize_t n = ::read(fd, into.data() + done, into.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<uint16_t>(done);
}

std::optional<uint16_t> DosFiles::write(uint16_t handle, std::span<const uint8_t> from) {
    int fd = fd_of(handle);
    if (fd < 0) return std::nullopt;
    size_t done = 0;
    while (done < from.size()) {
        ssize_t n = ::write(fd, from.data() + done, from.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    return static_cast<uint16_t>(done);
}

bool DosFiles::close(uint16_t handle) {
    int fd = fd_of(handle);
    if (fd < 0) return false;
    fds_[handle - 5] = -1;
    return ::close(fd) == 0;
}

bool DosFiles::rename(std::string_view from, std::string_view to) {
    auto a = path_of(from);
    auto b = path_of(to);
    return a && b && ::rename(a->c_str(), b->c_str()) == 0;
}

bool DosFiles::remove(std::string_view name) {
    auto path = path_of(name);
    return path && ::unlink(path->c_str()) == 0;
}

std::optional<uint32_t> DosFiles::size(uint16_t handle) {
    int fd = fd_of(handle);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return std::nullopt;
    return static_cast<uint32_t>(st.st_size);
}

unsigned DosFiles::open_count() const {
    return static_cast<unsigned>(std::count_if(fds_.begin(), fds_.end(), [](int fd) { return fd >= 0; }));
}

}  // namespace pc
