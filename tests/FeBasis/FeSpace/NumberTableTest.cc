#include <gtest/gtest.h>

#include <vector>

#include "FeBasis/FeSpace/NumberTable.hh"
#include "FeBasis/FeSpace/SlicePool.hh"
#include "support/ErrorMessage.hh"

using namespace Tessaron;
using Tessaron::Test::MessageOf;

namespace {

std::vector<UInt> Keys(const NumberTable<StdVector<UInt>>& table) {
  std::vector<UInt> keys;
  for (const auto& [key, value] : table)
    keys.push_back(key);
  return keys;
}

} // namespace

// Keys come in any order and with gaps; walks give them ascending, values
// survive the growth of the array, and absent keys are neither found nor made.
TEST(NumberTable, KeysWithGapsWalkAscendingAndKeepTheirValues) {
  NumberTable<StdVector<UInt>> table;
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.begin(), table.end());
  for (UInt key : {7u, 2u, 300u, 0u, 5u}) {
    table[key].Push_back(10 * key);
    table[key].Push_back(key);
  }
  table[2].Push_back(99); // an existing key is not made again
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(Keys(table), (std::vector<UInt>{0, 2, 5, 7, 300}));
  EXPECT_EQ(table.at(300)[0], 3000u);
  EXPECT_EQ(table.at(2).GetSize(), 3u);
  EXPECT_EQ(table.count(3), 0u);
  EXPECT_EQ(table.count(301), 0u);
  EXPECT_EQ(table.find(3), table.end());
  EXPECT_EQ(table.find(5)->second[1], 5u);
  EXPECT_EQ(table.size(), 5u);
  EXPECT_EQ(MessageOf([&] { table.at(4); }), "Number 4 has no entry in the table");
  // An entry made empty still counts: presence is not its value.
  table[4];
  EXPECT_EQ(table.count(4), 1u);
  EXPECT_EQ(Keys(table), (std::vector<UInt>{0, 2, 4, 5, 7, 300}));
}

// Lists wrapped around slices of a pool: each has its own entries, and one
// that grows moves into storage of its own without touching its neighbours.
TEST(SlicePool, WrappedListsKeepTheirEntriesAndGrowApart) {
  SlicePool<int> pool;
  std::vector<StdVector<int>> lists(70000); // more entries than one block holds
  for (std::size_t i = 0; i < lists.size(); ++i)
    pool.Wrap(lists[i], 1 + i % 2, static_cast<int>(i));
  lists[11].Push_back(-1);
  lists[11][0] = -2;
  for (std::size_t i = 0; i < lists.size(); ++i) {
    ASSERT_EQ(lists[i].GetSize(), (i == 11 ? 3u : 1 + i % 2)) << i;
    EXPECT_EQ(lists[i][lists[i].GetSize() - 1], i == 11 ? -1 : static_cast<int>(i)) << i;
  }
  EXPECT_EQ(lists[11][0], -2);
  EXPECT_EQ(lists[11][1], 11);
  EXPECT_EQ(lists[10][0], 10);
  EXPECT_EQ(lists[12][0], 12);
}
