#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"
#include "text/console.h"
#include "text/fields.h"
#include "text/message_charset.h"
#include "text/messages.h"

namespace {

using testing_support::TestMachine;

// Packs 5-bit codes into groups of five bytes, the first code in the top bits.
std::vector<uint8_t> pack_codes(const std::vector<unsigned>& codes) {
    std::vector<uint8_t> bytes;
    unsigned long long bits = 0;
    int count = 0;
    for (unsigned code : codes) {
        bits = bits << 5 | code;
        if (++count == 8) {
            for (int i = 4; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
            bits = 0;
            count = 0;
        }
    }
    if (count) {
        bits <<= 5 * (8 - count);
        for (int i = 4; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(bits >> (8 * i)));
    }
    return bytes;
}

// A decoding written out as text: characters as they are, fields as '@'.
struct TextSink final : text::MessageSink {
    std::string out;
    void character(uint8_t code) override { out += static_cast<char>(code); }
    void field() override { out += '@'; }
};

std::string decoded(const std::vector<unsigned>& codes) {
    TextSink sink;
    auto bytes = pack_codes(codes);
    text::decode_message(bytes, sink);
    return sink.out;
}

// Expects the screen and the cursor of `m` to be what printing `expected`
// as a plain string from row 0, column 0 of a cleared screen gives.
void expect_printed(const Machine& m, const std::string& expected, const std::string& what = "") {
    TestMachine reference;
    text::print_string(reference.m(), expected.c_str());
    const uint8_t* got = m.pc.video(m.geometry.video_segment);
    const uint8_t* want = reference.m().pc.video(m.geometry.video_segment);
    EXPECT_TRUE(std::equal(got, got + m.geometry.clear_bytes, want)) << what << ": \"" << expected << '"';
    EXPECT_EQ(m.console.cursor_row, reference.m().console.cursor_row) << what;
    EXPECT_EQ(m.console.cursor_column, reference.m().console.cursor_column) << what;
}

// Puts message bytes into a case data image: the area at `area`, the
// messages one after another.
void put_area(Machine& m, size_t area, const std::vector<std::vector<unsigned>>& messages) {
    m.case_data.set_message_directory(static_cast<uint16_t>(area));
    size_t at = area;
    for (const auto& codes : messages) {
        auto bytes = pack_codes(codes);
        // End each message with its one zero byte, as the packer does.
        while (!bytes.empty() && bytes.back() == 0) bytes.pop_back();
        bytes.push_back(0);
        for (uint8_t b : bytes) m.case_data.bytes[at++] = b;
    }
}

TEST(MessageCharset, SetsHoldTheirCharactersInTheFixedOrder) {
    const auto& c = text::message_charset;
    EXPECT_EQ(c[0], 'a');
    EXPECT_EQ(c[25], 'z');
    EXPECT_EQ(c[26], ' ');
    EXPECT_EQ(c[27], '.');
    EXPECT_EQ(c[28], 'A');
    EXPECT_EQ(c[53], 'Z');
    EXPECT_EQ(c[55], ']');
    EXPECT_EQ(c[56], '\r');
    EXPECT_EQ(std::string(c.begin() + 57, c.begin() + 67), "0123456789");
    EXPECT_EQ(std::string(c.begin() + 67, c.end()), "!\"#$%&'(),-/:;?<>");
}

TEST(MessageDecoder, ShiftRules) {
    struct Case {
        std::vector<unsigned> codes;
        std::string text;
    } cases[] = {
        {{0, 2, 3}, ""},                     // the end code first
        {{2, 3, 28, 29, 0}, "ab ."},         // set 0
        {{30, 3, 0}, "B"},                   // entry 29
        {{30, 31, 3, 0}, "0"},               // a second shift replaces the first: entry 57
        {{30, 28, 3, 0}, "@b"},              // the field, then the shift is used up
        {{30, 29, 31, 2, 31, 29, 0}, "]\r>"},
        {{30, 2, 2, 0}, "Aa"},               // one shift, one character
        {{1, 2, 0}, "a"},                    // an unshifted code 1 prints nothing
        {{30, 1, 31, 1, 0}, ".]"},           // code 1 after a shift: the entry before the set
        {{31, 31, 31, 31, 31, 31, 31, 30, 28, 0}, "@"},  // a shift at the end of a group carries over
    };
    for (const auto& c : cases) EXPECT_EQ(decoded(c.codes), c.text) << c.text;
}

TEST(MessageDecoder, StopsAtTheEndOfItsBytesWithoutAnEndCode) {
    TextSink sink;
    std::vector<uint8_t> bytes = {0x10, 0x84};  // codes 2, 2, 2 and then zeros past the end
    text::decode_message(bytes, sink);
    EXPECT_EQ(sink.out, "aaa");
}

TEST(PrintMessage, AreaMessagesAreFoundByCountingZeroBytes) {
    TestMachine t;
    auto& m = t.m();
    put_area(m, 0x400, {{2, 0}, {3, 3, 0}, {30, 4, 0}});
    struct Case {
        uint16_t number;
        std::string text;
    } cases[] = {{0, "a"}, {1, "bb"}, {2, "C"}, {0x8002, "C"}, {3, ""}, {0x1FF, ""}};
    for (const auto& c : cases) {
        text::clear_screen(m);
        text::print_message(m, c.number);
        expect_printed(m, c.text, std::to_string(c.number));
    }
}

TEST(PrintMessage, AreaLookupStaysInsideTheCaseData) {
    TestMachine t;
    auto& m = t.m();
    m.case_data.bytes.fill(0x42);  // no zero byte anywhere: codes 8, 9, 1, 2, ... never end
    m.case_data.set_message_directory(0x1000);
    text::print_message(m, 1);     // not there
    expect_printed(m, "");
    m.case_data.set_message_directory(0xF000);  // beyond the data
    text::print_message(m, 0);
    expect_printed(m, "");
    m.case_data.set_message_directory(rules::CaseData::size - 2);
    m.case_data.bytes[rules::CaseData::size - 2] = 0x10;
    m.case_data.bytes[rules::CaseData::size - 1] = 0x84;  // runs to the very end
    text::print_message(m, 0);
    expect_printed(m, "aaa");
}

TEST(PrintMessage, AreaLookupCountsZerosToTheLastByte) {
    // Zero bytes close together and at the very end, where the lookup's
    // eight-byte steps give way to single bytes.
    rules::CaseData data;
    data.bytes.fill(0x42);
    const size_t size = rules::CaseData::size, start = size - 40;
    const size_t zeros[] = {start + 3, start + 4, start + 11, start + 12, start + 13, start + 30, size - 1};
    for (size_t z : zeros) data.bytes[z] = 0;
    data.set_message_directory(static_cast<uint16_t>(start));
    for (unsigned n = 0; n <= 9; ++n) {
        auto message = text::area_message(data, static_cast<uint16_t>(n));
        size_t expected = n == 0 ? start : n <= 6 ? zeros[n - 1] + 1 : size;  // past the last zero: nothing
        if (expected >= size) {
            EXPECT_TRUE(message.empty()) << n;
        } else {
            ASSERT_FALSE(message.empty()) << n;
            EXPECT_EQ(static_cast<size_t>(message.data() - data.bytes.data()), expected) << n;
        }
    }
}

TEST(PrintMessage, AreaLookupFindsEveryMessageAmongDenseAndSparseZeros) {
    // Stretches of each of the lookup's steps (256, 64 and 8 bytes) that are
    // all zeros, have none, or a few: every message starts just after the
    // zero that ends the one before, as a byte-by-byte count finds it.
    rules::CaseData data;
    const size_t start = 1000;
    for (size_t i = start; i < rules::CaseData::size; ++i) {
        size_t k = i - start;
        bool zero = k < 300 || (k >= 400 && k < 900 && k % 3 == 0) || (k >= 1700 && k % 97 == 5);
        data.bytes[i] = zero ? 0 : 0x42;
    }
    data.set_message_directory(static_cast<uint16_t>(start));
    size_t expected = start;
    for (unsigned n = 0; n < 1000 && expected < rules::CaseData::size; ++n) {
        auto message = text::area_message(data, static_cast<uint16_t>(n));
        ASSERT_FALSE(message.empty()) << n;
        ASSERT_EQ(static_cast<size_t>(message.data() - data.bytes.data()), expected) << n;
        while (expected < rules::CaseData::size && data.bytes[expected] != 0) ++expected;
        ++expected;
    }
}

void put_word(std::vector<uint8_t>& s, size_t at, size_t value) {
    s[at] = static_cast<uint8_t>(value);
    s[at + 1] = static_cast<uint8_t>(value >> 8);
}

size_t block0_directory(const std::vector<uint8_t>& s) { return s[0] | s[1] << 8; }

// A resident store of six blocks, written in the reverse of their order, with
// a message in every entry: message n is the letter 'a' + n % 26 n % 5 + 1 times.
std::vector<uint8_t> make_store() {
    std::vector<uint8_t> store(16, 0);
    for (int block = 5; block >= 0; --block) {
        size_t directory = store.size();
        put_word(store, 2 * static_cast<size_t>(block), directory);
        store.resize(directory + 130);
        for (unsigned k = 0; k < 64; ++k) {
            put_word(store, directory + 2 * k, store.size() - directory);
            unsigned n = 64 * static_cast<unsigned>(block) + k;
            auto bytes = pack_codes(std::vector<unsigned>(n % 5 + 1, 2 + n % 26));
            bytes.push_back(0);
            store.insert(store.end(), bytes.begin(), bytes.end());
        }
        put_word(store, directory + 128, store.size() - directory);
    }
    return store;
}

TEST(PrintMessage, ResidentMessagesByBlockAndEntry) {
    TestMachine t;
    auto& m = t.m();
    auto store = make_store();
    m.resident_store = store;
    struct Case {
        uint16_t number;
        std::string text;
    } cases[] = {
        {0x200, "a"}, {0x23F, "llll"},      // entry 63 of block 0 ends at word 64
        {0x240, "mmmmm"}, {0x37F, "tttt"}, {0x8200, "a"},
        {0x380, ""}, {0x400, ""}, {0x7FFF, ""},  // blocks 6 and 7 are unused, 8 and up outside the table
    };
    for (const auto& c : cases) {
        text::clear_screen(m);
        text::print_message(m, c.number);
        expect_printed(m, c.text, std::to_string(c.number));
    }
    text::clear_screen(m);
    text::print_resident_message(m, 0x3F);
    expect_printed(m, "llll");
}

TEST(PrintMessage, DamagedResidentStorePrintsNothing) {
    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
    };
    const Case cases[] = {
        {"block 0 points past the store", [](std::vector<uint8_t>& s) { put_word(s, 0, 0xFF00); }},
        {"block 0 points into the block table", [](std::vector<uint8_t>& s) { put_word(s, 0, 4); }},
        {"entry 0 ends past the store", [](std::vector<uint8_t>& s) { s.resize(block0_directory(s) + 130); }},
        {"entry 0 ends before it begins", [](std::vector<uint8_t>& s) { put_word(s, block0_directory(s) + 2, 0); }},
        {"entry 0 is longer than the message buffer",
         [](std::vector<uint8_t>& s) {
             put_word(s, block0_directory(s) + 2, 130 + 514);
             s.resize(block0_directory(s) + 130 + 514, 0x42);
         }},
        {"the store is shorter than its block table", [](std::vector<uint8_t>& s) { s.resize(4); }},
    };
    for (const auto& c : cases) {
        auto store = make_store();
        c.damage(store);
        TestMachine t;
        auto& m = t.m();
        m.resident_store = store;
        text::print_message(m, 0x200);
        expect_printed(m, "", c.what);
        EXPECT_TRUE(text::resident_message(store, 0x200).empty()) << c.what;
    }
}

TEST(PrintMessage, ResidentMessageDoesNotRunIntoTheLastOne) {
    TestMachine t;
    auto& m = t.m();
    auto store = make_store();
    m.resident_store = store;
    text::print_message(m, 0x204);  // "eeeee", left in the message buffer
    // Entry 0 cut down to its first byte: codes 2 and then the end.
    put_word(store, block0_directory(store) + 2, 131);
    text::clear_screen(m);
    text::print_message(m, 0x200);
    expect_printed(m, "a");
}

TEST(PrintMessage, FamiliesTakeTheirOffsetModulo256) {
    rules::CaseData d;
    d.bytes[1] = 0x40;  // city_message_base
    d.bytes[3] = 0x60;  // site_message_base 0x260
    d.bytes[4] = 0x02;
    EXPECT_EQ(text::city_message_number(d, 0, 0), 0x40);
    EXPECT_EQ(text::city_message_number(d, 31, 5), 0x40 + 191);
    EXPECT_EQ(text::site_message_number(d, 2, 3), 0x260 + 13);
    EXPECT_EQ(text::site_message_number(d, 51, 0), 0x260 + 255);
    EXPECT_EQ(text::site_message_number(d, 52, 0), 0x260 + 4);
}

TEST(PrintMessage, CarriageReturnAndFieldReachTheConsole) {
    TestMachine t;
    auto& m = t.m();
    const char name[] = "ANNA";
    std::copy(name, name + 5, m.game.player_name[2]);
    m.messages.field_selector = 2;
    // "@ x" CR "@"
    put_area(m, 0x300, {{30, 28, 28, 25, 31, 2, 30, 28, 0}});
    text::print_message(m, 0);
    expect_printed(m, "ANNA x\rANNA");
}

TEST(NumberText, PlainAndFixedWidthForms) {
    struct Case {
        uint32_t value;
        const char* plain;
        const char* fixed;
    } cases[] = {
        {0, "0", "    0"},
        {7, "7", "    7"},
        {1005, "1005", " 1005"},
        {10010, "10010", "10010"},
        {99999, "99999", "99999"},
        {100000, "100000", "100000"},
        {1000000, "1000000", "1000000"},
        {9999999, "9999999", "9999999"},
        {10000000, "10000000", "10000000"},
        {16777215, "16777215", "16777215"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::number_text(c.value, false), c.plain) << c.value;
        EXPECT_EQ(text::number_text(c.value, true), c.fixed) << c.value;
    }
}

TEST(PrintField, SelectorsChooseNamesLandmarksVillainsAndNumbers) {
    TestMachine t;
    auto& m = t.m();
    auto& g = m.game;
    const char seven[] = "ABCDEFG";
    std::copy(seven, seven + 8, g.player_name[0]);
    std::fill(std::begin(g.player_name[5]), std::end(g.player_name[5]), 'Z');  // no zero byte
    const char shown[] = "--- --";
    std::copy(shown, shown + 7, g.landmark_shown[1]);
    rules::write24(g.number_register, 42);
    rules::write24(g.score[0], 1234);
    rules::write24(g.score[5], 10000000);
    struct Case {
        uint8_t selector;
        uint8_t fixed;
        std::string text;
    } cases[] = {
        {0, 0, "ABCDEFG"}, {5, 0, "ZZZZZZZZ"}, {7, 0, "--- --"}, {13, 0, "Dr.N"}, {17, 0, "Dr.K"},
        {0x80, 0, "42"}, {0x80, 1, "   42"}, {0x81, 0, "1234"}, {0x86, 0, "10000000"},
        {18, 0, ""}, {0x87, 0, ""}, {0xFF, 0, ""},
    };
    for (const auto& c : cases) {
        text::clear_screen(m);
        m.messages.field_selector = c.selector;
        m.messages.fixed_width_numbers = c.fixed;
        text::print_field(m);
        expect_printed(m, c.text, std::to_string(c.selector));
    }
}

}  // namespace
