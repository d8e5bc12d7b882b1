// The headless front end: keys come only from a key script and delays take
// no time. At a {dump PATH} and when the script runs out it hands the PC to
// the outputs it was given (the program's entry wires the screen captures);
// when the script runs out it then ends the program with status 0. The
// script is read as the game goes, so its length costs no memory.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/key_script.h"
#include "pc/pc.h"

namespace host {

struct HeadlessOutputs {
    // {dump PATH}: write the screen as it is now under PATH.
    std::function<void(const pc::Pc& pc, const std::string& path)> dump;
    // The end of the run, by the script running out or by finish().
    std::function<void(const pc::Pc& pc)> finish;
};

class HeadlessHost : public pc::Host {
public:
    explicit HeadlessHost(std::vector<ScriptEvent> script, HeadlessOutputs outputs = {});
    explicit HeadlessHost(KeyScriptReader script, HeadlessOutputs outputs = {});

    bool key_waiting(pc::Pc& pc) override;
    uint8_t read_key(pc::Pc& pc) override;

    // A store that failed is said on standard error, the one channel a
    // headless run has for its player.
    void file_not_saved(std::string_view name, std::string_view reason) override;

    bool script_done();
    // Runs the finish output unless the end of the script already did.
    void finish(const pc::Pc& pc);

private:
    // The event in front, read when needed; nothing at the end of the script.
    ScriptEvent* front();
    void pop() { current_.reset(); }
    void run_dumps(const pc::Pc& pc);
    [[noreturn]] void end_of_script(const pc::Pc& pc);

    std::function<std::optional<ScriptEvent>()> next_;
    std::optional<ScriptEvent> current_;
    HeadlessOutputs outputs_;
    bool finished_ = false;
};

}  // namespace host
