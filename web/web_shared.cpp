#include "web/web_shared.h"

#include <emscripten.h>

#include <cstdlib>

// The calls between the game and the page's connection (shared.js).

// Opens the connection: role "guest" (to the room of the page's address) or
// "host" (a new room), with the terms of the hello.
EM_JS(void, hideout_net_connect, (const char* role, const char* terms), {
    Hideout.shared.connect(UTF8ToString(role), UTF8ToString(terms));
});
// 0 while the room is not open (or the guest not yet seated), 1 once it is,
// 2 when the shared game is over and nothing more will come.
EM_JS(int, hideout_net_state, (), { return Hideout.shared.gameState(); });
// The page's words for why the shared game ended (or was refused).
EM_JS(char*, hideout_net_text, (const char* what), {
    var value = String(Hideout.shared.text(UTF8ToString(what)));
    var size = lengthBytesUTF8(value) + 1;
    var p = _malloc(size);
    stringToUTF8(value, p, size);
    return p;
});
// The size of the next piece of the host's stream that came, or -1.
EM_JS(int, hideout_net_stream_size, (), { return Hideout.shared.streamSize(); });
EM_JS(void, hideout_net_take_stream, (char* into), { HEAPU8.set(Hideout.shared.takeStream(), into); });
EM_JS(void, hideout_net_send_stream, (const char* bytes, int size), {
    Hideout.shared.sendStream(HEAPU8.slice(bytes, bytes + size));
});
EM_JS(void, hideout_net_send_key, (const char* word), { Hideout.shared.sendKey(UTF8ToString(word)); });
// A guest's key that came (a word of a key script), or null.
EM_JS(char*, hideout_net_take_key, (), {
    var value = Hideout.shared.takeKey();
    if (value === null) return 0;
    var size = lengthBytesUTF8(value) + 1;
    var p = _malloc(size);
    stringToUTF8(value, p, size);
    return p;
});
EM_JS(void, hideout_net_caught_up, (), { Hideout.shared.caughtUpNow(); });
EM_JS(void, hideout_net_end, (), { Hideout.shared.end(); });
// Sleeps until the connection has news (or a key is pressed).
EM_JS(void, hideout_net_wait, (), {
    Asyncify.handleSleep(function(wakeUp) { Hideout.waitForKey(wakeUp); });
});
EM_JS(double, hideout_net_now, (), { return performance.now(); });

