/*
 * Turns a host key into a room code by hashing it, and typed text into the same canonical
 * spelling, so that codes can be compared as plain strings. room_code() and normalize_room_code()
 * share the alphabet and grouped() and have to change together, or a code written by one would not
 * come back unchanged from the other. The remaining functions make, print and read keys, check
 * prefixes and shorten codes for logs.
 */
#include "server/room_code.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

namespace relay {

namespace {

constexpr std::string_view alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t code_symbols = 16;  // 80 bits, five to a symbol

// The value is the place in the alphabet: 'A' is 10, 'Z' is 31. Case is folded before the
// look-alikes, so 'l' gives 1 as 'L' does; 'U' gives -1.
int symbol_value(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c == 'O') c = '0';
    if (c == 'I' || c == 'L') c = '1';
    size_t at = alphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

std::string grouped(std::string_view symbols) {
    std::string out;
    for (size_t i = 0; i < symbols.size(); ++i) {
        if (i && i % 4 == 0) out += '-';
        out += symbols[i];
    }
    return out;
}

}  // namespace

HostKey random_host_key() {
    HostKey key{};
    size_t got = 0;
    while (got < key.size()) {
        // May fill less than was asked for, so the loop goes on from `got` until the key is full.
        ssize_t n = getrandom(key.data() + got, key.size() - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        got += static_cast<size_t>(n);
    }
    return key;
}

std::string host_key_text(const HostKey& key) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : key) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::optional<HostKey> parse_host_key(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    HostKey key{};
    for (size_t i = 0; i < 32; ++i) {
        char c = text[i];
        int v = c >= '0' && c <= '9' ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) return std::nullopt;
        // The second digit of a pair pushes the first one up: "a7" gives 0x0a, then 0xa7. This
        // needs the key to start as zeros.
        key[i / 2] = static_cast<uint8_t>(key[i / 2] << 4 | v);
    }
    return key;
}

bool valid_code_prefix(std::string_view prefix) {
    if (prefix.empty() || prefix.size() > 8) return false;
    for (char c : prefix)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

std::string room_code(const HostKey& key, std::string_view prefix) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(key.data(), key.size(), digest, &length, EVP_sha256(), nullptr) != 1 || length < 10)
        throw std::runtime_error("SHA-256 is not available");
    std::string symbols;
    uint32_t bits = 0;
    int held = 0;
    for (size_t i = 0; symbols.size() < code_symbols; ) {
        // Digest bytes 0xFF 0x00 give 31, 28 and 0, so "ZW0", with one bit left over. Bits already
        // used stay above `held`, where the mask hides them. Sixteen symbols take exactly ten
        // bytes, hence the length check above.
        if (held < 5) {
            bits = bits << 8 | digest[i++];
            held += 8;
        }
        held -= 5;
        symbols += alphabet[(bits >> held) & 31];
    }
    std::string out;
    for (char c : prefix) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (!out.empty()) out += '-';
    return out + grouped(symbols);
}

std::optional<std::string> normalize_room_code(std::string_view typed) {
    if (typed.size() > 80) return std::nullopt;
    // Everything but the separators; the last sixteen symbols are the
    // random part, whatever comes before them the prefix.
    std::string packed;
    for (char c : typed)
        if (c != ' ' && c != '\t' && c != '-') packed += c;
    if (packed.size() < code_symbols) return std::nullopt;
    // Counting from the end finds the prefix without a dash: "eu1 7kq2m9xd4tpawz3h" packs to 19
    // characters, so the first 3 are the prefix and the result is "EU1-7KQ2-M9XD-4TPA-WZ3H".
    size_t prefix_end = packed.size() - code_symbols;
    std::string_view prefix = std::string_view(packed).substr(0, prefix_end);
    if (!prefix.empty() && !valid_code_prefix(prefix)) return std::nullopt;
    std::string symbols;
    for (size_t i = prefix_end; i < packed.size(); ++i) {
        int v = symbol_value(packed[i]);
        if (v < 0) return std::nullopt;
        symbols += alphabet[static_cast<size_t>(v)];
    }
    std::string out;
    for (char c : prefix) out += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    if (!out.empty()) out += '-';
    return out + grouped(symbols);
}

// The random part is 19 characters long with its dashes. "EU1-7KQ2-M9XD-4TPA-WZ3H" has 23, so the
// cut falls at 23 - 19 + 4 = 8 and the log shows "EU1-7KQ2-...".
std::string code_for_log(std::string_view code) {
    // The prefix, if any, and the first group.
    size_t cut = code.size() >= 19 ? code.size() - 19 + 4 : code.size();
    return std::string(code.substr(0, cut)) + "-...";
}

}  // namespace relay
