// A WebSocket client for the relay's tests: blocking calls with timeouts
// over Beast's asynchronous ones, each client on its own io_context.
#pragma once

#include <utility>  // before Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <optional>
#include <string>

namespace relay_test {

struct Message {
    bool text = true;
    std::string bytes;
};

class TestClient {
public:
    // Connects to 127.0.0.1:port and upgrades at `path`; receive_buffer, if
    // not 0, is the socket's SO_RCVBUF (a small one makes a slow reader).
    TestClient(uint16_t port, const std::string& path, int receive_buffer = 0);

    void send_text(const std::string& text);
    void send_binary(const std::string& bytes);
    // A message whose sending may fail (the relay may have closed).
    bool try_send_text(const std::string& text);

    // The next message, or nothing when the connection closed or nothing
    // came in time.
    std::optional<Message> read(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Text lines until one starts with `prefix` (binary messages are added
    // to stream()); throws if the connection closes or time runs out first.
    std::string line_starting(const std::string& prefix,
                              std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Reads until stream() holds at least `bytes` bytes.
    bool stream_reaches(size_t bytes, std::chrono::milliseconds timeout = std::chrono::seconds(20));
    // Reads until the relay closes; true if it did in time.
    bool closed_by_relay(std::chrono::milliseconds timeout = std::chrono::seconds(20));

    const std::string& stream() const { return stream_; }
    const std::vector<std::string>& lines() const { return lines_; }
    boost::beast::websocket::close_reason close_reason() const { return ws_.reason(); }
    bool is_closed() const { return closed_; }

private:
    boost::asio::io_context io_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    boost::beast::flat_buffer buffer_;
    std::string stream_;
    std::vector<std::string> lines_;
    bool closed_ = false;
    bool timed_out_ = false;
};

// Connects as host or guest and says hello ("hello 1 host ...").
std::string host_hello(const std::string& terms = "program=1 data=abc machine=cga");

}  // namespace relay_test
