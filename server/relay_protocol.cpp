#include "server/relay_protocol.h"

#include <charconv>

namespace relay {

namespace {

constexpr size_t max_terms = 12;
constexpr size_t max_term_name = 16;
constexpr size_t max_term_value = 80;

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        size_t space = text.find(' ');
        out.push_back(text.substr(0, space));
        if (space == std::string_view::npos) break;
        text.remove_prefix(space + 1);
    }
    return out;
}

bool term_name_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'; }
bool visible(char c) { return c > ' ' && c < 127; }

}  // namespace

bool valid_name(std::string_view name, size_t max_name) {
    if (name.empty() || name.size() > max_name) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '~' || c == '-' || c == '%'))
            return false;
    return true;
}

std::variant<Hello, std::string> parse_hello(std::string_view text, size_t max_name) {
    auto w = words(text);
    if (w.size() < 3 || w[0] != "hello") return std::string("the first message must be a hello");
    if (w[1] != protocol_version) return "this relay speaks protocol " + std::string(protocol_version);
    Hello hello;
    if (w[2] == "host") hello.role = Hello::Role::host;
    else if (w[2] == "guest") hello.role = Hello::Role::guest;
    else return std::string("a hello names the host or a guest");
    if (w.size() - 3 > max_terms) return std::string("too many terms in the hello");
    for (size_t i = 3; i < w.size(); ++i) {
        size_t eq = w[i].find('=');
        if (eq == std::string_view::npos || eq == 0) return std::string("a hello's terms are name=value");
        std::string_view name = w[i].substr(0, eq), value = w[i].substr(eq + 1);
        if (name.size() > max_term_name || value.empty() || value.size() > max_term_value)
            return std::string("a term of the hello is too long or empty");
        for (char c : name)
            if (!term_name_char(c)) return std::string("a term's name is made of a-z, 0-9, - and _");
        for (char c : value)
            if (!visible(c)) return std::string("a term's value is printable and has no space");
        if (name == "name") {
            if (!valid_name(value, max_name)) return std::string("the name is too long or has characters other than percent-encoding leaves");
            hello.name = value;
        } else if (name == "key") {
            if (hello.role != Hello::Role::host) return std::string("only a host has a key");
            hello.key = parse_host_key(value);
            if (!hello.key) return std::string("a key is 32 hexadecimal digits");
        } else if (name == "from") {
            if (hello.role != Hello::Role::guest) return std::string("only a guest asks for the stream from a byte");
            auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), hello.from);
            if (ec != std::errc() || end != value.data() + value.size()) return std::string("from= takes a number");
        } else {
            for (const auto& [n, v] : hello.terms)
                if (n == name) return "the term " + std::string(name) + " is given twice";
            hello.terms.emplace_back(name, value);
        }
    }
    return hello;
}

std::optional<std::string> terms_mismatch(const Terms& host, const Terms& guest) {
    std::string out;
    for (const auto& [name, value] : guest) {
        const std::string* theirs = nullptr;
        for (const auto& [n, v] : host)
            if (n == name) theirs = &v;
        if (theirs && *theirs == value) continue;
        if (!out.empty()) out += "; ";
        out += name + ": the host has " + (theirs ? *theirs : std::string("none")) + ", this one has " + value;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::string terms_text(const Terms& terms) {
    std::string out;
    for (const auto& [name, value] : terms) {
        if (!out.empty()) out += ' ';
        out += name + "=" + value;
    }
    return out;
}

std::optional<std::string_view> parse_guest_key(std::string_view text) {
    if (text.size() < 5 || text.substr(0, 4) != "key ") return std::nullopt;
    std::string_view word = text.substr(4);
    if (word.empty() || word.size() > 24) return std::nullopt;
    for (char c : word)
        if (!visible(c)) return std::nullopt;
    return word;
}

std::optional<std::variant<MuteCommand, EndCommand>> parse_host_command(std::string_view text) {
    auto w = words(text);
    if (w.size() == 1 && w[0] == "end") return EndCommand{};
    if (w.size() == 3 && w[0] == "mute" && w[1].size() == 1 && w[1][0] >= '1' && w[1][0] <= '9' &&
        (w[2] == "0" || w[2] == "1"))
        return MuteCommand{static_cast<unsigned>(w[1][0] - '0'), w[2] == "1"};
    return std::nullopt;
}

}  // namespace relay
