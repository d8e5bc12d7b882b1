// The choice of front end: the window, or the headless run on a key script
// with its captures; the narrator in front of either when asked; and the
// recording (--record) and the picture log (--picture-log) as listeners on
// the PC's keyboard.
#pragma once

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game_folders.h"
#include "app/options.h"
#include "host/headless_host.h"
#include "host/window_host.h"
#include "narration/narrating_host.h"
#include "pc/key_script.h"
#include "pc/pc.h"

namespace app {

class FrontEnd {
public:
    // The front end the options ask for, or nothing (after a line on
    // standard error) with the status to exit with.
    static std::unique_ptr<FrontEnd> choose(const Options& options, const SettingsInForce& in_force,
                                            const GameFolders& folders, const Environment& env, int& status,
                                            std::function<void(unsigned seat)> mute_seat = {});
    ~FrontEnd();

    // The host to build the Machine with.
    pc::Host* host() { return narrator_ ? static_cast<pc::Host*>(narrator_.get()) : own_.get(); }
    // The window, when the front end is one.
    host::WindowHost* window() { return window_; }
    // Says `text` through the narrator's voice, when there is one.
    void say(const std::string& text);
    // Adds the listeners (narration, recording, picture log) to the PC's keyboard.
    void attach(pc::Pc& pc);
    // Ends the run that returned `status`: the captures and the end of the
    // recording are written; the status to exit with.
    int finish(const pc::Pc& pc, int status);

private:
    FrontEnd() = default;
    // A file written as the game goes (`what` names it in errors), or
    // nothing after a line on standard error.
    static std::FILE* open_written(const std::string& path, const char* what);
    bool open_headless(const Options& options);
    bool open_window(const SettingsInForce& in_force, const Environment& env, std::function<void(unsigned)> mute_seat);

    std::unique_ptr<pc::Host> own_;
    host::HeadlessHost* headless_ = nullptr;
    host::WindowHost* window_ = nullptr;
    std::ifstream script_file_;
    bool output_failed_ = false;
    std::unique_ptr<narration::Voice> voice_;
    std::unique_ptr<narration::NarratingHost> narrator_;
    std::string record_path_;
    std::FILE* recording_ = nullptr;
    std::optional<pc::KeyScriptRecorder> recorder_;
    std::string picture_log_path_;
    std::FILE* picture_log_ = nullptr;
};

}  // namespace app
