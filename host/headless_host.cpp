#include "host/headless_host.h"

#include <cstdio>

namespace host {

HeadlessHost::HeadlessHost(std::vector<ScriptEvent> script, HeadlessOutputs outputs)
    : outputs_(std::move(outputs)) {
    auto events = std::make_shared<std::vector<ScriptEvent>>(std::move(script));
    next_ = [events, at = size_t{0}]() mutable -> std::optional<ScriptEvent> {
        if (at >= events->size()) return std::nullopt;
        return std::move((*events)[at++]);
    };
}

HeadlessHost::HeadlessHost(KeyScriptReader script, HeadlessOutputs outputs) : outputs_(std::move(outputs)) {
    auto reader = std::make_shared<KeyScriptReader>(std::move(script));
    next_ = [reader] { return reader->next(); };
}

ScriptEvent* HeadlessHost::front() {
    if (!current_ && next_) current_ = next_();
    return current_ ? &*current_ : nullptr;
}

bool HeadlessHost::script_done() { return front() == nullptr; }

void HeadlessHost::file_not_saved(std::string_view name, std::string_view reason) {
    std::fprintf(stderr, "hideout: could not save %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(reason.size()), reason.data());
}

void HeadlessHost::run_dumps(const pc::Pc& pc) {
    while (ScriptEvent* e = front()) {
        if (e->kind != ScriptEvent::Kind::dump) return;
        if (outputs_.dump) outputs_.dump(pc, e->path);
        pop();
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
        ScriptEvent* next = front();
        if (!next) end_of_script(pc);
        if (next->kind == ScriptEvent::Kind::key) return true;
        if (next->polls == 0) {
            pop();
            continue;
        }
        --next->polls;
        return false;
    }
}

uint8_t HeadlessHost::read_key(pc::Pc& pc) {
    // The BIOS read blocks until a key comes; a script without one left ends.
    while (!key_waiting(pc)) {
    }
    uint8_t key = current_->key;
    pop();
    return key;
}

}  // namespace host
