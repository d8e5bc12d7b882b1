// The program's entry: the command line and the settings file choose the
// stand-in PC, its front end and the folders behind its disk, and this file
// wires them to a Machine and runs the spine. The game itself takes nothing
// from the command line.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <system_error>

#include "app/folders.h"
#include "app/game_texts.h"
#include "app/settings.h"
#include "host/error_box.h"
#include "host/headless_host.h"
#include "host/window_host.h"
#include "machine/file_records.h"
#include "host/speech_voice.h"
#include "machine/machine.h"
#include "narration/narrating_host.h"
#include "pc/key_script.h"
#include "resident_store.h"
#include "startup/startup.h"
#include "support/screen_capture.h"
#include "text/console_font.h"

#ifndef HIDEOUT_VERSION
#define HIDEOUT_VERSION "unknown"
#endif

namespace {

namespace fs = std::filesystem;

// The folders behind the PC's one current directory.
struct Folders {
    fs::path data;    // read only, unless `single`
    fs::path saves;   // the player's files
    bool single = false;  // --dir: one folder, read and written
};

fs::path absolute(const std::string& path) {
    std::error_code ec;
    fs::path out = fs::absolute(path, ec);
    return ec ? fs::path(path) : out;
}

std::string shown(const fs::path& path) { return path.empty() ? "(none)" : path.string(); }

std::string list_of(const std::vector<fs::path>& folders) {
    std::string out;
    for (size_t i = 0; i < folders.size(); ++i) {
        if (i) out += i + 1 == folders.size() ? " and " : ", ";
        out += folders[i].string();
    }
    return out.empty() ? "no folder" : out;
}

std::string help_footer(const app::Environment& env, const std::vector<fs::path>& candidates) {
    std::string data = shown(app::first_with_game_data(candidates).value_or(fs::path()));
    std::string out =
        "Machine kinds:\n"
        "  cga       an IBM PC with the colour graphics card, 320 by 200 in four colours (the default)\n"
        "  pcjr      a PCjr: the colour card's screen, with the PCjr's own patterns\n"
        "  hercules  a PC with the monochrome graphics card, 720 by 348\n"
        "  mda       a PC with the plain monochrome display card, which has no graphics:\n"
        "            the game refuses it, as the old one did\n"
        "\n"
        "Folders:\n"
        "  data      the game's files g0, xa, t0, t1, jj, mp, ra (read only): " + data + "\n"
        "            found in HIDEOUT_DATA, else ../share/hideout beside the program, else game/ beside it\n"
        "  saves     the saved games g1 to g3 and the high scores hs: " + shown(app::player_data_folder(env)) + "\n"
        "            ($XDG_DATA_HOME/hideout, by default ~/.local/share/hideout)\n"
        "  settings  " + shown(app::settings_file(env)) + "\n"
        "            ($XDG_CONFIG_HOME/hideout/hideout.toml, by default ~/.config/hideout/), one key a line:\n";
    for (const auto& [key, values] : app::settings_keys()) out += "              " + key + " = " + values + "\n";
    out += "\nSee hideout(6) for the keys of the game and the key scripts.";
    return out;
}

std::string print_config(const app::Settings& settings, const fs::path& settings_path, bool settings_read,
                         const Folders& folders) {
    std::string out = "# Hideout " HIDEOUT_VERSION ": the settings in force\n";
    out += "# settings file: " + shown(settings_path) + (settings_read ? "" : " (not there)") + "\n";
    out += app::settings_text(settings);
    if (folders.single) {
        out += "# game folder (data, saves and high scores): " + folders.data.string() + "\n";
    } else {
        out += "# data folder: " + shown(folders.data) + "\n";
        out += "# saves folder: " + shown(folders.saves) + "\n";
    }
    return out;
}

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

bool check_writable(const std::string& path) {
    if (path.empty()) return true;
    if (auto why = unwritable(path)) {
        std::cerr << "hideout: cannot write " << path << ": " << *why << "\n";
        return false;
    }
    return true;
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

struct Recording {
    std::FILE* file = nullptr;
    ~Recording() {
        if (file) std::fclose(file);
    }
};

}  // namespace

int main(int argc, char** argv) {
    app::Environment env = app::process_environment();
    std::vector<fs::path> candidates = app::data_candidates(env, app::program_folder());

    CLI::App cli{"Hideout: a turn-based chase for one to six players"};
    cli.set_version_flag("--version",
                         "hideout " HIDEOUT_VERSION "\n"
                         "Copyright (C) 2026 The Hideout developers\n"
                         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.",
                         "print the version and the licence, and exit");
    cli.footer(help_footer(env, candidates));

    std::string machine_name;
    bool integer_scale = false, full_screen = false;
    int window_scale = 0;
    std::string dir, data_dir, saves_dir, config_path;
    bool print = false;
    bool headless = false;
    std::string keys;
    std::string keys_file;
    std::string screen_text_path, screenshot_path, vram_path;
    std::string record_path, renderer, narrate;

    auto* machine_opt = cli.add_option("--machine", machine_name, "the PC to stand in for: cga, pcjr, hercules or mda")
                            ->type_name("KIND")
                            ->check(CLI::IsMember({"cga", "pcjr", "hercules", "mda"}));
    auto* integer_opt = cli.add_flag("--integer-scale,!--no-integer-scale", integer_scale,
                                     "scale the window's picture by whole numbers only (or not)");
    auto* full_opt = cli.add_flag("--full-screen,!--no-full-screen", full_screen, "start in full screen (or not)");
    auto* scale_opt = cli.add_option("--window-scale", window_scale,
                                     "open the window at N times the 4:3 picture; 0 fits the desktop")
                          ->type_name("N")
                          ->check(CLI::Range(0, 16));
    auto* renderer_opt = cli.add_option("--renderer", renderer,
                                        "how the window draws: software (light, the default) or accelerated")
                             ->type_name("NAME")
                             ->check(CLI::IsMember({"software", "accelerated"}));
    auto* narrate_opt = cli.add_option("--narrate", narrate,
                                       "say the screen's text as it appears: speech (through speech-dispatcher), "
                                       "print (a line on standard output each) or off")
                            ->type_name("HOW")
                            ->check(CLI::IsMember({"speech", "print", "off"}));
    auto* dir_opt = cli.add_option("--dir", dir, "one folder for everything, read and written, as the old disk")
                        ->type_name("DIR");
    cli.add_option("--data", data_dir, "read the game's data from this folder")->type_name("DIR")->excludes(dir_opt);
    cli.add_option("--saves", saves_dir, "keep saved games and high scores in this folder")->type_name("DIR")->excludes(dir_opt);
    cli.add_option("--config", config_path, "read the settings from this file instead")->type_name("FILE");
    cli.add_flag("--print-config", print, "print the settings in force and the folders in use, then exit");
    cli.add_flag("--headless", headless, "no window: keys come from a key script");
    auto* keys_opt = cli.add_option("--keys", keys, "the key script (headless)")->type_name("SCRIPT");
    cli.add_option("--keys-file", keys_file, "a file holding the key script (headless)")->type_name("FILE")->excludes(keys_opt);
    cli.add_option("--screen-text", screen_text_path, "write the text grid here when the script ends")->type_name("FILE");
    cli.add_option("--screenshot", screenshot_path, "write a PNG of the screen here when the script ends")->type_name("FILE");
    cli.add_option("--vram", vram_path, "write the video memory here when the script ends")->type_name("FILE");
    cli.add_option("--record", record_path, "write every key the game reads to this key script, to play it again")
        ->type_name("FILE");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int status = cli.exit(e);
        return status == 0 ? 0 : 2;
    }

