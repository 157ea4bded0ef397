// The persistent sorted map held against std::map under random edits, and its sharing: copies
// are independent values, writes leave other copies alone, and equality skips shared chunks.

#include "model/persistent_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kadrill {
namespace {

using Map = PersistentMap<std::string, int>;

std::vector<std::pair<std::string, int>> entries(const Map& map) { return {map.begin(), map.end()}; }
std::vector<std::pair<std::string, int>> entries(const std::map<std::string, int>& map) { return {map.begin(), map.end()}; }

std::string keyOf(int n) { return "k" + std::to_string(n); }

// Compares a map with its std::map model in every way a reader can look at it.
void expectSame(const Map& map, const std::map<std::string, int>& model) {
  ASSERT_EQ(map.size(), model.size());
  EXPECT_EQ(map.empty(), model.empty());
  EXPECT_EQ(entries(map), entries(model));
  std::vector<std::pair<std::string, int>> backwards(map.rbegin(), map.rend());
  EXPECT_EQ(backwards, (std::vector<std::pair<std::string, int>>(model.rbegin(), model.rend())));
  // Each position, found by counting chunks, is the entry a walk reaches there.
  std::size_t position = 0;
  for (auto it = map.begin(); it != map.end(); ++it, ++position) EXPECT_TRUE(map.nth(position) == it) << position;
  EXPECT_TRUE(map.nth(map.size()) == map.end());
  EXPECT_TRUE(map.nth(map.size() + 5) == map.end());
  for (int n = -1; n < 420; n += 7) {
    const std::string key = keyOf(n);
    EXPECT_EQ(map.contains(key), model.contains(key)) << key;
    const auto lower = map.lower_bound(key);
    const auto modelLower = model.lower_bound(key);
    EXPECT_EQ(lower == map.end(), modelLower == model.end()) << key;
    if (lower != map.end() && modelLower != model.end()) {
      EXPECT_EQ(lower->first, modelLower->first);
    }
  }
}

TEST(PersistentMap, FollowsStdMapThroughRandomEditsOfCopies) {
  // Several generations of copies, each edited on its own; every one must keep its own entries.
  std::mt19937 random(7);
  std::vector<std::pair<Map, std::map<std::string, int>>> generations(1);
  for (int round = 0; round < 6000; ++round) {
    if (round % 500 == 0) generations.push_back(generations.back());
    auto& [map, model] = generations[random() % generations.size()];
    const std::string key = keyOf(static_cast<int>(random() % 400));
    switch (random() % 6) {
      case 0:
        map[key] = round;
        model[key] = round;
        break;
      case 1: {
        const auto [it, made] = map.emplace(key, round);
        const auto [modelIt, modelMade] = model.emplace(key, round);
        EXPECT_EQ(made, modelMade);
        EXPECT_EQ(it->first, modelIt->first);
        EXPECT_EQ(it->second, modelIt->second);
        break;
      }
      case 2:
        map.insert_or_assign(key, -round);
        model.insert_or_assign(key, -round);
        break;
      case 3:
        EXPECT_EQ(map.erase(key), model.erase(key));
        break;
      case 4:
        if (auto it = map.find(key); it != map.end()) {
          const auto next = map.erase(it);
          const auto modelNext = model.erase(model.find(key));
          EXPECT_EQ(next == map.end(), modelNext == model.end());
          if (modelNext != model.end()) {
            EXPECT_EQ(next->first, modelNext->first);
          }
        }
        break;
      default:
        if (map.contains(key)) {
          map.atForWriting(key) += 1;
          model.at(key) += 1;
        }
        break;
    }
  }
  for (const auto& [map, model] : generations) expectSame(map, model);
}

TEST(PersistentMap, EmptiesAndRefillsAndErasesWhileWalking) {
  Map map;
  std::map<std::string, int> model;
  for (int n = 0; n < 300; ++n) map[keyOf(n)] = n, model[keyOf(n)] = n;
  const Map before = map;
  EXPECT_EQ(map.eraseIf([](const std::string&, int value) { return value % 3 != 0; }), 200u);
  std::erase_if(model, [](const auto& entry) { return entry.second % 3 != 0; });
  expectSame(map, model);
  EXPECT_EQ(before.size(), 300u);
  map.updateEach([](const std::string&, int& value) { value *= 2; });
  for (auto& [key, value] : model) value *= 2;
  expectSame(map, model);
  map.clear();
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(map.begin(), map.end());
  map.emplace("b", 2);
  map.emplace("a", 1);
  EXPECT_EQ(entries(map), (std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}}));
  EXPECT_THROW((void)map.at("c"), std::out_of_range);
  EXPECT_EQ(before, Map(before.begin(), before.end()));
}

