#pragma once
// One finding of the pre-export checks: how serious it is, a one-line title, a sentence or two
// saying what to do, and the characters (or character pairs) it is about. The checks themselves
// are in pre_export_checks.h.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/hasher.h"

namespace kadrill {

struct PixelFontDocument;
struct DrawnCharacters;

struct FontIssue {
  // Ordered by raw value: errors first, then warnings, then notes.
  enum class Severity : std::int64_t { error = 0, warning = 1, note = 2 };

  Severity severity = Severity::note;
  std::string title;
  std::string detail;
  std::vector<std::string> characters;

  // 0, 1 and 2 only.
  static std::optional<Severity> severityFromRawValue(std::int64_t rawValue);
  static std::int64_t rawValue(Severity severity) { return static_cast<std::int64_t>(severity); }

  // The severity's raw value in decimal, the title and the detail, run together: two findings
  // that read the same share it.
  std::string id() const;

  friend bool operator==(const FontIssue&, const FontIssue&) = default;
  void hash(Hasher& hasher) const;

  // The first `limit` items joined by single spaces, then " … (+k)" for the k left out.
  static std::string shortList(const std::vector<std::string>& items, std::size_t limit);
  // "", "a", "a or b", "a, b or c".
  static std::string joinedList(const std::vector<std::string>& items);

  // ---- the checks (pre_export_checks.cpp)
  // How a title or detail writes a character key (or a kerning group reference) it quotes; empty
  // writes it as it is. The list of characters a finding is about always holds the keys themselves.
  using KeyText = std::function<std::string(std::string_view)>;
  // Every check in its order, sorted by severity; a font with nothing drawn gives the one error
  // "No glyphs drawn" and nothing else. Never fails and changes nothing.
  static std::vector<FontIssue> findIssues(const PixelFontDocument& document, const KeyText& keyText = {});
  static std::vector<FontIssue> kerningChecks(const PixelFontDocument& document, const DrawnCharacters& drawn, const KeyText& keyText = {});
  static std::vector<FontIssue> spacingChecks(const PixelFontDocument& document, const KeyText& keyText = {});
  static std::vector<FontIssue> outlineCoverageCheck(const PixelFontDocument& document);
  static std::vector<FontIssue> undrawnCharacterChecks(const PixelFontDocument& document, const DrawnCharacters& drawn);
  static std::vector<FontIssue> metadataCheck(const PixelFontDocument& document);
  // Stable: findings of one severity keep their order.
  static void sortIssues(std::vector<FontIssue>& issues);
};

}  // namespace kadrill

template <>
struct std::hash<kadrill::FontIssue> {
  std::size_t operator()(const kadrill::FontIssue& issue) const noexcept {
    kadrill::Hasher hasher;
    issue.hash(hasher);
    return static_cast<std::size_t>(hasher.finalize());
  }
};
