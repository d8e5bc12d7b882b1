// hideout-relay-load: a bounded load on a relay. It starts the relay given
// (on a free loopback port), opens ROOMS rooms of a host and GUESTS guests,
// then every host sends RATE keys a second for SECONDS seconds. It measures
// the time from a key leaving the host to its arrival at the last of the
// room's guests (p50, p99, max), and the relay's CPU time and peak memory
// from /proc. It opens at most 64 connections at a time, and every buffer
// it holds is bounded by the keys of one room in flight.
#include <utility>  // before Asio, which needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <CLI/CLI.hpp>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Drives every simulated host and guest from one thread running one io_context, so the counters in
// Load need no locks. Hosts connect first; a relay's room reply queues that room's guests, and the
// last guest's welcome starts one key timer per room. Each key gets a Pending entry, travels as a
// time-stamped record, and becomes one latency figure when the last guest has it. A separate timer
// in main moves the run from setup through measuring to draining and then stops the loop, after
// which main samples and kills the relay and prints the results.
extern char** environ;

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// The number and the time take 8 bytes each, copied in this machine's own byte order. That is
// enough because the same process writes and reads them.
constexpr size_t record_size = 24;  // key number, time sent, and a key's words
constexpr size_t connect_window = 64;

// Host and guests share this process and its steady clock, so a send time can be subtracted
// directly from an arrival time.
uint64_t now_ns() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count());
}

struct Load;

struct Pending {
    uint64_t sent = 0;
    // Largest delay seen so far among the guests, in nanoseconds.
    uint64_t worst = 0;
    // Guests that have yet to receive the key; the key is complete at 0.
    unsigned waiting = 0;
};

// Key numbers are not stored: pending[i] is key first_pending + i. This holds because tick adds
// one entry for each number it takes from next_key, and key_arrived removes entries only from the
// front.
struct RoomLoad {
    std::string code;
    std::deque<Pending> pending;  // keys sent, not yet at every guest
    uint64_t first_pending = 0;   // key number of pending.front()
    uint64_t next_key = 0;
    unsigned guests_ready = 0;
    std::unique_ptr<asio::steady_timer> timer;
};

// One websocket connection, as host or guest of one room. It must be owned by a shared_ptr before
// start, since each handler keeps the client alive through shared_from_this. Load is held by
// reference and must outlive it.
class Client : public std::enable_shared_from_this<Client> {
public:
    Client(Load& load, size_t room, bool host) : load_(load), room_(room), host_(host), ws_(make_strand_less()) {}
    void start();
    void send_key(uint64_t number);

private:
    // Load is only declared at this point, so the constructor cannot reach load.io itself; the
    // body follows Load's definition. It reads load_, which must therefore stay declared before
    // ws_.
    asio::io_context& make_strand_less();
    void read();
    void on_message();
    Load& load_;
    size_t room_;
    bool host_;
    websocket::stream<beast::tcp_stream> ws_;
    beast::flat_buffer in_;
    // Bytes of a record whose end has not arrived yet.
    std::string partial_;
    // Messages in sending order. The front one is being written while writing_ is set and must
    // stay in place until that write ends.
    std::deque<std::string> out_;
    bool writing_ = false;
    void pump();
};

// The state shared by all clients and timers. The io_context is declared first so that it is
// destroyed after the room timers and clients that use it.
struct Load {
    asio::io_context io{1};
    uint16_t port = 0;
    size_t rooms = 1000, guests = 3;
    double rate = 5, seconds = 60;
    std::vector<RoomLoad> room;
    std::vector<std::shared_ptr<Client>> clients;
    std::deque<std::function<void()>> to_connect;
    size_t connecting = 0;
    size_t ready_rooms = 0;
    bool measuring = false, finished = false;
    std::vector<uint32_t> latencies_us;  // per key, to its last guest
    uint64_t keys_sent = 0, failures = 0;

