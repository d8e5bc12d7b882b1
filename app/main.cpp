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
#include "netplay/program_terms.h"
#include "netplay/shared_game.h"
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

    // A shared game: the host opens a room at once; a guest joins, plays on
    // the host's card and on a private copy of the host's player files, and
    // never touches its own.
    std::unique_ptr<netplay::RelayLink> link;
    std::optional<netplay::Joined> joined;
    std::optional<app::GuestFolder> guest_folder;
    // The game's data, not the player's files (a folder of one's own holds
    // both): two players' saves differ, and travel in the host's stream.
    std::vector<std::string> game_data;
    for (const auto& name : files::data_file_names())
        if (std::ranges::find(files::player_file_names(), name) == files::player_file_names().end())
            game_data.push_back(name);
    std::string terms = netplay::program_terms(HIDEOUT_VERSION, folders->data, game_data);
    std::string name_term = options.player_name.empty() ? "" : " name=" + netplay::percent_encoded(options.player_name);
    if (!options.join_invite.empty()) {
        std::string why;
        auto invite = app::parse_invite(options.join_invite, &why);
        if (!invite) {
            std::cerr << "hideout: " << options.join_invite << ": " << why << "\n";
            return 2;
        }
        link = std::make_unique<netplay::RelayLink>(invite->relay, invite->code, "hello 1 guest" + name_term + " " + terms);
        joined = netplay::join_game(*link, files::player_file_names(), std::chrono::seconds(30), &why);
        if (!joined) {
            std::cerr << "hideout: cannot join the game: " << why << "\n";
            return 1;
        }
        if (auto host_kind = pc::parse_machine_kind(joined->machine)) in_force->settings.machine = *host_kind;
        auto made = app::GuestFolder::make(joined->files, &why);
        if (!made) {
            std::cerr << "hideout: cannot join the game: " << why << "\n";
            return 1;
        }
        guest_folder.emplace(std::move(*made));
        folders->single = false;
        folders->saves = guest_folder->path();
        if (options.headless && !options.keys && options.keys_file.empty()) options.keys = " ";
    } else if (!options.host_url.empty()) {
        std::string why;
        auto relay = netplay::parse_relay_address(options.host_url, &why);
        if (!relay) {
            std::cerr << "hideout: " << options.host_url << ": " << why << "\n";
            return 2;
        }
        link = std::make_unique<netplay::RelayLink>(
            *relay, "", "hello 1 host" + name_term + " " + terms + " machine=" +
                            std::string(pc::machine_kind_name(in_force->settings.machine)));
    }

    int status = 0;
    auto front_end = app::FrontEnd::choose(options, *in_force, *folders, env, status);
    if (!front_end) return status;
    pc::Host* host = front_end->host();
    std::unique_ptr<netplay::HostingHost> hosting;
    std::unique_ptr<netplay::FollowingHost> following;
    if (link) {
        netplay::SharedGameEvents events;
        std::string relay_text = options.host_url;
        events.room = [relay_text](const std::string& code) {
            std::string why;
            auto relay = netplay::parse_relay_address(relay_text, &why);
            std::cerr << "hideout: the game is open; invite with the code " << code << ", to be joined with\n"
                      << "  hideout --join " << (relay ? app::invite_text(*relay, code) : code) << "\n";
        };
        events.peers = [](const std::string& what, const std::vector<netplay::Peer>& peers) {
            std::string list;
            for (const auto& p : peers) list += (list.empty() ? "" : ", ") + p.name + (p.muted ? " (muted)" : "");
            std::cerr << "hideout: " << what << "; playing: " << list << "\n";
        };
        events.closed = [](const std::string& why) { std::cerr << "hideout: the shared game: " << why << "\n"; };
        if (joined) {
            following = std::make_unique<netplay::FollowingHost>(*host, *link, std::move(*joined), events);
            // The host ended the game: a headless guest writes its captures
            // and ends, as at the end of a key script.
            if (options.headless) following->set_end([](pc::Pc&) { throw pc::ProgramExit{0}; });
            host = following.get();
        } else {
            hosting = std::make_unique<netplay::HostingHost>(*host, *link, events);
            host = hosting.get();
            std::string why;
            if (!hosting->wait_for_room(std::chrono::seconds(20), &why)) {
                std::cerr << "hideout: cannot open a shared game on " << options.host_url << ": " << why << "\n";
                return 1;
            }
        }
    }
    auto machine = std::make_unique<Machine>(in_force->settings.machine, host);
    app::set_up_files(machine->pc.files(), *folders);
    machine->resident_store = {hideout_resident_store, hideout_resident_store_size};
    front_end->attach(machine->pc);
    if (hosting)
        hosting->start(machine->pc, netplay::read_player_files(folders->single ? folders->data : folders->saves,
                                                               files::player_file_names()));
    try {
        status = startup::run_program(*machine);
    } catch (const pc::ScriptError& e) {
        std::cerr << "hideout: key script: " << e.message << "\n";
        return 2;
    }
    if (hosting) {
        hosting->finish(machine->pc);
        link->finish(std::chrono::seconds(5));
    }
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
