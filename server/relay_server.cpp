/*
 * Takes a connection from accept() through a Session that reads the upgrade request, then loops in
 * read(), handing its first message to on_hello() and later ones to on_message(). Impl finds
 * members by connection id and reaches them with send_line() or, for the stream, through a log
 * each guest reads at its own cursor; pump() sends, one write at a time. A polite end goes through
 * finish(), an abrupt one straight to gone(), where both end up. sweep() rearms itself to apply
 * timeouts. Nothing locks, so calls must come from the thread that runs the io_context.
 */
#include "server/relay_server.h"

#include <utility>  // before Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <deque>
#include <unordered_map>

#include "server/relay_protocol.h"
#include "server/relay_rooms.h"
#include "server/token_bucket.h"

namespace relay {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// The most stream bytes one WebSocket message to a guest carries.
constexpr size_t max_piece = 64 * 1024;
// The hello of any client is short.
constexpr size_t max_hello = 1024;
// How often the relay looks for timeouts and slow readers.
constexpr std::chrono::milliseconds sweep_interval{100};
// A closing handshake that takes longer than this is cut short.
constexpr std::chrono::milliseconds close_grace{3000};

}  // namespace

class Session;

struct RelayServer::Impl : std::enable_shared_from_this<RelayServer::Impl> {
    // The parameter is called opts so that `options` in the list below means the member. rooms is
    // built from it, so options has to stay declared before rooms.
    Impl(asio::io_context& io, ServerOptions opts)
        : io(io), options(std::move(opts)), acceptor(io), sweep_timer(io), rooms(options.limits, options.code_prefix) {}

    asio::io_context& io;
    ServerOptions options;
    tcp::acceptor acceptor;
    asio::steady_timer sweep_timer;
    RoomRegistry rooms;
    // Owns the sessions, while each session's `keep` owns this Impl: a cycle that has to be broken
    // by the erase in gone() or the clear in ~RelayServer().
    std::unordered_map<ConnectionId, std::shared_ptr<Session>> sessions;
    // Counts up and is not reset, so a seat that still names a closed connection does not match a
    // newer one.
    ConnectionId next_id = 1;
    bool stopping = false;

    void log(const std::string& line) const {
        if (options.log) options.log(line);
    }
    void accept();
    void sweep();
    void stop();

    // Gives null once the connection is gone, which callers must expect: a seat can outlive the
    // connection it names.
    Session* session(ConnectionId id) {
        auto it = sessions.find(id);
        return it == sessions.end() ? nullptr : it->second.get();
    }

    // Events of a session.
    void on_hello(Session& s, std::string_view text);
    void on_message(Session& s, bool text, std::string_view bytes);
    // The session's connection is over (or being closed): take it out of
    // its room, telling the others.
    // A guest that dropped keeps its seat a while; one cut off for a rule does not.
    void leave_room(Session& s, bool hold_seat = true);
    void gone(Session& s);

    void close_room(Room& room, const std::string& why);
    void tell_room(Room& room, const std::string& line);
    void stream_grew(Room& room);
};

class Session : public std::enable_shared_from_this<Session> {
public:
    Session(RelayServer::Impl& server, tcp::socket socket, ConnectionId id)
        : keep(server.shared_from_this()), server(server), id(id), ws(std::move(socket)),
          bucket(server.options.limits.guest_messages_per_second, server.options.limits.guest_message_burst,
                 Clock::now()),
          opened(Clock::now()) {}

    std::shared_ptr<RelayServer::Impl> keep;  // the server outlives its last handler
    RelayServer::Impl& server;
    ConnectionId id;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer in;
    std::optional<http::request_parser<http::empty_body>> parser;
    http::response<http::string_body> plain_response;

    enum class Stage { upgrading, hello, live, closing, gone } stage = Stage::upgrading;
    // Set while the session counts as a member of its room. leave_room() does nothing without it,
    // so code that has already dealt with the room clears it first, and no "left" notice follows.
    std::optional<Hello::Role> role;
    std::string code;    // the code in the address, then the room's
    unsigned seat = 0;
    TokenBucket bucket;
    Clock::time_point opened;

