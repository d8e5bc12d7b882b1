// Every limit the relay enforces, with the defaults it runs with. The command
// line may change each of them; tests set small ones.
#pragma once

#include <chrono>
#include <cstddef>

namespace relay {

struct RelayLimits {
    // A room holds its host and at most this many guests.
    size_t max_guests = 7;
    size_t max_rooms = 5000;
    // Connections open at once, rooms or not (each holds a socket and its
    // buffers).
    size_t max_connections = 50000;

    // The longest message a host may send (a piece of its stream or a
    // command), and the most bytes one room's stream may hold.
    size_t max_host_message = 64 * 1024;
    size_t max_stream = 4 * 1024 * 1024;
    // A guest sends only its hello and single keys.
    size_t max_guest_message = 256;
    // A name shown in the list of players, after percent-encoding.
    size_t max_name = 48;

    // Messages a second, and the burst allowed above that rate, per
    // connection.
    double host_messages_per_second = 200;
    double host_message_burst = 2000;
    double guest_messages_per_second = 20;
    double guest_message_burst = 40;

    // Lines waiting to go out to one connection (notices, guests' keys);
    // a connection that lets more pile up is cut off.
    size_t max_queued_lines = 512;

    // The hello must come this soon after connecting.
    std::chrono::milliseconds hello_timeout{10'000};
    // A connection that sends nothing, not even an answer to a ping, for
    // this long is closed (a ping goes out at half of it).
    std::chrono::milliseconds silent_timeout{60'000};
    // A write that has not finished in this long marks a reader too slow to
    // follow; it is cut off.
    std::chrono::milliseconds write_timeout{15'000};
    // A room with no message from anyone for this long is closed.
    std::chrono::milliseconds room_idle_timeout{60 * 60'000};
    // A room whose host dropped without ending it waits this long for the
    // host to come back.
    std::chrono::milliseconds host_away_timeout{120'000};
    // A guest whose connection dropped keeps its seat this long, for when
    // it comes back under the same name (the host's list and mutes go by seat).
    std::chrono::milliseconds guest_away_timeout{120'000};
};

}  // namespace relay
