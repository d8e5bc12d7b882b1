#include <gtest/gtest.h>

#include <cstring>

#include "machine/game_records.h"

namespace {

TEST(GameState, NumbersOfThreeBytesWrapModulo2To24) {
    rules::Number24 n{};
    rules::write24(n, 0xFFFFFF);
    rules::add24(n, 2);
    EXPECT_EQ(rules::read24(n), 1u);
    EXPECT_EQ(n[0], 1);
}

TEST(GameState, SoloModeIsStoredAsFF00) {
    rules::GameState g{};
    g.game_mode = rules::mode_solo;
    auto bytes = g.bytes();
    ASSERT_EQ(bytes.size(), 484u);
    EXPECT_EQ(bytes[0x114], 0xFF);
    EXPECT_EQ(bytes[0x115], 0x00);
}

}  // namespace
