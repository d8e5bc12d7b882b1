// The program's code on the network, a module of its own (hideout-network.so)
// that the program loads only when a game is shared (netplay/relay_link.cpp
// finds and opens it), so that a game played alone maps none of Boost.Beast
// or OpenSSL. Its entry points, of the types netplay/relay_link.h names:
#pragma once

#include <cstddef>
#include <string>

#include "netplay/relay_link.h"

// The module shows nothing else (it is built with hidden visibility).
#define HIDEOUT_NETWORK_ENTRY __attribute__((visibility("default")))

extern "C" {
// The version of the program it was built with; the program takes no other.
HIDEOUT_NETWORK_ENTRY const char* hideout_network_version();
// A connection to the relay, as netplay::RelayLink makes one.
HIDEOUT_NETWORK_ENTRY netplay::RelayConnection* hideout_relay_connect(const netplay::RelayAddress& address,
                                                                      const std::string& code,
                                                                      const std::string& hello);
// The SHA-256 of `size` bytes at `bytes`, into `digest`.
HIDEOUT_NETWORK_ENTRY void hideout_sha256(const unsigned char* bytes, size_t size, unsigned char* digest);
}
