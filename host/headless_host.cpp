#include "host/headless_host.h"

#include <cstdio>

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
