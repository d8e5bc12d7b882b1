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

#include "pc/bios_keyboard.h"
#include "pc/dos_files.h"
#include "pc/picture_notes.h"
#include "pc/text_cells.h"

namespace pc {

enum class MachineKind { cga, pcjr, hercules, mda };

std::optional<MachineKind> parse_machine_kind(std::string_view name);
std::string_view machine_kind_name(MachineKind kind);

// Thrown by the DOS terminate service; the program's entry catches it and
// returns the status to the operating system.
struct ProgramExit {
    int status;
};

class Pc;

// What the front end supplies behind the BIOS keyboard, the passing of real
// time and the monitor (pc/bios_keyboard.h says how keys come in). A machine
// without a host has no clock, and no keys but those pushed into its
// keyboard.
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
    // At a keyboard poll: take in what came (push keys into pc.keyboard()).
    // True when the front end acted on something, so that the poll answers
    // at once instead of sleeping.
    virtual bool service(Pc& pc) { (void)pc; return false; }
    // The game waits for a key and nothing happened since its last poll:
    // sleep until a key was pushed or the front end has something to do, at
    // most `limit_ms`, taking in what came. Returns the milliseconds slept.
    virtual uint64_t sleep(Pc& pc, unsigned limit_ms) { (void)pc; (void)limit_ms; return 0; }
    // Keys that answer every poll themselves (a key script), or nothing.
    virtual KeySource* key_source() { return nullptr; }
    // Real time passing for `units` picture delay units (delay_unit_ms each).
    virtual void delay(Pc& pc, unsigned units) { (void)pc; (void)units; }
    // A file of the DOS folder was written whole and now holds its new
    // bytes (a save, the high scores): a front end may tell the player.
    virtual void file_saved(std::string_view name) { (void)name; }
    // A store of a file of the DOS folder failed and the file holds its old
    // bytes; `reason` says why in a few words ("read-only file", "disk full").
    virtual void file_not_saved(std::string_view name, std::string_view reason) { (void)name, (void)reason; }
};

// A host in front of another (a narrator, one side of a shared game): it
// hands every call on to the host it wraps, and a wrapper overrides only
// what it changes.
class ForwardingHost : public Host {
public:
    explicit ForwardingHost(Host& inner) : inner_(inner) {}
    void present(const Pc& pc) override { inner_.present(pc); }
    bool service(Pc& pc) override { return inner_.service(pc); }
    uint64_t sleep(Pc& pc, unsigned limit_ms) override { return inner_.sleep(pc, limit_ms); }
    KeySource* key_source() override { return inner_.key_source(); }
    void delay(Pc& pc, unsigned units) override { inner_.delay(pc, units); }
    void file_saved(std::string_view name) override { inner_.file_saved(name); }
    void file_not_saved(std::string_view name, std::string_view reason) override { inner_.file_not_saved(name, reason); }

protected:
    Host& inner_;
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
    // Inline: every drawing primitive asks for its card's memory.
    uint8_t* video(uint16_t segment) {
        return segment == hercules_segment ? hercules_memory_.data() : colour_memory_.data();
    }
    const uint8_t* video(uint16_t segment) const {
        return segment == hercules_segment ? hercules_memory_.data() : colour_memory_.data();
    }
    // Bumped by every service that changes what the monitor shows; drawing code
    // calls touch_video() after writing video memory.
    void touch_video() { ++video_generation_; }
    uint64_t video_generation() const { return video_generation_; }
    // Which character the console drew in which text cell, for front ends
    // that read the screen's text.
    TextCells& text_cells() { return text_cells_; }
    const TextCells& text_cells() const { return text_cells_; }
    // What the game drew over its pictures, for front ends that say what
    // the picture shows.
    PictureNotes& picture_notes() { return picture_notes_; }
    const PictureNotes& picture_notes() const { return picture_notes_; }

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

    // BIOS keyboard services (int 16h), on the keyboard's buffer.
    Keyboard& keyboard() { return keyboard_; }
    const Keyboard& keyboard() const { return keyboard_; }
    bool bios_key_waiting();
    uint8_t bios_read_key();
    uint64_t key_polls() const { return key_polls_; }
    // The video generation last handed to Host::present.
    uint64_t presented_generation() const { return presented_generation_; }

    // The picture delay: real time passes for `units` delay units. Every
    // call is counted, with a host or without.
    void delay(unsigned units);
    uint64_t delays_asked() const { return delays_asked_; }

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
    TextCells text_cells_;
    PictureNotes picture_notes_;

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

    Keyboard keyboard_;
    uint64_t key_polls_ = 0;
    uint64_t delays_asked_ = 0;
    uint64_t presented_generation_ = ~uint64_t{0};
    DosFiles files_;
    std::string printed_;
};

}  // namespace pc
