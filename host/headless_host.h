// The headless front end: keys come only from a key script and delays take
// no time. At a {dump PATH} and when the script runs out it hands the PC to
// the outputs it was given (the program's entry wires the screen captures);
// when the script runs out it then ends the program with status 0. The
// script is read as the game goes, so its length costs no memory. A {typed}
// that no key answers within typed_wait_limit ends the program with status 1.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "pc/key_script.h"
#include "pc/pc.h"

namespace host {

struct HeadlessOutputs {
    // {dump PATH}: write the screen as it is now under PATH.
    std::function<void(const pc::Pc& pc, const std::string& path)> dump;
    // The end of the run, by the script running out or by finish().
    std::function<void(const pc::Pc& pc)> finish;
};

constexpr std::chrono::seconds typed_wait_limit{120};

class HeadlessHost : public pc::Host {
public:
    explicit HeadlessHost(std::vector<pc::ScriptEvent> script, HeadlessOutputs outputs = {});
    explicit HeadlessHost(pc::KeyScriptReader script, HeadlessOutputs outputs = {});
    HeadlessHost(HeadlessHost&&) = delete;
    HeadlessHost& operator=(HeadlessHost&& other);

    pc::KeySource* key_source() override { return &player_; }
    // Only the script's {typed} waits here, for a key typed elsewhere (a
    // shared game's guest): short naps, and an end to the wait, since
    // nobody types into a headless run of its own.
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;

    // A store that failed is said on standard error, the one channel a
    // headless run has for its player.
    void file_not_saved(std::string_view name, std::string_view reason) override;

    bool script_done() { return player_.done(); }
    // Runs the finish output unless the end of the script already did.
    void finish(const pc::Pc& pc);

private:
    pc::KeyScriptPlayer::Outputs player_outputs();

    HeadlessOutputs outputs_;
    pc::KeyScriptPlayer player_;
    bool finished_ = false;
};

}  // namespace host
