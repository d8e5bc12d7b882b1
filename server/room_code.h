// Room codes. A host's key is 128 bits from the system's random source; the
// room's code is 80 bits of the key's SHA-256, written in Crockford's base 32
// (digits and capitals without I, L, O and U, so that it reads aloud and
// types without confusion) in four groups of four: "7KQ2-M9XD-4TPA-WZ3H".
// A relay started with a prefix puts it first ("EU1-7KQ2-..."), so that a
// load balancer can send each room to its relay by the code alone. Since
// the code follows from the key, a host that comes back after the relay
// restarted gets its room back, and nobody who knows only the code can take
// it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace relay {

using HostKey = std::array<uint8_t, 16>;

// A fresh key from getrandom(2); throws std::system_error if the system has
// no randomness to give.
HostKey random_host_key();

std::string host_key_text(const HostKey& key);               // 32 lower-case hex digits
std::optional<HostKey> parse_host_key(std::string_view text);  // the same, either case

// A prefix is one to eight letters and digits; it is kept in capitals.
bool valid_code_prefix(std::string_view prefix);

// The code of a room: "[PREFIX-]XXXX-XXXX-XXXX-XXXX".
std::string room_code(const HostKey& key, std::string_view prefix);

// A code as someone typed or read it: any case, spaces and dashes anywhere,
// O for 0 and I or L for 1 in the random part. Gives the code's canonical
// form, or nothing if it cannot be a code.
std::optional<std::string> normalize_room_code(std::string_view typed);

// The part of a code fit for a log line: enough to tell rooms apart, too
// little to join one.
std::string code_for_log(std::string_view code);

}  // namespace relay
