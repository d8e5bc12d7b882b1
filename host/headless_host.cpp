#include "host/headless_host.h"

namespace host {

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> script, HeadlessOutputs outputs)
    : events_(script.begin(), script.end()), outputs_(std::move(outputs)) {}

void HeadlessHost::run_dumps(const pc::Pc& pc) {
    while (!events_.empty() && events_.front().kind == ScriptEvent::Kind::dump) {
        if (outputs_.dump) outputs_.dump(pc, events_.front().path);
        events_.pop_front();
    }
}

void HeadlessHost::end_of_script(const pc::Pc& pc) {
    finish(pc);
    throw pc::ProgramExit{0};
}

void HeadlessHost::finish(const pc::Pc& pc) {
    if (finished_) return;
    finished_ = true;
    if (outputs_.finish) outputs_.finish(pc);
}

bool HeadlessHost::key_waiting(pc::Pc& pc) {
    for (;;) {
        run_dumps(pc);
        if (events_.empty()) end_of_script(pc);
        ScriptEvent& next = events_.front();
        if (next.kind == ScriptEvent::Kind::key) return true;
        if (next.kind == ScriptEvent::Kind::wait) {
            if (next.polls == 0) {
                events_.pop_front();
                continue;
            }
            --next.polls;
            return false;
        }
    }
}

uint8_t HeadlessHost::read_key(pc::Pc& pc) {
    // The BIOS read blocks until a key comes; a script without one left ends.
    while (!key_waiting(pc)) {
    }
    uint8_t key = events_.front().key;
    events_.pop_front();
    return key;
}

}  // namespace host
