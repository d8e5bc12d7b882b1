#include <gtest/gtest.h>

#include <algorithm>

#include "machine/game_records.h"
#include "test_world.h"
#include "tools/world_compiler/random_table_proof.h"

namespace {

constexpr size_t table_begin = rules::CaseData::random_table_offset;
constexpr size_t table_end = table_begin + rules::CaseData::random_table_size;

size_t end_of_markers(const std::vector<uint8_t>& g0) {
    rules::CaseData data;
    std::copy_n(g0.begin(), std::min(g0.size(), data.bytes.size()), data.bytes.begin());
    return data.marker_record(data.city_count());
}

TEST(RandomTableProof, TheBuiltTestWorldPassesAndItsFillingIsTheFirstThatDoes) {
    std::vector<uint8_t> g0 = testing_support::test_world().g0;
    std::vector<uint8_t> again = g0;
    EXPECT_EQ(data_tools::fill_and_prove_random_table(again, end_of_markers(g0), table_end), std::nullopt);
    EXPECT_EQ(again, g0);
}

TEST(RandomTableProof, ATableWithoutFreeBytesThatLoopsStopsTheBuild) {
    std::vector<uint8_t> g0 = testing_support::test_world().g0;
    // As if markers filled the whole table with zeros and one count byte of
    // 84: 256 draws move the value by 84, so from any state the value keeps
    // its remainder modulo 4 and most letter positions are never drawn.
    std::fill(g0.begin() + table_begin, g0.begin() + table_end, 0);
    g0[table_begin] = 84;
    auto fault = data_tools::fill_and_prove_random_table(g0, table_end, table_end);
    ASSERT_TRUE(fault);
    EXPECT_NE(fault->find("never"), std::string::npos) << *fault;
    // Free bytes behind the zeros let a filling pass.
    EXPECT_EQ(data_tools::fill_and_prove_random_table(g0, table_begin + 200, table_end), std::nullopt);
}

}  // namespace
