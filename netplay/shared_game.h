// One game on several screens: the front-end wrappers for the game that
// hosts and for the games that follow it. Each stands between the PC and
// the player's own front end (window or headless), like the narrator.
//
// The host's game sends every key it reads (with the empty polls before
// it) to the relay and pushes the guests' keys into its own key buffer, as
// if they were typed at its keyboard. A guest's game plays the host's
// stream as its key source: it replays what came at headless speed, then
// follows live; it never waits on its own keyboard.
//
// Neither waits on the network. When the relay's connection drops, or the
// relay says it restarts, both come back by themselves (RetryTimes): the
// host opens its room again with its key (the same code) and sends its
// stream from where the relay's copy ends, playing on meanwhile; a guest
// asks for the stream from the byte it has and catches up.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "netplay/game_stream.h"
#include "netplay/players.h"
#include "netplay/relay_link.h"
#include "pc/key_script.h"
#include "pc/pc.h"

namespace netplay {

struct SharedGameEvents {
    // The room is open (at the host) or joined (at a guest): its code.
    std::function<void(const std::string& code)> room;
    // Who is there now, and what changed ("Bob joined", "Bob left", "Bob's
    // keys are muted"; empty when nothing worth a notice did).
    std::function<void(const std::string& what, const std::vector<Peer>& peers)> players;
    // A passing word on the connection ("Lost the relay; coming back",
    // "Back in the shared game", "The host muted your keys").
    std::function<void(const std::string& what)> notice;
    // The shared game is over for this player, and why: the host ended it,
    // or the relay cannot be reached again. A host plays on alone.
    std::function<void(const std::string& why)> closed;
};

// When to try the relay again after a drop: soon at first, then less and
// less often, and not at all once `give_up_after` passed since the drop
// (the relay closes a room two minutes after its host went).
class RetryTimes {
public:
    using Clock = std::chrono::steady_clock;
    explicit RetryTimes(Clock::duration give_up_after = std::chrono::seconds(110)) : give_up_after_(give_up_after) {}
    // The connection dropped (or a try failed) at `now`: when to try next,
    // or nothing when it is time to give up.
    std::optional<Clock::time_point> failed(Clock::time_point now);
    // The connection is back.
    void succeeded() { first_failure_.reset(); tries_ = 0; }

private:
    Clock::duration give_up_after_;
    std::optional<Clock::time_point> first_failure_;
    unsigned tries_ = 0;
};

// Whether a relay's "bye REASON" (or a drop without one: empty) is worth
// coming back after: a restart, a timeout, a busy or a broken connection
// are; a game ended, a refusal or a broken rule are not.
bool worth_coming_back(const std::string& bye_reason, bool guest);

// What a host or a guest keeps of its link's going: the relay's last "bye",
// and when to try again after a drop.
class ComingBack {
public:
    using Clock = RetryTimes::Clock;
    explicit ComingBack(bool guest) : guest_(guest) {}
    // The relay's "bye REASON WORDS...".
    void heard_bye(const std::string& line);
    const std::string& bye_reason() const { return bye_; }
    const std::string& bye_words() const { return bye_said_; }
    // The link dropped, `why` in the link's words (which become the relay's,
    // when it said bye). True when a try comes later, with the notice said
    // if the link had been live; false when the shared game is over for
    // this side, with `why` saying why.
    bool dropped(std::string& why, bool was_live, const SharedGameEvents& events);
    // A try is due now: it is made, and the next waits for the next drop.
    bool due();
    // The link is back.
    void succeeded() { retry_.succeeded(); next_try_.reset(); }
    void give_up() { next_try_.reset(); }

private:
    bool guest_;
    std::string bye_, bye_said_;  // the reason and the words of the relay's last "bye"
    RetryTimes retry_;
    std::optional<Clock::time_point> next_try_;
};

class HostingHost : public pc::ForwardingHost {
public:
    // Connects to the relay at `address` and asks for a room; `hello` is
    // the host's hello without its key.
    HostingHost(pc::Host& inner, RelayAddress address, std::string hello, SharedGameEvents events);
    ~HostingHost() override;
    // Waits (at most `limit`) for the relay to open the room; the room's
    // code, or nothing with `why` when the relay refused or did not answer.
    std::optional<std::string> wait_for_room(std::chrono::milliseconds limit, std::string* why);
    // Sends the header (the player's files), and listens to the game's keys.
    void start(pc::Pc& pc, const std::vector<PlayerFile>& files);
    // The last empty polls and "end": every guest then gets the rest and
    // is told the game is over. Waits at most `limit` for the relay.
    void finish(pc::Pc& pc, std::chrono::milliseconds limit);
    // Mutes the guest in `seat`, or lets its keys count again; false when
    // there is no such guest or the relay is away.
    bool toggle_mute(unsigned seat);
    const std::vector<Peer>& players() const { return peers_; }
    bool connected() const { return live_; }
    // How many bytes of its stream the relay has taken, for tests.
    size_t stream_size() const { return stream_.size(); }

