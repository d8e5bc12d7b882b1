// A connection to a relay (ws:// or wss://, TLS checked against the
// system's certificates) on a thread of its own. The game's thread sends
// through it and takes what came, without ever waiting on the network.
//
// The code on the network (Boost.Beast, OpenSSL) is a module of its own,
// hideout-network.so (network/), which is loaded the first time a link is
// made or a digest taken: a game played alone maps none of it. It is looked
// for beside the program, then where the installation puts it.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "netplay/relay_address.h"

namespace netplay {

struct LinkEvent {
    enum class Kind { line, stream, closed } kind;
    std::string bytes;  // the line, the stream's bytes, or why it closed
};

// A connection as the module makes one.
class RelayConnection {
public:
    virtual ~RelayConnection() = default;
    virtual void send_text(std::string text) = 0;
    virtual void send_binary(std::string bytes) = 0;
    virtual std::vector<LinkEvent> take() = 0;
    virtual void wait(std::chrono::milliseconds limit) = 0;
    virtual bool closed() const = 0;
    virtual void finish(std::chrono::milliseconds limit) = 0;
};

// The module's entry points (network/network_module.h), as looked up.
extern "C" {
using NetworkVersionFunction = const char*();
using RelayConnectFunction = RelayConnection*(const RelayAddress& address, const std::string& code,
                                              const std::string& hello);
using Sha256Function = void(const unsigned char* bytes, size_t size, unsigned char* digest);
}

// The SHA-256 of `bytes`; nothing, with `why`, when the module cannot be had.
std::optional<std::array<unsigned char, 32>> sha256(std::string_view bytes, std::string* why);

class RelayLink {
public:
    // Connects to the relay at `address`, asking for `code` (empty: a new
    // room), and sends `hello` first. When the module cannot be had, the
    // link is closed from the start, saying why.
    RelayLink(RelayAddress address, std::string code, std::string hello);
    // A link over a connection made some other way (a test's own).
    explicit RelayLink(std::unique_ptr<RelayConnection> connection) : connection_(std::move(connection)) {}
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

private:
    std::unique_ptr<RelayConnection> connection_;
};

}  // namespace netplay
