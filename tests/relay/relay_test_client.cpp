/*
 * Gives the tests a blocking WebSocket client, with Beast's asynchronous read run under a
 * deadline. The io context runs only inside read, so messages are taken in only while a test asks
 * for them. There, texts are added to lines_ and binary messages to stream_, and the waiting
 * methods call it in a loop until they have what they want. Once a read fails or times out, the
 * client counts as closed and reads nothing more.
 */
#include "relay_test_client.h"

#include <stdexcept>

namespace relay_test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

TestClient::TestClient(uint16_t port, const std::string& path, int receive_buffer) : ws_(io_) {
    auto& socket = beast::get_lowest_layer(ws_).socket();
    socket.open(tcp::v4());
    // Set before connecting, because TCP settles its window scaling in the handshake.
    if (receive_buffer) socket.set_option(asio::socket_base::receive_buffer_size(receive_buffer));
    socket.connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    ws_.handshake("127.0.0.1:" + std::to_string(port), path);
}

void TestClient::send_text(const std::string& text) {
    ws_.text(true);
    ws_.write(asio::buffer(text));
}

void TestClient::send_binary(const std::string& bytes) {
    ws_.binary(true);
    ws_.write(asio::buffer(bytes));
}

bool TestClient::try_send_text(const std::string& text) {
    beast::error_code ec;
    ws_.text(true);
    ws_.write(asio::buffer(text), ec);
    return !ec;
}

std::optional<Message> TestClient::read(std::chrono::milliseconds timeout) {
    if (closed_) return std::nullopt;
    bool done = false;
    beast::error_code result;
    ws_.async_read(buffer_, [&](beast::error_code ec, size_t) {
        done = true;
        result = ec;
    });
    // A context that ran out of work stays stopped until it is restarted.
    io_.restart();
    io_.run_for(timeout);
    if (!done) {
        // Nothing in time: the read is given up, and with it the
        // connection (a Beast read cannot be cancelled and resumed).
        beast::get_lowest_layer(ws_).socket().cancel();
        // The handler refers to local variables, so it must have run before this function returns.
        io_.restart();
        io_.run();
        closed_ = true;
        timed_out_ = true;
        return std::nullopt;
    }
    if (result) {
        closed_ = true;
        return std::nullopt;
    }
    Message m{ws_.got_text(), beast::buffers_to_string(buffer_.data())};
    buffer_.consume(buffer_.size());
    if (m.text) lines_.push_back(m.bytes);
    else stream_ += m.bytes;
    return m;
}

std::string TestClient::line_starting(const std::string& prefix, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (true) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("no line \"" + prefix + "\" in time");
        auto m = read(left);
        if (!m) throw std::runtime_error("the connection closed before a line \"" + prefix + "\"");
        // Lines passed over are not returned by later calls, but they stay in lines_, and stream
        // bytes met on the way are kept too.
        if (m->text && m->bytes.compare(0, prefix.size(), prefix) == 0) return m->bytes;
    }
}

bool TestClient::stream_reaches(size_t bytes, std::chrono::milliseconds timeout) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (stream_.size() < bytes) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !read(left)) return false;
    }
    return true;
}

bool TestClient::closed_by_relay(std::chrono::milliseconds timeout) {
    while (read(timeout)) {
    }
    // A timeout also ends the loop, so it is told apart here.
    return !timed_out_;
}

std::string host_hello(const std::string& terms) { return "hello 1 host " + terms; }

}  // namespace relay_test
