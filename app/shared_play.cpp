/*
 * Runs a game shared through a relay, for the host who opens it or a guest who follows. The calls
 * go in order: begin checks the options and, for a guest, joins and puts the host's files in
 * place; wrap sets a netplay host around the real one; start and finish act for the hosting side.
 * Network events update the invite, the players and the away and over flags, then show rebuilds
 * the window's pages from them and messages go out. The object owns the guest's folder and the
 * netplay host, so it has to outlive the game.
 */
#include "app/shared_play.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <system_error>

#include "machine/file_records.h"
#include "netplay/program_terms.h"

#ifndef HIDEOUT_VERSION
#define HIDEOUT_VERSION "unknown"
#endif

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr size_t page_columns = 40;

// `text` in lines of the page after `indent`, broken after a '/' or
// before a '#', '&' or '-' where it can be.
void wrapped(std::vector<std::string>& lines, const std::string& indent, std::string_view text) {
    // indent must stay under 39 characters: width is unsigned, and at 0 the loop would cut nothing
    // and run on. An indent of 2 gives a width of 37.
    const size_t width = page_columns - 1 - indent.size();
    while (text.size() > width) {
        size_t cut = width;
        // Looks back from the full width for a break, but not past the middle: for 37, i runs down
        // to 19. text[i] exists because text is longer than width. With no break found, the cut
        // stays at the full width.
        for (size_t i = width; i > width / 2; --i)
            if (text[i - 1] == '/' || text[i] == '#' || text[i] == '&' || text[i] == '-') {
                cut = i;
                break;
            }
        lines.push_back(indent + std::string(text.substr(0, cut)));
        text.remove_prefix(cut);
    }
    lines.push_back(indent + std::string(text));
}

}  // namespace

// The fixed lines are fitted to the 40 columns by hand; the link and the address vary in length
// and go through wrapped. Without a link, its heading is left out too.
std::vector<std::string> shared_page(const netplay::Invite& invite, const std::vector<netplay::Peer>& players,
                                     std::optional<unsigned> mine, bool hosting) {
    std::vector<std::string> lines = {"          PLAYING WITH FRIENDS", " The game's code, to read aloud:",
                                      "    " + invite.code};
    if (auto link = netplay::invite_link(invite)) {
        lines.push_back(" The link for a browser:");
        wrapped(lines, "  ", *link);
    }
    lines.push_back(" In a terminal: hideout --join");
    wrapped(lines, "  ", netplay::invite_address(invite));
    lines.push_back(" Playing now:");
    for (auto& line : netplay::player_lines(players, mine)) lines.push_back(line);
    lines.push_back(" Every player's keys count, as at one");
    lines.push_back(" keyboard; the screen says whose turn.");
    lines.push_back(hosting ? " F4 players: mute a guest's keys" : " F4 players");
    lines.push_back(" F1 again: how to play");
    lines.push_back("     Any other key closes this page");
    return lines;
}

std::vector<std::string> players_page(const std::vector<netplay::Peer>& players, std::optional<unsigned> mine,
                                      bool hosting) {
    std::vector<std::string> lines = {"                PLAYERS", ""};
    for (auto& line : netplay::player_lines(players, mine)) lines.push_back(line);
    lines.push_back("");
    if (hosting) {
        lines.push_back(" A guest's number mutes its keys, or");
        lines.push_back(" lets them count again.");
    } else {
        lines.push_back(" The host may mute a guest's keys.");
    }
    lines.push_back("     Any other key closes this page");
    return lines;
}

std::optional<GuestFolder> GuestFolder::make(const std::vector<netplay::PlayerFile>& files, std::string* why) {
    // On the runtime folder where there is one: memory, the user's alone.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    // A variable that is unset, empty or names no folder falls back to the system's temporary
    // folder.
    fs::path base = runtime && *runtime && fs::is_directory(runtime, ec) ? fs::path(runtime) : fs::temp_directory_path(ec);
    // mkdtemp replaces the X's in place, so pattern holds the real name afterwards.
    std::string pattern = (base / "hideout-guest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        if (why) *why = "cannot make a folder in " + base.string();
        return std::nullopt;
    }
    // From here folder owns what mkdtemp made, so an early return below removes it with the files
    // already written.
    GuestFolder folder{fs::path(pattern)};
    for (const auto& f : files) {
        // A file without bytes is left out, not made empty.
        if (!f.bytes) continue;
        std::ofstream out(folder.path() / f.name, std::ios::binary);
        out.write(f.bytes->data(), static_cast<std::streamsize>(f.bytes->size()));
        if (!out) {
            if (why) *why = "cannot write the host's " + f.name + " in " + folder.path().string();
            return std::nullopt;
        }
    }
    return folder;
}

