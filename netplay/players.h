// Who is in a shared game, as the relay tells it: the side list's lines.
// The relay says "peers 0:Ann 1:Bob:muted 2:Cy" after every change, and
// "joined SEAT NAME" or "left SEAT NAME" for the change itself; seat 0 is
// the host's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace netplay {

struct Peer {
    unsigned seat;
    std::string name;  // percent-decoded
    bool muted = false, away = false;
};

// The list of a "peers" line; words it cannot read are left out.
std::vector<Peer> parse_peers(std::string_view line);
// "Bob joined" or "Bob left" for a "joined"/"left" line ("Ann, the host, is
// away" or "is here" for seat 0), else nothing.
std::optional<std::string> arrival(std::string_view line);
// The list in a few words, for a window's title: "Ann (host), Bob, Cy (muted)".
std::string players_text(const std::vector<Peer>& peers);
// One line a seat, for a page: "1 Bob  muted"; `mine` marks this player.
std::vector<std::string> player_lines(const std::vector<Peer>& peers, std::optional<unsigned> mine);
// The peer in `seat`, if there is one.
const Peer* peer_in(const std::vector<Peer>& peers, unsigned seat);

// Names travel percent-encoded (at most 16 bytes of the name).
std::string percent_decoded(std::string_view text);
std::string percent_encoded(std::string_view text);

}  // namespace netplay
