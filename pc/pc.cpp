/*
 * Carries out the PC's services for the game: port reads and writes, video mode and palette calls,
 * key polls and reads, delays, printing and termination. Services that alter the picture raise a
 * generation number, and the waiting services compare it with the last one presented, so the host
 * is shown a changed picture before the game waits. Port writes and BIOS video calls are also
 * logged as they arrive, before they take effect.
 */
#include "pc/pc.h"

#include "pc/display.h"

#include <cstdio>
#include <iostream>

namespace pc {

std::optional<MachineKind> parse_machine_kind(std::string_view name) {
    if (name == "cga") return MachineKind::cga;
    if (name == "pcjr") return MachineKind::pcjr;
    if (name == "hercules") return MachineKind::hercules;
    if (name == "mda") return MachineKind::mda;
    return std::nullopt;
}

std::string_view machine_kind_name(MachineKind kind) {
    switch (kind) {
    case MachineKind::cga: return "cga";
    case MachineKind::pcjr: return "pcjr";
    case MachineKind::hercules: return "hercules";
    case MachineKind::mda: return "mda";
    }
    // Reached only if kind holds a value outside the enumeration.
    return "cga";
}

namespace {
bool monochrome(MachineKind kind) { return monochrome_card(kind); }

// The Hercules card's vertical retrace, seen through bit 7 of the status
// port: a frame lasts this many status reads, of which the last part is retrace.
constexpr uint32_t frame_reads = 1000;
constexpr uint32_t retrace_reads = 60;
}  // namespace

Pc::Pc(MachineKind kind, Host* host)
    : kind_(kind),
      host_(host),
      colour_memory_(65536, 0),
      hercules_memory_(65536, 0),
      video_mode_(monochrome(kind) ? 7 : 3) {
    set_host(host);
}

void Pc::set_host(Host* host) {
    host_ = host;
    // The listeners keep the raw host pointer, so the host must outlive them or be replaced here
    // first; a null host clears both.
    if (host) files_.set_saved_listener([host](std::string_view name) { host->file_saved(name); });
    else files_.set_saved_listener(nullptr);
    if (host)
        files_.set_not_saved_listener(
            [host](std::string_view name, std::string_view reason) { host->file_not_saved(name, reason); });
    else files_.set_not_saved_listener(nullptr);
}

uint8_t Pc::in(uint16_t port) {
    if (port == 0x3BA) {
        // Only a Hercules card has a vertical retrace bit that moves.
        if (kind_ != MachineKind::hercules) return 0x00;
        // Time is counted in reads, not in clock ticks: of each 1000 reads, phases 0 to 939 return
        // 0 and 940 to 999 return 0x80, so a loop waiting for either state comes to an end.
        uint32_t phase = status_reads_++ % frame_reads;
        return phase >= frame_reads - retrace_reads ? 0x80 : 0x00;
    }
    // There are 18 registers, so an index of 18 or more reads as 0xFF, and a write to it changes
    // no register.
    if (port == 0x3B5) return crtc_index_ < crtc_.size() ? crtc_[crtc_index_] : 0xFF;
    return 0xFF;
}

void Pc::out(uint16_t port, uint8_t value) {
    port_writes_.push_back({port, value});
    switch (port) {
    case 0x3B4: crtc_index_ = value; break;
    case 0x3B5:
        if (crtc_index_ < crtc_.size()) crtc_[crtc_index_] = value;
        break;
    case 0x3B8:
        hercules_mode_ = value;
        // The mode bits decide whether graphics are shown, so the picture counts as changed even
        // though no video memory was written.
        touch_video();
        break;
    case 0x3BF: hercules_config_ = value; break;
    default: break;
    }
}

bool Pc::hercules_graphics_shown() const {
    // Both bits are needed: 0x0A shows graphics, 0x08 alone does not.
    return kind_ == MachineKind::hercules && (hercules_mode_ & 0x02) && (hercules_mode_ & 0x08);
}

uint8_t Pc::bios_video_mode() {
    bios_calls_.push_back({0x0F, video_mode_, 0});
    return video_mode_;
}

void Pc::bios_set_video_mode(uint8_t mode) {
    bios_calls_.push_back({0x00, mode, 0});
    video_mode_ = mode;
    // Setting a mode blanks the colour adapter's memory.
    if (!monochrome(kind_)) std::fill(colour_memory_.begin(), colour_memory_.begin() + colour_bytes, 0);
    if (mode == 4) {
        palette_ = 0;
        background_ = 0;
    }
    touch_video();
}

void Pc::bios_set_palette(uint8_t subfunction, uint8_t value) {
    bios_calls_.push_back({0x0B, subfunction, value});
    // Only the low bit picks the palette, and the background keeps five bits, so 0x2F is stored as
    // 0x0F. Other subfunctions are logged but set neither.
    if (subfunction == 1) palette_ = value & 1;
    else if (subfunction == 0) background_ = value & 0x1F;
    touch_video();
}

uint8_t Pc::model_byte() const {
    return kind_ == MachineKind::pcjr ? 0xFD : 0xFF;
}

void Pc::present_if_changed() {
    // The presented generation starts with all bits set, so the first wait presents the picture
    // even if nothing was drawn.
    if (!host_ || presented_generation_ == video_generation_) return;
    presented_generation_ = video_generation_;
    keyboard_.mark_busy();
    host_->present(*this);
}

bool Pc::bios_key_waiting() {
    ++key_polls_;
    present_if_changed();
    return keyboard_.poll(*this, host_);
}

uint8_t Pc::bios_read_key() {
    present_if_changed();
    auto key = keyboard_.read(*this, host_);
    // Without a host and a key, nothing would ever come.
    if (!key) dos_terminate(0);
    return *key;
}

void Pc::delay(unsigned units) {
    ++delays_asked_;
    if (!host_) return;
    present_if_changed();
    keyboard_.mark_busy();
    host_->delay(*this, units);
}

void Pc::dos_print(std::string_view text) {
    // The '$' ends the text and is not printed: "Hi$x" prints "Hi". Without one, the whole text is
    // printed.
    auto end = text.find('$');
    std::string_view shown = text.substr(0, end);
    printed_.append(shown);
    std::fwrite(shown.data(), 1, shown.size(), stdout);
    std::fflush(stdout);
}

void Pc::dos_terminate(int status) {
    // Leaving by exception unwinds the game's calls, running their destructors on the way to the
    // handler.
    throw ProgramExit{status};
}

}  // namespace pc
