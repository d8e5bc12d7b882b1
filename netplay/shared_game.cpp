#include "netplay/shared_game.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <thread>
#include <utility>

namespace netplay {

namespace {

using Clock = RetryTimes::Clock;

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The words after "bye REASON".
std::string bye_text(const std::string& line) {
    size_t space = line.find(' ', 4);
    return space == std::string::npos ? std::string() : line.substr(space + 1);
}

// The host's stream goes in pieces well under the relay's message limit.
constexpr size_t stream_piece = 32 * 1024;
// Keys read within this time of the last piece sent wait for the next: a
// game replaying keys at full speed sends a few pieces a second, far below
// the relay's limit for a host, while a key typed after a pause goes at once.
constexpr auto stream_pace = std::chrono::milliseconds(20);

// What changed in the mutes between two lists, as a notice.
std::string mute_change(const std::vector<Peer>& before, const std::vector<Peer>& after) {
    for (const auto& p : after)
        if (const Peer* old = peer_in(before, p.seat); old && old->name == p.name && old->muted != p.muted)
            return p.name + (p.muted ? "'s keys are muted" : "'s keys count again");
    return {};
}

}  // namespace

std::optional<Clock::time_point> RetryTimes::failed(Clock::time_point now) {
    if (!first_failure_) first_failure_ = now;
    if (now - *first_failure_ > give_up_after_) return std::nullopt;
    // 0.25 s, 0.5 s, 1 s, 2 s, then every 4 s.
    auto wait = std::chrono::milliseconds(250) * (1u << std::min(tries_, 4u));
    ++tries_;
    return now + std::min<Clock::duration>(wait, std::chrono::seconds(4));
}

bool worth_coming_back(const std::string& bye_reason, bool guest) {
    if (bye_reason.empty() || bye_reason == "restart" || bye_reason == "timeout" || bye_reason == "busy") return true;
    // A guest back before its host finds no room yet, or a full one.
    return guest && (bye_reason == "no-room" || bye_reason == "full");
}

void ComingBack::heard_bye(const std::string& line) {
    auto w = words_of(line);
    bye_ = w.size() > 1 ? w[1] : "";
    bye_said_ = bye_text(line);
}

bool ComingBack::dropped(std::string& why, bool was_live, const SharedGameEvents& events) {
    std::string reason = std::move(bye_);
    if (!bye_said_.empty()) why = std::move(bye_said_);
    bye_.clear();
    bye_said_.clear();
    next_try_ = worth_coming_back(reason, guest_) ? retry_.failed(Clock::now()) : std::nullopt;
    if (!next_try_) return false;
    if (was_live && events.notice) events.notice("Lost the relay (" + why + "); coming back");
    return true;
}

bool ComingBack::due() {
    if (!next_try_ || Clock::now() < *next_try_) return false;
    next_try_.reset();
    return true;
}

// The host.

HostingHost::HostingHost(pc::Host& inner, RelayAddress address, std::string hello, SharedGameEvents events)
    : ForwardingHost(inner), address_(std::move(address)), hello_(std::move(hello)), events_(std::move(events)) {
    link_ = std::make_unique<RelayLink>(address_, "", hello_);
}

HostingHost::~HostingHost() = default;

void HostingHost::append(const std::string& bytes) {
    stream_ += bytes;
    send_held(false);
}

void HostingHost::send_held(bool now) {
    if (!live_ || sent_ == stream_.size()) return;
    auto at = Clock::now();
    if (!now && at - last_sent_ < stream_pace) return;
    send_stream_from(sent_);
    last_sent_ = at;
}

void HostingHost::send_stream_from(size_t from) {
    // In pieces well under the relay's limit on a message: the header holds
    // the player's files, which may be larger than one message may be.
    for (size_t at = from; at < stream_.size(); at += stream_piece) link_->send_binary(stream_.substr(at, stream_piece));
    sent_ = stream_.size();
}

void HostingHost::start(pc::Pc& pc, const std::vector<PlayerFile>& files) {
    append(stream_header(files));
    pc.keyboard().add_listener([this](uint8_t key, uint64_t empty_polls) { append(stream_key_line(key, empty_polls)); });
}

void HostingHost::finish(pc::Pc& pc, std::chrono::milliseconds limit) {
    append(stream_last_line(pc.keyboard().empty_polls()));
    // A relay that is coming back gets the end too, so that the guests hear it.
    auto until = Clock::now() + limit;
    while (!over_ && !live_ && Clock::now() < until) {
        take_in(nullptr);
        if (link_ && !link_->closed()) link_->wait(std::chrono::milliseconds(50));
        else std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!live_ || !link_) return;
    send_held(true);
    link_->send_text("end");
    link_->finish(limit);
}

std::optional<std::string> HostingHost::wait_for_room(std::chrono::milliseconds limit, std::string* why) {
    auto until = Clock::now() + limit;
    while (!live_ && Clock::now() < until) {
        link_->wait(std::chrono::milliseconds(100));
        for (auto& e : link_->take()) {
            if (e.kind == LinkEvent::Kind::closed) {
                if (why) *why = coming_back_.bye_words().empty() ? e.bytes : coming_back_.bye_words();
                over_ = true;
                return std::nullopt;
            }
            bool pushed = false;
            if (e.kind == LinkEvent::Kind::line) line(e.bytes, nullptr, pushed);
        }
    }
    if (!live_) {
        if (why) *why = "the relay did not answer in time";
        over_ = true;
        return std::nullopt;
    }
    return code_;
}

void HostingHost::line(const std::string& text, pc::Pc* pc, bool& pushed) {
    auto w = words_of(text);
    if (w.empty()) return;
    if (w[0] == "key" && w.size() == 3) {
        // A guest's key, as if typed here.
        if (pc) pushed = push_guest_key(pc->keyboard(), w[2]) || pushed;
    } else if (w[0] == "room" && w.size() >= 4) {
        // The relay holds HAVE bytes of the stream: the rest goes again.
        uint64_t have = 0;
        std::istringstream(w[3]) >> have;
        if (have > stream_.size()) have = stream_.size();
        send_stream_from(have);
        bool first = code_.empty();
        code_ = w[1];
        key_ = w[2];
        live_ = true;
        coming_back_.succeeded();
        if (first && events_.room) events_.room(code_);
        if (!first && events_.notice) events_.notice("Back on the relay: the game is shared again");
    } else if (w[0] == "bye") {
        coming_back_.heard_bye(text);
    } else if (w[0] == "joined" || w[0] == "left") {
        // The host's own coming and going is no news to it.
        if (w.size() > 1 && w[1] != "0") change_ = arrival(text).value_or("");
    } else if (w[0] == "peers") {
        auto before = std::move(peers_);
        peers_ = parse_peers(text);
        std::string what = change_.empty() ? mute_change(before, peers_) : change_;
        change_.clear();
        if (events_.players) events_.players(what, peers_);
    }
}

void HostingHost::dropped(std::string why) {
    bool was_live = std::exchange(live_, false);
    if (over_ || coming_back_.dropped(why, was_live, events_)) return;
    over_ = true;
    if (events_.closed) events_.closed("the game is no longer shared (" + why + "); it goes on here");
}

void HostingHost::come_back_when_due() {
    if (over_ || live_ || !coming_back_.due()) return;
    link_.reset();
    // The same room again: its code in the address, and the key that proves it ours.
    link_ = std::make_unique<RelayLink>(address_, code_, hello_ + " key=" + key_);
}

bool HostingHost::take_in(pc::Pc* pc) {
    come_back_when_due();
    bool pushed = false;
    if (!link_) return false;
    for (auto& e : link_->take()) {
        if (e.kind == LinkEvent::Kind::closed) dropped(e.bytes);
        else if (e.kind == LinkEvent::Kind::line) line(e.bytes, pc, pushed);
    }
    send_held(false);
    return pushed;
}

bool HostingHost::toggle_mute(unsigned seat) {
    const Peer* p = peer_in(peers_, seat);
    if (!p || seat == 0 || !live_) return false;
    link_->send_text("mute " + std::to_string(seat) + (p->muted ? " 0" : " 1"));
    return true;
}

pc::KeySource* HostingHost::key_source() {
    tending_.inner = inner_.key_source();
    return tending_.inner ? &tending_ : nullptr;
}

pc::KeySource::Answer HostingHost::TendingSource::poll(pc::Pc& pc) {
    pc_ = &pc;
    if (++polls_ % 256 == 0) host_.take_in(&pc);
    return inner->poll(pc);
}

uint8_t HostingHost::TendingSource::take() {
    uint8_t key = inner->take();
    if (pc_) host_.take_in(pc_);
    return key;
}

bool HostingHost::service(pc::Pc& pc) {
    bool acted = inner_.service(pc);
    return take_in(&pc) || acted;
}

uint64_t HostingHost::sleep(pc::Pc& pc, unsigned limit_ms) {
    // The game waits for a key: what it read goes to the guests now.
    send_held(true);
    // Short naps, so that a guest's key is not kept waiting on the window.
    uint64_t slept = inner_.sleep(pc, std::min(limit_ms, 20u));
    take_in(&pc);
    return slept;
}

void HostingHost::delay(pc::Pc& pc, unsigned units) {
    inner_.delay(pc, units);
    take_in(&pc);
}

// A guest.

std::optional<Joined> join_game(RelayAddress address, std::string code, std::string hello,
                                std::vector<std::string> player_files, std::chrono::milliseconds limit,
                                std::string* why) {
    Joined joined;
    joined.reader = std::make_unique<StreamReader>(std::move(player_files));
    joined.link = std::make_unique<RelayLink>(address, code, hello);
    joined.address = std::move(address);
    joined.code = std::move(code);
    joined.hello = std::move(hello);
    auto until = Clock::now() + limit;
    bool welcomed = false;
    while (Clock::now() < until) {
        joined.link->wait(std::chrono::milliseconds(100));
        auto events = joined.link->take();
        for (size_t i = 0; i < events.size(); ++i) {
            auto& e = events[i];
            if (welcomed && joined.reader->header_done()) {
                joined.after.push_back(std::move(e));
                continue;
            }
            if (e.kind == LinkEvent::Kind::closed) {
                if (why) *why = e.bytes;
                return std::nullopt;
            }
            if (e.kind == LinkEvent::Kind::line) {
                auto w = words_of(e.bytes);
                if (!w.empty() && w[0] == "bye") {
                    std::string text = w.size() > 2 ? bye_text(e.bytes) : e.bytes;
                    if (why) *why = w.size() > 1 && w[1] == "refused" ? "the host plays another program or other data (" + text + ")" : text;
                    return std::nullopt;
                }
                if (!w.empty() && w[0] == "welcome") {
                    welcomed = true;
                    if (w.size() > 1) joined.seat = static_cast<unsigned>(std::clamp(std::atoi(w[1].c_str()), 0, 9));
                    for (const auto& term : w)
                        if (term.rfind("machine=", 0) == 0) joined.machine = term.substr(8);
                } else {
                    joined.after.push_back(std::move(e));
                }
                continue;
            }
            joined.received += e.bytes.size();
            if (!joined.reader->feed(e.bytes)) {
                if (why) *why = joined.reader->error();
                return std::nullopt;
            }
        }
        if (welcomed && joined.reader->header_done()) {
            joined.files = joined.reader->files();
            return joined;
        }
    }
    if (why) *why = welcomed ? "the host's game did not begin in time" : "the relay did not answer in time";
    return std::nullopt;
}

FollowingHost::FollowingHost(pc::Host& inner, Joined joined, SharedGameEvents events)
    : ForwardingHost(inner), joined_(std::move(joined)), events_(std::move(events)) {
    player_.add(joined_.reader->take_keys());
    if (events_.room) events_.room(joined_.code);
    // What came after the header while joining (the list of players, say).
    auto early = std::move(joined_.after);
    for (auto& e : early) event(e);
}

FollowingHost::~FollowingHost() = default;

void FollowingHost::set_end(std::function<void(pc::Pc&)> end) {
    pc::KeyScriptPlayer::Outputs outputs;
    outputs.end = std::move(end);
    player_.set_outputs(std::move(outputs));
}

void FollowingHost::send_key(uint8_t key) {
    std::string word = guest_key_word(key);
    if (!word.empty() && live_ && joined_.link) joined_.link->send_text("key " + word);
}

void FollowingHost::end(const std::string& why) {
    if (ended_) return;
    ended_ = true;
    live_ = false;
    coming_back_.give_up();
    // What came of the stream plays to its end.
    player_.close();
    if (events_.closed) events_.closed(why);
}

void FollowingHost::dropped(std::string why) {
    bool was_live = std::exchange(live_, false);
    if (ended_ || coming_back_.dropped(why, was_live, events_)) return;
    end(why);
}

void FollowingHost::come_back_when_due() {
    if (ended_ || live_ || !coming_back_.due()) return;
    joined_.link.reset();
    // The stream from the byte this guest has: the rest catches up. A guest
    // that gave no name comes back under the one the relay gave it, which
    // the relay holds its seat for.
    std::string hello = joined_.hello;
    if (hello.find(" name=") == std::string::npos)
        if (const Peer* me = peer_in(peers_, joined_.seat); me && joined_.seat > 0)
            hello += " name=" + percent_encoded(me->name);
    joined_.link = std::make_unique<RelayLink>(joined_.address, joined_.code,
                                               hello + " from=" + std::to_string(joined_.received));
}

void FollowingHost::event(LinkEvent& e) {
    if (ended_) return;
    if (e.kind == LinkEvent::Kind::closed) return dropped(e.bytes);
    if (e.kind == LinkEvent::Kind::stream) {
        joined_.received += e.bytes.size();
        if (auto fault = follow_stream(*joined_.reader, player_, e.bytes)) end(*fault);
        return;
    }
    auto w = words_of(e.bytes);
    if (w.empty()) return;
    if (w[0] == "bye") {
        coming_back_.heard_bye(e.bytes);
        // The stream before it is whole: the game plays to its end.
        if (!worth_coming_back(coming_back_.bye_reason(), true))
            end(coming_back_.bye_words().empty() ? e.bytes : coming_back_.bye_words());
    } else if (w[0] == "welcome") {
        if (w.size() > 1) joined_.seat = static_cast<unsigned>(std::clamp(std::atoi(w[1].c_str()), 0, 9));
        live_ = true;
        coming_back_.succeeded();
        if (events_.notice) events_.notice("Back in the shared game");
    } else if (w[0] == "muted") {
        if (events_.notice) events_.notice("The host muted your keys");
    } else if (w[0] == "joined" || w[0] == "left") {
        change_ = arrival(e.bytes).value_or("");
    } else if (w[0] == "peers") {
        auto before = std::move(peers_);
        peers_ = parse_peers(e.bytes);
        std::string what = change_.empty() ? mute_change(before, peers_) : change_;
        change_.clear();
        if (events_.players) events_.players(what, peers_);
    }
}

void FollowingHost::take_in() {
    come_back_when_due();
    if (!joined_.link) return;
    for (auto& e : joined_.link->take()) event(e);
}

uint64_t FollowingHost::sleep(pc::Pc& pc, unsigned limit_ms) {
    // The stream has no more keys yet: live from here on.
    caught_up_ = true;
    uint64_t slept = inner_.sleep(pc, std::min(limit_ms, 10u));
    // What the player typed here counts at the host, then comes back in
    // the stream.
    while (auto key = pc.keyboard().take_typed()) send_key(*key);
    if (joined_.link && !joined_.link->closed()) joined_.link->wait(std::chrono::milliseconds(std::min(limit_ms, 20u)));
    else std::this_thread::sleep_for(std::chrono::milliseconds(std::min(limit_ms, 20u)));
    take_in();
    return slept;
}

void FollowingHost::delay(pc::Pc& pc, unsigned units) {
    // Keys and waits of the stream still to be played are ones the host has
    // played, its delays between them waited out already: they go at headless
    // speed (catching up on joining, after a drop, or after the host sat at a
    // picture). Only past the host's last key does the picture take its time.
    if (!player_.ahead()) take_in();
    if (!player_.ahead()) inner_.delay(pc, units);
}

}  // namespace netplay
