#include "app/front_end.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <vector>

#include "app/game_texts.h"
#include "host/speech_voice.h"
#include "host/window_host.h"
#include "machine/file_records.h"
#include "pc/picture_log.h"
#include "support/screen_capture.h"
#include "text/console_font.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// Why a file could not be written there, judged before the run so that a
// long script does not play in vain; nothing when it looks writable.
std::optional<std::string> unwritable(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return "it is a folder";
    fs::path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    if (!fs::is_directory(parent, ec)) return "its folder " + parent.string() + " does not exist";
    return std::nullopt;
}

bool check_writable(const std::string& path) {
    if (path.empty()) return true;
    if (auto why = unwritable(path)) {
        std::cerr << "hideout: cannot write " << path << ": " << *why << "\n";
        return false;
    }
    return true;
}

// Whether two paths name one file: the same file on disk, or, for files not
// made yet, the same place.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec, ec2;
    if (fs::exists(a, ec) && fs::exists(b, ec2)) return fs::equivalent(a, b, ec) && !ec;
    auto ca = fs::weakly_canonical(a, ec), cb = fs::weakly_canonical(b, ec2);
    return !ec && !ec2 && ca == cb;
}

struct NamedPath {
    std::string option;  // "--record", or what the file is
    std::string path;
};

// An output that would write over an input or another output: the line that
// refuses it, or nothing.
std::optional<std::string> clashing_output(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs) {
    for (size_t i = 0; i < outputs.size(); ++i) {
        const auto& out = outputs[i];
        if (out.path.empty()) continue;
        auto clash = [&](const NamedPath& other) -> std::optional<std::string> {
            if (other.path.empty() || !same_file(out.path, other.path)) return std::nullopt;
            return out.option + " " + out.path + " is the same file as " + other.option + " " + other.path;
        };
        for (const auto& in : inputs)
            if (auto line = clash(in)) return line;
        for (size_t j = i + 1; j < outputs.size(); ++j)
            if (auto line = clash(outputs[j])) return line;
    }
    return std::nullopt;
}

