// The stand-in for the PC the game was written for: video memory of the two
// display cards, the I/O ports of the Hercules card, the BIOS video and
// keyboard services, the machine model byte in ROM, and the DOS file, print
// and terminate services. It knows nothing of the game; the game reaches the
// platform only through this record.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

enum class MachineKind { cga, pcjr, hercules, mda };

std::optional<MachineKind> parse_machine_kind(std::string_view name);
std::string_view machine_kind_name(MachineKind kind);

// Makes `folder` and every missing folder above it, each readable by its
// owner only, as the base directory rules ask of the player's folders.
// True when the folder is there afterwards (or a link to one); otherwise
// `why`, when given, says which folder could not be made and why.
bool make_private_folders(const std::filesystem::path& folder, std::string* why = nullptr);

// Thrown by the DOS terminate service; the program's entry catches it and
// returns the status to the operating system.
struct ProgramExit {
    int status;
};

class Pc;

// What the front end supplies behind the BIOS keyboard, the passing of real
// time and the monitor. A machine without a host has no keys and no clock.
//
// The PC calls present() whenever the game waits (a keyboard test, a key read,
// a picture delay) and the picture has changed since the last call, just
// before the wait itself; the host reads what to show with
// pc::displayed_image (pc/display.h). A host that shows nothing ignores it.
class Host {
public:
    virtual ~Host() = default;
    // The picture changed: show pc::displayed_image(pc).
    virtual void present(const Pc& pc) { (void)pc; }
    // BIOS keyboard test (int 16h, function 01h): is a key waiting?
    virtual bool key_waiting(Pc& pc) = 0;
    // BIOS keyboard read (int 16h, function 00h): the ASCII code of the next
    // key, 0 for keys without one. Blocks until a key is there.
    virtual uint8_t read_key(Pc& pc) = 0;
    // Real time passing for `units` picture delay units (about 73 ms each).
    virtual void delay(Pc& pc, unsigned units) { (void)pc; (void)units; }
    // A file of the DOS folder was written whole and now holds its new
    // bytes (a save, the high scores): a front end may tell the player.
    virtual void file_saved(std::string_view name) { (void)name; }
};

struct PortWrite {
    uint16_t port;
    uint8_t value;
};

struct BiosVideoCall {
    uint8_t service;  // 0x00 set mode, 0x0B palette, 0x0F read mode
    uint8_t a;        // AL (mode) or BH (palette subfunction)
    uint8_t b;        // BL (palette value)
};

// DOS file services on real files of one folder, the DOS current directory.
// Only the names that the game declares reach the disk; any other name fails
// like a missing file, so nothing can name a path outside the folder. A store
// goes into a temporary of its own and replaces the file only when all of it
// is on the disk, so a crash or a full disk leaves the old file or the new
// one, never a mix; temporaries a crash left behind are removed when the
// folder is set.
class DosFiles {
public:
    DosFiles();
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // One folder for every file, read and written: the old game's disk.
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
    void set_allowed_names(std::vector<std::string> names);
    // Why the saves folder cannot be made or written, if it cannot; nothing
    // is made. Always empty with one folder.
    std::optional<std::string> saves_folder_problem() const;
    // Says once on standard error that saves and high scores will not be
    // kept, and why; later calls, and failures to make the folder, say
    // nothing more.
    void warn_saves_lost(const std::string& why);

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

    bool make_saves_folder();
    bool is_written(std::string_view name) const;

    std::filesystem::path folder_ = ".";
    std::filesystem::path saves_folder_ = ".";
    std::vector<std::string> written_;   // the names that live in saves_folder_
    bool split_ = false;                 // two folders: make saves_folder_ on the first write
    bool saves_warned_ = false;
    std::vector<std::string> allowed_;
    std::array<int, 8> fds_;
    std::function<void(std::string_view)> saved_;
    std::array<std::filesystem::path, 8> temporaries_;  // per handle, empty for a plain file
    uint16_t last_error_ = 0;
    std::vector<std::string> kept_;  // names keep_unusable has spoken of
    unsigned opens_ = 0;
};

