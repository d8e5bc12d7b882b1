// A relay's address, as a player names it: ws://HOST[:PORT]/PATH or
// wss://... (the path is the folder the relay answers in; a room's code
// goes after it).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace netplay {

struct RelayAddress {
    bool tls = false;
    std::string host;
    std::string port;
    std::string path;  // ends with '/'
};

// The address, or nothing with `why` saying what is wrong with it.
std::optional<RelayAddress> parse_relay_address(std::string_view url, std::string* why);
std::string relay_address_text(const RelayAddress& address);

}  // namespace netplay
