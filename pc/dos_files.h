// The DOS file services on the real files of the DOS current directory, and
// the making of the player's private folders.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Makes `folder` and every missing folder above it, each readable by its
// owner only, as the base directory rules ask of the player's folders.
// True when the folder is there afterwards (or a link to one); otherwise
// `why`, when given, says which folder could not be made and why.
bool make_private_folders(const std::filesystem::path& folder, std::string* why = nullptr);

// DOS file services on real files of one folder, the DOS current directory.
// Only the names that the game declares reach the disk; any other name fails
// like a missing file, so nothing can name a path outside the folder. A store
// goes into a temporary of its own and replaces the file only when all of it
// is on the disk, so a crash or a full disk leaves the old file or the new
// one, never a mix. Each temporary is locked while it is open, and setting
// the folder removes only those nobody holds: the ones a crash left behind,
// not those of another copy of the program saving into the same folder.
class DosFiles {
public:
    DosFiles();
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // One folder for every file, read and written, as on a single disk.
    void set_folder(std::filesystem::path folder);
    // Two folders behind the one current directory: the names in `written`
    // (the files the program writes, with their temporaries) resolve in
    // `saves`, every other name in `data`, which is only ever read. The saves
    // folder is made, with its missing parents, readable by its owner only,
    // on the first write; it may be a symbolic link to a folder, but the
    // files in it are never followed as links.
    void set_folders(std::filesystem::path data, std::filesystem::path saves, std::vector<std::string> written);
    const std::filesystem::path& folder() const { return folder_; }
    const std::filesystem::path& saves_folder() const { return saves_folder_; }
    // Told the name of every file that a commit() replaced.
    void set_saved_listener(std::function<void(std::string_view name)> listener) { saved_ = std::move(listener); }
    // Told the name of every file a store could not replace, and why ("read-only
    // file", "disk full"); the old file is then as it was.
    using NotSavedListener = std::function<void(std::string_view name, std::string_view reason)>;
    void set_not_saved_listener(NotSavedListener listener) { not_saved_ = std::move(listener); }
    // Tells the listener that `name` was not stored, for a caller that gave
    // up on a store before it began.
    void not_saved(std::string_view name, std::string_view reason);
    void set_allowed_names(std::vector<std::string> names);
    // Why the saves folder cannot be made or written, if it cannot; nothing
    // is made. Always empty with one folder.
    std::optional<std::string> saves_folder_problem() const;
    // Says once on standard error that the files written to the saves folder
    // will not be kept, and why, in the line `saves_lost_line` makes (the
    // program's entry gives its own); later calls, and failures to make the
    // folder, say nothing more.
    void warn_saves_lost(const std::string& why);
    void set_saves_lost_line(std::function<std::string(const std::string& why)> line) { saves_lost_line_ = std::move(line); }

    // Function 3Dh, access mode 2: open an existing file for reading and writing.
    std::optional<uint16_t> open(std::string_view name);
    // Function 5Ah: create a file of a fresh, unique name beside `name`, for a
    // store that replaces `name` with it. Nothing already in the folder is
    // followed, truncated or reused. The handle ends in commit(), or in
    // close(), which throws the file away.
    std::optional<uint16_t> create_temporary(std::string_view name);
    // Makes the temporary `handle` durable and puts it in place of `name`,
    // then closes it. Refused (and the temporary thrown away) when `name` is
    // something other than a writable regular file, such as a file the
    // player made read-only, a link or a folder.
    bool commit(uint16_t handle, std::string_view name);
    // Function 42h, method 0: move the file pointer from the start.
    bool seek(uint16_t handle, uint32_t offset);
    // Function 3Fh: read up to into.size() bytes; the count actually read.
    std::optional<uint16_t> read(uint16_t handle, std::span<uint8_t> into);
    // Function 40h: write the bytes; the count written. Fails, as on a full
    // disk, when not every byte could be written.
    std::optional<uint16_t> write(uint16_t handle, std::span<const uint8_t> from);
    // Function 3Eh.
    bool close(uint16_t handle);
    // The size of an open file, for callers that must tell a short file;
    // sizes beyond 32 bits read as the largest.
    std::optional<uint32_t> size(uint16_t handle);
    // Function 59h: the DOS error code of the last failure.
    static constexpr uint16_t error_file_not_found = 2;
    static constexpr uint16_t error_access_denied = 5;
    static constexpr uint16_t error_write_fault = 0x1D;
    uint16_t last_error() const { return last_error_; }
    // The last failure in words, for the player: "permission denied",
    // "disk full", "it is a folder".
    const std::string& last_reason() const { return last_reason_; }

    // Keeps a copy of `name` that the game could not use beside it, as
    // "NAME.bad" (replacing an older copy), before the game writes a new
    // `name`, and says so on standard error. True when the copy was kept.
    bool keep_unusable(std::string_view name);

    unsigned opens() const { return opens_; }   // successful opens, for tests
    unsigned open_count() const;                // files open right now

private:
    std::optional<std::filesystem::path> path_of(std::string_view name) const;
    std::optional<uint16_t> add_handle(int fd, std::filesystem::path temporary = {});
    int fd_of(uint16_t handle) const;
    void remove_stale_temporaries() const;
    std::nullopt_t fail(uint16_t code);
    std::nullopt_t fail(uint16_t code, std::string reason);
    void store_failed(uint16_t handle);

    bool make_saves_folder();
    bool is_written(std::string_view name) const;

    std::filesystem::path folder_ = ".";
    std::filesystem::path saves_folder_ = ".";
    std::vector<std::string> written_;   // the names that live in saves_folder_
    bool split_ = false;                 // two folders: make saves_folder_ on the first write
    bool saves_warned_ = false;
    std::function<std::string(const std::string&)> saves_lost_line_;
    std::vector<std::string> allowed_;
    std::array<int, 8> fds_;
    std::function<void(std::string_view)> saved_;
    NotSavedListener not_saved_;
    std::string last_reason_;
    std::array<std::filesystem::path, 8> temporaries_;  // per handle, empty for a plain file
    uint16_t last_error_ = 0;
    std::vector<std::string> kept_;  // names keep_unusable has spoken of
    unsigned opens_ = 0;
};

}  // namespace pc