    std::deque<std::string> lines;
    // async_write only borrows its buffer, so the text has to stay here untouched until the
    // handler runs. log_in_flight likewise keeps the stream alive if `log` is dropped in
    // mid-write.
    std::string line_in_flight;
    std::shared_ptr<StreamLog> log;  // a guest's room stream
    // Offset of the next stream byte this guest needs. It moves on only once a piece has been
    // written, in the handler of start_write().
    uint64_t cursor = 0;
    std::shared_ptr<StreamLog> log_in_flight;
    bool writing = false;
    Clock::time_point write_started;

    // Has three states: unset while the session is open, the text until pump() sends it, then an
    // empty string, which tells pump() to start the close. Any value, even the empty one, makes
    // send_line(), finish() and cut_off() do nothing.
    std::optional<std::string> farewell;  // the last line, after the stream
    websocket::close_reason close_reason;
    bool close_started = false;
    Clock::time_point closing_since;

    void start() {
        // One deadline covers reading the request and, for a plain HTTP client, writing the
        // answer; an upgrade lifts it in on_request().
        beast::get_lowest_layer(ws).expires_after(server.options.limits.hello_timeout);
        parser.emplace();
        parser->header_limit(8192);
        http::async_read(ws.next_layer(), in, *parser,
                         [self = shared_from_this()](beast::error_code ec, size_t) { self->on_request(ec); });
    }