GuestFolder::~GuestFolder() {
    // An empty path owns no folder. The error_code form is used below because an exception leaving
    // a destructor would end the program.
    if (path_.empty()) return;
    std::error_code ec;
    fs::remove_all(path_, ec);
}

// Null with status 0 means the game is not shared; null with another status means stop with it: 2
// for an address or invite that cannot be used, 1 when the terms, the join or the folder fail. For
// a guest it also changes the caller's machine, saves folder and perhaps keys, so it must run
// before those are used.
std::unique_ptr<SharedPlay> SharedPlay::begin(Options& options, SettingsInForce& in_force, GameFolders& folders,
                                              int& status) {
    status = 0;
    if (!options.host && options.join_invite.empty()) return nullptr;
    std::unique_ptr<SharedPlay> play(new SharedPlay);
    std::string why;
    std::optional<netplay::RelayAddress> default_relay;
    if (!in_force.settings.relay.empty()) default_relay = netplay::parse_relay_address(in_force.settings.relay, &why);
    // The game's data, not the player's files (a folder of one's own holds
    // both): two players' saves differ, and travel in the host's stream.
    auto program = netplay::program_terms(HIDEOUT_VERSION, folders.data, files::game_data_names(), &why);
    if (!program) {
        std::cerr << "hideout: the game cannot be shared: " << why << "\n";
        status = 1;
        return nullptr;
    }
    std::string terms = *program;
    // Spaces part the fields of the hello line, so the name is percent-encoded to stay one field.
    std::string name = options.player_name.empty() ? "" : " name=" + netplay::percent_encoded(options.player_name);

    if (options.host) {
        std::string url = options.host_url.empty() ? in_force.settings.relay : options.host_url;
        if (url.empty()) {
            std::cerr << "hideout: --host needs a relay: name it (--host wss://HOST/PATH/) or set relay = \"wss://...\" "
                         "in the settings ("
                      << in_force.path.string() << ")\n";
            status = 2;
            return nullptr;
        }
        auto relay = netplay::parse_relay_address(url, &why);
        if (!relay) {
            std::cerr << "hideout: --host " << url << ": " << why << "\n";
            status = 2;
            return nullptr;
        }
        // The code stays empty until the room event brings it, once wrap has made the hosting
        // side.
        play->invite_.relay = *relay;
        play->hello_ = "hello 1 host" + name + " " + terms + " machine=" +
                       std::string(pc::machine_kind_name(in_force.settings.machine));
        return play;
    }

    auto invite = netplay::parse_invite(options.join_invite, default_relay, &why);
    if (!invite) {
        std::cerr << "hideout: --join " << options.join_invite << ": " << why << "\n";
        status = 2;
        return nullptr;
    }
    play->invite_ = *invite;
    // A guest joins here rather than in wrap, because the answer brings the machine and the files
    // that the game is to be set up with.
    play->joined_ = netplay::join_game(invite->relay, invite->code, "hello 1 guest" + name + " " + terms,
                                       files::player_file_names(), std::chrono::seconds(30), &why);
    if (!play->joined_) {
        std::cerr << "hideout: cannot join the game: " << why << "\n";
        status = 1;
        return nullptr;
    }
    // The guest plays on the host's card, on a copy of the host's files.
    if (auto host_kind = pc::parse_machine_kind(play->joined_->machine)) in_force.settings.machine = *host_kind;
    auto made = GuestFolder::make(play->joined_->files, &why);
    if (!made) {
        std::cerr << "hideout: cannot join the game: " << why << "\n";
        status = 1;
        return nullptr;
    }
    // folders.saves will point into this folder, which is deleted with this object. single is
    // cleared so that the saves folder is no longer taken to be the data folder.
    play->guest_folder_.emplace(std::move(*made));
    folders.single = false;
    folders.saves = play->guest_folder_->path();
    // A headless guest follows the host's keys alone.
    if (options.headless && !options.keys && options.keys_file.empty()) options.keys = " ";
    return play;
}

SharedPlay::~SharedPlay() = default;

// Ask for this before wrap: joined_ marks a guest here, and wrap empties it. The returned function
// looks at hosting_ when it is called, so it can be made before the hosting side exists.
std::function<void(unsigned)> SharedPlay::mute_seat() {
    if (joined_) return {};
    return [this](unsigned seat) {
        if (hosting_ && !hosting_->toggle_mute(seat)) {
            const netplay::Peer* p = netplay::peer_in(players_, seat);
            tell(p ? "The relay is away: no mute now" : "No guest sits at " + std::to_string(seat), true);
        }
    };
}

// Until wrap sets front_, a message goes to standard error alone. notice adds the window's
// message; the spoken one does not depend on it.
void SharedPlay::tell(const std::string& what, bool notice) {
    if (what.empty()) return;
    std::cerr << "hideout: " << what << "\n";
    if (!front_) return;
    if (notice && front_->window()) front_->window()->notify(what);
    front_->say(what);
}