    // Gives back one place in the connection window. Client::start reaches it once per attempt, on
    // a failed connect or when the handshake ends either way; a missed call would shrink the
    // window for good.
    void connected() {
        --connecting;
        next_connect();
    }
    void next_connect() {
        while (connecting < connect_window && !to_connect.empty()) {
            ++connecting;
            auto f = std::move(to_connect.front());
            to_connect.pop_front();
            f();
        }
    }
    // The code must be stored before the guests start, since it is part of their request path.
    void room_open(size_t r, const std::string& code) {
        room[r].code = code;
        for (size_t g = 0; g < guests; ++g) {
            to_connect.push_back([this, r] {
                auto c = std::make_shared<Client>(*this, r, false);
                clients.push_back(c);
                c->start();
            });
        }
        // The queue may have run empty with no attempt in progress, and then nothing else would
        // start these guests.
        next_connect();
    }
    void guest_ready(size_t r) {
        // The second count rises only when a room gets its last guest, so start_keys runs once. If
        // a guest fails, its room never fills and main's setup limit ends the run.
        if (++room[r].guests_ready == guests && ++ready_rooms == rooms) start_keys();
    }
    void start_keys();
    void tick(size_t r);
    // Takes one guest's receipt of a key. With first_pending 5 and three entries, numbers 5 to 7
    // are accepted and key 6 is entry 1; anything else is ignored. The lower bound is tested first
    // because the unsigned subtraction would wrap.
    void key_arrived(size_t r, uint64_t number, uint64_t sent) {
        RoomLoad& rl = room[r];
        if (number < rl.first_pending || number - rl.first_pending >= rl.pending.size()) return;
        Pending& p = rl.pending[number - rl.first_pending];
        p.worst = std::max(p.worst, now_ns() - sent);
        if (p.waiting && --p.waiting == 0) {
            // Only finished keys at the front leave, which keeps the numbering of the entries
            // intact. Nanoseconds become whole microseconds, capped to fit 32 bits.
            while (!rl.pending.empty() && rl.pending.front().waiting == 0) {
                latencies_us.push_back(static_cast<uint32_t>(std::min<uint64_t>(rl.pending.front().worst / 1000, UINT32_MAX)));
                rl.pending.pop_front();
                ++rl.first_pending;
            }
        }
    }
    std::vector<std::shared_ptr<Client>> hosts;
};

asio::io_context& Client::make_strand_less() { return load_.io; }

void Client::start() {
    auto self = shared_from_this();
    beast::get_lowest_layer(ws_).async_connect(tcp::endpoint(asio::ip::make_address("127.0.0.1"), load_.port),
                                               [self](beast::error_code ec) {
        if (ec) {
            ++self->load_.failures;
            return self->load_.connected();
        }
        // Without this, small records could be held back to be joined with later ones, and that
        // delay would be counted as the relay's.
        beast::get_lowest_layer(self->ws_).socket().set_option(tcp::no_delay(true));
        std::string path = self->host_ ? "/relay/" : "/relay/" + self->load_.room[self->room_].code;
        self->ws_.async_handshake("127.0.0.1", path, [self](beast::error_code ec) {
            self->load_.connected();
            if (ec) {
                ++self->load_.failures;
                return;
            }
            self->out_.push_back(self->host_ ? "hello 1 host program=bench" : "hello 1 guest program=bench");
            self->pump();
            self->read();
        });
    });
}

// The stream allows one write at a time, so a call during a write returns at once and the
// completion handler calls again for the next message. Appending to the deque meanwhile does not
// move the front string that the write is reading.
void Client::pump() {
    if (writing_ || out_.empty()) return;
    writing_ = true;
    bool text = out_.front().rfind("hello", 0) == 0;
    // The hello goes as a text message and key records as binary, the same division on_message
    // uses when receiving.
    ws_.text(text);
    ws_.async_write(asio::buffer(out_.front()), [self = shared_from_this()](beast::error_code ec, size_t) {
        self->writing_ = false;
        self->out_.pop_front();
        if (ec) {
            ++self->load_.failures;
            return;
        }
        self->pump();
    });
}

