#include "host/window_host.h"

#include "startup/machine.h"

namespace host {

// Placeholder until the window lands: no keys, so the program ends at once.
WindowHost::WindowHost(WindowOptions options) : options_(options) {}
WindowHost::~WindowHost() = default;
bool WindowHost::open(pc::MachineKind) { return true; }
bool WindowHost::key_waiting(pc::Pc&) { return !keys_.empty(); }
uint8_t WindowHost::read_key(pc::Pc& pc) {
    if (keys_.empty()) pc.dos_terminate(0);
    uint8_t k = keys_.front();
    keys_.pop_front();
    return k;
}
void WindowHost::delay(pc::Pc&, unsigned) {}

}  // namespace host
