// Reads the built test world with a reader of its own, written from the file
// formats alone: the case tables, the marker records, the message area, the
// resident store and the landmark file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/case_data.h"
#include "test_world.h"
#include "tools/message_pack/message_pack.h"

namespace {

using testing_support::test_world;

const std::string charset = std::string("abcdefghijklmnopqrstuvwxyz .") + "ABCDEFGHIJKLMNOPQRSTUVWXYZ@]" +
                            "\r0123456789!\"#$%&'(),-/:;?<>";

unsigned word(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }

// Decodes one message from its own bytes only. Fails the test when the end
// code is not wholly inside them or a code names no character.
std::string decode(const std::vector<uint8_t>& bytes) {
    std::string out;
    unsigned shift = 0;
    for (size_t bit = 0;; bit += 5) {
        if (bit + 5 > 8 * bytes.size()) {
            ADD_FAILURE() << "no end code inside the message's bytes";
            return out;
        }
        unsigned code = 0;
        for (size_t b = bit; b < bit + 5; ++b) code = code << 1 | ((bytes[b / 8] >> (7 - b % 8)) & 1);
        if (code == 0) return out;
        if (code == 30 || code == 31) {
            shift = code == 30 ? 28 : 56;
            continue;
        }
        if (code == 1 && shift == 0) {
            ADD_FAILURE() << "code 1 without a shift";
            continue;
        }
        out += charset.at(code - 2 + shift);
        shift = 0;
    }
}

std::vector<std::vector<uint8_t>> area_messages(const std::vector<uint8_t>& g0) {
    size_t area = (word(g0, 0x1A5) - 0x9300) & 0xFFFF;
    std::vector<std::vector<uint8_t>> messages(1);
    for (size_t at = area; at < g0.size(); ++at) {
        messages.back().push_back(g0[at]);
        if (g0[at] == 0 && at + 1 < g0.size()) messages.emplace_back();
    }
    return messages;
}

std::vector<uint8_t> resident(unsigned number) {
    const auto& store = test_world().resident;
    unsigned n = number - 0x200;
    size_t directory = word(store, 2 * (n >> 6));
    size_t begin = directory + word(store, directory + 2 * (n & 63));
    size_t end = directory + word(store, directory + 2 * (n & 63) + 2);
    return {store.begin() + static_cast<std::ptrdiff_t>(begin), store.begin() + static_cast<std::ptrdiff_t>(end)};
}

std::string message(unsigned number) {
    if (number < 0x200) return decode(area_messages(test_world().g0).at(number));
    return decode(resident(number));
}

TEST(WorldFiles, CaseTablesReadBack) {
    const auto& g0 = test_world().g0;
    ASSERT_LE(g0.size(), 10240u);
    EXPECT_EQ(g0[0], 12);                 // city_count
    EXPECT_EQ(word(g0, 1), 0x40u);        // city_message_base
    EXPECT_EQ(word(g0, 3), 0x260u);       // site_message_base
    // Amber (city 0): three sites, routes to Brisk, Lowmarsh and Elmwood, home currency.
    EXPECT_EQ(g0[0x125 + 0], 2);
    EXPECT_EQ(g0[0x065 + 0], 2);
    EXPECT_EQ(std::vector<uint8_t>(g0.begin() + 0x85, g0.begin() + 0x88), (std::vector<uint8_t>{1, 11, 4}));
    EXPECT_EQ(g0[0x145] | g0[0x146] << 8 | g0[0x147] << 16, 0);
    // Cobalt (city 2): site codes 6, 7 and 50.
    EXPECT_EQ(std::vector<uint8_t>(g0.begin() + 5 + 6, g0.begin() + 5 + 9), (std::vector<uint8_t>{6, 7, 50}));
    // Fairhaven (city 5): one site and one route, to Elmwood.
    EXPECT_EQ(g0[0x125 + 5], 0);
    EXPECT_EQ(g0[0x065 + 5], 0);
    EXPECT_EQ(g0[0x085 + 25], 4);
    // Lowmarsh (city 11): a rate of 5,000,000.
    EXPECT_EQ(g0[0x145 + 33] | g0[0x146 + 33] << 8 | g0[0x147 + 33] << 16, 5000000);
}

TEST(WorldFiles, MarkerRecordsFollowEachOther) {
    const auto& g0 = test_world().g0;
    rules::CaseData data;
    std::copy(g0.begin(), g0.end(), data.bytes.begin());
    size_t at = 0x1A7;
    std::vector<std::vector<unsigned>> records;
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(data.marker_record(static_cast<unsigned>(c)), at) << c;  // the game steps the same way
        unsigned parts = g0.at(at) + 1u;
        std::vector<unsigned> points;
        for (unsigned p = 0; p < parts; ++p) {
            const uint8_t* part = &g0.at(at + 1 + 3 * p);
            EXPECT_EQ(part[1] & ~1u, 0u);  // only bit 8 of x
            points.push_back((part[0] | (part[1] & 1u) << 8));
            points.push_back(part[2]);
        }
        records.push_back(points);
        at += 1 + 3 * parts;
    }
    EXPECT_EQ(records[0], (std::vector<unsigned>{20, 10, 24, 13}));
    EXPECT_EQ(records[1], (std::vector<unsigned>{57, 33}));
    EXPECT_EQ(records[11], (std::vector<unsigned>{487, 123}));
    size_t area = (word(g0, 0x1A5) - 0x9300) & 0xFFFF;
    EXPECT_EQ(area, std::max<size_t>(at, 0x2A7));
    // The generator's table: its 256 bytes sum to an odd number.
    unsigned sum = 0;
    for (size_t i = 0x1A7; i < 0x2A7; ++i) sum += g0[i];
    EXPECT_EQ(sum % 2, 1u);
}

