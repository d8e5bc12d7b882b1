/*
 * Turns what a player types or pastes into a relay address and a game code, and turns these back
 * into text to share. parse_invite picks the form by its opening: a web link goes to from_link, a
 * relay address is split at its last '/', and a bare code takes the caller's default relay.
 * Whatever the form, the code is checked before the invite is returned. invite_address and
 * invite_link build the longer forms, and spelled_code spaces out the code to be read aloud.
 */
#include "netplay/invite.h"

#include <cctype>

namespace netplay {

namespace {

bool starts_with(std::string_view text, std::string_view head) { return text.substr(0, head.size()) == head; }

// A code as the relay gives it: groups of letters and digits parted by '-'.
bool looks_like_code(std::string_view code) {
    if (code.empty() || code.size() > 64) return false;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

// The value of `name=` among the '&'-parted pairs of `pairs`, or empty.
std::string value_of(std::string_view pairs, std::string_view name) {
    while (!pairs.empty()) {
        size_t amp = pairs.find('&');
        std::string_view pair = pairs.substr(0, amp);
        // The '=' must follow the name at once, so "joined=1" is not taken for join. The first
        // match wins, and "join=" reads the same as no join at all.
        if (starts_with(pair, name) && pair.size() > name.size() && pair[name.size()] == '=')
            return std::string(pair.substr(name.size() + 1));
        if (amp == std::string_view::npos) break;
        pairs.remove_prefix(amp + 1);
    }
    return {};
}

// "%3A" and the like in a link's relay=.
std::string unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The size test makes sure both digits exist before they are read; a '%' without two hex
        // digits after it is kept as it stands.
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The page beside the relay: "wss://host/x/relay/" is the relay of the page
// "https://host/x/".
std::optional<std::string> page_of(const RelayAddress& relay) {
    constexpr std::string_view beside = "/relay/";
    if (relay.path.size() < beside.size() ||
        relay.path.compare(relay.path.size() - beside.size(), beside.size(), beside) != 0)
        return std::nullopt;
    RelayAddress page = relay;
    // The + 1 keeps the slash before "relay": "/x/relay/" has 9 characters, and 9 - 7 + 1 = 3
    // leaves "/x/".
    page.path.resize(page.path.size() - beside.size() + 1);
    std::string text = relay_address_text(page);
    return (page.tls ? "https" : "http") + text.substr(text.find(':'));
}

std::optional<Invite> from_link(std::string_view url, std::string* why) {
    size_t mark = url.find_first_of("?#");
    std::string_view page = url.substr(0, mark);
    std::string code, relay_text;
    // The parts after '?' and '#' are read alike, from left to right, and the first non-empty
    // value of each name is kept.
    while (mark != std::string_view::npos) {
        size_t next = url.find_first_of("?#", mark + 1);
        std::string_view part = url.substr(mark + 1, next == std::string_view::npos ? next : next - mark - 1);
        if (code.empty()) code = value_of(part, "join");
        if (relay_text.empty()) relay_text = unescaped(value_of(part, "relay"));
        mark = next;
    }
    if (code.empty()) {
        if (why) *why = "the link has no join=CODE";
        return std::nullopt;
    }
    std::string base(page.substr(0, page.rfind('/') + 1));
    if (base.find("//") + 2 >= base.size()) base = std::string(page) + "/";
    std::string origin = base.substr(0, base.find('/', base.find("//") + 2));
    if (relay_text.empty()) relay_text = base + "relay/";
    else if (relay_text.front() == '/') relay_text = origin + relay_text;
    // Comes after the relay is put together, because one built from the page carries the page's
    // web scheme.
    if (starts_with(relay_text, "https://")) relay_text = "wss://" + relay_text.substr(8);
    if (starts_with(relay_text, "http://")) relay_text = "ws://" + relay_text.substr(7);
    auto relay = parse_relay_address(relay_text, why);
    if (!relay) return std::nullopt;
    return Invite{*relay, code};
}

}  // namespace

std::optional<Invite> parse_invite(std::string_view text, const std::optional<RelayAddress>& default_relay,
                                   std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<Invite> {
        if (why) *why = reason;
        return std::nullopt;
    };
    std::optional<Invite> invite;
    if (starts_with(text, "http://") || starts_with(text, "https://")) {
        invite = from_link(text, why);
        if (!invite) return std::nullopt;
    } else if (starts_with(text, "ws://") || starts_with(text, "wss://")) {
        std::string_view url = text.substr(0, text.find_first_of("?#"));
        size_t slash = url.rfind('/');
        if (slash == std::string_view::npos || slash + 1 == url.size() || url.find("://") + 2 >= slash)
            return fail("an invite is the relay's address followed by the game's code");
        auto relay = parse_relay_address(url.substr(0, slash + 1), why);
        if (!relay) return std::nullopt;
        invite = Invite{*relay, std::string(url.substr(slash + 1))};
    } else if (looks_like_code(text)) {
        if (!default_relay)
            return fail("a code alone needs a relay: name it in the settings (relay = \"wss://...\") or give the whole invite");
        invite = Invite{*default_relay, std::string(text)};
    } else {
        return fail("an invite is a code, the relay's address followed by the code, or the browser edition's link");
    }
    // A code from a link or a relay address is first checked here; a bare one has already passed.
    if (!looks_like_code(invite->code)) return fail("the invite's code has characters no code has");
    return invite;
}

std::string invite_address(const Invite& invite) { return relay_address_text(invite.relay) + invite.code; }

std::optional<std::string> invite_link(const Invite& invite) {
    auto page = page_of(invite.relay);
    if (!page) return std::nullopt;
    return *page + "?join=" + invite.code;
}

std::string spelled_code(std::string_view code) {
    std::string out;
    for (char c : code) {
        // The comma makes a pause between groups, and the next character adds the space after it:
        // "ab-12" becomes "A B, 1 2".
        if (c == '-') {
            out += ",";
            continue;
        }
        if (!out.empty()) out += ' ';
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace netplay
