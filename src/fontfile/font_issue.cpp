/*
 * Gives a finding its identity, its hash and its place in the sorted list, and builds the short
 * character lists that titles and details quote.
 */
#include "fontfile/font_issue.h"

#include <algorithm>
#include <functional>

namespace kadrill {

std::optional<FontIssue::Severity> FontIssue::severityFromRawValue(std::int64_t rawValue) {
  switch (rawValue) {
    case 0:
      return Severity::error;
    case 1:
      return Severity::warning;
    case 2:
      return Severity::note;
    default:
      return std::nullopt;
  }
}

// The characters are left out, so findings that differ only there share an id although operator==
// tells them apart.
std::string FontIssue::id() const { return std::to_string(rawValue(severity)) + title + detail; }

void FontIssue::hash(Hasher& hasher) const {
  const std::hash<std::string> text;
  hasher.combine(severity);
  hasher.combine(text(title));
  hasher.combine(text(detail));
  // The count goes in ahead of the items, so the length of the list is part of the hash.
  hasher.combine(characters.size());
  for (const std::string& character : characters) hasher.combine(text(character));
}

std::string FontIssue::shortList(const std::vector<std::string>& items, std::size_t limit) {
  std::string out;
  const std::size_t shown = std::min(limit, items.size());
  for (std::size_t i = 0; i < shown; ++i) {
    if (i > 0) out += " ";
    out += items[i];
  }
  // Five items with a limit of 2 give "a b … (+3)".
  if (items.size() > limit) out += " \u2026 (+" + std::to_string(items.size() - limit) + ")";
  return out;
}

std::string FontIssue::joinedList(const std::vector<std::string>& items) {
  if (items.empty()) return "";
  std::string out = items.front();
  // For three items, i = 1 adds ", b" and i = 2, the last, adds " or c".
  for (std::size_t i = 1; i < items.size(); ++i) out += (i + 1 == items.size() ? " or " : ", ") + items[i];
  return out;
}

void FontIssue::sortIssues(std::vector<FontIssue>& issues) {
  std::stable_sort(issues.begin(), issues.end(),
                   [](const FontIssue& a, const FontIssue& b) { return rawValue(a.severity) < rawValue(b.severity); });
}

}  // namespace kadrill