    // The settings file, then the command line over it.
    app::Settings settings;
    fs::path settings_path = config_path.empty() ? app::settings_file(env) : fs::path(config_path);
    bool settings_read = false;
    try {
        if (!settings_path.empty()) {
            std::error_code ec;
            settings_read = fs::exists(settings_path, ec) || !config_path.empty();
            app::read_settings_file(settings_path, settings, !config_path.empty());
        }
    } catch (const app::SettingsUnreadable& e) {
        // Settings are optional: one the player did not name may go unread.
        if (!config_path.empty()) {
            std::cerr << "hideout: " << e.what() << "\n";
            return 2;
        }
        std::cerr << "hideout: warning: " << e.what() << "; going on with the default settings\n";
        settings = app::Settings{};
    } catch (const app::SettingsError& e) {
        std::cerr << "hideout: " << e.what() << "\n";
        if (!headless && host::errors_unseen()) host::show_error_box(e.what());
        return 2;
    }
    if (*machine_opt) settings.machine = *pc::parse_machine_kind(machine_name);
    if (*integer_opt) settings.integer_scale = integer_scale;
    if (*full_opt) settings.full_screen = full_screen;
    if (*scale_opt) settings.window_scale = window_scale;
    if (*renderer_opt) settings.renderer = renderer;
    if (*narrate_opt) settings.narrate = narrate;

