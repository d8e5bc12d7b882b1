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

namespace netplay {

// A relay's address: ws://HOST[:PORT]/PATH or wss://...; the path is the
// folder the relay answers in (a room's code goes after it).
struct RelayAddress {
    bool tls = false;
    std::string host;
    std::string port;
    std::string path;  // ends with '/'
};

// The address, or nothing with `why` saying what is wrong with it.
std::optional<RelayAddress> parse_relay_address(std::string_view url, std::string* why);
std::string relay_address_text(const RelayAddress& address);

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
