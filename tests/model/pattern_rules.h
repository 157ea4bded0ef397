#pragma once
// The size rules of a pattern table, checked for every entry.

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>

#include "model/starter_alphabet.h"

namespace kadrill::testing {

struct PatternRule {
  std::size_t rows = 0;
  std::size_t minWidth = 0;  // every row is at least this long …
  std::size_t maxWidth = 0;  // … and at most this long
  std::int64_t descent = 0;
};

// Every rule has its pattern and every pattern its rule; rows are made of "X" and "." only, all
// of one length, and hold some ink; letters and digits stand on the baseline and descenders
// reach their last row.
inline void expectPatternsFollow(const std::map<std::string, StarterAlphabet::Pattern>& table,
                                 const std::map<std::string, PatternRule>& rules) {
  EXPECT_EQ(table.size(), rules.size());
  for (const auto& [character, rule] : rules) {
    const auto found = table.find(character);
    if (found == table.end()) {
      ADD_FAILURE() << "no pattern for " << character;
      continue;
    }
    const StarterAlphabet::Pattern& pattern = found->second;
    EXPECT_EQ(pattern.rows.size(), rule.rows) << character;
    EXPECT_EQ(pattern.descent, rule.descent) << character;
    if (pattern.rows.empty()) continue;
    bool anyInk = false;
    for (const std::string& row : pattern.rows) {
      EXPECT_EQ(row.size(), pattern.rows[0].size()) << character << " rows of unequal length";
      EXPECT_GE(row.size(), rule.minWidth) << character;
      EXPECT_LE(row.size(), rule.maxWidth) << character;
      EXPECT_EQ(row.find_first_not_of("X."), std::string::npos) << character;
      anyInk = anyInk || row.find('X') != std::string::npos;
    }
    EXPECT_TRUE(anyInk) << character;
    if (std::isalnum(static_cast<unsigned char>(character[0])) && pattern.descent < static_cast<std::int64_t>(pattern.rows.size())) {
      const std::string& baselineRow = pattern.rows[pattern.rows.size() - 1 - static_cast<std::size_t>(pattern.descent)];
      EXPECT_NE(baselineRow.find('X'), std::string::npos) << character << " does not stand on the baseline";
      EXPECT_NE(pattern.rows.back().find('X'), std::string::npos) << character << " leaves its last row empty";
    }
  }
}

}  // namespace kadrill::testing