TEST(WorldFiles, EveryMessageDecodes) {
    const auto& g0 = test_world().g0;
    auto area = area_messages(g0);
    EXPECT_EQ(area.size(), 0x40u + 6 * 12);  // the fixed messages, then the city families
    for (size_t n = 0; n < area.size(); ++n) {
        const auto& m = area[n];
        EXPECT_EQ(std::count(m.begin(), m.end(), 0), 1) << n;
        std::string text = decode(m);
        // The game's decoder agrees.
        std::string same = text;
        for (char& c : same) c = c == '\r' ? '\n' : c;
        EXPECT_EQ(data_tools::unpacked_text(m), same) << n;
    }
    const auto& store = test_world().resident;
    EXPECT_EQ(word(store, 12), 0u);
    EXPECT_EQ(word(store, 14), 0u);
    for (unsigned b = 0; b < 6; ++b) EXPECT_EQ(word(store, word(store, 2 * b)), 130u);
    for (unsigned n = 0x200; n < 0x380; ++n) {
        auto m = resident(n);
        EXPECT_LE(m.size(), 513u);
        EXPECT_EQ(m.back(), 0) << n;
        decode(m);
    }
    struct Case {
        unsigned number;
        const char* text;
    } cases[] = {
        {0x00, "@, you are in "},
        {0x2A, "Press any key"},
        {0x2B, "Who plays?\r1) alone\r2) as a team\r3) against each other"},
        {0x04, "\rthat is @ units"},
        {0x37, ""},                            // a number no screen prints
        {0x3D, ""},                            // a gap before the city families
        {0x40, "Amber"},
        {0x40 + 6 * 11 + 1, "pounds"},
        {0x40 + 6 * 5 + 3, "the library"},     // Fairhaven's only site
        {0x40 + 6 * 5 + 4, ""},                // and the names of the sites it lacks
        {0x200, "An agent was seen near the Grand Hotel of Amber."},
        {0x200 + 5 * 3 + 2, "An agent was seen near the outskirts of Fairhaven."},
        {0x260, "Hotel key"},
        {0x260 + 1, "You arrive at the Grand Hotel.\rSomeone is watching you."},
        {0x260 + 250, "Star chart"},
        {0x260 + 254, "There is nothing here."},
        {0x300, "A resident message; it lives in the program."},
        {0x37F, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(message(c.number), c.text) << std::hex << c.number;
}

TEST(WorldFiles, LandmarkRecords) {
    const auto& xa = test_world().xa;
    ASSERT_EQ(xa.size(), 12u * 4 * 16);
    EXPECT_EQ(std::string(xa.begin(), xa.begin() + 15), "OLD BRIDGE     ");
    EXPECT_EQ(xa[15], 0);
    EXPECT_EQ(std::string(xa.begin() + 16 * 47, xa.begin() + 16 * 47 + 15), "HIGH LIBRARY   ");
}

TEST(WorldFiles, LoadedAsStartUpLoadsThem) {
    testing_support::TestMachine t;
    testing_support::install_test_world(t);
    EXPECT_FALSE(rules::case_data_fault(t.m().case_data, test_world().g0.size()));
    rules::read_landmark(t.m(), 5);
    EXPECT_EQ(std::string(t.m().rules.landmark_record.begin(), t.m().rules.landmark_record.begin() + 15),
              "OLD CHAPEL     ");
}

}  // namespace