    void on_request(beast::error_code ec) {
        if (ec) return server.gone(*this);
        const auto& req = parser->get();
        if (!websocket::is_upgrade(req)) return answer_plain(req);
        code = std::string(last_path_segment(std::string_view(req.target().data(), req.target().size())));
        // The WebSocket stream keeps its own timers, set just below. Left on, the deadline from
        // start() would later cut a healthy connection.
        beast::get_lowest_layer(ws).expires_never();
        const auto& limits = server.options.limits;
        // The last value turns on pings, so a client that is merely quiet stays as long as it
        // answers them. One that does not makes the read fail, which leads to gone().
        websocket::stream_base::timeout timeout{limits.hello_timeout, limits.silent_timeout, true};
        ws.set_option(timeout);
        ws.set_option(websocket::stream_base::decorator(
            [](websocket::response_type& res) { res.set(http::field::server, "hideout-relay"); }));
        // Stays small until a hello is accepted, when on_hello() raises it to the limit of the
        // role. A longer message fails the read and ends the session.
        ws.read_message_max(max_hello);
        ws.auto_fragment(false);
        ws.async_accept(req, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->server.gone(*self);
            self->stage = Stage::hello;
            self->read();
        });
    }

    // "/play/7KQ2-M9XD-4TPA-WZ3H?x=1" gives "7KQ2-M9XD-4TPA-WZ3H"; "/" gives an empty string,
    // which on_hello() takes as no code.
    static std::string_view last_path_segment(std::string_view target) {
        target = target.substr(0, target.find_first_of("?#"));
        size_t slash = target.rfind('/');
        return slash == std::string_view::npos ? target : target.substr(slash + 1);
    }

    // A plain HTTP request (a load balancer's health check) gets a line.
    void answer_plain(const http::request<http::empty_body>& req) {
        bool get = req.method() == http::verb::get || req.method() == http::verb::head;
        // Kept in a member because the write still reads it after this call has returned.
        plain_response = http::response<http::string_body>(get ? http::status::ok : http::status::method_not_allowed,
                                                           req.version());
        plain_response.set(http::field::server, "hideout-relay");
        plain_response.set(http::field::content_type, "text/plain");
        plain_response.body() = get ? "hideout-relay: connect with WebSocket\n" : "";
        plain_response.keep_alive(false);
        plain_response.prepare_payload();
        http::async_write(ws.next_layer(), plain_response, [self = shared_from_this()](beast::error_code, size_t) {
            beast::error_code ignored;
            beast::get_lowest_layer(self->ws).socket().shutdown(tcp::socket::shutdown_send, ignored);
            self->server.gone(*self);
        });
    }

    // Rearms itself after each message, so one read is outstanding at a time. A closing session
    // goes on reading: its messages match neither stage and are dropped, but Beast still gets to
    // handle the client's control frames.
    void read() {
        ws.async_read(in, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (ec) return self->server.gone(*self);
            std::string bytes = beast::buffers_to_string(self->in.data());
            self->in.consume(self->in.size());
            if (self->stage == Stage::hello) {
                if (!self->ws.got_text()) {
                    self->cut_off("the first message must be a hello");
                } else {
                    self->server.on_hello(*self, bytes);
                }
            } else if (self->stage == Stage::live) {
                self->server.on_message(*self, self->ws.got_text(), bytes);
            }
            if (self->stage != Stage::gone) self->read();
        });
    }

    // The limit counts waiting lines, not the one being written: with a limit of 3, one in flight
    // and three queued are fine, and the next cuts the session off. That frees a guest's seat, so
    // callers must not assume the seat is still filled afterwards.
    void send_line(std::string line) {
        if (stage == Stage::gone || farewell) return;
        if (lines.size() >= server.options.limits.max_queued_lines) {
            server.log("connection " + std::to_string(id) + ": cut off, it reads its notices too slowly");
            lines.clear();
            return cut_off("too slow to read");
        }
        lines.push_back(std::move(line));
        pump();
    }

    // Ends the connection with a last line and a close code; a guest gets
    // the rest of the stream first unless `drop_stream`.
    void finish(std::string last_line, websocket::close_code close_code, bool drop_stream) {
        if (stage == Stage::gone || farewell) return;
        // Makes pump() skip the rest of the stream. Lines already queued still go out before the
        // farewell.
        if (drop_stream) log.reset();
        farewell = std::move(last_line);
        close_reason = websocket::close_reason(close_code);
        stage = Stage::closing;
        // close_grace counts from here, so it has to cover the queued lines, the rest of the
        // stream and the handshake together.
        closing_since = Clock::now();
        pump();
    }

    // A client that broke a rule: out of its room at once, told why.
    void cut_off(const std::string& why) {
        if (stage == Stage::gone || farewell) return;
        server.log("connection " + std::to_string(id) + (role ? role == Hello::Role::host ? " (host)" : " (guest)" : "") +
                   " cut off: " + why);
        server.leave_room(*this, false);
        // Drops the waiting notices so that the reason is the next line out; a write already under
        // way finishes first.
        lines.clear();
        finish("bye rule " + why, websocket::close_code::policy_error, true);
    }

    // Closes without a handshake. Operations still pending end with an error, and their handlers
    // call gone(), which ignores repeats.
    void hard_close() {
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    // Picks the next thing to send: queued lines, then stream bytes, then the farewell, then the
    // close. Beast allows one write at a time, so `writing` turns away calls made meanwhile;
    // nothing is lost, because the write's handler calls this again and looks afresh.
    void pump() {
        if (writing || stage == Stage::gone || close_started) return;
        auto self = shared_from_this();
        if (!lines.empty()) {
            line_in_flight = std::move(lines.front());
            lines.pop_front();
            start_write(true, asio::buffer(line_in_flight), 0);
            return;
        }
        if (log && cursor < log->size()) {
            // One bounded piece per turn lets a line queued meanwhile go out before the next
            // piece.
            std::string_view piece = log->piece(cursor, max_piece);
            log_in_flight = log;
            start_write(false, asio::buffer(piece.data(), piece.size()), piece.size());
            return;
        }
        if (farewell && !farewell->empty()) {
            line_in_flight = std::move(*farewell);
            farewell = std::string();
            start_write(true, asio::buffer(line_in_flight), 0);
            return;
        }
        if (farewell) {
            // Turns away later calls, since no message may follow the close frame.
            close_started = true;
            ws.async_close(close_reason, [self](beast::error_code) {
                self->server.gone(*self);
            });
        }
    }

    void start_write(bool text, asio::const_buffer buffer, size_t stream_bytes) {
        writing = true;
        // The sweep times each message by itself, so a slow guest stays as long as every single
        // piece gets through within write_timeout.
        write_started = Clock::now();
        ws.text(text);
        ws.async_write(buffer, [self = shared_from_this(), stream_bytes](beast::error_code ec, size_t) {
            self->writing = false;
            self->log_in_flight.reset();
            if (ec) return self->server.gone(*self);
            self->cursor += stream_bytes;
            self->pump();
        });
    }
};

