#include "tools/message_pack/message_pack.h"

#include <array>

#include "text/message_charset.h"
#include "text/messages.h"

namespace data_tools {

namespace {

constexpr int no_entry = -1;

// The charset entry of each source character, or no_entry.
std::array<int, 128> source_entries() {
    std::array<int, 128> entries;
    entries.fill(no_entry);
    for (size_t i = 0; i < text::message_charset.size(); ++i)
        entries[static_cast<unsigned char>(text::message_charset[i])] = static_cast<int>(i);
    entries['\n'] = entries['\r'];  // a line break in the source is a carriage return
    return entries;
}

// Writes the codes five bits each, first code in the top bits, pads with
// zero bits to a whole byte and makes sure the last byte is zero.
std::vector<uint8_t> code_bytes(const std::vector<uint8_t>& codes) {
    std::vector<uint8_t> bytes;
    unsigned bits = 0;
    int count = 0;
    for (uint8_t code : codes) {
        bits = bits << 5 | code;
        count += 5;
        while (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> count));
        }
        bits &= (1u << count) - 1;
    }
    if (count > 0) bytes.push_back(static_cast<uint8_t>(bits << (8 - count)));
    if (bytes.empty() || bytes.back() != 0) bytes.push_back(0);
    return bytes;
}

bool one_zero_byte_at_the_end(const std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
        if (bytes[i] == 0) return false;
    return !bytes.empty() && bytes.back() == 0;
}

// One UTF-8 sequence starting at text[at].
std::string sequence_at(std::string_view text, size_t at) {
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    return std::string(text.substr(at, end - at));
}

}  // namespace

PackedMessage pack_message(std::string_view text) {
    static const std::array<int, 128> entries = source_entries();
    PackedMessage result;
    std::vector<uint8_t> codes;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // one line break
        int entry = c < 128 ? entries[c] : no_entry;
        if (entry == no_entry) {
            result.bad_at = i;
            result.bad_character = sequence_at(text, i);
            return result;
        }
        int set = entry / text::charset_set_size;
        if (set == 1) codes.push_back(text::code_shift_capitals);
        if (set == 2) codes.push_back(text::code_shift_signs);
        codes.push_back(static_cast<uint8_t>(entry % text::charset_set_size + text::code_first_character));
    }
    // The end code follows the text. When the codes before it end in zero
    // bits, the byte that holds the start of the end code may come out zero
    // as well; a shift code before the end code fills those bits with ones
    // and prints nothing.
    auto ended = codes;
    ended.push_back(text::code_end);
    result.bytes = code_bytes(ended);
    if (!one_zero_byte_at_the_end(result.bytes)) {
        codes.push_back(text::code_shift_signs);
        codes.push_back(text::code_end);
        result.bytes = code_bytes(codes);
    }
    return result;
}

std::string unpacked_text(std::span<const uint8_t> packed) {
    struct Sink final : text::MessageSink {
        std::string out;
        void character(uint8_t code) override { out += code == '\r' ? '\n' : static_cast<char>(code); }
        void field() override { out += text::field_mark_character; }
    } sink;
    text::decode_message(packed, sink);
    return sink.out;
}

std::vector<uint8_t> build_message_area(const std::vector<std::vector<uint8_t>>& messages) {
    std::vector<uint8_t> area;
    for (const auto& m : messages) area.insert(area.end(), m.begin(), m.end());
    return area;
}

std::optional<std::vector<uint8_t>> build_resident_store(const std::vector<std::vector<uint8_t>>& messages) {
    constexpr size_t blocks = resident_message_count / text::resident_messages_per_block;
    constexpr size_t directory_bytes = 2 * text::resident_directory_words;
    std::vector<uint8_t> store(2 * text::resident_block_table_words, 0);
    bool fits = true;
    auto put_word = [&store, &fits](size_t at, size_t value) {
        if (value > 0xFFFF) fits = false;
        store[at] = static_cast<uint8_t>(value);
        store[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    for (size_t block = 0; block < blocks; ++block) {
        size_t directory = store.size();
        put_word(2 * block, directory);
        store.resize(directory + directory_bytes, 0);
        for (size_t k = 0; k < text::resident_messages_per_block; ++k) {
            put_word(directory + 2 * k, store.size() - directory);
            size_t n = block * text::resident_messages_per_block + k;
            if (n < messages.size() && !messages[n].empty())
                store.insert(store.end(), messages[n].begin(), messages[n].end());
            else
                store.push_back(0);  // an empty message: the end code alone
        }
        put_word(directory + 2 * text::resident_messages_per_block, store.size() - directory);
    }
    if (!fits) return std::nullopt;
    return store;
}

}  // namespace data_tools
