/*
 * Pins down the 16-bit random state and the ways it gets set. The high byte is a position in the
 * random table of the case data and the low byte a running value to which each step adds the table
 * byte it lands on. Seeding replaces the whole word with loaded data chosen by the low byte, and
 * an entered game number replaces it with typed hex digits. Each test builds its own machine, so
 * no state passes between tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "rules/case_data.h"
#include "rules/game_number.h"
#include "rules/random.h"
#include "test_support.h"
#include "text/console.h"

namespace {

using testing_support::TestMachine;

TEST(RandomByte, ReturnsTheValueAndStepsThePositionBy29) {
    TestMachine t;
    auto& m = t.m();
    m.case_data.bytes[rules::CaseData::random_table_offset + 0x1D] = 5;
    m.random_state = 0x0000;
    // The result is taken before the step: 0x00 comes back although the low byte is 5 afterwards.
    EXPECT_EQ(rules::random_byte(m), 0x00);
    EXPECT_EQ(m.random_state, 0x1D05);
}

// 29 is odd and so shares no factor with 256, which is why the position meets every table entry
// before it repeats.
TEST(RandomByte, WalksTheWholeTableOnceInEvery256Calls) {
    TestMachine t;
    auto& m = t.m();
    for (size_t i = 0; i < 256; ++i) m.case_data.bytes[rules::CaseData::random_table_offset + i] = static_cast<uint8_t>(i * 7 + 3);
    m.random_state = 0x4C21;
    for (int round = 0; round < 3; ++round) {
        std::set<unsigned> positions;
        unsigned sum = 0;
        // Read anew each round because the value need not return with the position: this table
        // sums to 128 modulo 256, so 0x21 becomes 0xA1 after one round.
        uint8_t before = static_cast<uint8_t>(m.random_state);
        for (int i = 0; i < 256; ++i) {
            rules::random_byte(m);
            positions.insert(m.random_state >> 8);
            sum += m.case_data.random_table()[m.random_state >> 8];
        }
        EXPECT_EQ(positions.size(), 256u);
        EXPECT_EQ(m.random_state >> 8, 0x4C);  // back where it started
        EXPECT_EQ(static_cast<uint8_t>(m.random_state), static_cast<uint8_t>(before + sum));
    }
}

TEST(SeedRandom, FrameCountChoosesAWordOfTheLoadedData) {
    TestMachine t;
    auto& m = t.m();
    auto& p = m.pictures;
    p.picture_buffer[0] = 0x11, p.picture_buffer[1] = 0x22;
    p.picture_buffer[0xF00] = 0x33, p.picture_buffer[0xF01] = 0x44;
    p.map_picture[0] = 0x55, p.map_picture[1] = 0x66;
    p.overlay_picture[0x500] = 0x77, p.overlay_picture[0x501] = 0x88;
    auto& d = m.case_data.bytes;
    d[251] = 0x99, d[252] = 0xAA;        // 256 * 49 is case data byte 251
    d[10235] = 0xBB, d[10236] = 0xCC;    // 256 * 88, the last word reached directly
    d[1536] = 0xDD, d[1537] = 0xEE;      // the work area (f = 46) reads the case data at 256 f mod 10240
    d[3840] = 0xF1, d[3841] = 0xF2;      // so does everything past the case data (f = 255)
    d[2304] = 0xF3, d[2305] = 0xF4;      // f = 89: 22784 mod 10240
    struct Case {
        uint8_t frames;
        uint16_t seed;
    } cases[] = {{0, 0x2211}, {15, 0x4433}, {16, 0x6655}, {45, 0x8877}, {49, 0xAA99},
                 {88, 0xCCBB}, {46, 0xEEDD}, {255, 0xF2F1}, {89, 0xF4F3}};
    for (const auto& c : cases) {
        // The high byte 0x37 must have no influence; the low byte alone picks the word, stored low
        // byte first.
        m.random_state = static_cast<uint16_t>(0x3700 | c.frames);
        rules::seed_random(m);
        EXPECT_EQ(m.random_state, c.seed) << int(c.frames);
    }
    // Both bytes of the word must lie in the loaded data: the case data starts at 12544 - 251 =
    // 12293 and its 10240 bytes end at 22533.
    for (unsigned f = 0; f < 256; ++f) EXPECT_LT(rules::seed_offset(static_cast<uint8_t>(f)) + 1, 22533u);
}

TEST(CaseData, LoadingRemovesTheBiasOfTheMessageDirectory) {
    TestMachine t;
    std::vector<uint8_t> g0(0x500, 0);
    g0[0x1A5] = 0x00;
    g0[0x1A6] = 0x97;  // 0x9300 + 0x0400
    t.folder.write("g0", g0);
    rules::load_case_data(t.m());
    EXPECT_EQ(t.m().case_data.message_directory(), 0x0400);
}

// Digits combine in pairs, and a non-digit in the second place turns the whole byte to 0xFF, so
// "1a" gives 0xFF, while in the first place it costs only the high half, so "x5" gives 0xF5.
TEST(GameNumber, EnteredDigitsSetTheRandomState) {
    struct Case {
        const char* keys;
        uint16_t state;
    } cases[] = {
        {"00FF{enter}", 0x00FF},
        {"1a2b{enter}", 0xFFFF},   // lower case is no digit
        {"C0DE9{enter}", 0xC0DE},  // only the first four count
        {"x5A{enter}", 0xF5FF},    // the carriage return in the fourth place
    };
    for (const auto& c : cases) {
        // A fresh machine for each case, since a short entry would pick up characters left by the
        // one before.
        TestMachine t(c.keys);
        t.m().random_state = 0x1234;
        rules::enter_game_number(t.m());
        EXPECT_EQ(t.m().random_state, c.state) << c.keys;
    }
}

TEST(GameNumber, ShortEntryTakesWhatEarlierEntriesLeft) {
    TestMachine t("ABCD{enter}7{enter}");
    rules::enter_game_number(t.m());
    rules::enter_game_number(t.m());
    // '7', carriage return, 'C', 'D'
    EXPECT_EQ(t.m().random_state, 0xFFCD);
}

TEST(GameNumber, ShownAsFourDigitsAfterClearingTheTextWindow) {
    TestMachine t("00FF{enter}x");
    auto& m = t.m();
    text::set_cursor(m, 22, 5);
    rules::enter_game_number(m);
    m.game.game_number = m.random_state;
    rules::show_game_number(m);
    TestMachine reference;
    text::clear_text_window(reference.m());
    text::print_string(reference.m(), "00FF");
    const uint8_t* got = m.pc.video(m.geometry.video_segment);
    const uint8_t* want = reference.m().pc.video(m.geometry.video_segment);
    EXPECT_TRUE(std::equal(got, got + m.geometry.clear_bytes, want));  // the echo on row 22 is gone
    EXPECT_EQ(m.console.cursor_row, 20);
    EXPECT_EQ(m.console.cursor_column, 4);
    EXPECT_TRUE(t.host.script_done());  // the key after the number was taken
}

}  // namespace