// Keeps one accept outstanding by calling itself again from the handler. A refused socket closes
// as it goes out of scope, and an error other than an abort does not stop the accepting.
void RelayServer::Impl::accept() {
    acceptor.async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        if (self->stopping) return;
        if (!ec) {
            if (self->sessions.size() >= self->options.limits.max_connections) {
                self->log("refused a connection: " + std::to_string(self->sessions.size()) + " are open");
            } else {
                beast::error_code ignored;
                socket.set_option(tcp::no_delay(true), ignored);
                if (self->options.send_buffer > 0)
                    socket.set_option(asio::socket_base::send_buffer_size(self->options.send_buffer), ignored);
                ConnectionId id = self->next_id++;
                auto session = std::make_shared<Session>(*self, std::move(socket), id);
                self->sessions.emplace(id, session);
                session->start();
            }
        } else if (ec == asio::error::operation_aborted) {
            return;
        }
        self->accept();
    });
}

// Refusals come before the role is set, so leave_room() has nothing to undo and no member hears of
// them.
void RelayServer::Impl::on_hello(Session& s, std::string_view text) {
    auto now = Clock::now();
    if (!s.bucket.take(now)) return s.cut_off("too many messages");
    auto parsed = parse_hello(text, options.limits.max_name);
    if (auto* error = std::get_if<std::string>(&parsed)) return s.cut_off(*error);
    Hello& hello = std::get<Hello>(parsed);
    const RelayLimits& limits = options.limits;

    if (hello.role == Hello::Role::host) {
        HostKey key;
        // Without a code in the address, the host opens the room of its own key or of a fresh one.
        // With a code it must show the key the code was made from, since guests know the code too.
        if (s.code.empty()) {
            key = hello.key ? *hello.key : random_host_key();
        } else {
            auto code = normalize_room_code(s.code);
            if (!hello.key || !code || *code != room_code(*hello.key, rooms.prefix()))
                return s.finish("bye no-room This is not the key of that game.", websocket::close_code::policy_error,
                                true);
            key = *hello.key;
        }
        // Has to be asked before open(), after which the room is there either way.
        bool existed = rooms.find(room_code(key, rooms.prefix())) != nullptr;
        Room* room = rooms.open(key, now);
        if (!room)
            return s.finish("bye busy The relay holds as many games as it can; try again later.",
                            websocket::close_code::try_again_later, true);
        // host_present is checked as well because seat 0 stays filled after a host has left.
        if (room->host_present && room->seats[0]) {
            if (Session* old = session(room->seats[0]->connection)) {
                old->role.reset();
                old->finish("bye replaced Another connection took this game's host seat.",
                            websocket::close_code::normal, true);
            }
        }
        // A returning host may bring other terms. Guests who join from now on are compared with
        // these; those already seated are not checked again.
        room->host_terms = hello.terms;
        room->seats[0] = Seat{s.id, hello.name.empty() ? std::string("host") : hello.name, false};
        room->host_present = true;
        room->last_activity = now;
        s.role = Hello::Role::host;
        s.code = room->code;
        s.seat = 0;
        s.stage = Session::Stage::live;
        // The constructor gave the session the guest rate, as the role is not known before the
        // hello.
        s.bucket = TokenBucket(limits.host_messages_per_second, limits.host_message_burst, now);
        s.ws.read_message_max(limits.max_host_message);
        // Queued ahead of the notices below, so the host first learns its code, its key, which may
        // have been made just now, and how many stream bytes the relay already has.
        s.send_line("room " + room->code + " " + host_key_text(key) + " " + std::to_string(room->log->size()));
        log(std::string(existed ? "host back in room " : "room opened ") + code_for_log(room->code) + " (" +
            std::to_string(rooms.size()) + " rooms)");
        tell_room(*room, "joined 0 " + room->seats[0]->name);
        tell_room(*room, peers_text(*room));
        return;
    }

    auto code = normalize_room_code(s.code);
    Room* room = code ? rooms.find(*code) : nullptr;
    if (!room)
        return s.finish("bye no-room There is no game with this code.", websocket::close_code::policy_error, true);
    // Compared before a seat is taken, so a guest with other terms does not use one up.
    if (auto differs = terms_mismatch(room->host_terms, hello.terms))
        return s.finish("bye refused " + *differs, websocket::close_code::policy_error, true);
    auto seat = rooms.seat_guest(*room, s.id, hello.name);
    if (!seat)
        return s.finish("bye full The game has all the players it can take.", websocket::close_code::try_again_later,
                        true);
    s.role = Hello::Role::guest;
    s.code = room->code;
    s.seat = *seat;
    s.stage = Session::Stage::live;
    s.ws.read_message_max(limits.max_guest_message);
    // Set before send_line(), whose pump() starts the sending. The welcome still goes first,
    // because lines come before the stream; the bytes then follow from the offset the guest asked
    // for.
    s.log = room->log;
    s.cursor = hello.from;
    room->last_activity = now;
    std::string welcome = "welcome " + std::to_string(*seat);
    if (!room->host_terms.empty()) welcome += " " + terms_text(room->host_terms);
    s.send_line(welcome);
    log("guest " + std::to_string(*seat) + " joined room " + code_for_log(room->code));
    // The new guest is already seated, so it gets these two lines itself, after its welcome.
    tell_room(*room, "joined " + std::to_string(*seat) + " " + room->seats[*seat]->name);
    tell_room(*room, peers_text(*room));
}

