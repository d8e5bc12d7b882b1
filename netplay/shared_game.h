// One game on several screens: the front-end wrappers for the game that
// hosts and for the games that follow it. Each stands between the PC and
// the player's own front end (window or headless), like the narrator.
//
// The host's game sends every key it reads (with the empty polls before
// it) to the relay and pushes the guests' keys into its own key buffer, as
// if they were typed at its keyboard. A guest's game plays the host's
// stream as its key source: it replays what came at headless speed, then
// follows live; it never waits on its own keyboard.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "netplay/game_stream.h"
#include "netplay/relay_link.h"
#include "pc/key_script.h"
#include "pc/pc.h"

namespace netplay {

// Who is in the room, for the side list, from a "peers" line.
struct Peer {
    unsigned seat;
    std::string name;  // percent-decoded
    bool muted = false, away = false;
};
std::vector<Peer> parse_peers(std::string_view line);
std::string percent_decoded(std::string_view text);
std::string percent_encoded(std::string_view text);

struct SharedGameEvents {
    // The room is open: its code.
    std::function<void(const std::string& code)> room;
    // Someone came or went ("Bob joined", "Bob left"), and who is there now.
    std::function<void(const std::string& what, const std::vector<Peer>& peers)> peers;
    // The relay closed the connection, and why.
    std::function<void(const std::string& why)> closed;
};

class HostingHost : public pc::Host {
public:
    HostingHost(pc::Host& inner, RelayLink& link, SharedGameEvents events);
    // Waits (at most `limit`) for the relay to open the room; the room's
    // code, or nothing with `why` when the relay refused or did not answer.
    std::optional<std::string> wait_for_room(std::chrono::milliseconds limit, std::string* why);
    // Sends the header (the player's files), and listens to the game's keys.
    void start(pc::Pc& pc, const std::vector<PlayerFile>& files);
    // The last empty polls and "end": every guest then gets the rest and
    // is told the game is over.
    void finish(pc::Pc& pc);

    void present(const pc::Pc& pc) override { inner_.present(pc); }
    bool service(pc::Pc& pc) override;
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    pc::KeySource* key_source() override { return inner_.key_source(); }
    void delay(pc::Pc& pc, unsigned units) override { inner_.delay(pc, units); }
    void file_saved(std::string_view name) override { inner_.file_saved(name); }
    void file_not_saved(std::string_view name, std::string_view reason) override { inner_.file_not_saved(name, reason); }

private:
    bool take_in(pc::Pc* pc);
    pc::Host& inner_;
    RelayLink& link_;
    SharedGameEvents events_;
    std::vector<Peer> peers_;
    std::string code_;
};

// Connects as a guest and waits (at most `limit`) for the host's terms and
// the stream's header: the card the host plays on and its player files.
struct Joined {
    std::string machine;  // the host's "machine=" term
    std::vector<PlayerFile> files;
    std::unique_ptr<StreamReader> reader;
};
// Nothing, with `why`, if the relay refused or the stream did not come.
std::optional<Joined> join_game(RelayLink& link, std::vector<std::string> player_files,
                                std::chrono::milliseconds limit, std::string* why);

class FollowingHost : public pc::Host {
public:
    FollowingHost(pc::Host& inner, RelayLink& link, Joined joined, SharedGameEvents events);

    void present(const pc::Pc& pc) override { inner_.present(pc); }
    bool service(pc::Pc& pc) override { return inner_.service(pc); }
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    pc::KeySource* key_source() override { return &player_; }
    void delay(pc::Pc& pc, unsigned units) override;
    void file_saved(std::string_view name) override { inner_.file_saved(name); }
    void file_not_saved(std::string_view name, std::string_view reason) override { inner_.file_not_saved(name, reason); }

    // When the host's stream ends (the host ended the game or the
    // connection closed), what the player's own front end does then: the
    // headless one writes its captures and ends the program.
    void set_end(std::function<void(pc::Pc&)> end);
    // A key typed at this guest goes to the host.
    void send_key(uint8_t key);
    bool caught_up() const { return caught_up_; }

private:
    void take_in();
    pc::Host& inner_;
    RelayLink& link_;
    Joined joined_;
    SharedGameEvents events_;
    pc::KeyScriptPlayer player_;
    std::vector<Peer> peers_;
    bool ended_ = false;
    bool caught_up_ = false;
};

}  // namespace netplay
