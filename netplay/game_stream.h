// What a hosting game sends through the relay, and how a guest reads it.
// The stream is text: a header with the player's files as the host's game
// found them when it started, then every key its game reads in the words of
// a key script (what --record writes), one key a line:
//   hideout-stream 1
//   file hs 0a1b2c...      (the bytes in hexadecimal; "-" for no file, "." for an empty one)
//   file g1 -
//   keys
//   {wait 1234}x
//   1Ann{enter}
// The hello's terms say which program and data the host plays, and on which
// card; a guest with other ones is refused by the relay.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {
class Keyboard;
class KeyScriptPlayer;
}  // namespace pc

namespace netplay {

struct PlayerFile {
    std::string name;
    std::optional<std::string> bytes;  // nothing: there was no such file
};

// The most bytes of one player file the stream carries.
constexpr size_t max_player_file = 64 * 1024;

std::string stream_header(const std::vector<PlayerFile>& files);

// A key the host's game read, after `empty_polls` polls that found none:
// its line of the stream.
std::string stream_key_line(uint8_t key, uint64_t empty_polls);
// The empty polls since the last key, as the stream's last line (empty when
// there were none).
std::string stream_last_line(uint64_t empty_polls);

// A key typed at a guest, as it goes to the host: one word of a key script
// that the relay takes (visible characters only, so a space is "{space}").
std::string guest_key_word(uint8_t key);
// A guest's word as the host's game takes it: the one key it names goes into
// `keyboard` as if typed there. False when the word names no key (anything
// else a guest sends goes nowhere) or the buffer is full.
bool push_guest_key(pc::Keyboard& keyboard, std::string_view word);

// Reads a stream as it comes, in pieces of any size.
class StreamReader {
public:
    explicit StreamReader(std::vector<std::string> allowed_names) : allowed_(std::move(allowed_names)) {}
    // Takes the next bytes; false, with error() saying why, on a stream
    // that is not a game's.
    bool feed(std::string_view bytes);
    bool header_done() const { return header_done_; }
    const std::vector<PlayerFile>& files() const { return files_; }
    // The whole key lines that came since the last call.
    std::string take_keys();
    const std::string& error() const { return error_; }

private:
    bool header_line(std::string_view line);
    std::vector<std::string> allowed_;
    std::string pending_;
    std::string keys_;
    std::vector<PlayerFile> files_;
    bool started_ = false, header_done_ = false;
    std::string error_;
};

// The host's game as a guest joins it: the card it plays on, its player
// files, and the reader of the rest of its stream.
struct JoinedGame {
    std::string machine;  // the host's "machine=" term
    std::vector<PlayerFile> files;
    std::unique_ptr<StreamReader> reader;
};

// Feeds the next bytes of the host's stream to `reader`, and the keys they
// complete to `player`; the fault, when the stream is not a game's.
std::optional<std::string> follow_stream(StreamReader& reader, pc::KeyScriptPlayer& player, std::string_view bytes);

// The player's files of a folder, as the stream carries them.
std::vector<PlayerFile> read_player_files(const std::filesystem::path& folder, const std::vector<std::string>& names);

// A file's bytes, at most `most` + 1 of them (so that a caller can tell one
// that is too long), or nothing when it cannot be read.
std::optional<std::string> read_small_file(const std::filesystem::path& path, size_t most);

// The bytes in lower-case hexadecimal, as the stream's header writes a file.
std::string hex_text(std::string_view bytes);

}  // namespace netplay
