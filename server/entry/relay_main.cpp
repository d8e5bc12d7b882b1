// hideout-relay: the relay between a hosting game and its guests. It knows
// nothing of the game; see hideout-relay(8) and docs/relay.md.
#include <CLI/CLI.hpp>

#include <boost/asio.hpp>

#include <chrono>
#include <cstdio>
#include <iostream>

#include "server/relay_server.h"
#include "server/room_code.h"

#ifndef HIDEOUT_VERSION
#define HIDEOUT_VERSION "unknown"
#endif

namespace {

std::chrono::milliseconds seconds(double s) {
    return std::chrono::milliseconds(static_cast<long long>(s * 1000));
}

}  // namespace

int main(int argc, char** argv) {
    relay::ServerOptions options;
    relay::RelayLimits& limits = options.limits;
    bool quiet = false;
    double hello = 10, silent = 60, write = 15, idle = 3600, away = 120, guest_away = 120;

    CLI::App app{"hideout-relay: the meeting place of a hosting game and its guests.\n"
                 "A host opens a room and gets its code; guests join with the code; the relay\n"
                 "forwards the host's stream to every guest and the guests' keys to the host."};
    app.set_version_flag("--version",
                         "hideout-relay " HIDEOUT_VERSION "\n"
                         "Copyright (C) 2026 The Hideout developers\n"
                         "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                         "This is free software: you are free to change and redistribute it.\n"
                         "There is NO WARRANTY, to the extent permitted by law.",
                         "Print the version and the licence, and exit");
    app.add_option("--listen", options.address, "The address to listen on")->default_val(options.address);
    app.add_option("--port", options.port, "The TCP port (0: any free one, logged)")->default_val(options.port);
    app.add_option("--code-prefix", options.code_prefix,
                   "Put this word (1 to 8 letters and digits) before every room code, for a load balancer")
        ->check([](const std::string& p) { return relay::valid_code_prefix(p) ? "" : "1 to 8 letters and digits"; });
    app.add_option("--max-rooms", limits.max_rooms, "The most rooms open at once")->default_val(limits.max_rooms);
    app.add_option("--max-connections", limits.max_connections, "The most connections open at once")
        ->default_val(limits.max_connections);
    app.add_option("--max-guests", limits.max_guests, "The most guests in a room (1 to 9)")
        ->default_val(limits.max_guests)->check(CLI::Range(1, 9));
    app.add_option("--max-stream", limits.max_stream, "The most bytes of one room's stream")
        ->default_val(limits.max_stream)->check(CLI::Range(size_t{1024}, size_t{1} << 30));
    app.add_option("--max-message", limits.max_host_message, "The longest message a host may send, in bytes")
        ->default_val(limits.max_host_message)->check(CLI::Range(size_t{256}, size_t{16} << 20));
    app.add_option("--host-rate", limits.host_messages_per_second, "Messages a second a host may send")
        ->default_val(limits.host_messages_per_second)->check(CLI::PositiveNumber);
    app.add_option("--guest-rate", limits.guest_messages_per_second, "Messages a second a guest may send")
        ->default_val(limits.guest_messages_per_second)->check(CLI::PositiveNumber);
    app.add_option("--hello-timeout", hello, "Seconds a new connection has to say hello")
        ->default_val(hello)->check(CLI::PositiveNumber);
    app.add_option("--silent-timeout", silent, "Seconds after which a connection that sends nothing is closed")
        ->default_val(silent)->check(CLI::PositiveNumber);
    app.add_option("--write-timeout", write, "Seconds a reader may take over one message before it is cut off")
        ->default_val(write)->check(CLI::PositiveNumber);
    app.add_option("--room-idle-timeout", idle, "Seconds a room may go without a message before it closes")
        ->default_val(idle)->check(CLI::PositiveNumber);
    app.add_option("--host-away-timeout", away, "Seconds a room waits for a host whose connection dropped")
        ->default_val(away)->check(CLI::PositiveNumber);
    app.add_option("--guest-away-timeout", guest_away, "Seconds a guest whose connection dropped keeps its seat")
        ->default_val(guest_away)->check(CLI::PositiveNumber);
    app.add_option("--send-buffer", options.send_buffer, "The socket send buffer of each connection, in bytes (0: the system's)")
        ->default_val(options.send_buffer)->check(CLI::NonNegativeNumber);
    app.add_flag("--quiet", quiet, "Log only errors and the address listened on");
    CLI11_PARSE(app, argc, argv);

    limits.hello_timeout = seconds(hello);
    limits.silent_timeout = seconds(silent);
    limits.write_timeout = seconds(write);
    limits.room_idle_timeout = seconds(idle);
    limits.host_away_timeout = seconds(away);
    limits.guest_away_timeout = seconds(guest_away);
    limits.host_message_burst = std::max(limits.host_message_burst, limits.host_messages_per_second * 2);
    limits.guest_message_burst = std::max(2.0, limits.guest_messages_per_second * 2);
    if (!quiet) options.log = [](const std::string& line) { std::cerr << "hideout-relay: " << line << std::endl; };

    try {
        boost::asio::io_context io(1);
        relay::RelayServer server(io, options);
        std::cerr << "hideout-relay: listening on " << options.address << ":" << server.port() << std::endl;
        boost::asio::signal_set signals(io, SIGINT, SIGTERM);
        signals.async_wait([&](const boost::system::error_code& ec, int) {
            if (!ec) server.stop();
        });
        server.start();
        io.run();
    } catch (const std::exception& e) {
        std::cerr << "hideout-relay: " << e.what() << std::endl;
        return 1;
    }
    return 0;
}
