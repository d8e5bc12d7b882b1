#include "host/headless_host.h"

#include "host/screen_capture.h"
#include "startup/machine.h"

namespace host {

void write_captures(const Machine& m, const CaptureFiles& files) {
    if (files.screen_text) write_text_file(screen_text_joined(m), *files.screen_text);
    if (files.screenshot) write_png(displayed_image(m), *files.screenshot);
    if (files.vram) write_vram(m, *files.vram);
}

void write_dump(const Machine& m, const std::string& path) {
    write_text_file(screen_text_joined(m), path + ".txt");
    write_png(displayed_image(m), path + ".png");
}

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> script, CaptureFiles captures)
    : events_(script.begin(), script.end()), captures_(std::move(captures)) {}

void HeadlessHost::run_dumps() {
    while (!events_.empty() && events_.front().kind == ScriptEvent::Kind::dump) {
        if (machine_) write_dump(*machine_, events_.front().path);
        events_.pop_front();
    }
}

void HeadlessHost::end_of_script() {
    finish();
    throw pc::ProgramExit{0};
}

void HeadlessHost::finish() {
    if (captured_ || !machine_) return;
    captured_ = true;
    write_captures(*machine_, captures_);
}

bool HeadlessHost::key_waiting(pc::Pc&) {
    for (;;) {
        run_dumps();
        if (events_.empty()) end_of_script();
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