TEST(PersistentMap, CopiesShareUntilWrittenAndEqualityIsDecidedByWhatDiffers) {
  Map map;
  for (int n = 0; n < 5000; ++n) map[keyOf(n)] = n;
  Map copy = map;
  EXPECT_TRUE(copy.sharesStorageWith(map));
  EXPECT_EQ(&*copy.find("k42"), &*map.find("k42"));  // one entry, not two

  copy["k42"] = -1;
  EXPECT_FALSE(copy.sharesStorageWith(map));
  EXPECT_EQ(map.at("k42"), 42);
  EXPECT_EQ(copy.at("k42"), -1);
  // Only the chunk with the written entry was copied; the others are still one.
  EXPECT_NE(&*copy.find("k42"), &*map.find("k42"));
  EXPECT_EQ(&*copy.find("k4000"), &*map.find("k4000"));

  // Equality looks only at the entries of the chunks that are not shared.
  int looks = 0;
  const auto counting = [&looks](const auto& a, const auto& b) {
    ++looks;
    return a == b;
  };
  EXPECT_FALSE(Map::equal(copy, map, counting));
  EXPECT_LE(looks, static_cast<int>(Map::chunkCapacity));
  copy["k42"] = 42;
  looks = 0;
  EXPECT_TRUE(Map::equal(copy, map, counting));
  EXPECT_LE(looks, static_cast<int>(Map::chunkCapacity));
  // Maps built apart hold no chunk in common and are compared entry by entry.
  EXPECT_TRUE(Map(map.begin(), map.end()) == map);
  EXPECT_FALSE(Map({{"a", 1}}) == Map({{"b", 1}}));
  EXPECT_FALSE(Map({{"a", 1}}) == Map({{"a", 2}}));

  // A map that is the only holder of its storage is changed in place.
  Map alone;
  alone["a"] = 1;
  const auto* where = &*alone.find("a");
  alone["a"] = 2;
  EXPECT_EQ(&*alone.find("a"), where);
}

TEST(PersistentMap, DifferencesOfCopiesAreFoundInTheChunksTheirEditsCopied) {
  struct Seen {
    std::vector<std::string> keys;  // in the order visited
    std::map<std::string, std::pair<std::optional<int>, std::optional<int>>> pairs;
  };
  const auto differences = [](const Map& a, const Map& b, std::size_t limit, Seen& seen) {
    return Map::forEachDifference(a, b, limit, [&](const Map::value_type* before, const Map::value_type* after) {
      const std::string& key = before ? before->first : after->first;
      if (before && after) {
        EXPECT_EQ(before->first, after->first);
      }
      seen.keys.push_back(key);
      seen.pairs[key] = {before ? std::optional(before->second) : std::nullopt, after ? std::optional(after->second) : std::nullopt};
    });
  };
  std::mt19937 random(11);
  Map map;
  for (int n = 0; n < 3000; ++n) map[keyOf(n)] = n;
  for (int round = 0; round < 40; ++round) {
    // A copy changed by a few edits that may split and merge chunks: writes, new keys, erasures.
    Map copy = map;
    std::map<std::string, int> model(map.begin(), map.end());
    const int edits = 1 + static_cast<int>(random() % 12);
    for (int edit = 0; edit < edits; ++edit) {
      const std::string key = keyOf(static_cast<int>(random() % 3400));
      if (random() % 3 == 0) {
        copy.erase(key);
        model.erase(key);
      } else {
        copy[key] = -edit;
        model[key] = -edit;
      }
    }
    Seen seen;
    ASSERT_TRUE(differences(map, copy, std::numeric_limits<std::size_t>::max(), seen));
    EXPECT_TRUE(std::is_sorted(seen.keys.begin(), seen.keys.end()));
    EXPECT_EQ(std::adjacent_find(seen.keys.begin(), seen.keys.end()), seen.keys.end());
    // Every key whose entry differs is seen, with both sides as they are.
    for (int n = 0; n < 3400; ++n) {
      const std::string key = keyOf(n);
      const auto was = map.find(key);
      const auto now = model.find(key);
      const std::optional<int> before = was == map.end() ? std::nullopt : std::optional(was->second);
      const std::optional<int> after = now == model.end() ? std::nullopt : std::optional(now->second);
      const auto found = seen.pairs.find(key);
      if (before != after) {
        ASSERT_NE(found, seen.pairs.end()) << key;
        EXPECT_EQ(found->second, std::pair(before, after)) << key;
      } else if (found != seen.pairs.end()) {
        EXPECT_EQ(found->second, std::pair(before, after)) << key;
      }
    }
    // Only the chunks the edits copied were looked at.
    EXPECT_LE(seen.keys.size(), static_cast<std::size_t>(edits) * 2 * Map::chunkCapacity);
    map = std::move(copy);
  }

  // Maps built apart share nothing: the walk gives up at the limit.
  Seen apart;
  EXPECT_FALSE(differences(map, Map(map.begin(), map.end()), 100, apart));
  EXPECT_EQ(apart.keys.size(), 100u);
  Seen same;
  EXPECT_TRUE(differences(map, Map(map), 0, same));
  EXPECT_TRUE(same.keys.empty());
  Seen fromNothing;
  EXPECT_TRUE(differences(Map(), Map({{"a", 1}}), 10, fromNothing));
  EXPECT_EQ(fromNothing.keys, std::vector<std::string>{"a"});
}

TEST(PersistentMap, KeysAreOrderedAndFoundByTheComparison) {
  // A comparison that ignores case: keys that compare equal are one key, found by any spelling.
  struct CaseLess {
    static std::string lower(std::string_view text) {
      std::string out(text);
      for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return out;
    }
    bool operator()(std::string_view a, std::string_view b) const { return lower(a) < lower(b); }
  };
  PersistentMap<std::string, int, CaseLess> map{{"b", 2}, {"A", 1}, {"c", 3}};
  EXPECT_TRUE(map.contains(std::string_view("a")));
  EXPECT_EQ(map.at("B"), 2);
  EXPECT_FALSE(map.emplace("C", 9).second);
  EXPECT_EQ(map.at("c"), 3);
  std::vector<std::string> keys;
  for (const auto& [key, value] : map) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"A", "b", "c"}));
  EXPECT_EQ(map.erase("a"), 1u);
  EXPECT_EQ(map.size(), 2u);
}

}  // namespace
}  // namespace kadrill
