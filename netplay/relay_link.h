// A connection to a relay (ws:// or wss://, TLS checked against the
// system's certificates) on a thread of its own. The game's thread sends
// through it and takes what came, without ever waiting on the network.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "netplay/relay_address.h"

namespace netplay {

struct LinkEvent {
    enum class Kind { line, stream, closed } kind;
    std::string bytes;  // the line, the stream's bytes, or why it closed
};

class RelayLink {
public:
    // Connects to the relay at `address`, asking for `code` (empty: a new
    // room), and sends `hello` first.
    RelayLink(RelayAddress address, std::string code, std::string hello);
    ~RelayLink();
    RelayLink(const RelayLink&) = delete;
    RelayLink& operator=(const RelayLink&) = delete;

    void send_text(std::string text);
    void send_binary(std::string bytes);
    // What came since the last call; never waits.
    std::vector<LinkEvent> take();
    // Waits until something came or `limit` passed.
    void wait(std::chrono::milliseconds limit);
    bool closed() const;
    // Sends what is queued, then closes; waits at most `limit`.
    void finish(std::chrono::milliseconds limit);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
};

}  // namespace netplay