void Client::send_key(uint64_t number) {
    std::string record(record_size, ' ');
    // The time is taken before queueing, so any wait behind earlier messages in out_ counts
    // towards the latency.
    uint64_t sent = now_ns();
    std::memcpy(record.data(), &number, 8);
    std::memcpy(record.data() + 8, &sent, 8);
    std::memcpy(record.data() + 16, "{wait 9}", 8);
    out_.push_back(std::move(record));
    pump();
}

// Keeps one read outstanding. The buffer is emptied after each message, or the next would be
// appended to it. Once finished is set, a closing connection is no longer a failure.
void Client::read() {
    ws_.async_read(in_, [self = shared_from_this()](beast::error_code ec, size_t) {
        if (ec) {
            if (!self->load_.finished) ++self->load_.failures;
            return;
        }
        self->on_message();
        self->in_.consume(self->in_.size());
        self->read();
    });
}

void Client::on_message() {
    std::string bytes = beast::buffers_to_string(in_.data());
    if (ws_.got_text()) {
        if (host_ && bytes.rfind("room ", 0) == 0) {
            std::istringstream words(bytes);
            std::string word, code;
            words >> word >> code;
            load_.room_open(room_, code);
        } else if (!host_ && bytes.rfind("welcome ", 0) == 0) {
            load_.guest_ready(room_);
        }
        return;
    }
    // Records may come split or joined: the relay sends what it has.
    partial_ += bytes;
    // For example, 30 bytes give one record of 24 and leave 6, which wait for the next 18.
    size_t at = 0;
    for (; partial_.size() - at >= record_size; at += record_size) {
        uint64_t number, sent;
        std::memcpy(&number, partial_.data() + at, 8);
        std::memcpy(&sent, partial_.data() + at + 8, 8);
        load_.key_arrived(room_, number, sent);
    }
    partial_.erase(0, at);
}

void Load::start_keys() {
    std::cerr << "hideout-relay-load: " << rooms << " rooms of 1 host and " << guests << " guests open; sending "
              << rate << " keys a second a room for " << seconds << " s" << std::endl;
    measuring = true;
    // A fixed seed gives the rooms the same starting offsets on each run. At 5 keys a second the
    // period is 200,000,000 ns, and each room starts somewhere within it.
    std::mt19937 random(1);
    auto period = std::chrono::nanoseconds(static_cast<long long>(1e9 / rate));
    for (size_t r = 0; r < rooms; ++r) {
        room[r].timer = std::make_unique<asio::steady_timer>(io);
        // Spread the rooms' keys over the period.
        room[r].timer->expires_after(std::chrono::nanoseconds(random() % period.count()));
        room[r].timer->async_wait([this, r](beast::error_code ec) {
            if (!ec) tick(r);
        });
    }
}

void Load::tick(size_t r) {
    if (finished) return;
    RoomLoad& rl = room[r];
    // A room that fell far behind stops adding keys: the load stays bounded.
    if (rl.pending.size() < 1000) {
        // The entry goes in before the key is sent, so that an arrival finds it. When the room is
        // full both steps are skipped, and numbers and entries stay in step.
        rl.pending.push_back(Pending{now_ns(), 0, static_cast<unsigned>(guests)});
        hosts[r]->send_key(rl.next_key++);
        ++keys_sent;
    }
    auto period = std::chrono::nanoseconds(static_cast<long long>(1e9 / rate));
    // Counted from the last due time, not from now, so lateness does not build up: a tick due at
    // 200 ms but run at 215 ms is followed by one at 400 ms.
    rl.timer->expires_at(rl.timer->expiry() + period);
    rl.timer->async_wait([this, r](beast::error_code ec) {
        if (!ec) tick(r);
    });
}

struct ProcUsage {
    double cpu_seconds = 0;
    long peak_kb = 0, now_kb = 0;
};

