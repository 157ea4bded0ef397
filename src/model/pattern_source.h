#pragma once
// The compiled-in form of a pattern table: one entry per character with its rows written on one
// line, separated by spaces, top row first ("X" ink, "." empty).

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace kadrill::PatternSource {

struct Entry {
  const char* character;
  std::int64_t descent;
  const char* rows;
};

// The rows of an entry, split at the spaces.
inline std::vector<std::string> splitRows(const char* rows) {
  std::vector<std::string> result(1);
  for (const char* c = rows; *c != '\0'; ++c) {
    if (*c == ' ')
      result.emplace_back();
    else
      result.back().push_back(*c);
  }
  return result;
}

// The table as a map from character to pattern.
template <typename Pattern>
std::map<std::string, Pattern> build(std::span<const Entry> entries) {
  std::map<std::string, Pattern> table;
  for (const Entry& entry : entries) table.emplace(entry.character, Pattern{splitRows(entry.rows), entry.descent});
  return table;
}

}  // namespace kadrill::PatternSource
