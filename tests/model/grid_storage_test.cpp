// The compact storage under a glyph: rows packed in as few bytes as their values need (inline up
// to 32 bytes, on the heap beyond), and the sparse cell maps. Both must behave as the vector and
// the map they stand for, whatever storage a value moves them into.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model/cell_map.h"
#include "model/grid_rows.h"
#include "model/pixel_grid.h"

namespace kadrill {
namespace {

TEST(GridRows, KeepEveryValueAsTheyWidenAndMoveToTheHeap) {
  struct Case {
    const char* name;
    std::size_t count;
    std::vector<std::uint64_t> writes;  // written to rows 0, 1, 2, … in turn, round and round
  };
  const Case cases[] = {
      {"bytes", 16, {1, 0xFF, 0x80}},
      {"a wider value widens every row", 16, {3, 0x1FF, 5, 0xFFFF'FFFF, 7, 1ull << 47}},
      {"16 rows of 16 bits stay inline", 16, {0xFFFF, 0x8001}},
      {"48 rows of 48 bits go to the heap", 48, {(1ull << 48) - 1, 0x5555'5555'5555, 1}},
      {"beyond 32 bits at once", 40, {0, 0xFFFF'FFFF'FFFF'FFFF}},
  };
  for (const Case& c : cases) {
    GridRows rows(c.count);
    std::vector<std::uint64_t> expected(c.count, 0);
    for (std::size_t i = 0; i < c.count * 2; ++i) {
      const std::uint64_t value = c.writes[i % c.writes.size()] ^ i;
      rows[i % c.count] = value;
      expected[i % c.count] = value;
      ASSERT_EQ(rows, expected) << c.name << " after write " << i;
    }
    rows[3] |= 1ull << 40;
    expected[3] |= 1ull << 40;
    rows[2] &= 0xF0;
    expected[2] &= 0xF0;
    EXPECT_EQ(rows, expected) << c.name;

    // Copies are values of their own, equal to what they copy whatever the width each holds.
    GridRows copy = rows;
    copy[0] = 0;
    EXPECT_EQ(rows, expected) << c.name;
    EXPECT_EQ(copy == rows, expected[0] == 0) << c.name;
    GridRows narrow(c.count);
    for (std::size_t y = 0; y < c.count; ++y) narrow[y] = expected[y];
    EXPECT_TRUE(narrow == rows) << c.name;

    std::reverse(rows.begin(), rows.end());
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(rows, expected) << c.name;
    rows.resize(c.count + 5, 0);
    expected.resize(c.count + 5, 0);
    EXPECT_EQ(rows, expected) << c.name;
    rows.resize(3);
    expected.resize(3);
    EXPECT_EQ(rows, expected) << c.name;
  }
}

TEST(GridRows, AGlyphOfSixteenRowsNeedsNoHeap) {
  // The point of the packing: a plain 16 × 16 glyph is its ink and a few words, no allocation.
  EXPECT_LE(sizeof(GridRows), 48u);
  PixelGrid grid(16, 16);
  for (std::int64_t y = 0; y < 16; ++y) grid.setInk(true, 15 - y, y);
  EXPECT_TRUE(grid.isInk(15, 0));
  EXPECT_TRUE(grid.isInk(0, 15));
  EXPECT_FALSE(grid.isInk(0, 0));
  EXPECT_EQ(grid.rows.values(), (std::vector<std::uint64_t>{1u << 15, 1u << 14, 1u << 13, 1u << 12, 1u << 11, 1u << 10, 1u << 9, 1u << 8,
                                                            1u << 7, 1u << 6, 1u << 5, 1u << 4, 1u << 3, 1u << 2, 1u << 1, 1u << 0}));
}

TEST(CellMap, IsAnOrderedMapThatCostsNothingEmpty) {
  CellMap map;
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  for (const std::int64_t key : {70, 3, 64, 200, 3, 1}) map[key] = static_cast<std::uint8_t>(key % 7);
  std::vector<std::int64_t> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::int64_t>{1, 3, 64, 70, 200}));
  EXPECT_EQ(map.at(64), 1);
  EXPECT_FALSE(map.contains(65));
  EXPECT_EQ(map.erase(64), 1u);
  EXPECT_EQ(map.erase(64), 0u);
  const CellMap copy = map;
  map[3] = 9;
  EXPECT_EQ(copy.at(3), 3);
  EXPECT_FALSE(copy == map);
  EXPECT_EQ(map.eraseIf([](const auto& entry) { return entry.first < 100; }), 3u);
  EXPECT_EQ(map.size(), 1u);
  for (auto it = map.begin(); it != map.end();) it = map.erase(it);
  EXPECT_TRUE(map.empty());
  EXPECT_TRUE(map == CellMap{});
}

}  // namespace
}  // namespace kadrill
