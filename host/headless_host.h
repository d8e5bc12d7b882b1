// The headless front end: keys come only from a key script, delays take no
// time, and when the script runs out the screen is written to the files
// asked for and the program ends with status 0.
#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>

#include "host/key_script.h"
#include "pc/pc.h"

struct Machine;

namespace host {

struct CaptureFiles {
    std::optional<std::filesystem::path> screen_text;
    std::optional<std::filesystem::path> screenshot;
    std::optional<std::filesystem::path> vram;
};

// Writes the files asked for, as the screen is now.
void write_captures(const Machine& m, const CaptureFiles& files);
// Writes PATH.txt and PATH.png.
void write_dump(const Machine& m, const std::string& path);

class HeadlessHost : public pc::Host {
public:
    HeadlessHost(std::vector<ScriptEvent> script, CaptureFiles captures);
    void attach(const Machine& m) { machine_ = &m; }

    bool key_waiting(pc::Pc& pc) override;
    uint8_t read_key(pc::Pc& pc) override;

    bool script_done() const { return events_.empty(); }
    // Writes the capture files unless the end of the script already did.
    void finish();

private:
    void run_dumps();
    [[noreturn]] void end_of_script();

    std::deque<ScriptEvent> events_;
    CaptureFiles captures_;
    const Machine* machine_ = nullptr;
    bool captured_ = false;
};

}  // namespace host
