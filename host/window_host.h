// The window front end: an SDL2 window showing the video memory as the
// chosen card displays it, and the keyboard as the BIOS would give it.
#pragma once

#include <cstdint>
#include <deque>

#include "pc/pc.h"

struct Machine;

namespace host {

struct WindowOptions {
    bool integer_scale = false;
};

class WindowHost : public pc::Host {
public:
    explicit WindowHost(WindowOptions options);
    ~WindowHost() override;
    bool open(pc::MachineKind kind);
    void attach(const Machine& m) { machine_ = &m; }

    bool key_waiting(pc::Pc& pc) override;
    uint8_t read_key(pc::Pc& pc) override;
    void delay(pc::Pc& pc, unsigned units) override;

private:
    WindowOptions options_;
    const Machine* machine_ = nullptr;
    std::deque<uint8_t> keys_;
};

}  // namespace host
