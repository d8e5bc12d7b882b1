// The program's entry: the command line and the settings file choose the
// stand-in PC, its front end and the folders behind its disk (app/options.*,
// app/game_folders.*, app/front_end.*), and this file wires them to a Machine
// and runs the spine. The game itself takes nothing from the command line.
#include <algorithm>
#include <iostream>
#include <memory>
#include <variant>

#include "app/folders.h"
#include "app/front_end.h"
#include "app/game_folders.h"
#include "app/options.h"
#include "app/shared_play.h"
#include "host/error_box.h"
#include "machine/file_records.h"
#include "machine/machine.h"
#include "pc/key_script.h"
#include "resident_store.h"
#include "startup/startup.h"

int main(int argc, char** argv) {
    app::Environment env = app::process_environment();
    auto candidates = app::data_candidates(env, app::program_folder());
    auto parsed = app::parse_command_line(argc, argv, env, candidates);
    if (const int* status = std::get_if<int>(&parsed)) return *status;
    app::Options options = std::get<app::Options>(parsed);

    auto in_force = app::settings_in_force(options, env);
    if (!in_force) return 2;
    auto folders = app::game_folders(options, env, candidates);
    if (!folders) return 2;
    if (options.print_config) {
        std::cout << app::config_text(*in_force, *folders);
        return 0;
    }

    // A shared game: a guest joins before its front end opens, since it
    // plays on the host's card and on a private copy of the host's player
    // files; the host opens its room once its front end is there.
    int status = 0;
    auto shared = app::SharedPlay::begin(options, *in_force, *folders, status);
    if (status != 0) return status;
    auto front_end = app::FrontEnd::choose(options, *in_force, *folders, env, status,
                                           shared ? shared->mute_seat() : nullptr);
    if (!front_end) return status;
    pc::Host* host = front_end->host();
    if (shared && !(host = shared->wrap(*front_end, host, options.headless, status))) return status;
    auto machine = std::make_unique<Machine>(in_force->settings.machine, host);
    machine->picture_memo.enabled = !options.no_picture_memo;
    app::set_up_files(machine->pc.files(), *folders);
    machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
    front_end->attach(machine->pc);
    if (shared) shared->start(machine->pc, *folders);
    try {
        status = startup::run_program(*machine);
    } catch (const pc::ScriptError& e) {
        std::cerr << "hideout: key script: " << e.message << "\n";
        return 2;
    }
    if (shared) shared->finish(machine->pc);
    status = front_end->finish(machine->pc, status);
    // A game that stopped with a message of its own (the plain monochrome
    // card has no graphics) also says it in a box when nobody sees the
    // terminal, once the window is gone.
    if (!options.headless && status != 0 && host::errors_unseen()) {
        std::string said = machine->pc.printed();
        machine.reset();
        front_end.reset();
        host::show_error_box(said);
    }
    return status;
}
