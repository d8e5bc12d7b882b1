// The program's entry: the command line chooses the stand-in PC and its
// front end, and this file wires the two to a Machine and runs the spine.
// The game itself takes nothing from the command line.
#include <CLI/CLI.hpp>

#include <fstream>
#include <iostream>
#include <sstream>

#include "host/headless_host.h"
#include "host/window_host.h"
#include "machine/machine.h"
#include "resident_store.h"
#include "startup/startup.h"
#include "support/screen_capture.h"

int main(int argc, char** argv) {
    CLI::App app{"Hideout: a turn-based chase for one to six players"};
    std::string dir = ".";
    std::string machine_name = "cga";
    bool headless = false;
    bool integer_scale = false;
    std::string keys;
    std::string keys_file;
    std::string screen_text_path, screenshot_path, vram_path;
    app.add_option("--dir", dir, "the folder that holds the game's files (the DOS current directory)");
    app.add_option("--machine", machine_name, "the PC to stand in for")
        ->check(CLI::IsMember({"cga", "pcjr", "hercules", "mda"}));
    app.add_flag("--headless", headless, "no window: keys come from a key script");
    auto* keys_opt = app.add_option("--keys", keys, "the key script (headless)");
    app.add_option("--keys-file", keys_file, "a file holding the key script (headless)")->excludes(keys_opt);
    app.add_option("--screen-text", screen_text_path, "write the text grid here when the script ends");
    app.add_option("--screenshot", screenshot_path, "write a PNG of the screen here when the script ends");
    app.add_option("--vram", vram_path, "write the video memory here when the script ends");
    app.add_flag("--integer-scale", integer_scale, "scale the window's picture by whole numbers only");
    CLI11_PARSE(app, argc, argv);

    auto kind = *pc::parse_machine_kind(machine_name);

    if (headless) {
        std::string script = keys;
        if (!keys_file.empty()) {
            std::ifstream in(keys_file, std::ios::binary);
            if (!in) {
                std::cerr << "hideout: cannot read the key script " << keys_file << "\n";
                return 2;
            }
            std::stringstream ss;
            ss << in.rdbuf();
            script = ss.str();
        }
        std::vector<host::ScriptEvent> events;
        try {
            events = host::parse_key_script(script);
        } catch (const host::ScriptError& e) {
            std::cerr << "hideout: key script: " << e.message << "\n";
            return 2;
        }
        support::CaptureFiles captures;
        if (!screen_text_path.empty()) captures.screen_text = screen_text_path;
        if (!screenshot_path.empty()) captures.screenshot = screenshot_path;
        if (!vram_path.empty()) captures.vram = vram_path;
        host::HeadlessOutputs outputs;
        outputs.dump = [](const pc::Pc& pc, const std::string& path) { support::write_dump(pc, path); };
        outputs.finish = [captures](const pc::Pc& pc) { support::write_captures(pc, captures); };
        host::HeadlessHost host(std::move(events), std::move(outputs));
        auto machine = std::make_unique<Machine>(kind, &host);
        machine->pc.files().set_folder(dir);
        machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
        int status = startup::run_program(*machine);
        host.finish(machine->pc);
        return status;
    }

    host::WindowOptions options;
    options.integer_scale = integer_scale;
    host::WindowHost host(options);
    if (!host.open(kind)) return 1;
    auto machine = std::make_unique<Machine>(kind, &host);
    machine->pc.files().set_folder(dir);
    machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
    return startup::run_program(*machine);
}