// Checks a whole key script file without keeping it.
std::optional<std::string> script_fault(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "cannot read the key script " + path.string();
    try {
        pc::KeyScriptReader reader(in);
        while (reader.next()) {
        }
    } catch (const pc::ScriptError& e) {
        return "key script " + path.string() + ": " + e.message;
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<FrontEnd> FrontEnd::choose(const Options& options, const SettingsInForce& in_force,
                                           const GameFolders& folders, const Environment& env, int& status,
                                           std::function<void(unsigned seat)> mute_seat) {
    status = 1;
    for (const std::string* path :
         {&options.screen_text, &options.screenshot, &options.vram, &options.record, &options.picture_log})
        if (!check_writable(*path)) return nullptr;
    // No output may write over what the run reads, nor over another output.
    std::vector<NamedPath> inputs{{"--keys-file", options.keys_file}};
    if (in_force.read) inputs.push_back({"the settings file", in_force.path.string()});
    for (const auto& name : files::data_file_names())
        for (const fs::path& folder : {folders.data, folders.saves})
            if (!folder.empty()) inputs.push_back({"the game's file", (folder / name).string()});
    std::vector<NamedPath> outputs{{"--record", options.record},
                                   {"--screenshot", options.screenshot},
                                   {"--screen-text", options.screen_text},
                                   {"--vram", options.vram},
                                   {"--picture-log", options.picture_log}};
    if (auto clash = clashing_output(outputs, inputs)) {
        std::cerr << "hideout: " << *clash << "\n";
        status = 2;
        return nullptr;
    }

    std::unique_ptr<FrontEnd> front(new FrontEnd);
    if (!options.record.empty()) {
        front->recording_ = front->open_written(options.record, "recording");
        if (!front->recording_) return nullptr;
        front->record_path_ = options.record;
    }
    if (!options.picture_log.empty()) {
        front->picture_log_ = front->open_written(options.picture_log, "picture log");
        if (!front->picture_log_) return nullptr;
        front->picture_log_path_ = options.picture_log;
    }
    if (options.headless) {
        if (!front->open_headless(options)) {
            status = 2;
            return nullptr;
        }
    } else if (!front->open_window(in_force, env, std::move(mute_seat))) {
        return nullptr;
    }
    // The narrator stands in front of the front end's own host, so it sees
    // the picture as the player does.
    const std::string& narrate = in_force.settings.narrate;
    if (narrate == "speech") front->voice_ = std::make_unique<host::SpeechVoice>();
    else if (narrate == "print") front->voice_ = std::make_unique<narration::PrintVoice>();
    if (front->voice_) {
        front->narrator_ = std::make_unique<narration::NarratingHost>(*front->own_, *front->voice_);
        front->narrator_->saved_notice = notice_for_saved_file;
        front->narrator_->unsaved_notice = notice_for_unsaved_file;
    }
    status = 0;
    return front;
}

FrontEnd::~FrontEnd() {
    if (recording_) std::fclose(recording_);
    if (picture_log_) std::fclose(picture_log_);
}

std::FILE* FrontEnd::open_written(const std::string& path, const char* what) {
    // Written as the game goes: a pipe or a device could hold the start.
    std::error_code ec;
    if (fs::exists(path, ec) && !fs::is_regular_file(path, ec)) {
        std::cerr << "hideout: cannot write the " << what << " " << path << ": it is not a regular file\n";
        return nullptr;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::cerr << "hideout: cannot write the " << what << " " << path << ": " << std::strerror(errno) << "\n";
    return file;
}

bool FrontEnd::open_headless(const Options& options) {
    host::HeadlessOutputs outputs;
    outputs.dump = [](const pc::Pc& pc, const std::string& path) {
        if (auto failed = support::write_dump(pc, path)) {
            std::cerr << "hideout: cannot write " << failed->string() << "\n";
            throw pc::ProgramExit{1};
        }
    };
    support::CaptureFiles captures;
    if (!options.screen_text.empty()) captures.screen_text = options.screen_text;
    if (!options.screenshot.empty()) captures.screenshot = options.screenshot;
    if (!options.vram.empty()) captures.vram = options.vram;
    outputs.finish = [captures, this](const pc::Pc& pc) {
        if (auto failed = support::write_captures(pc, captures)) {
            std::cerr << "hideout: cannot write " << failed->string() << "\n";
            output_failed_ = true;
        }
    };

    std::unique_ptr<host::HeadlessHost> h;
    if (!options.keys_file.empty()) {
        const std::string& file = options.keys_file;
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            std::cerr << "hideout: the key script " << file << " is a folder\n";
            return false;
        }
        // A regular file is checked whole first, so that a fault near its
        // end stops the run before it starts, and then read as the game
        // goes, so that its length costs no memory; a pipe is read once.
        if (fs::is_regular_file(file, ec)) {
            if (auto fault = script_fault(file)) {
                std::cerr << "hideout: " << *fault << "\n";
                return false;
            }
        }
        script_file_.open(file, std::ios::binary);
        if (!script_file_) {
            std::cerr << "hideout: cannot read the key script " << file << "\n";
            return false;
        }
        h = std::make_unique<host::HeadlessHost>(pc::KeyScriptReader(script_file_), std::move(outputs));
    } else {
        std::vector<pc::ScriptEvent> events;
        try {
            events = pc::parse_key_script(options.keys.value_or(""));
        } catch (const pc::ScriptError& e) {
            std::cerr << "hideout: key script: " << e.message << "\n";
            return false;
        }
        h = std::make_unique<host::HeadlessHost>(std::move(events), std::move(outputs));
    }
    headless_ = h.get();
    own_ = std::move(h);
    return true;
}

bool FrontEnd::open_window(const SettingsInForce& in_force, const Environment& env,
                           std::function<void(unsigned)> mute_seat) {
    const Settings& settings = in_force.settings;
    host::WindowOptions options;
    // F2 and F3 reach the narrator, once there is one.
    options.read_screen = [this] { if (narrator_) narrator_->read_screen(); };
    options.stop_speech = [this] { if (narrator_) narrator_->stop_speech(); };
    options.point_at = [this](unsigned row, unsigned column) { if (narrator_) narrator_->point_at(row, column); };
    options.mute_seat = std::move(mute_seat);
    options.integer_scale = settings.integer_scale;
    options.full_screen = settings.full_screen;
    options.window_scale = settings.window_scale;
    options.renderer = settings.renderer == "accelerated" ? host::Renderer::accelerated : host::Renderer::software;
    options.help_font = &text::console_font_bits;
    options.help_lines = help_page();
    options.saved_notice = notice_for_saved_file;
    options.unsaved_notice = notice_for_unsaved_file;
    options.screenshot_folder = screenshot_folder(env);
    options.write_png = [](int w, int h, const std::vector<uint8_t>& rgb, const fs::path& path) {
        return support::write_png(pc::Image{w, h, rgb}, path);
    };
    auto window = std::make_unique<host::WindowHost>(options);
    if (!window->open(settings.machine)) return false;
    window_ = window.get();
    own_ = std::move(window);
    return true;
}

void FrontEnd::say(const std::string& text) {
    if (voice_) voice_->say({text, false});
}

void FrontEnd::attach(pc::Pc& pc) {
    if (narrator_) narrator_->attach(pc);
    if (recording_) {
        recorder_.emplace(recording_, [this](int error) {
            std::cerr << "hideout: cannot write the recording " << record_path_ << ": " << std::strerror(error) << "\n";
        });
        pc.keyboard().add_listener(recorder_->listener());
    }
    if (picture_log_) {
        // Flushed at each key, like the recording, so that a run ended any
        // way at all leaves every line it reached.
        pc.keyboard().add_listener(pc::picture_log_listener(pc, [this](const std::string& line) {
            if (std::fwrite(line.data(), 1, line.size(), picture_log_) == line.size() && std::fflush(picture_log_) == 0)
                return;
            std::cerr << "hideout: cannot write the picture log " << picture_log_path_ << ": " << std::strerror(errno)
                      << "\n";
            throw pc::ProgramExit{1};
        }));
    }
}

int FrontEnd::finish(const pc::Pc& pc, int status) {
    if (headless_) headless_->finish(pc);
    if (recorder_) {
        // The polls after the last key, so that the replay ends where this run did.
        bool failed = !recorder_->finish(pc.keyboard().empty_polls());
        failed = std::ferror(recording_) != 0 || failed;
        failed = std::fclose(recording_) != 0 || failed;
        recording_ = nullptr;
        recorder_.reset();
        if (failed && status == 0) {
            std::cerr << "hideout: cannot write the recording " << record_path_ << "\n";
            status = 1;
        }
    }
    if (picture_log_) {
        bool failed = std::fclose(picture_log_) != 0;
        picture_log_ = nullptr;
        if (failed && status == 0) {
            std::cerr << "hideout: cannot write the picture log " << picture_log_path_ << "\n";
            status = 1;
        }
    }
    if (output_failed_ && status == 0) status = 1;
    return status;
}

}  // namespace app
