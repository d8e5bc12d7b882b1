// The relay connection itself: a WebSocket (Boost.Beast), with TLS
// (OpenSSL) for wss://, on a thread of its own.
#include "network/network_module.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <utility>  // before Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

namespace network {

using netplay::LinkEvent;
using netplay::RelayAddress;

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

// What the caller's thread and the link's thread share. The handlers run as a chain: resolve,
// connect, TLS where asked for, WebSocket handshake, and from then on a read loop beside a write
// queue. They all run on the one thread in io.run(), so they need no lock among themselves.
struct Impl : std::enable_shared_from_this<Impl> {
    // Declared before the streams because members are destroyed in reverse order: the streams use
    // `io` and `tls` and must go first.
    asio::io_context io{1};
    ssl::context tls{ssl::context::tls_client};
    RelayAddress address;
    std::string code, hello;

    // Guards `inbox` and `is_closed`, which both threads touch.
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<LinkEvent> inbox;
    bool is_closed = false;

    // On the link's thread only.
    std::deque<std::pair<bool, std::string>> outbox;  // (text, bytes)
    bool writing = false;
    bool finishing = false;
    beast::flat_buffer in;
    // The constructor fills exactly one of these two, and the posted handlers test which one to
    // pump.
    std::unique_ptr<websocket::stream<beast::tcp_stream>> plain;
    std::unique_ptr<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> secure;

    // Hands an event to the caller's thread. The closed event is the last one queued: if a write
    // and a read both fail, the first reason is kept and the second is dropped here.
    void deliver(LinkEvent event) {
        {
            std::lock_guard lock(mutex);
            if (is_closed) return;
            if (event.kind == LinkEvent::Kind::closed) is_closed = true;
            inbox.push_back(std::move(event));
        }
        // Both wait() and finish() sleep on this condition with different tests, so all waiters
        // are woken.
        arrived.notify_all();
    }
    void fail(const std::string& why) { deliver({LinkEvent::Kind::closed, why}); }

    template <class Ws>
    void run(Ws& ws) {
        // Each handler carries `self` because `ws` is a reference into this object, and both must
        // outlive the pending operation.
        auto self = shared_from_this();
        auto resolver = std::make_shared<tcp::resolver>(io);
        resolver->async_resolve(address.host, address.port, [this, self, resolver, &ws](beast::error_code ec,
                                                                                        tcp::resolver::results_type found) {
            if (ec) return fail("cannot find " + address.host + ": " + ec.message());
            // These 20 seconds cover the TCP connect and the TLS handshake together, but not the
            // name lookup before them.
            beast::get_lowest_layer(ws).expires_after(std::chrono::seconds(20));
            beast::get_lowest_layer(ws).async_connect(found, [this, self, &ws](beast::error_code ec, tcp::endpoint) {
                if (ec) return fail("cannot reach the relay: " + ec.message());
                // The plain stream has no TLS layer, so this branch must not even be compiled for
                // it.
                if constexpr (std::is_same_v<Ws, websocket::stream<beast::ssl_stream<beast::tcp_stream>>>) {
                    // The name has to be set before the handshake, as a server with several host
                    // names picks its certificate by it.
                    if (!SSL_set_tlsext_host_name(ws.next_layer().native_handle(), address.host.c_str()))
                        return fail("TLS: cannot name the host");
                    // verify_peer alone accepts a valid certificate for any host; this callback
                    // also ties it to the name asked for.
                    ws.next_layer().set_verify_callback(ssl::host_name_verification(address.host));
                    ws.next_layer().async_handshake(ssl::stream_base::client, [this, self, &ws](beast::error_code ec) {
                        if (ec) return fail("TLS: " + ec.message());
                        upgrade(ws);
                    });
                } else {
                    upgrade(ws);
                }
            });
        });
    }

    template <class Ws>
    void upgrade(Ws& ws) {
        auto self = shared_from_this();
        // The WebSocket stream brings its own timeouts, so the socket's deadline is lifted; left
        // on, it would cut a healthy link.
        beast::get_lowest_layer(ws).expires_never();
        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        std::string host = address.host + ":" + address.port;
        // Path and code are joined with nothing between, so the path must bring its own slash:
        // "/room/" and "AB" ask for "/room/AB".
        ws.async_handshake(host, address.path + code, [this, self, &ws](beast::error_code ec) {
            if (ec) return fail("the relay did not answer as a relay: " + ec.message());
            outbox.emplace_front(true, hello);
            pump(ws);
            read(ws);
        });
    }

    template <class Ws>
    void read(Ws& ws) {
        auto self = shared_from_this();
        ws.async_read(in, [this, self, &ws](beast::error_code ec, size_t) {
            if (ec) {
                // The words the relay put in its close frame say more than the error code, so they
                // win when there are any.
                std::string why = ws.reason().reason.empty() ? ec.message() : std::string(ws.reason().reason.data(), ws.reason().reason.size());
                return fail(why);
            }
            deliver({ws.got_text() ? LinkEvent::Kind::line : LinkEvent::Kind::stream,
                     beast::buffers_to_string(in.data())});
            // async_read appends to the buffer. Without this, a message "b" after "a" would be
            // delivered as "ab".
            in.consume(in.size());
            read(ws);
        });
    }