// Reads a process's CPU time and memory. The process must still be running: its memory lines go
// when it exits, so main samples before killing it.
ProcUsage usage_of(pid_t pid) {
    ProcUsage u;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command's closing parenthesis: utime is the 14th field.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    // The command name may itself hold spaces or parentheses, hence the search for the last one.
    // What follows begins at field 3, so the loop counts from there. The two times are in clock
    // ticks: at 100 a second, 250 + 150 ticks make 4 seconds.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoul(f);
        if (i == 15) stime = std::stoul(f);
    }
    u.cpu_seconds = static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) u.peak_kb = std::stol(line.substr(6));
        if (line.rfind("VmRSS:", 0) == 0) u.now_kb = std::stol(line.substr(6));
    }
    return u;
}

// Starts the relay on a free port; reads the port from its first line.
pid_t start_relay(const std::string& program, size_t rooms, uint16_t& port) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The relay's standard error becomes the pipe, where its first line is read below.
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
    std::string max_rooms = std::to_string(rooms + 10);
    // Eight connections a room cover one host and the seven guests that the options allow at most.
    std::string max_connections = std::to_string(rooms * 8 + 100);
    const char* argv[] = {program.c_str(), "--port", "0", "--quiet", "--max-rooms", max_rooms.c_str(),
                          "--max-connections", max_connections.c_str(), nullptr};
    pid_t pid;
    // Reports failure by its return value and does not search PATH, so the program must be given
    // as a path.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, const_cast<char**>(argv), environ) != 0)
        throw std::runtime_error("cannot start " + program);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's writing end must be closed, or the read below would wait for ever if the relay
    // exits without printing a line.
    close(pipe_fds[1]);
    std::string line;
    char c;
    while (read(pipe_fds[0], &c, 1) == 1 && c != '\n') line += c;
    close(pipe_fds[0]);
    size_t colon = line.rfind(':');
    if (line.find("listening on") == std::string::npos || colon == std::string::npos)
        throw std::runtime_error("the relay said: " + line);
    // The port is the number after the last colon: a line ending in ":40123" gives 40123.
    port = static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
    return pid;
}

}  // namespace

