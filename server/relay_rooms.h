// The rooms a relay holds, with no network in them: who sits where, the
// host's terms and its stream. Connections are known by number; the server
// maps them to sockets.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "server/relay_limits.h"
#include "server/relay_protocol.h"
#include "server/room_code.h"
#include "server/stream_log.h"

namespace relay {

using Clock = std::chrono::steady_clock;
using ConnectionId = uint64_t;

struct Seat {
    ConnectionId connection = 0;
    std::string name;
    bool muted = false;
    // A guest whose connection dropped keeps its seat (and its mute) for a
    // while, for when it comes back under its name.
    bool away = false;
    Clock::time_point held_until{};
};

// Seat 0 is the host's; 1 to max_guests the guests'.
constexpr size_t max_seats = 10;

struct Room {
    std::string code;
    HostKey key{};
    Terms host_terms;
    std::array<std::optional<Seat>, max_seats> seats;
    bool host_present = false;  // seats[0] holds the host's connection only while it is there
    std::shared_ptr<StreamLog> log;
    Clock::time_point last_activity;
    Clock::time_point host_left;  // when host_present went false
};

class RoomRegistry {
public:
    RoomRegistry(const RelayLimits& limits, std::string prefix) : limits_(limits), prefix_(std::move(prefix)) {}

    // A new room for a host's key, or the room of that key if it is open
    // (a host coming back). Nothing when the relay holds its most rooms.
    Room* open(const HostKey& key, Clock::time_point now);
    Room* find(std::string_view code);
    void close(std::string_view code);
    size_t size() const { return rooms_.size(); }
    std::map<std::string, Room, std::less<>>& rooms() { return rooms_; }

    // A guest seat taken for the connection: the one held for a guest of
    // this name that dropped, else the lowest free one, else the held seat
    // whose hold ends first; nothing if the room is full.
    std::optional<unsigned> seat_guest(Room& room, ConnectionId connection, std::string name);
    // The guest in `seat` dropped: the seat waits for it until `until`.
    void hold_seat(Room& room, unsigned seat, Clock::time_point until);
    // Lets go of the seats held past `now`; true when there were any.
    bool release_held(Room& room, Clock::time_point now);
    // The seat a connection holds in the room, if any.
    std::optional<unsigned> seat_of(const Room& room, ConnectionId connection) const;

    const std::string& prefix() const { return prefix_; }

private:
    const RelayLimits& limits_;
    std::string prefix_;
    std::map<std::string, Room, std::less<>> rooms_;
};

// The list of who is in a room, as the notice "peers" gives it:
// "0:Ann 1:Bob:muted" (":away" marks a host that dropped, or a guest whose
// seat waits for it).
std::string peers_text(const Room& room);

}  // namespace relay