    Folders folders;
    if (*dir_opt) {
        folders.single = true;
        folders.data = folders.saves = dir;
    } else {
        if (!data_dir.empty()) {
            if (!app::holds_game_data(data_dir)) {
                std::cerr << "hideout: " << data_dir << " holds no game data (no readable case data file g0)\n";
                if (!headless && host::errors_unseen())
                    host::show_error_box("Hideout finds no game data in " + data_dir + " (no readable case data file g0).");
                return 2;
            }
            folders.data = absolute(data_dir);
        } else if (auto found = app::first_with_game_data(candidates)) {
            folders.data = *found;
        } else if (!print) {
            std::string why = "cannot find the game's data (the case data file g0) in " + list_of(candidates) +
                              "; set HIDEOUT_DATA or use --data DIR to say where it is";
            std::cerr << "hideout: " << why << "\n";
            // Started from the desktop's menu, the player sees no standard error.
            if (!headless && host::errors_unseen()) host::show_error_box("Hideout " + why + ".");
            return 2;
        }
        folders.saves = saves_dir.empty() ? app::player_data_folder(env) : absolute(saves_dir);
    }

    if (print) {
        std::cout << print_config(settings, settings_path, settings_read, folders);
        return 0;
    }

    auto set_up = [&](Machine& machine) {
        auto& files = machine.pc.files();
        if (folders.single) {
            files.set_folder(folders.data);
        } else {
            files.set_saves_lost_line(app::saves_lost_line);
            files.set_folders(folders.data, folders.saves, files::player_file_names());
            if (auto why = files.saves_folder_problem()) files.warn_saves_lost(*why);
        }
        machine.resident_store = {hideout_resident_store, hideout_resident_store_size};
    };
    auto kind = settings.machine;

    for (const std::string* path : {&screen_text_path, &screenshot_path, &vram_path, &record_path})
        if (!check_writable(*path)) return 1;
    {
        // No output may write over what the run reads, nor over another output.
        std::vector<NamedPath> inputs{{"--keys-file", keys_file}};
        if (settings_read) inputs.push_back({"the settings file", settings_path.string()});
        for (const auto& name : files::data_file_names())
            for (const fs::path& folder : {folders.data, folders.saves})
                if (!folder.empty()) inputs.push_back({"the game's file", (folder / name).string()});
        std::vector<NamedPath> outputs{{"--record", record_path},
                                       {"--screenshot", screenshot_path},
                                       {"--screen-text", screen_text_path},
                                       {"--vram", vram_path}};
        if (auto clash = clashing_output(outputs, inputs)) {
            std::cerr << "hideout: " << *clash << "\n";
            return 2;
        }
    }

