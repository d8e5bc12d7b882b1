/*
 * Writes and reads the text stream that carries a hosted game to its guests. On the host,
 * read_player_files gathers the files for stream_header, and stream_key_line turns each key into a
 * line. On the guest, follow_stream feeds raw bytes to a StreamReader, which gives lines to
 * header_line until "keys" comes, then collects them as key text for the player. An error in the
 * reader stays, so every later feed fails too.
 */
#include "netplay/game_stream.h"

#include <algorithm>
#include <fstream>

#include "pc/bios_keyboard.h"
#include "pc/key_script.h"

namespace netplay {

namespace {

// Written by stream_header and compared whole by header_line, so a host and a guest with different
// wordings cannot play together.
constexpr std::string_view magic = "hideout-stream 1";

std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int v = 0;
        for (char c : text.substr(i, 2)) {
            // Only lower-case digits count, as hex_text writes them: "4a" gives 4 * 16 + 10 = 74,
            // "4A" gives nothing.
            int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + d;
        }
        out += static_cast<char>(v);
    }
    return out;
}

}  // namespace

std::optional<std::string> read_small_file(const std::filesystem::path& path, size_t most) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(most + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short file ends the read early, so gcount, not the size asked for, says how many bytes are
    // real.
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

std::string hex_text(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string guest_key_word(uint8_t key) {
    if (key == ' ') return "{space}";
    return pc::key_script_text(key);
}

bool push_guest_key(pc::Keyboard& keyboard, std::string_view word) {
    bool pushed = false;
    try {
        // push stands left of the ||, so a later key is tried even when an earlier one went in.
        // Events that are not keys are ignored.
        for (const auto& event : pc::parse_key_script(word))
            if (event.kind == pc::ScriptEvent::Kind::key) pushed = keyboard.push(event.key) || pushed;
    } catch (const pc::ScriptError&) {
    }
    return pushed;
}

std::string stream_key_line(uint8_t key, uint64_t empty_polls) {
    std::string words = pc::key_script_words(key, empty_polls);
    // The reader takes keys by whole lines, so a line without its '\n' would wait there until the
    // next one.
    if (words.empty() || words.back() != '\n') words += '\n';
    return words;
}

std::string stream_last_line(uint64_t empty_polls) {
    std::string waits = pc::key_script_waits(empty_polls);
    return waits.empty() ? waits : waits + "\n";
}

std::string stream_header(const std::vector<PlayerFile>& files) {
    std::string out = std::string(magic) + "\n";
    // An empty file needs a mark of its own, since header_line refuses a line with no body.
    for (const auto& f : files)
        out += "file " + f.name + " " + (!f.bytes ? "-" : f.bytes->empty() ? "." : hex_text(*f.bytes)) + "\n";
    return out + "keys\n";
}

bool StreamReader::feed(std::string_view bytes) {
    if (!error_.empty()) return false;
    pending_ += bytes;
    size_t start = 0;
    // Bytes may stop in mid-line: "ke" waits in pending_ until "ys\n" completes it. The line is a
    // view into pending_, which therefore must not change inside the loop.
    for (size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(pending_.data() + start, end - start);
        if (header_done_) {
            keys_.append(line);
            keys_ += '\n';
        } else if (!header_line(line)) {
            return false;
        }
    }
    pending_.erase(0, start);
    // A header line holds a file in hexadecimal; nothing longer is a game's.
    if (!header_done_ && pending_.size() > 2 * max_player_file + 64) {
        error_ = "the host's stream is not a game's";
        return false;
    }
    return true;
}

bool StreamReader::header_line(std::string_view line) {
    if (!started_) {
        if (line != magic) {
            error_ = "the host's stream is not a game's this program knows";
            return false;
        }
        started_ = true;
        return true;
    }
    if (line == "keys") {
        header_done_ = true;
        return true;
    }
    if (line.substr(0, 5) == "file ") {
        line.remove_prefix(5);
        size_t space = line.find(' ');
        std::string name(line.substr(0, space));
        std::string_view body = space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        // A name must be one the caller listed and may come only once, so files_ holds no
        // duplicates and no unexpected names.
        bool known = std::find(allowed_.begin(), allowed_.end(), name) != allowed_.end();
        bool repeated = std::any_of(files_.begin(), files_.end(), [&](const PlayerFile& f) { return f.name == name; });
        if (known && !repeated && !body.empty()) {
            if (body == "-" || body == ".") {
                files_.push_back({name, body == "." ? std::optional<std::string>(std::string()) : std::nullopt});
                return true;
            }
            if (auto bytes = unhex(body); bytes && bytes->size() <= max_player_file) {
                files_.push_back({name, std::move(*bytes)});
                return true;
            }
        }
    }
    error_ = "the host's stream has a line this program cannot read";
    return false;
}

std::string StreamReader::take_keys() {
    std::string out;
    out.swap(keys_);
    return out;
}

std::optional<std::string> follow_stream(StreamReader& reader, pc::KeyScriptPlayer& player, std::string_view bytes) {
    if (!reader.feed(bytes)) return reader.error();
    try {
        // Until the header ends this adds an empty text, and after that whole lines only, so no
        // key word reaches the player cut in two.
        player.add(reader.take_keys());
    } catch (const pc::ScriptError& error) {
        return "the host's stream: " + error.message;
    }
    return std::nullopt;
}

std::vector<PlayerFile> read_player_files(const std::filesystem::path& folder, const std::vector<std::string>& names) {
    std::vector<PlayerFile> out;
    for (const auto& name : names) {
        std::error_code ec;
        auto path = folder / name;
        PlayerFile f{name, std::nullopt};
        // Reads up to 65537 bytes, one over the limit, which is how the next test can tell a file
        // that is too big.
        if (std::filesystem::is_regular_file(path, ec)) f.bytes = read_small_file(path, max_player_file);
        // A file too big for the game to be its own is sent as none.
        if (f.bytes && f.bytes->size() > max_player_file) f.bytes.reset();
        out.push_back(std::move(f));
    }
    return out;
}

}  // namespace netplay
