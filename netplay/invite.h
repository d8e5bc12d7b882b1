// An invite to a shared game, in its three forms: the room's code, read
// aloud ("7KQ2-M9XD-4TPA-WZ3H"); the relay's address with the code after it,
// for `hideout --join` (ws://relay.example:8790/relay/7KQ2-M9XD-4TPA-WZ3H);
// and the browser edition's link, the page beside the relay with the code
// (https://play.example.org/?join=7KQ2-M9XD-4TPA-WZ3H), for a relay whose
// path ends in "relay/" (docs/relay.md, "The invite link").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "netplay/relay_address.h"

namespace netplay {

struct Invite {
    RelayAddress relay;
    std::string code;
};

// Any of the forms above (with the page's relay=, and join= also after a
// '#'); a code alone
// goes to `default_relay` when there is one. Nothing, with `why`, for
// anything else.
std::optional<Invite> parse_invite(std::string_view text, const std::optional<RelayAddress>& default_relay,
                                   std::string* why);

// The relay's address and the code: what `hideout --join` takes.
std::string invite_address(const Invite& invite);
// The browser edition's link to the game; nothing when the relay stands
// beside no page (its path does not end in "relay/").
std::optional<std::string> invite_link(const Invite& invite);
// The code as a voice reads it, one symbol at a time: "7 K Q 2, M 9 X D, ...".
std::string spelled_code(std::string_view code);

}  // namespace netplay