namespace web {

namespace {

std::string net_text(const char* what) {
    char* p = hideout_net_text(what);
    std::string value = p;
    std::free(p);
    return value;
}

// Every piece of the host's stream that came, in order.
template <typename Feed>
bool take_stream(Feed&& feed) {
    bool any = false;
    for (int size; (size = hideout_net_stream_size()) >= 0; any = true) {
        std::string bytes(static_cast<size_t>(size), '\0');
        hideout_net_take_stream(bytes.data());
        if (!feed(bytes)) break;
    }
    return any;
}

void send_stream(const std::string& bytes) {
    if (!bytes.empty()) hideout_net_send_stream(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

std::optional<netplay::JoinedGame> join_room(const std::string& terms, std::vector<std::string> player_files,
                                    std::string* why) {
    netplay::JoinedGame joined;
    joined.reader = std::make_unique<netplay::StreamReader>(std::move(player_files));
    hideout_net_connect("guest", terms.c_str());
    for (;;) {
        bool failed = false;
        take_stream([&](const std::string& bytes) { return !(failed = !joined.reader->feed(bytes)); });
        if (failed) {
            *why = joined.reader->error();
            return std::nullopt;
        }
        int state = hideout_net_state();
        if (state == 1 && joined.reader->header_done()) break;
        if (state == 2 && hideout_net_stream_size() < 0) {
            *why = net_text("ended");
            return std::nullopt;
        }
        hideout_net_wait();
    }
    joined.machine = net_text("machine");
    joined.files = joined.reader->files();
    return joined;
}

FollowingPage::FollowingPage(pc::Host& inner, netplay::JoinedGame joined) : ForwardingHost(inner), joined_(std::move(joined)) {
    // The host's game ended (or the room did): so does this one.
    pc::KeyScriptPlayer::Outputs outputs;
    outputs.end = [](pc::Pc&) { throw pc::ProgramExit{0}; };
    player_.set_outputs(std::move(outputs));
    player_.add(joined_.reader->take_keys());
}

void FollowingPage::stop(const std::string& why) {
    ended_ = true;
    player_.close();
    if (!why.empty()) emscripten_log(EM_LOG_WARN, "hideout: the shared game: %s", why.c_str());
}

bool FollowingPage::take_in() {
    if (ended_) return false;
    bool came = take_stream([&](const std::string& bytes) {
        auto fault = netplay::follow_stream(*joined_.reader, player_, bytes);
        if (fault) stop(*fault);
        return !fault;
    });
    // The stream before the end is whole: the game plays it to its end.
    if (!ended_ && hideout_net_state() == 2 && hideout_net_stream_size() < 0) stop("");
    return came || ended_;
}

uint64_t FollowingPage::sleep(pc::Pc& pc, unsigned limit_ms) {
    // The stream has no more keys yet: live from here on.
    if (!caught_up_) {
        caught_up_ = true;
        hideout_net_caught_up();
    }
    if (take_in()) return 0;
    // Wakes at a key pressed here or at news from the connection.
    uint64_t slept = inner_.sleep(pc, limit_ms);
    // What the player typed here counts at the host, then comes back in the
    // stream; nothing typed here stays in this game's own buffer.
    while (auto key = pc.keyboard().take_typed()) {
        std::string word = netplay::guest_key_word(*key);
        if (!word.empty()) hideout_net_send_key(word.c_str());
    }
    take_in();
    return slept;
}

void FollowingPage::delay(pc::Pc& pc, unsigned units) {
    // Keys and waits of the stream still to be played are ones the host has
    // played, its delays between them waited out already; only past the
    // host's last key does the picture take its time.
    if (!player_.ahead()) take_in();
    if (!player_.ahead()) {
        inner_.delay(pc, units);
        return;
    }
    // Catching up goes at full speed, giving the page a turn now and then.
    double now = hideout_net_now();
    if (now - yielded_at_ > 50) {
        emscripten_sleep(0);
        yielded_at_ = hideout_net_now();
    }
}

bool open_room(const std::string& terms, std::string* why) {
    hideout_net_connect("host", terms.c_str());
    for (int state; (state = hideout_net_state()) != 1; hideout_net_wait()) {
        if (state == 2) {
            *why = net_text("ended");
            return false;
        }
    }
    return true;
}

void HostingPage::start(pc::Pc& pc, const std::vector<netplay::PlayerFile>& files) {
    send_stream(netplay::stream_header(files));
    pc.keyboard().add_listener(
        [](uint8_t key, uint64_t empty_polls) { send_stream(netplay::stream_key_line(key, empty_polls)); });
}

void HostingPage::finish(pc::Pc& pc) {
    send_stream(netplay::stream_last_line(pc.keyboard().empty_polls()));
    hideout_net_end();
}

bool HostingPage::take_guest_keys(pc::Pc& pc) {
    bool pushed = false;
    for (char* p; (p = hideout_net_take_key()) != nullptr;) {
        std::string word = p;
        std::free(p);
        pushed = netplay::push_guest_key(pc.keyboard(), word) || pushed;
    }
    return pushed;
}

bool HostingPage::service(pc::Pc& pc) {
    bool acted = inner_.service(pc);
    return take_guest_keys(pc) || acted;
}

uint64_t HostingPage::sleep(pc::Pc& pc, unsigned limit_ms) {
    uint64_t slept = inner_.sleep(pc, limit_ms);
    take_guest_keys(pc);
    return slept;
}

}  // namespace web
