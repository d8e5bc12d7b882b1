/*
 * Reads a relay's address into its parts and writes it back in one normal form. Parsing cuts the
 * text from the left: scheme, then machine and port up to the first '/', then the path. Each part
 * is checked before it is kept, and the first fault ends the parse with its reason. A successful
 * parse fills in the port and ends the path with '/', which relay_address_text relies on.
 */
#include "netplay/relay_address.h"

#include <cctype>
#include <string>

namespace netplay {

std::optional<RelayAddress> parse_relay_address(std::string_view url, std::string* why) {
    auto fail = [&](const char* reason) -> std::optional<RelayAddress> {
        if (why) *why = reason;
        return std::nullopt;
    };
    RelayAddress a;
    if (url.substr(0, 5) == "ws://") {
        url.remove_prefix(5);
    } else if (url.substr(0, 6) == "wss://") {
        a.tls = true;
        url.remove_prefix(6);
    } else {
        return fail("a relay's address starts with ws:// or wss://");
    }
    if (url.size() > 2000) return fail("the address is too long");
    size_t slash = url.find('/');
    std::string_view authority = url.substr(0, slash);
    std::string_view path = slash == std::string_view::npos ? std::string_view("/") : url.substr(slash);
    if (authority.empty()) return fail("the address names no machine");
    // The brackets keep an IPv6 address's colons apart from the port's: "[::1]:8790" gives host
    // "::1" and port "8790".
    if (authority.front() == '[') {
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return fail("an IPv6 address ends with ]");
        a.host = std::string(authority.substr(1, close - 1));
        authority.remove_prefix(close + 1);
        if (!authority.empty() && authority.front() != ':') return fail("after ] comes :PORT or nothing");
        if (!authority.empty()) a.port = std::string(authority.substr(1));
    } else {
        size_t colon = authority.rfind(':');
        a.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) a.port = std::string(authority.substr(colon + 1));
    }
    if (a.host.empty()) return fail("the address names no machine");
    for (char c : a.host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != '_' && c != ':')
            return fail("the machine's name has a character no machine's name has");
    // An empty port, as in "relay.example:", counts as none given and takes the scheme's default.
    if (!a.port.empty()) {
        // The limits on length and digits come before std::stoul, which throws on text that is no
        // number or is too large.
        if (a.port.size() > 5) return fail("the port is a number up to 65535");
        for (char c : a.port)
            if (c < '0' || c > '9') return fail("the port is a number up to 65535");
        if (std::stoul(a.port) == 0 || std::stoul(a.port) > 65535) return fail("the port is a number up to 65535");
    } else {
        a.port = a.tls ? "443" : "80";
    }
    // A query or fragment is dropped: "/relay?x=1" becomes "/relay/". The path begins with '/', so
    // it is not empty when back() is called below.
    path = path.substr(0, path.find_first_of("?#"));
    for (char c : path)
        if (c <= ' ' || c >= 127) return fail("the address's path has a space or a character beyond ASCII");
    a.path = std::string(path);
    if (a.path.back() != '/') a.path += '/';
    return a;
}

std::string relay_address_text(const RelayAddress& a) {
    bool default_port = a.port == (a.tls ? "443" : "80");
    std::string host = a.host.find(':') != std::string::npos ? "[" + a.host + "]" : a.host;
    return (a.tls ? "wss://" : "ws://") + host + (default_port ? "" : ":" + a.port) + a.path;
}

}  // namespace netplay