    Recording recording;
    if (!record_path.empty()) {
        // Written as the game goes: a pipe or a device could hold the start.
        std::error_code ec;
        if (fs::exists(record_path, ec) && !fs::is_regular_file(record_path, ec)) {
            std::cerr << "hideout: cannot write the recording " << record_path << ": it is not a regular file\n";
            return 1;
        }
        recording.file = std::fopen(record_path.c_str(), "wb");
        if (!recording.file) {
            std::cerr << "hideout: cannot write the recording " << record_path << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    }

    std::unique_ptr<narration::NarratingHost> narrator;  // made once the front end is
    std::unique_ptr<pc::Host> front_end;
    host::HeadlessHost* headless_host = nullptr;
    std::ifstream script_file;
    bool output_failed = false;

    if (headless) {
        std::optional<pc::KeyScriptReader> reader;
        if (!keys_file.empty()) {
            std::error_code ec;
            if (fs::is_directory(keys_file, ec)) {
                std::cerr << "hideout: the key script " << keys_file << " is a folder\n";
                return 2;
            }
            // A regular file is checked whole first, so that a fault near its
            // end stops the run before it starts; a pipe is read once.
            if (fs::is_regular_file(keys_file, ec)) {
                if (auto fault = script_fault(keys_file)) {
                    std::cerr << "hideout: " << *fault << "\n";
                    return 2;
                }
            }
            script_file.open(keys_file, std::ios::binary);
            if (!script_file) {
                std::cerr << "hideout: cannot read the key script " << keys_file << "\n";
                return 2;
            }
            reader.emplace(script_file);
        } else {
            try {
                pc::parse_key_script(keys);
            } catch (const pc::ScriptError& e) {
                std::cerr << "hideout: key script: " << e.message << "\n";
                return 2;
            }
            reader.emplace(keys);
        }
        support::CaptureFiles captures;
        if (!screen_text_path.empty()) captures.screen_text = screen_text_path;
        if (!screenshot_path.empty()) captures.screenshot = screenshot_path;
        if (!vram_path.empty()) captures.vram = vram_path;
        host::HeadlessOutputs outputs;
        outputs.dump = [](const pc::Pc& pc, const std::string& path) {
            if (auto failed = support::write_dump(pc, path)) {
                std::cerr << "hideout: cannot write " << failed->string() << "\n";
                throw pc::ProgramExit{1};
            }
        };
        outputs.finish = [captures, &output_failed](const pc::Pc& pc) {
            if (auto failed = support::write_captures(pc, captures)) {
                std::cerr << "hideout: cannot write " << failed->string() << "\n";
                output_failed = true;
            }
        };
        auto h = std::make_unique<host::HeadlessHost>(std::move(*reader), std::move(outputs));
        headless_host = h.get();
        front_end = std::move(h);
    } else {
        host::WindowOptions options;
        options.read_screen = [&narrator] { if (narrator) narrator->read_screen(); };
        options.stop_speech = [&narrator] { if (narrator) narrator->stop_speech(); };
        options.integer_scale = settings.integer_scale;
        options.full_screen = settings.full_screen;
        options.window_scale = settings.window_scale;
        options.renderer = settings.renderer == "accelerated" ? host::Renderer::accelerated : host::Renderer::software;
        options.help_font = &text::console_font_bits;
        options.help_lines = app::help_page();
        options.saved_notice = app::notice_for_saved_file;
        options.unsaved_notice = app::notice_for_unsaved_file;
        options.screenshot_folder = app::screenshot_folder(env);
        options.write_png = [](int w, int h, const std::vector<uint8_t>& rgb, const fs::path& path) {
            return support::write_png(pc::Image{w, h, rgb}, path);
        };
        auto window = std::make_unique<host::WindowHost>(options);
        if (!window->open(kind)) return 1;
        front_end = std::move(window);
    }

    pc::Host* host = front_end.get();
    // The narrator stands in front of the front end's host, so it sees the
    // picture as the player does.
    std::unique_ptr<narration::Voice> voice;
    if (settings.narrate == "speech") voice = std::make_unique<host::SpeechVoice>();
    else if (settings.narrate == "print") voice = std::make_unique<narration::PrintVoice>();
    if (voice) {
        narrator = std::make_unique<narration::NarratingHost>(*host, *voice);
        host = narrator.get();
    }

    auto machine = std::make_unique<Machine>(kind, host);
    if (narrator) machine->pc.keyboard().add_listener(narrator->listener());
    set_up(*machine);
    std::optional<pc::KeyScriptRecorder> recorder;
    if (recording.file) {
        recorder.emplace(recording.file, [&record_path](int error) {
            std::cerr << "hideout: cannot write the recording " << record_path << ": " << std::strerror(error) << "\n";
        });
        machine->pc.keyboard().add_listener(recorder->listener());
    }
    int status = 0;
    try {
        status = startup::run_program(*machine);
    } catch (const pc::ScriptError& e) {
        std::cerr << "hideout: key script: " << e.message << "\n";
        return 2;
    }
    if (headless_host) headless_host->finish(machine->pc);
    if (recorder) {
        // The polls after the last key, so that the replay ends where this run did.
        bool failed = !recorder->finish(machine->pc.keyboard().empty_polls());
        failed = std::ferror(recording.file) != 0 || failed;
        failed = std::fclose(recording.file) != 0 || failed;
        recording.file = nullptr;
        if (failed && status == 0) {
            std::cerr << "hideout: cannot write the recording " << record_path << "\n";
            status = 1;
        }
    }
    // A game that stopped with a message of its own (the plain monochrome
    // card has no graphics) also says it in a box when nobody sees the
    // terminal, once the window is gone.
    if (!headless && status != 0 && host::errors_unseen()) {
        std::string said = machine->pc.printed();
        machine.reset();
        narrator.reset();
        front_end.reset();
        host::show_error_box(said);
    }
    if (output_failed && status == 0) status = 1;
    return status;
}
