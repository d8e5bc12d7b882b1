#include "netplay/shared_game.h"

#include <sstream>

namespace netplay {

namespace {

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// "joined 2 Bob" / "left 2 Bob" as a sentence.
std::string arrival(const std::vector<std::string>& w) {
    if (w.size() < 3) return "";
    return percent_decoded(w[2]) + (w[0] == "joined" ? " joined" : " left");
}

}  // namespace

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
            int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string percent_encoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text.substr(0, 16)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '~' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::vector<Peer> parse_peers(std::string_view line) {
    std::vector<Peer> out;
    auto w = words_of(line);
    for (size_t i = 1; i < w.size(); ++i) {
        std::istringstream parts(w[i]);
        std::string seat, name, flag;
        std::getline(parts, seat, ':');
        std::getline(parts, name, ':');
        if (seat.size() != 1 || seat[0] < '0' || seat[0] > '9') continue;
        Peer p{static_cast<unsigned>(seat[0] - '0'), percent_decoded(name)};
        while (std::getline(parts, flag, ':')) {
            if (flag == "muted") p.muted = true;
            if (flag == "away") p.away = true;
        }
        out.push_back(p);
    }
    return out;
}

HostingHost::HostingHost(pc::Host& inner, RelayLink& link, SharedGameEvents events)
    : inner_(inner), link_(link), events_(std::move(events)) {}

void HostingHost::start(pc::Pc& pc, const std::vector<PlayerFile>& files) {
    link_.send_binary(stream_header(files));
    pc.keyboard().add_listener([this](uint8_t key, uint64_t empty_polls) {
        std::string words = pc::key_script_words(key, empty_polls);
        if (words.empty() || words.back() != '\n') words += '\n';
        link_.send_binary(std::move(words));
    });
}

void HostingHost::finish(pc::Pc& pc) {
    std::string waits = pc::key_script_waits(pc.keyboard().empty_polls());
    if (!waits.empty()) link_.send_binary(waits + "\n");
    link_.send_text("end");
}

std::optional<std::string> HostingHost::wait_for_room(std::chrono::milliseconds limit, std::string* why) {
    auto until = std::chrono::steady_clock::now() + limit;
    while (code_.empty() && std::chrono::steady_clock::now() < until) {
        link_.wait(std::chrono::milliseconds(100));
        if (link_.closed()) {
            for (auto& e : link_.take())
                if (why && (e.kind == LinkEvent::Kind::closed || e.bytes.rfind("bye ", 0) == 0)) *why = e.bytes;
            return std::nullopt;
        }
        take_in(nullptr);
    }
    if (code_.empty()) {
        if (why) *why = "the relay did not answer in time";
        return std::nullopt;
    }
    return code_;
}

bool HostingHost::take_in(pc::Pc* pc) {
    bool pushed = false;
    for (auto& e : link_.take()) {
        if (e.kind == LinkEvent::Kind::closed) {
            if (events_.closed) events_.closed(e.bytes);
            continue;
        }
        if (e.kind != LinkEvent::Kind::line) continue;
        auto w = words_of(e.bytes);
        if (w.empty()) continue;
        if (w[0] == "key" && w.size() == 3 && pc) {
            // A guest's key, as if typed here: one key of a key script.
            try {
                for (const auto& event : pc::parse_key_script(w[2]))
                    if (event.kind == pc::ScriptEvent::Kind::key) pushed = pc->keyboard().push(event.key) || pushed;
            } catch (const pc::ScriptError&) {
            }
        } else if (w[0] == "room" && w.size() >= 2) {
            code_ = w[1];
            if (events_.room) events_.room(w[1]);
        } else if (w[0] == "peers") {
            peers_ = parse_peers(e.bytes);
        } else if ((w[0] == "joined" || w[0] == "left") && events_.peers) {
            // The list that follows says who is there; this line, what changed.
            std::string what = arrival(w);
            for (auto& more : link_.take()) {
                if (more.kind == LinkEvent::Kind::line && more.bytes.rfind("peers", 0) == 0) peers_ = parse_peers(more.bytes);
            }
            events_.peers(what, peers_);
        }
    }
    return pushed;
}

bool HostingHost::service(pc::Pc& pc) {
    bool acted = inner_.service(pc);
    return take_in(&pc) || acted;
}

uint64_t HostingHost::sleep(pc::Pc& pc, unsigned limit_ms) {
    // Short naps, so that a guest's key is not kept waiting on the window.
    uint64_t slept = inner_.sleep(pc, std::min(limit_ms, 20u));
    take_in(&pc);
    return slept;
}

std::optional<Joined> join_game(RelayLink& link, std::vector<std::string> player_files,
                                std::chrono::milliseconds limit, std::string* why) {
    Joined joined;
    joined.reader = std::make_unique<StreamReader>(std::move(player_files));
    auto until = std::chrono::steady_clock::now() + limit;
    bool welcomed = false;
    while (std::chrono::steady_clock::now() < until) {
        link.wait(std::chrono::milliseconds(100));
        for (auto& e : link.take()) {
            if (e.kind == LinkEvent::Kind::closed) {
                if (why) *why = e.bytes;
                return std::nullopt;
            }
            if (e.kind == LinkEvent::Kind::line) {
                auto w = words_of(e.bytes);
                if (!w.empty() && w[0] == "bye") {
                    std::string text = w.size() > 2 ? e.bytes.substr(e.bytes.find(' ', 4) + 1) : e.bytes;
                    if (why) *why = w.size() > 1 && w[1] == "refused" ? "the host plays another program or other data (" + text + ")" : text;
                    return std::nullopt;
                }
                if (!w.empty() && w[0] == "welcome") {
                    welcomed = true;
                    for (const auto& term : w)
                        if (term.rfind("machine=", 0) == 0) joined.machine = term.substr(8);
                }
                continue;
            }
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

FollowingHost::FollowingHost(pc::Host& inner, RelayLink& link, Joined joined, SharedGameEvents events)
    : inner_(inner), link_(link), joined_(std::move(joined)), events_(std::move(events)) {
    player_.add(joined_.reader->take_keys());
}

void FollowingHost::set_end(std::function<void(pc::Pc&)> end) {
    pc::KeyScriptPlayer::Outputs outputs;
    outputs.end = std::move(end);
    player_.set_outputs(std::move(outputs));
}

void FollowingHost::send_key(uint8_t key) {
    std::string word = pc::key_script_text(key);
    if (!word.empty()) link_.send_text("key " + word);
}

void FollowingHost::take_in() {
    for (auto& e : link_.take()) {
        if (ended_) continue;
        if (e.kind == LinkEvent::Kind::closed) {
            ended_ = true;
            player_.close();
            if (events_.closed) events_.closed(e.bytes);
            continue;
        }
        if (e.kind == LinkEvent::Kind::stream) {
            if (!joined_.reader->feed(e.bytes)) {
                ended_ = true;
                player_.close();
                if (events_.closed) events_.closed(joined_.reader->error());
                continue;
            }
            try {
                player_.add(joined_.reader->take_keys());
            } catch (const pc::ScriptError& error) {
                ended_ = true;
                player_.close();
                if (events_.closed) events_.closed("the host's stream: " + error.message);
            }
            continue;
        }
        auto w = words_of(e.bytes);
        if (w.empty()) continue;
        if (w[0] == "bye") {
            // The stream before it is whole: the game plays to its end.
            ended_ = true;
            player_.close();
            if (events_.closed) events_.closed(e.bytes.substr(std::min(e.bytes.size(), e.bytes.find(' ', 4) + 1)));
        } else if (w[0] == "peers") {
            peers_ = parse_peers(e.bytes);
        } else if ((w[0] == "joined" || w[0] == "left") && events_.peers) {
            std::string what = arrival(w);
            events_.peers(what, peers_);
        }
    }
}

uint64_t FollowingHost::sleep(pc::Pc& pc, unsigned limit_ms) {
    // The stream has no more keys yet: live from here on.
    caught_up_ = true;
    uint64_t slept = inner_.sleep(pc, std::min(limit_ms, 10u));
    // What the player typed here counts at the host, then comes back in
    // the stream.
    while (auto key = pc.keyboard().take_typed()) send_key(*key);
    link_.wait(std::chrono::milliseconds(std::min(limit_ms, 20u)));
    take_in();
    return slept;
}

void FollowingHost::delay(pc::Pc& pc, unsigned units) {
    // Catching up goes at headless speed.
    if (caught_up_) inner_.delay(pc, units);
}

}  // namespace netplay