class Pc {
public:
    explicit Pc(MachineKind kind = MachineKind::cga, Host* host = nullptr);

    MachineKind kind() const { return kind_; }
    void set_host(Host* host);
    Host* host() const { return host_; }

    // Video memory. Each card's memory is backed by a whole 64 KB segment, so
    // every 16-bit offset is a valid address; the cards show only their first
    // 16 KB (colour adapter, segment 0xB800) or 32 KB (Hercules page 0,
    // segment 0xB000). Any other segment reads as the colour adapter's.
    static constexpr uint16_t colour_segment = 0xB800;
    static constexpr uint16_t hercules_segment = 0xB000;
    static constexpr size_t colour_bytes = 16384;
    static constexpr size_t hercules_bytes = 32768;
    uint8_t* video(uint16_t segment);
    const uint8_t* video(uint16_t segment) const;
    // Bumped by every service that changes what the monitor shows; drawing code
    // calls touch_video() after writing video memory.
    void touch_video() { ++video_generation_; }
    uint64_t video_generation() const { return video_generation_; }

    // I/O ports. Writes are recorded for tests.
    uint8_t in(uint16_t port);
    void out(uint16_t port, uint8_t value);
    const std::vector<PortWrite>& port_writes() const { return port_writes_; }

    // Hercules card registers as the ports left them.
    uint8_t hercules_mode_control() const { return hercules_mode_; }
    uint8_t hercules_config() const { return hercules_config_; }
    const std::array<uint8_t, 18>& hercules_crtc() const { return crtc_; }
    bool hercules_graphics_shown() const;

    // BIOS video services (int 10h). Calls are recorded for tests.
    uint8_t bios_video_mode();                          // service 0Fh
    void bios_set_video_mode(uint8_t mode);             // service 00h
    void bios_set_palette(uint8_t subfunction, uint8_t value);  // service 0Bh
    const std::vector<BiosVideoCall>& bios_video_calls() const { return bios_calls_; }
    uint8_t current_video_mode() const { return video_mode_; }
    uint8_t cga_palette() const { return palette_; }
    uint8_t cga_background() const { return background_; }

    // The machine model byte in the BIOS ROM at F000:FFFE.
    uint8_t model_byte() const;

    // BIOS keyboard services (int 16h). Without a host no key ever waits.
    bool bios_key_waiting();
    uint8_t bios_read_key();
    uint64_t key_polls() const { return key_polls_; }
    // The video generation last handed to Host::present.
    uint64_t presented_generation() const { return presented_generation_; }

    // The picture delay: real time passes for `units` delay units.
    void delay(unsigned units);

    // DOS services.
    DosFiles& files() { return files_; }
    void dos_print(std::string_view dollar_terminated);  // function 09h
    [[noreturn]] void dos_terminate(int status);          // int 20h / function 4Ch
    const std::string& printed() const { return printed_; }

private:
    MachineKind kind_;
    Host* host_;
    std::vector<uint8_t> colour_memory_;
    std::vector<uint8_t> hercules_memory_;
    uint64_t video_generation_ = 0;

    std::vector<PortWrite> port_writes_;
    uint8_t hercules_mode_ = 0;
    uint8_t hercules_config_ = 0;
    uint8_t crtc_index_ = 0;
    std::array<uint8_t, 18> crtc_{};
    uint32_t status_reads_ = 0;

    std::vector<BiosVideoCall> bios_calls_;
    uint8_t video_mode_;
    uint8_t palette_ = 0;
    uint8_t background_ = 0;

    // Hands the picture to the host when it changed since it was last shown.
    void present_if_changed();

    uint64_t key_polls_ = 0;
    uint64_t presented_generation_ = ~uint64_t{0};
    DosFiles files_;
    std::string printed_;
};

}  // namespace pc