void RelayServer::Impl::on_message(Session& s, bool text, std::string_view bytes) {
    auto now = Clock::now();
    // Each message costs a token, a host's stream data as well as a guest's key.
    if (!s.bucket.take(now)) return s.cut_off("too many messages");
    Room* room = rooms.find(s.code);
    if (!room) return;
    if (s.role == Hello::Role::host) {
        if (!text) {
            if (!room->log->append(bytes)) {
                log("room " + code_for_log(room->code) + ": the stream passed its limit");
                // The host is finished first, with its own close code; the finish() that
                // close_room() then tries on it does nothing. The room must not be used after
                // close_room(), which removes it.
                s.finish("bye ended The game's stream grew past this relay's limit.",
                         websocket::close_code::policy_error, true);
                return close_room(*room, "ended The game's stream grew past this relay's limit.");
            }
            room->last_activity = now;
            stream_grew(*room);
            return;
        }
        auto command = parse_host_command(bytes);
        if (!command) return s.cut_off("a host sends its stream, mute or end");
        if (std::holds_alternative<EndCommand>(*command)) {
            log("room " + code_for_log(room->code) + " ended by its host");
            s.finish("bye ended", websocket::close_code::normal, true);
            return close_room(*room, "ended The host ended the game.");
        }
        auto mute = std::get<MuteCommand>(*command);
        // The number comes from the host's message, so it is checked before it serves as an index.
        // A mute for an empty seat is passed over silently.
        if (mute.seat < max_seats && room->seats[mute.seat]) {
            room->seats[mute.seat]->muted = mute.muted;
            tell_room(*room, peers_text(*room));
        }
        return;
    }
    if (!text) return s.cut_off("a guest sends no stream");
    auto key = parse_guest_key(bytes);
    if (!key) return s.cut_off("a guest sends only keys");
    // Set before the checks below, so keys hold off the idle timeout even when the guest is muted
    // or the host is away.
    room->last_activity = now;
    const auto& seat = room->seats[s.seat];
    // A muted guest hears that its key went nowhere.
    if (seat && seat->muted) return s.send_line("muted");
    // With the host away the key is dropped, not kept for its return.
    if (!seat || !room->host_present) return;
    if (Session* host = session(room->seats[0]->connection))
        host->send_line("key " + std::to_string(s.seat) + " " + std::string(*key));
}