    bool service(pc::Pc& pc) override;
    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    pc::KeySource* key_source() override;
    void delay(pc::Pc& pc, unsigned units) override;

private:
    // A front end's own key source (a key script) answers the game's polls
    // without the host being asked to sleep: the relay is tended on the way.
    class TendingSource : public pc::KeySource {
    public:
        explicit TendingSource(HostingHost& host) : host_(host) {}
        Answer poll(pc::Pc& pc) override;
        uint8_t take() override;
        pc::KeySource* inner = nullptr;

    private:
        HostingHost& host_;
        pc::Pc* pc_ = nullptr;
        unsigned polls_ = 0;
    };
    TendingSource tending_{*this};
    bool take_in(pc::Pc* pc);
    void line(const std::string& text, pc::Pc* pc, bool& pushed);
    void dropped(std::string why);
    void come_back_when_due();
    void append(const std::string& bytes);
    // Sends what the relay has not been given yet: `now`, or once the pace
    // allows (keys read in a burst go together).
    void send_held(bool now);
    void send_stream_from(size_t from);

    RelayAddress address_;
    std::string hello_;
    SharedGameEvents events_;
    std::unique_ptr<RelayLink> link_;
    std::string stream_;        // all of it, to send again to a relay that lost it
    size_t sent_ = 0;           // how much of it went to the relay on this link
    std::chrono::steady_clock::time_point last_sent_{};
    bool live_ = false;         // the relay holds the room on this link
    bool over_ = false;         // the shared game is over: the host plays alone
    std::string code_, key_;
    std::string change_;        // what the "peers" line to come follows
    ComingBack coming_back_{false};
    std::vector<Peer> peers_;
};

// A guest's connection with the host's terms and the stream's header in.
struct Joined : JoinedGame {
    unsigned seat = 0;
    std::unique_ptr<RelayLink> link;
    RelayAddress address;
    std::string code, hello;  // the guest's hello without its from=
    uint64_t received = 0;    // stream bytes taken so far
    std::vector<LinkEvent> after;  // what came after the header, in order
};
// Connects to the room `code` as a guest; nothing, with `why`, if the
// relay refused or the stream did not come within `limit`.
std::optional<Joined> join_game(RelayAddress address, std::string code, std::string hello,
                                std::vector<std::string> player_files, std::chrono::milliseconds limit,
                                std::string* why);

class FollowingHost : public pc::ForwardingHost {
public:
    FollowingHost(pc::Host& inner, Joined joined, SharedGameEvents events);
    ~FollowingHost() override;

    uint64_t sleep(pc::Pc& pc, unsigned limit_ms) override;
    pc::KeySource* key_source() override { return &player_; }
    void delay(pc::Pc& pc, unsigned units) override;

    // When the host's stream ends (the host ended the game, or the relay
    // is gone for good), what the player's own front end does then: the
    // headless one writes its captures and ends the program.
    void set_end(std::function<void(pc::Pc&)> end);
    // A key typed at this guest goes to the host (dropped while the relay
    // is away).
    void send_key(uint8_t key);
    bool caught_up() const { return caught_up_; }
    const std::vector<Peer>& players() const { return peers_; }
    unsigned seat() const { return joined_.seat; }

private:
    void take_in();
    void event(LinkEvent& e);
    void end(const std::string& why);
    void dropped(std::string why);
    void come_back_when_due();

    Joined joined_;
    SharedGameEvents events_;
    pc::KeyScriptPlayer player_;
    std::vector<Peer> peers_;
    std::string change_;
    bool live_ = true;
    bool ended_ = false;
    bool caught_up_ = false;
    ComingBack coming_back_{true};
};

}  // namespace netplay
