// Packing message texts into five-bit codes and laying out the two message
// stores: the message area of the case data and the resident store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace data_tools {

constexpr size_t resident_message_count = 384;  // six blocks of 64: 0x200 to 0x37F

struct PackedMessage {
    std::vector<uint8_t> bytes;
    // When the text holds a character outside the message character set: its
    // position in the text and the character as written (one UTF-8 sequence).
    std::optional<size_t> bad_at;
    std::string bad_character;
};

// Packs a message text: '@' stands for the substitution field and a line
// break for a carriage return. The result holds exactly one zero byte, its
// last, and its end code lies wholly within its own bytes. Code 1 is never
// used.
PackedMessage pack_message(std::string_view text);

// The text a packed message stands for, in the packer's own notation ('@'
// for a field, '\n' for a carriage return).
std::string unpacked_text(std::span<const uint8_t> packed);

// The message area: the packed messages one after another, message n
// starting after the n-th zero byte.
std::vector<uint8_t> build_message_area(const std::vector<std::vector<uint8_t>>& messages);

// The resident store: the block table, then for each of the six blocks its
// 65-word directory followed by its messages. `messages` holds the 384
// messages 0x200 to 0x37F in order (a missing or empty one is stored as the
// end code alone). Returns nothing when the store would
// be too large for its 16-bit offsets.
std::optional<std::vector<uint8_t>> build_resident_store(const std::vector<std::vector<uint8_t>>& messages);

}  // namespace data_tools
