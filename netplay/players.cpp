/*
 * Turns the relay's lines about seats into text for a title or a page, and codes names for the
 * wire. parse_peers and arrival split a line into words and decode the names; players_text,
 * player_lines and peer_in work on the parsed list. Nothing is kept between calls. Names stay raw
 * in Peer, so whatever builds text to show passes them through shown_name first.
 */
#include "netplay/players.h"

#include <sstream>

namespace netplay {

namespace {

std::vector<std::string> words_of(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// A name as a title or a page shows it: printable, one line, not too long.
std::string shown_name(const std::string& name) {
    std::string out;
    // Read as unsigned, so bytes from 0x80 up are not taken for control characters and UTF-8 names
    // survive.
    for (unsigned char c : name) out += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
    return out.empty() ? "?" : out;
}

}  // namespace

std::string percent_decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits of either case after it: "%41" gives "A". Anything else,
        // such as "%zz" or a "%4" at the end, is copied as it stands, so decoding never fails.
        if (text[i] == '%' && i + 2 < text.size()) {
            auto digit = [](char c) { return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1; };
            int hi = digit(text[i + 1]), lo = digit(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string percent_encoded(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    // Escaping spaces and ':' keeps a name one word and one field of a "peers" line: "A b" becomes
    // "A%20b". The cut comes before the escaping, so the result can reach 48 characters.
    for (unsigned char c : text.substr(0, 16)) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '~' || c == '-') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

std::vector<Peer> parse_peers(std::string_view line) {
    std::vector<Peer> out;
    auto w = words_of(line);
    for (size_t i = 1; i < w.size(); ++i) {
        std::istringstream parts(w[i]);
        std::string seat, name, flag;
        std::getline(parts, seat, ':');
        std::getline(parts, name, ':');
        // A seat is one digit, so "10:Ann" is skipped. A bare "3" still gives a peer, with an
        // empty name.
        if (seat.size() != 1 || seat[0] < '0' || seat[0] > '9') continue;
        Peer p{static_cast<unsigned>(seat[0] - '0'), percent_decoded(name)};
        while (std::getline(parts, flag, ':')) {
            if (flag == "muted") p.muted = true;
            if (flag == "away") p.away = true;
        }
        out.push_back(p);
    }
    return out;
}

std::optional<std::string> arrival(std::string_view line) {
    auto w = words_of(line);
    if (w.size() < 3 || (w[0] != "joined" && w[0] != "left")) return std::nullopt;
    std::string name = shown_name(percent_decoded(w[2]));
    // A host that drops keeps its seat a while, and comes back to it.
    if (w[1] == "0") return name + (w[0] == "joined" ? ", the host, is here" : ", the host, is away");
    return name + (w[0] == "joined" ? " joined" : " left");
}

std::string players_text(const std::vector<Peer>& peers) {
    std::string out;
    for (const auto& p : peers) {
        if (!out.empty()) out += ", ";
        out += shown_name(p.name);
        if (p.seat == 0) out += p.away ? " (host, away)" : " (host)";
        else if (p.away || p.muted) out += std::string(" (") + (p.away ? "away" : "") + (p.away && p.muted ? ", " : "") + (p.muted ? "muted" : "") + ")";
    }
    return out;
}

std::vector<std::string> player_lines(const std::vector<Peer>& peers, std::optional<unsigned> mine) {
    std::vector<std::string> out;
    for (const auto& p : peers) {
        std::string line = " " + std::to_string(p.seat) + " " + shown_name(p.name).substr(0, 16);
        // With a one-digit seat the text so far is at most 19 bytes, so two spaces or more stand
        // before the flags.
        line.resize(21, ' ');
        if (p.seat == 0) line += p.away ? "host, away" : "host";
        else line += std::string(p.away ? "away" : "") + (p.away && p.muted ? ", " : "") + (p.muted ? "muted" : "");
        // A line without flags still ends in padding and needs no further space.
        if (mine && *mine == p.seat) line += line.back() == ' ' ? "(you)" : " (you)";
        out.push_back(line);
    }
    return out;
}

// The pointer is into the caller's list and lasts only until that list changes.
const Peer* peer_in(const std::vector<Peer>& peers, unsigned seat) {
    for (const auto& p : peers)
        if (p.seat == seat) return &p;
    return nullptr;
}

}  // namespace netplay
