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
    for (unsigned seat = 1; seat <= last; ++seat) {
        if (room.seats[seat]) continue;
        if (name.empty()) name = "guest" + std::to_string(seat);
        room.seats[seat] = Seat{connection, std::move(name), false};
        return seat;
    }
    return std::nullopt;
}

std::optional<unsigned> RoomRegistry::seat_of(const Room& room, ConnectionId connection) const {
    for (unsigned seat = 0; seat < max_seats; ++seat)
        if (room.seats[seat] && room.seats[seat]->connection == connection && (seat > 0 || room.host_present))
            return seat;
    return std::nullopt;
}

std::string peers_text(const Room& room) {
    std::string out = "peers";
    for (unsigned seat = 0; seat < max_seats; ++seat) {
        if (!room.seats[seat]) continue;
        out += ' ' + std::to_string(seat) + ':' + room.seats[seat]->name;
        if (room.seats[seat]->muted) out += ":muted";
        if (seat == 0 && !room.host_present) out += ":away";
    }
    return out;
}

}  // namespace relay
