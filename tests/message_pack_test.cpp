#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "machine/game_records.h"
#include "text/message_charset.h"
#include "text/messages.h"
#include "tools/message_pack/message_pack.h"

namespace {

using data_tools::pack_message;
using data_tools::unpacked_text;

// The 5-bit codes of a packed message up to and including its end code, and
// where the end code's last bit lies (bits from the start).
struct Codes {
    std::vector<unsigned> codes;
    size_t end_bit = 0;
};

Codes codes_of(const std::vector<uint8_t>& bytes) {
    Codes c;
    for (size_t bit = 0; bit + 5 <= 8 * (bytes.size() + 5); bit += 5) {
        unsigned code = 0;
        for (size_t b = bit; b < bit + 5; ++b) {
            unsigned byte = b / 8 < bytes.size() ? bytes[b / 8] : 0;
            code = code << 1 | ((byte >> (7 - b % 8)) & 1);
        }
        c.codes.push_back(code);
        if (code == 0) {
            c.end_bit = bit + 5;
            break;
        }
    }
    return c;
}

// Checks everything a packed message must be: one zero byte, its last; the
// end code wholly inside; no code 1; and it decodes back to its text.
void expect_well_packed(const std::string& source, const std::string& expected) {
    auto p = pack_message(source);
    ASSERT_FALSE(p.bad_at) << source;
    const auto& bytes = p.bytes;
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), 0) << source;
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 0), 1) << source;
    Codes c = codes_of(bytes);
    EXPECT_LE(c.end_bit, 8 * bytes.size()) << source;
    EXPECT_EQ(std::count(c.codes.begin(), c.codes.end(), 1u), 0) << source;
    EXPECT_EQ(unpacked_text(bytes), expected);
    // Whatever follows the message cannot change it.
    auto followed = bytes;
    followed.insert(followed.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_EQ(unpacked_text(followed), expected) << source;
}

std::string source_alphabet() {
    std::string s;
    for (char c : text::message_charset) s += c == '\r' ? '\n' : c;
    return s;  // includes '@', the field mark
}

TEST(MessagePack, RandomTextsPackAndDecodeBack) {
    std::mt19937 random(20240601);
    const std::string alphabet = source_alphabet();
    std::vector<std::vector<uint8_t>> area;
    for (int i = 0; i < 3000; ++i) {
        size_t length = random() % (i < 200 ? 12 : 120);
        std::string text;
        for (size_t k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
        expect_well_packed(text, text);
        if (area.size() < 200) area.push_back(pack_message(text).bytes);
    }
    // Laid out as a message area, every message is found after its zero bytes.
    auto bytes = data_tools::build_message_area(area);
    EXPECT_EQ(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), 0)), area.size());
    rules::CaseData data;
    ASSERT_LE(0x400 + bytes.size(), data.bytes.size());
    std::copy(bytes.begin(), bytes.end(), data.bytes.begin() + 0x400);
    data.set_message_directory(0x400);
    for (size_t n = 0; n < area.size(); ++n)
        EXPECT_EQ(unpacked_text(text::area_message(data, static_cast<uint16_t>(n))), unpacked_text(area[n]));
}

TEST(MessagePack, EndingsThatWouldLeaveASecondZeroByte) {
    // 'o' is code 16 (low four bits zero): ending on it at the fourth code puts
    // the end code's first four bits beside four zero bits.
    for (const char* text : {"", "aaao", "aaaaaaaaaaao", "Bao", "o", "aaaaaaa", "@", "\n", "]]]]"})
        expect_well_packed(text, text);
}

TEST(MessagePack, LineBreaksAndFields) {
    expect_well_packed("one\r\ntwo\rthree", "one\ntwo\nthree");
    auto p = pack_message("@@");
    // 30, 28, 30, 28, end: the field mark is code 28 after code 30.
    EXPECT_EQ(codes_of(p.bytes).codes, (std::vector<unsigned>{30, 28, 30, 28, 0}));
    EXPECT_EQ(codes_of(pack_message("a.Z]\n>").bytes).codes,
              (std::vector<unsigned>{2, 29, 30, 27, 30, 29, 31, 2, 31, 29, 0}));
}

TEST(MessagePack, RefusesCharactersOutsideTheSet) {
    struct Case {
        std::string text;
        size_t at;
        std::string character;
    } cases[] = {{"caf\xC3\xA9!", 3, "\xC3\xA9"}, {"tab\there", 3, "\t"}, {"~", 0, "~"}, {"a{b", 1, "{"},
                 {"[x]", 0, "["}, {"x=1", 1, "="}, {"a*", 1, "*"}, {"_", 0, "_"}};
    for (const auto& c : cases) {
        auto p = pack_message(c.text);
        ASSERT_TRUE(p.bad_at) << c.text;
        EXPECT_EQ(*p.bad_at, c.at) << c.text;
        EXPECT_EQ(p.bad_character, c.character) << c.text;
    }
}

TEST(ResidentStore, BlocksDirectoriesAndLookups) {
    std::vector<std::vector<uint8_t>> messages(data_tools::resident_message_count);
    for (size_t n = 0; n < messages.size(); n += 7) messages[n] = pack_message("message " + std::to_string(n)).bytes;
    auto store = data_tools::build_resident_store(messages);
    ASSERT_TRUE(store);
    const auto& s = *store;
    auto word = [&s](size_t at) { return static_cast<unsigned>(s[at] | s[at + 1] << 8); };
    EXPECT_EQ(word(12), 0u);
    EXPECT_EQ(word(14), 0u);
    for (size_t b = 0; b < 6; ++b) {
        size_t directory = word(2 * b);
        EXPECT_EQ(word(directory), 130u);
        for (size_t k = 0; k < 64; ++k) EXPECT_GT(word(directory + 2 * k + 2), word(directory + 2 * k));
    }
    for (size_t n = 0; n < messages.size(); ++n) {
        auto bytes = text::resident_message(s, static_cast<uint16_t>(0x200 + n));
        EXPECT_EQ(unpacked_text(bytes), n % 7 ? "" : "message " + std::to_string(n));
        EXPECT_FALSE(bytes.empty());  // an empty message is its end code
    }
}

}  // namespace
