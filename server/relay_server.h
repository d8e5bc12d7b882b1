// The relay's network side: a WebSocket server on Boost.Beast, one thread,
// one io_context. It accepts connections, reads each client's hello, seats
// it in a room of the RoomRegistry, forwards the host's stream to every
// guest and the guests' keys to the host, and enforces RelayLimits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/relay_limits.h"

namespace boost::asio {
class io_context;
}

namespace relay {

struct ServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 8790;  // 0: any free port (port() tells which)
    std::string code_prefix;
    RelayLimits limits;
    int send_buffer = 0;   // SO_SNDBUF of each connection; 0 keeps the system's
    // Where log lines go (without their line end); nothing logs when empty.
    std::function<void(const std::string&)> log;
};

class RelayServer {
public:
    // Binds and listens at once; throws boost::system::system_error when the
    // address cannot be had.
    RelayServer(boost::asio::io_context& io, ServerOptions options);
    ~RelayServer();
    RelayServer(const RelayServer&) = delete;
    RelayServer& operator=(const RelayServer&) = delete;

    uint16_t port() const;
    // Starts accepting; the work runs in io.run().
    void start();
    // Stops accepting, tells every client the relay is going (so that they
    // come back to the next one) and closes every connection; io.run()
    // returns once they are closed.
    void stop();

    size_t rooms() const;
    size_t connections() const;

    struct Impl;  // the server's state, shared with its connections

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace relay
