// A game shared through the relay, the browser's side. The page (shared.js)
// holds the WebSocket, reconnects it and shows who is there; the game here
// takes what came (the host's stream, the guests' keys) whenever it polls
// or wakes, and gives the page what to send. The stream is the desktop's
// (netplay/game_stream.h): a browser and a desktop play one game, either
// way round.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netplay/game_stream.h"
#include "pc/key_script.h"
#include "pc/pc.h"

namespace web {

// Joins the room the page's address names with these terms and waits for
// the host's stream to begin; nothing, with `why`, when the relay refused or
// the room ended first.
std::optional<netplay::JoinedGame> join_room(const std::string& terms, std::vector<std::string> player_files,
                                    std::string* why);

// Plays the host's stream as the game's keys: what came already at full
// speed (the picture's delays skipped), then live. Keys typed here go to the
// host, which plays them in its game; they come back in the stream.
class FollowingPage : public pc::ForwardingHost {
public:
    FollowingPage(pc::Host& inner, netplay::JoinedGame joined);

    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    pc::KeySource* key_source() override { return &player_; }
    void delay(pc::Pc& pc, unsigned units) override;

private:
    // Takes in what came; true when the game has more to play.
    bool take_in();
    void stop(const std::string& why);
    netplay::JoinedGame joined_;
    pc::KeyScriptPlayer player_;
    bool caught_up_ = false, ended_ = false;
    double yielded_at_ = 0;
};

// Opens a room on the page's relay with these terms and waits for its code;
// false, with `why`, when the relay refused.
bool open_room(const std::string& terms, std::string* why);

// The hosting game: every key it reads goes out in the stream, and the
// guests' keys come into its key buffer as if typed here.
class HostingPage : public pc::ForwardingHost {
public:
    explicit HostingPage(pc::Host& inner) : ForwardingHost(inner) {}
    // Sends the header (the player's files as the game finds them), and
    // listens to the game's keys.
    void start(pc::Pc& pc, const std::vector<netplay::PlayerFile>& files);
    // The last empty polls, and the end of the room.
    void finish(pc::Pc& pc);

    bool service(pc::Pc& pc) override;
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;

private:
    // Pushes the guests' keys that came; true when there were any.
    bool take_guest_keys(pc::Pc& pc);
};

}  // namespace web
