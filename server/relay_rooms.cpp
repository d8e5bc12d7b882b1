#include "server/relay_rooms.h"

namespace relay {

Room* RoomRegistry::open(const HostKey& key, Clock::time_point now) {
    std::string code = room_code(key, prefix_);
    if (auto it = rooms_.find(code); it != rooms_.end()) return &it->second;
    if (rooms_.size() >= limits_.max_rooms) return nullptr;
    Room& room = rooms_[code];
    room.code = code;
    room.key = key;
    room.log = std::make_shared<StreamLog>(limits_.max_stream);
    room.last_activity = now;
    room.host_left = now;
    return &room;
}

Room* RoomRegistry::find(std::string_view code) {
    auto it = rooms_.find(code);
    return it == rooms_.end() ? nullptr : &it->second;
}

void RoomRegistry::close(std::string_view code) {
    if (auto it = rooms_.find(code); it != rooms_.end()) rooms_.erase(it);
}

std::optional<unsigned> RoomRegistry::seat_guest(Room& room, ConnectionId connection, std::string name) {
    size_t last = std::min(limits_.max_guests, max_seats - 1);
    std::optional<unsigned> free, held;
    for (unsigned seat = 1; seat <= last; ++seat) {
        auto& s = room.seats[seat];
        if (s && s->away && !name.empty() && s->name == name) {
            // Coming back: the same seat, muted or not as it was.
            s->connection = connection;
            s->away = false;
            return seat;
        }
        if (!s && !free) free = seat;
        if (s && s->away && (!held || s->held_until < room.seats[*held]->held_until)) held = seat;
    }
    auto seat = free ? free : held;
    if (!seat) return std::nullopt;
    if (name.empty()) name = "guest" + std::to_string(*seat);
    room.seats[*seat] = Seat{connection, std::move(name), false};
    return seat;
}

void RoomRegistry::hold_seat(Room& room, unsigned seat, Clock::time_point until) {
    auto& s = room.seats[seat];
    if (!s || seat == 0) return;
    s->connection = 0;
    s->away = true;
    s->held_until = until;
}

bool RoomRegistry::release_held(Room& room, Clock::time_point now) {
    bool any = false;
    for (unsigned seat = 1; seat < max_seats; ++seat) {
        auto& s = room.seats[seat];
        if (s && s->away && s->held_until <= now) {
            s.reset();
            any = true;
        }
    }
    return any;
}

std::optional<unsigned> RoomRegistry::seat_of(const Room& room, ConnectionId connection) const {
    for (unsigned seat = 0; seat < max_seats; ++seat)
        if (room.seats[seat] && room.seats[seat]->connection == connection && !room.seats[seat]->away &&
            (seat > 0 || room.host_present))
            return seat;
    return std::nullopt;
}

std::string peers_text(const Room& room) {
    std::string out = "peers";
    for (unsigned seat = 0; seat < max_seats; ++seat) {
        if (!room.seats[seat]) continue;
        out += ' ' + std::to_string(seat) + ':' + room.seats[seat]->name;
        if (room.seats[seat]->muted) out += ":muted";
        if (seat == 0 ? !room.host_present : room.seats[seat]->away) out += ":away";
    }
    return out;
}

}  // namespace relay
