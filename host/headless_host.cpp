#include "host/headless_host.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace host {

HeadlessHost::HeadlessHost(std::vector<pc::ScriptEvent> script, HeadlessOutputs outputs)
    : outputs_(std::move(outputs)), player_(std::move(script), player_outputs()) {}

HeadlessHost::HeadlessHost(pc::KeyScriptReader script, HeadlessOutputs outputs)
    : outputs_(std::move(outputs)), player_(std::move(script), player_outputs()) {}

HeadlessHost& HeadlessHost::operator=(HeadlessHost&& other) {
    outputs_ = std::move(other.outputs_);
    player_ = std::move(other.player_);
    finished_ = other.finished_;
    // The player's outputs speak of this host, not of the one moved from.
    player_.set_outputs(player_outputs());
    return *this;
}

pc::KeyScriptPlayer::Outputs HeadlessHost::player_outputs() {
    pc::KeyScriptPlayer::Outputs outputs;
    outputs.dump = [this](const pc::Pc& pc, const std::string& path) {
        if (outputs_.dump) outputs_.dump(pc, path);
    };
    outputs.end = [this](pc::Pc& pc) {
        finish(pc);
        throw pc::ProgramExit{0};
    };
    return outputs;
}

uint64_t HeadlessHost::sleep(pc::Pc& pc, unsigned limit_ms) {
    auto since = player_.typed_wait_since();
    if (since && std::chrono::steady_clock::now() - *since > typed_wait_limit) {
        std::fprintf(stderr, "hideout: the key script waited %lld s at {typed} and no key was typed\n",
                     static_cast<long long>(typed_wait_limit.count()));
        finish(pc);
        throw pc::ProgramExit{1};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(limit_ms, 5u)));
    return 0;
}

void HeadlessHost::file_not_saved(std::string_view name, std::string_view reason) {
    std::fprintf(stderr, "hideout: could not save %.*s: %.*s\n", static_cast<int>(name.size()), name.data(),
                 static_cast<int>(reason.size()), reason.data());
}

void HeadlessHost::finish(const pc::Pc& pc) {
    if (finished_) return;
    finished_ = true;
    if (outputs_.finish) outputs_.finish(pc);
}

}  // namespace host