void SharedPlay::show() {
    if (!front_ || !front_->window()) return;
    bool hosting = hosting_ != nullptr;
    // The host sits at seat 0. A guest's seat is known once following_ exists, and is empty before
    // that.
    std::optional<unsigned> mine = hosting ? std::optional<unsigned>(0u)
                                           : following_ ? std::optional<unsigned>(following_->seat()) : std::nullopt;
    std::string status;
    if (!invite_.code.empty()) status = "code " + invite_.code;
    // The end of the game goes before a lost relay, and that before the player list, so a stale
    // list is not shown while the relay is away.
    if (over_) status += " - " + over_why_;
    else if (away_) status += " - the relay is away, coming back";
    else if (!players_.empty()) status += " - " + netplay::players_text(players_);
    front_->window()->set_shared_game(status, shared_page(invite_, players_, mine, hosting),
                                      players_page(players_, mine, hosting));
}

netplay::SharedGameEvents SharedPlay::events() {
    // The handlers capture this, so the object must stay in place and outlive the netplay host
    // that holds them. Each updates its state before calling show, which reads it.
    netplay::SharedGameEvents events;
    events.room = [this](const std::string& code) {
        invite_.code = code;
        if (hosting_) {
            std::cerr << "hideout: the game is open; invite with the code " << code << ", to be joined with\n"
                      << "  hideout --join " << netplay::invite_address(invite_) << "\n";
            if (auto link = netplay::invite_link(invite_)) std::cerr << "  or in a browser: " << *link << "\n";
            if (front_) front_->say("The game is shared. Its code is " + netplay::spelled_code(code) +
                                    ". F1 shows it with the link for a browser.");
        }
        show();
    };
    events.players = [this](const std::string& what, const std::vector<netplay::Peer>& peers) {
        players_ = peers;
        // A new player list is taken as a sign that the relay is back.
        away_ = false;
        show();
        if (!what.empty()) {
            std::cerr << "hideout: " << what << "; playing: " << netplay::players_text(peers) << "\n";
            if (front_ && front_->window()) front_->window()->notify(what);
            if (front_) front_->say(what);
        }
    };
    events.notice = [this](const std::string& what) {
        // The wording is the signal: a notice that begins with "Lost" marks the relay as away, and
        // any other clears the mark. Rewording the notices would change this.
        away_ = what.rfind("Lost", 0) == 0;
        show();
        tell(what, true);
    };
    events.closed = [this](const std::string& why) {
        over_ = true;
        // The host's status line stays short; the full reason goes through tell on both sides.
        over_why_ = hosting_ ? "no longer shared" : why;
        show();
        tell("The shared game: " + why, true);
    };
    return events;
}

pc::Host* SharedPlay::wrap(FrontEnd& front, pc::Host* host, bool headless, int& status) {
    status = 0;
    // Set before the netplay host is made, because the event handlers use it.
    front_ = &front;
    if (joined_) {
        following_ = std::make_unique<netplay::FollowingHost>(*host, std::move(*joined_), events());
        // The host ended the game: a headless guest writes its captures
        // and ends, as at the end of a key script.
        if (headless) {
            following_->set_end([](pc::Pc&) { throw pc::ProgramExit{0}; });
        } else {
            // The window keeps the last picture, with the reason in its
            // title, until the player closes it; keys do nothing more.
            following_->set_end([host](pc::Pc& pc) {
                // The loop has no end of its own; it is left when sleep throws.
                for (;;) host->sleep(pc, 100);
            });
        }
        // Its contents have moved into following_, which marks a guest from here on.
        joined_.reset();
        show();  // now that this guest's seat is known
        return following_.get();
    }
    hosting_ = std::make_unique<netplay::HostingHost>(*host, invite_.relay, hello_, events());
    std::string why;
    // The room event fills in the invite's code. If no room opens within 20 seconds, the caller
    // gets null and status 1.
    if (!hosting_->wait_for_room(std::chrono::seconds(20), &why)) {
        std::cerr << "hideout: cannot open a shared game on " << netplay::relay_address_text(invite_.relay) << ": "
                  << why << "\n";
        status = 1;
        return nullptr;
    }
    return hosting_.get();
}

void SharedPlay::start(pc::Pc& pc, const GameFolders& folders) {
    // A guest got its files in begin, so this acts for the host alone. With a single folder the
    // player's files lie beside the game's data, hence the choice.
    if (hosting_)
        hosting_->start(pc, netplay::read_player_files(folders.single ? folders.data : folders.saves,
                                                       files::player_file_names()));
}

void SharedPlay::finish(pc::Pc& pc) {
    if (hosting_) hosting_->finish(pc, std::chrono::seconds(5));
}

}  // namespace app
