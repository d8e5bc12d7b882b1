// The words the relay and its clients exchange over WebSocket
// (docs/relay.md). Commands and notices are text messages of one line,
// words parted by single spaces; a host's stream goes as binary messages,
// which the relay keeps and forwards without looking inside.
//
// The first message of every client is its hello:
//   hello 1 host  [key=HEX] [name=NAME] [TERM=VALUE]...
//   hello 1 guest [from=N]  [name=NAME] [TERM=VALUE]...
// The room's code is the last part of the address's path (empty when a host
// opens a new room). TERMs describe the program (its version, a hash of its
// data, the card it plays on); a guest's every term must equal the host's
// or the guest is refused with a message naming what differs. The relay
// knows no term by name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "server/room_code.h"

namespace relay {

constexpr std::string_view protocol_version = "1";

using Terms = std::vector<std::pair<std::string, std::string>>;

struct Hello {
    enum class Role { host, guest } role = Role::guest;
    std::string name;              // percent-encoded, may be empty
    std::optional<HostKey> key;    // a host taking back its room
    uint64_t from = 0;             // a guest's first wanted stream byte
    Terms terms;
};

// The hello, or the reason it is refused.
std::variant<Hello, std::string> parse_hello(std::string_view text, size_t max_name);

// What differs between the host's terms and a guest's, as a sentence for
// the guest ("program: the host has 0.1.0, this one has 0.2.0"), or nothing
// if every term of the guest's is the host's.
std::optional<std::string> terms_mismatch(const Terms& host, const Terms& guest);
std::string terms_text(const Terms& terms);  // "a=1 b=2"

// A guest's key: "key WORD", WORD one to 24 printable characters without a
// space (one key, in the words of a key script). Gives WORD.
std::optional<std::string_view> parse_guest_key(std::string_view text);

// A host's command.
struct MuteCommand {
    unsigned seat;
    bool muted;
};
struct EndCommand {};
std::optional<std::variant<MuteCommand, EndCommand>> parse_host_command(std::string_view text);

// A name is made of letters, digits and . _ ~ - %, as percent-encoding
// leaves them.
bool valid_name(std::string_view name, size_t max_name);

}  // namespace relay