    // Sends the front of the outbox, then calls itself from the write's handler until the queue is
    // empty. Called again while a write is pending, it does nothing, since a WebSocket stream
    // allows one write at a time.
    template <class Ws>
    void pump(Ws& ws) {
        if (writing) return;
        if (outbox.empty()) {
            if (finishing) {
                // The close waits for an empty outbox, so queued messages go first. Clearing the
                // flag keeps a later pump from starting a second close.
                finishing = false;
                ws.async_close(websocket::close_code::normal,
                               [self = shared_from_this()](beast::error_code) { self->fail("closed"); });
            }
            return;
        }
        writing = true;
        ws.text(outbox.front().first);
        auto self = shared_from_this();
        // The write reads straight from the front string, so it stays queued until the handler
        // pops it; adding to a deque's end leaves it where it is.
        ws.async_write(asio::buffer(outbox.front().second), [this, self, &ws](beast::error_code ec, size_t) {
            writing = false;
            outbox.pop_front();
            if (ec) return fail("the relay's connection broke: " + ec.message());
            pump(ws);
        });
    }

    // Callable from any thread: the outbox is touched only inside the posted handler, and posts
    // from one thread keep their order.
    void post_send(bool text, std::string bytes) {
        asio::post(io, [self = shared_from_this(), text, bytes = std::move(bytes)]() mutable {
            self->outbox.emplace_back(text, std::move(bytes));
            if (self->plain) self->pump(*self->plain);
            else if (self->secure) self->pump(*self->secure);
        });
    }
};

class Connection : public netplay::RelayConnection {
public:
    Connection(RelayAddress address, std::string code, std::string hello);
    ~Connection() override;
    void send_text(std::string text) override;
    void send_binary(std::string bytes) override;
    std::vector<LinkEvent> take() override;
    void wait(std::chrono::milliseconds limit) override;
    bool closed() const override;
    void finish(std::chrono::milliseconds limit) override;

private:
    std::shared_ptr<Impl> impl_;
    std::thread thread_;
};

Connection::Connection(RelayAddress address, std::string code, std::string hello) : impl_(std::make_shared<Impl>()) {
    impl_->address = std::move(address);
    impl_->code = std::move(code);
    impl_->hello = std::move(hello);
    if (impl_->address.tls) {
        impl_->tls.set_default_verify_paths();
        impl_->tls.set_verify_mode(ssl::verify_peer);
        impl_->secure = std::make_unique<websocket::stream<beast::ssl_stream<beast::tcp_stream>>>(impl_->io, impl_->tls);
        impl_->run(*impl_->secure);
    } else {
        impl_->plain = std::make_unique<websocket::stream<beast::tcp_stream>>(impl_->io);
        impl_->run(*impl_->plain);
    }
    // Started after run() has queued the lookup, because io.run() returns at once when it has no
    // work. An exception from a handler becomes a closed event, where leaving the thread would end
    // the program.
    thread_ = std::thread([impl = impl_] {
        try {
            impl->io.run();
        } catch (const std::exception& e) {
            impl->fail(e.what());
        }
    });
}

Connection::~Connection() {
    // Stopping abandons what is still unsent; a caller that wants it delivered calls finish()
    // first.
    impl_->io.stop();
    if (thread_.joinable()) thread_.join();
}

void Connection::send_text(std::string text) { impl_->post_send(true, std::move(text)); }
void Connection::send_binary(std::string bytes) { impl_->post_send(false, std::move(bytes)); }

// Never blocks: it empties the inbox in order of arrival and returns an empty vector when nothing
// came.
std::vector<LinkEvent> Connection::take() {
    std::lock_guard lock(impl_->mutex);
    std::vector<LinkEvent> out(std::make_move_iterator(impl_->inbox.begin()), std::make_move_iterator(impl_->inbox.end()));
    impl_->inbox.clear();
    return out;
}

void Connection::wait(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    // The test runs under the lock before sleeping, so an event already queued returns at once.
    impl_->arrived.wait_for(lock, limit, [&] { return !impl_->inbox.empty(); });
}

// Asks for a close once the outbox is sent, then waits for the closed event or the limit. The
// event stays in the inbox for take(), and a link already closed returns at once.
void Connection::finish(std::chrono::milliseconds limit) {
    asio::post(impl_->io, [self = impl_] {
        self->finishing = true;
        if (self->plain) self->pump(*self->plain);
        else if (self->secure) self->pump(*self->secure);
    });
    std::unique_lock lock(impl_->mutex);
    impl_->arrived.wait_for(lock, limit, [&] { return impl_->is_closed; });
}

// Can be true while the inbox still holds the last events, so take them before letting the link
// go.
bool Connection::closed() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->is_closed;
}

}  // namespace

}  // namespace network

// The caller owns the result. It is returned while still connecting, so an unreachable relay shows
// up later as a closed event.
netplay::RelayConnection* hideout_relay_connect(const netplay::RelayAddress& address, const std::string& code,
                                                const std::string& hello) {
    return new network::Connection(address, code, hello);
}
