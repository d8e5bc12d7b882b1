#include <gtest/gtest.h>

#include "test_support.h"
#include "text/console.h"
#include "text/keyboard.h"

namespace {

using testing_support::TestMachine;

std::string line_text(const Machine& m) {
    std::string s;
    for (uint8_t b : m.line.bytes) {
        if (b == 0x0D) break;
        s.push_back(static_cast<char>(b));
    }
    return s;
}

TEST(ReadLine, EditsAndEndsOnlyOnANonEmptyEntry) {
    struct Case {
        const char* keys;
        const char* entry;
        uint16_t cursor_column;
    } cases[] = {
        {"{enter}ab{enter}", "ab", 2},             // Enter on an empty entry is ignored
        {"abcdefgh{enter}", "abcdefg", 7},         // the eighth letter is neither echoed nor stored
        {"abc{bs}X{enter}", "abX", 3},             // backspace, then the next letter replaces it
        {"a~{tab}{esc}{null}b{enter}", "ab", 2},   // tilde and control keys change nothing
        {"{bs}{del}Zz{del}q{enter}", "Zq", 2},     // backing up over nothing is ignored
    };
    for (const auto& c : cases) {
        TestMachine t(c.keys);
        text::set_cursor(t.m(), 20, 0);
        text::read_line(t.m());
        EXPECT_EQ(line_text(t.m()), c.entry) << c.keys;
        EXPECT_EQ(t.m().console.cursor_column, c.cursor_column) << c.keys;
        EXPECT_TRUE(t.host.script_done()) << c.keys;
    }
}

TEST(ReadLine, KeepsTheBytesBehindTheCarriageReturn) {
    TestMachine t("abcdef{enter}xy{enter}");
    text::read_line(t.m());
    text::read_line(t.m());
    const auto& b = t.m().line.bytes;
    EXPECT_EQ(b[0], 'x');
    EXPECT_EQ(b[1], 'y');
    EXPECT_EQ(b[2], 0x0D);
    EXPECT_EQ(b[3], 'd');
}

TEST(WaitKey, StirsTheRandomStateAtEveryPoll) {
    TestMachine t("k");
    EXPECT_EQ(text::wait_key(t.m()), 'k');
    EXPECT_EQ(t.m().random_state, 0x7501);  // a key already waiting still stirs once

    TestMachine u("{wait 2}k");
    u.m().random_state = 0xFFFF;
    text::wait_key(u.m());
    // Three polls: each adds 1 to the low byte and 0x75 to the high byte, no carry.
    EXPECT_EQ(u.m().random_state, static_cast<uint16_t>(((0xFF + 3 * 0x75) & 0xFF) << 8 | 0x02));
}

TEST(Hex, ConvertsBothWaysWithUpperCaseDigitsOnly) {
    auto [hi, lo] = text::byte_to_hex(0x2F);
    EXPECT_EQ(hi, '2');
    EXPECT_EQ(lo, 'F');
    struct Case {
        char high, low;
        uint8_t value;
    } cases[] = {{'2', 'F', 0x2F}, {'0', '0', 0x00}, {'F', 'F', 0xFF}, {'1', 'g', 0xFF},
                 {'x', '5', 0xF5}, {'a', 'b', 0xFF}, {'\r', '7', 0xF7}, {'9', '\r', 0xFF}};
    for (const auto& c : cases) EXPECT_EQ(text::hex_to_byte(c.high, c.low), c.value) << c.high << c.low;
    for (unsigned v = 0; v < 256; ++v) {
        auto [h, l] = text::byte_to_hex(static_cast<uint8_t>(v));
        EXPECT_EQ(text::hex_to_byte(h, l), v);
    }
}

}  // namespace