int main(int argc, char** argv) {
    Load load;
    std::string relay_program;
    CLI::App app{"hideout-relay-load: rooms of a host and guests on a relay started on loopback, with the\n"
                 "latency of a key from the host to every guest and the relay's CPU and peak memory."};
    app.add_option("--relay", relay_program, "The relay program to start")->required();
    app.add_option("--rooms", load.rooms, "Rooms")->default_val(load.rooms)->check(CLI::Range(1, 5000));
    app.add_option("--guests", load.guests, "Guests a room")->default_val(load.guests)->check(CLI::Range(1, 7));
    app.add_option("--rate", load.rate, "Keys a second a room")->default_val(load.rate)->check(CLI::Range(0.1, 100.0));
    app.add_option("--seconds", load.seconds, "How long the hosts send keys")->default_val(load.seconds)
        ->check(CLI::Range(1.0, 3600.0));
    CLI11_PARSE(app, argc, argv);

    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Raises the soft limit to the hard one. This comes before the relay is started so that the
    // relay inherits it.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    // With 1000 rooms of 3 guests this asks for 1000 * 4 * 2 + 100 = 8100 descriptors.
    if (files.rlim_cur < load.rooms * (load.guests + 1) * 2 + 100) {
        std::cerr << "hideout-relay-load: " << files.rlim_cur << " open files are too few for this load" << std::endl;
        return 1;
    }

    pid_t relay = start_relay(relay_program, load.rooms, load.port);
    // Sized once, before any client runs; handlers refer to rooms by index.
    load.room.resize(load.rooms);
    for (size_t r = 0; r < load.rooms; ++r) {
        auto host = std::make_shared<Client>(load, r, true);
        // Added in room order, because tick finds a room's host as hosts[r].
        load.hosts.push_back(host);
        load.to_connect.push_back([&load, host] { host->start(); });
    }
    auto setup_started = Clock::now();
    load.next_connect();

    // Setup, then the measured run, then a second for the last keys.
    asio::steady_timer clock(load.io);
    ProcUsage before{}, at_finish{};
    Clock::time_point measure_start, finish_started;
    // Each call handles the current phase and sets the timer again, until a branch stops the loop.
    // It polls every 20 ms during setup, sleeps once for the whole measured run, then polls again
    // while keys drain.
    std::function<void(beast::error_code)> watch = [&](beast::error_code) {
        if (!load.measuring) {
            if (Clock::now() - setup_started > std::chrono::seconds(120)) {
                std::cerr << "hideout-relay-load: the rooms did not open in two minutes (" << load.ready_rooms
                          << " of " << load.rooms << ", " << load.failures << " failures)" << std::endl;
                load.io.stop();
                return;
            }
            clock.expires_after(std::chrono::milliseconds(20));
            return clock.async_wait(watch);
        }
        // A default time point stands for "not started yet"; the check after the loop uses the
        // same sign to recognise a setup that never completed.
        if (measure_start == Clock::time_point()) {
            measure_start = Clock::now();
            before = usage_of(relay);
            std::cerr << "hideout-relay-load: the rooms opened in "
                      << std::chrono::duration<double>(measure_start - setup_started).count() << " s" << std::endl;
            clock.expires_after(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(load.seconds)));
            return clock.async_wait(watch);
        }
        if (!load.finished) {
            // tick sees this and stops rearming, so keys_sent no longer grows and the comparison
            // below can settle.
            load.finished = true;  // no more keys; the last ones arrive
            finish_started = Clock::now();
            // Taken before the drain, so that the CPU time covers the same span as the wall time
            // it is divided by.
            at_finish = usage_of(relay);
        }
        // Waits until each key sent has its latency, or for ten seconds at most.
        if (load.latencies_us.size() < load.keys_sent && Clock::now() - finish_started < std::chrono::seconds(10)) {
            clock.expires_after(std::chrono::milliseconds(20));
            return clock.async_wait(watch);
        }
        load.io.stop();
    };
    clock.expires_after(std::chrono::milliseconds(20));
    clock.async_wait(watch);
    load.io.run();

    if (measure_start == Clock::time_point()) {
        kill(relay, SIGTERM);
        waitpid(relay, nullptr, 0);
        return 1;
    }
    double wall = std::chrono::duration<double>(finish_started - measure_start).count();
    ProcUsage after = usage_of(relay);
    kill(relay, SIGKILL);
    waitpid(relay, nullptr, 0);

    auto& l = load.latencies_us;
    std::sort(l.begin(), l.end());
    // Picks from the sorted list by position and turns microseconds into milliseconds. With 5
    // keys, 0.5 gives 2.5, cut to index 2, the middle one; the upper bound keeps the index inside
    // the list.
    auto at = [&](double q) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, static_cast<size_t>(q * static_cast<double>(l.size())))] / 1000.0; };
    // Keys that had not reached all their guests when the loop stopped.
    uint64_t lost = load.keys_sent - l.size();
    std::printf("rooms %zu, guests a room %zu, keys a second a room %.1f, seconds %.0f\n", load.rooms, load.guests,
                load.rate, load.seconds);
    std::printf("keys sent %llu, at every guest %zu, missing %llu, connection failures %llu\n",
                static_cast<unsigned long long>(load.keys_sent), l.size(), static_cast<unsigned long long>(lost),
                static_cast<unsigned long long>(load.failures));
    std::printf("latency host to last guest: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", at(0.5), at(0.99),
                l.empty() ? 0.0 : l.back() / 1000.0);
    std::printf("relay: CPU %.1f%% of one core over the run, peak memory %.1f MB (now %.1f MB)\n",
                100.0 * (at_finish.cpu_seconds - before.cpu_seconds) / wall, after.peak_kb / 1024.0, after.now_kb / 1024.0);
    // Success needs no connection failures and each key at all its guests; the latency figures do
    // not affect it.
    return load.failures == 0 && lost == 0 ? 0 : 1;
}