// Only wakes the guests; each pump() takes what it needs from the shared log. A guest in mid-write
// is turned away here and finds the new bytes when that write ends.
void RelayServer::Impl::stream_grew(Room& room) {
    for (unsigned seat = 1; seat < max_seats; ++seat)
        if (room.seats[seat])
            if (Session* guest = session(room.seats[seat]->connection)) guest->pump();
}

// Looks at each seat afresh, because send_line() may cut a slow member off, which changes the
// seats and calls this function again before the loop goes on. Members further along can then hear
// of that leaving before they get this line.
void RelayServer::Impl::tell_room(Room& room, const std::string& line) {
    for (unsigned seat = 0; seat < max_seats; ++seat) {
        if (!room.seats[seat] || (seat == 0 && !room.host_present)) continue;
        if (Session* member = session(room.seats[seat]->connection)) member->send_line(line);
    }
}

void RelayServer::Impl::leave_room(Session& s, bool hold_seat) {
    if (!s.role) return;
    Hello::Role role = *s.role;
    // Cleared before anyone is told, so that the notices cannot lead back into a second leaving of
    // this session.
    s.role.reset();
    Room* room = rooms.find(s.code);
    if (!room) return;
    auto seat = rooms.seat_of(*room, s.id);
    if (!seat) return;
    // Copied, since the seat may be emptied before the notice is sent.
    std::string name = room->seats[*seat]->name;
    if (role == Hello::Role::host) {
        // The room stays open with seat 0 filled; the sweep closes it once host_left lies more
        // than host_away_timeout back.
        room->host_present = false;
        room->host_left = Clock::now();
        log("host left room " + code_for_log(room->code) + "; it waits for the host");
    } else {
        if (hold_seat) rooms.hold_seat(*room, *seat, Clock::now() + options.limits.guest_away_timeout);
        else room->seats[*seat].reset();
        log("guest " + std::to_string(*seat) + " left room " + code_for_log(room->code) +
            (hold_seat ? "; its seat waits for it" : ""));
    }
    tell_room(*room, "left " + std::to_string(*seat) + " " + name);
    tell_room(*room, peers_text(*room));
}

// Copies the code because rooms.close() removes the room that holds it. Guests still get the rest
// of the stream: drop_stream is false, and each session's own shared_ptr keeps the log alive
// without the room.
void RelayServer::Impl::close_room(Room& room, const std::string& why) {
    std::string code = room.code;
    for (unsigned seat = 0; seat < max_seats; ++seat) {
        if (!room.seats[seat] || (seat == 0 && !room.host_present)) continue;
        if (Session* member = session(room.seats[seat]->connection)) {
            member->role.reset();
            member->finish("bye " + why, websocket::close_code::normal, false);
        }
    }
    rooms.close(code);
    log("room " + code_for_log(code) + " closed (" + std::to_string(rooms.size()) + " rooms)");
}

// A failed read and a failed write may both lead here, so the stage turns the second call away.
// Callers need their own reference to the session across the erase; sweep() and stop() hold one in
// their lists.
void RelayServer::Impl::gone(Session& s) {
    if (s.stage == Session::Stage::gone) return;
    leave_room(s);
    s.stage = Session::Stage::gone;
    s.hard_close();
    // The handler that called holds the session; it goes when that ends.
    sessions.erase(s.id);
    // With the last session closed, a stop no longer needs the timer, and cancelling it lets
    // io.run() run out of work.
    if (stopping && sessions.empty()) sweep_timer.cancel();
}

