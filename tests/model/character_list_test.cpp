#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "model/character_list.h"
#include "platform/unicode.h"

using namespace kadrill;

namespace {

constexpr std::size_t chunk = CharacterList::chunkCapacity;

std::vector<std::string> numbered(std::size_t count, std::size_t from = 0) {
  std::vector<std::string> out;
  for (std::size_t i = from; i < from + count; ++i) out.push_back(std::to_string(i));
  return out;
}

// The list read every way it can be: by iteration, by index, from an iterator at each place.
void expectHolds(const CharacterList& list, const std::vector<std::string>& expected) {
  ASSERT_EQ(list.size(), expected.size());
  ASSERT_EQ(list.empty(), expected.empty());
  EXPECT_EQ(list.toVector(), expected);
  EXPECT_TRUE(list == expected);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(list[i], expected[i]) << i;
    ASSERT_EQ(*list.iteratorAt(i), expected[i]) << i;
  }
  EXPECT_TRUE(list.iteratorAt(expected.size()) == list.end());
  std::size_t counted = 0;
  for (std::size_t c = 0; c < list.chunkCount(); ++c) {
    EXPECT_EQ(list.chunkStart(c), counted);
    EXPECT_FALSE(list.chunk(c).empty());
    EXPECT_LE(list.chunk(c).size(), chunk);
    counted += list.chunk(c).size();
  }
  EXPECT_EQ(counted, expected.size());
}

}  // namespace

// Insertions and removals at a chunk's edges (its first and last places, a full chunk split, a
// chunk's last character removed), each on a copy: the copy holds what a vector changed the same
// way holds, and the list it was copied from holds what it held, sharing all but the chunk the
// change touched.
TEST(CharacterList, ChangesAtTheChunksEdgesOnACopyLeaveTheOriginalAndShareTheOtherChunks) {
  const std::vector<std::string> start = numbered(3 * chunk + 10);
  const CharacterList original(start);
  ASSERT_EQ(original.chunkCount(), 4u);
  struct Case {
    const char* name;
    bool insert;
    std::size_t index;
  };
  const std::vector<Case> cases = {
      {"insert first", true, 0},
      {"insert at a chunk's last place", true, chunk - 1},
      {"insert between two chunks", true, chunk},
      {"insert after the last", true, start.size()},
      {"remove the first", false, 0},
      {"remove a chunk's last", false, chunk - 1},
      {"remove the next chunk's first", false, chunk},
      {"remove the last", false, start.size() - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CharacterList changed = original;
    std::vector<std::string> expected = start;
    if (c.insert) {
      changed.insert(c.index, "new");
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.index), "new");
    } else {
      changed.erase(c.index);
      expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(c.index));
    }
    expectHolds(changed, expected);
    expectHolds(original, start);
    EXPECT_FALSE(changed == original);
    // A full chunk that takes one more splits in two; every other chunk stays shared.
    EXPECT_GE(changed.sharedChunks(original), original.chunkCount() - 1);
  }
}

// Any run of changes, checked against a vector changed the same way: the list, its copies taken
// on the way, and equality (equal contents in chunks cut differently are equal).
TEST(CharacterList, RandomChangesHoldWhatAVectorHolds) {
  std::mt19937 random(7);
  CharacterList list;
  std::vector<std::string> expected;
  std::vector<std::pair<CharacterList, std::vector<std::string>>> copies;
  for (int step = 0; step < 4000; ++step) {
    const std::size_t size = expected.size();
    const auto index = static_cast<std::size_t>(random() % (size + 1));
    const std::string text = std::to_string(step);
    switch (random() % 4) {
      case 0:
        list.push_back(text);
        expected.push_back(text);
        break;
      case 1:
      case 2:
        list.insert(index, text);
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(index), text);
        break;
      default:
        if (size == 0) break;
        list.erase(index % size);
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(index % size));
    }
    if (step % 400 == 0) copies.emplace_back(list, expected);
  }
  expectHolds(list, expected);
  for (const auto& [copy, held] : copies) expectHolds(copy, held);
  EXPECT_TRUE(CharacterList(expected) == list);  // cut into chunks afresh
  CharacterList other = list;
  other.erase(other.size() / 2);
  other.insert(other.size() / 2, "different");
  EXPECT_FALSE(other == list);
  EXPECT_FALSE(CharacterList(numbered(3)) == CharacterList(numbered(4)));
}

// Another list's chunks taken on, and a binary search by an order the characters follow.
TEST(CharacterList, AppendSharesTheOtherListsChunksAndLowerBoundFindsPlacesInOrder) {
  std::vector<std::string> sorted;
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 2 * chunk + 7; scalar += 2) sorted.push_back(Unicode::fromScalar(scalar));
  const CharacterList tail(sorted);
  CharacterList joined({"a", "b"});
  joined.append(tail);
  EXPECT_EQ(joined.sharedChunks(tail), tail.chunkCount());
  std::vector<std::string> expected = {"a", "b"};
  expected.insert(expected.end(), sorted.begin(), sorted.end());
  expectHolds(joined, expected);

  const auto less = [](std::string_view a, std::string_view b) { return a < b; };
  for (char32_t scalar = 0x4DFF; scalar < 0x4E00 + 2 * chunk + 9; ++scalar) {
    const std::string probe = Unicode::fromScalar(scalar);
    const auto place = static_cast<std::size_t>(std::lower_bound(sorted.begin(), sorted.end(), probe) - sorted.begin());
    ASSERT_EQ(tail.lowerBound(probe, less), place) << static_cast<std::uint32_t>(scalar);
  }
}

// A memo made from a chunk is shared by the lists that share the chunk, and made again for a
// chunk a change copied.
TEST(CharacterList, ChunkMemosFollowTheChunks) {
  struct Count : CharacterList::ChunkMemo {
    std::size_t characters = 0;
  };
  int made = 0;
  const std::function<std::unique_ptr<Count>(const std::vector<std::string>&)> make = [&made](const std::vector<std::string>& items) {
    ++made;
    auto memo = std::make_unique<Count>();
    memo->characters = items.size();
    return memo;
  };
  const CharacterList original(numbered(2 * chunk));
  for (std::size_t c = 0; c < original.chunkCount(); ++c) EXPECT_EQ(original.chunkMemo(c, make).characters, chunk);
  EXPECT_EQ(made, 2);
  CharacterList changed = original;
  changed.erase(0);
  EXPECT_EQ(changed.chunkMemo(0, make).characters, chunk - 1);
  EXPECT_EQ(changed.chunkMemo(1, make).characters, chunk);
  EXPECT_EQ(made, 3);
}