void RelayServer::Impl::sweep() {
    auto now = Clock::now();
    const RelayLimits& limits = options.limits;
    // Filled first and worked through after the loop, because gone() erases from the map being
    // walked.
    std::vector<std::shared_ptr<Session>> late;
    for (auto& [id, s] : sessions) {
        // Counted from the accept, so a slow upgrade eats into the time for the hello.
        if ((s->stage == Session::Stage::hello && now - s->opened > limits.hello_timeout) ||
            (s->writing && now - s->write_started > limits.write_timeout) ||
            (s->stage == Session::Stage::closing && now - s->closing_since > close_grace))
            late.push_back(s);
    }
    for (auto& s : late) {
        // A client that sent no hello can still be told why. A write or close that hangs cannot
        // carry another line, so that session goes straight to gone(), which holds a guest's seat
        // where cut_off() would free it.
        if (s->stage == Session::Stage::hello) {
            s->finish("bye timeout No hello came.", websocket::close_code::policy_error, true);
        } else {
            if (s->stage == Session::Stage::live)
                log("connection " + std::to_string(s->id) + " cut off: it reads too slowly");
            gone(*s);
        }
    }
    // Rooms are closed after the loop too, since close_room() removes them from the map. The tests
    // exclude each other, so no room is listed twice.
    std::vector<Room*> ended_away, ended_idle;
    for (auto& [code, room] : rooms.rooms()) {
        if (!room.host_present && now - room.host_left > limits.host_away_timeout) ended_away.push_back(&room);
        else if (now - room.last_activity > limits.room_idle_timeout) ended_idle.push_back(&room);
        else if (rooms.release_held(room, now)) tell_room(room, peers_text(room));
    }
    for (Room* room : ended_away) close_room(*room, "ended The host went away.");
    for (Room* room : ended_idle) close_room(*room, "ended The game was idle too long.");

    if (stopping && sessions.empty()) return;
    sweep_timer.expires_after(sweep_interval);
    sweep_timer.async_wait([self = shared_from_this()](beast::error_code ec) {
        // A cancelled wait ends the chain, except during a stop with sessions left: they still
        // need close_grace applied.
        if (!ec || (self->stopping && !self->sessions.empty())) self->sweep();
    });
}

void RelayServer::Impl::stop() {
    if (stopping) return;
    stopping = true;
    beast::error_code ignored;
    acceptor.close(ignored);
    std::vector<std::shared_ptr<Session>> all;
    for (auto& [id, s] : sessions) all.push_back(s);
    for (auto& s : all) {
        // Everyone gets the same farewell, so no room is told of its members leaving one by one.
        s->role.reset();
        // Before the upgrade is done there is no WebSocket to carry a last line.
        if (s->stage == Session::Stage::upgrading) gone(*s);
        else s->finish("bye restart The relay is stopping; come back in a moment.", websocket::close_code::going_away, true);
    }
    log("stopping");
    if (sessions.empty()) sweep_timer.cancel();
}

RelayServer::RelayServer(asio::io_context& io, ServerOptions options)
    : impl_(std::make_shared<Impl>(io, std::move(options))) {
    tcp::endpoint endpoint(asio::ip::make_address(impl_->options.address), impl_->options.port);
    impl_->acceptor.open(endpoint.protocol());
    // Lets a restarted relay bind while old connections on its port linger in TIME_WAIT; it has to
    // be set before bind().
    impl_->acceptor.set_option(asio::socket_base::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen(asio::socket_base::max_listen_connections);
}

RelayServer::~RelayServer() {
    // Each session holds the server's state: closing them ends their
    // handlers, and the state goes with the last.
    for (auto& [id, s] : impl_->sessions) s->hard_close();
    // Breaks the cycle with each session's `keep`. Handlers that run later find an empty map and
    // so tell nobody.
    impl_->sessions.clear();
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->sweep_timer.cancel();
}

// Asks the socket, not the options, so that port 0 gives the port the system chose. It throws once
// the acceptor is closed.
uint16_t RelayServer::port() const { return impl_->acceptor.local_endpoint().port(); }

// To be called once: accept() and sweep() each start a chain that keeps itself going, and a second
// call would add another chain of accepts.
void RelayServer::start() {
    impl_->accept();
    impl_->sweep();
}

void RelayServer::stop() { impl_->stop(); }
size_t RelayServer::rooms() const { return impl_->rooms.size(); }
// Sessions still upgrading or closing are included, as they are in the check against
// max_connections.
size_t RelayServer::connections() const { return impl_->sessions.size(); }

}  // namespace relay
