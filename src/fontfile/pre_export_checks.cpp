/*
 * Turns a document into an ordered list of findings to show before an export. findIssues collects
 * the drawn characters first and, when there are none, returns a single error without running
 * anything else. Otherwise five independent checks each return their own findings, which are
 * joined and then handed to sortIssues. The checks share only what they read: the document, the
 * drawn characters and the optional keyText callback. That callback changes how keys are worded in
 * the detail text, while the characters attached to a finding stay the raw keys.
 */
#include "fontfile/pre_export_checks.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "model/character_key.h"
#include "platform/numbers.h"

namespace kadrill {

namespace {

// Shortens only the wording of a finding; the counts in the titles and the attached characters
// still cover the whole list.
constexpr std::size_t listLimit = 8;

// A cap in cells with at most two fraction digits, none when it is whole: 0.4, 0.29, 1.
std::string capText(double cells) {
  // Two fixed digits guarantee a decimal point, which stops the loop below from eating zeros of
  // the whole part: 10.00 becomes "10." and then "10".
  std::string text = Numbers::format("%.2f", cells);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

// The characters are copied: callers build the texts from the same list in the same call, and
// the order in which arguments are evaluated is not fixed.
FontIssue warning(std::string title, std::string detail, const std::vector<std::string>& characters = {}) {
  return FontIssue{FontIssue::Severity::warning, std::move(title), std::move(detail), characters};
}

FontIssue note(std::string title, std::string detail, const std::vector<std::string>& characters = {}) {
  return FontIssue{FontIssue::Severity::note, std::move(title), std::move(detail), characters};
}

// keyText may be unset; the key is then shown as stored.
std::string written(const FontIssue::KeyText& keyText, std::string_view key) { return keyText ? keyText(key) : std::string(key); }

// The first items of the list as a finding's text writes them (see FontIssue::shortList).
std::string shortKeyList(const std::vector<std::string>& keys, const FontIssue::KeyText& keyText) {
  // Both paths hand over the full list, not just the first eight items, and leave the cutting to
  // shortList.
  if (!keyText) return FontIssue::shortList(keys, listLimit);
  std::vector<std::string> shown;
  for (const std::string& key : keys) shown.push_back(keyText(key));
  return FontIssue::shortList(shown, listLimit);
}

}  // namespace

// Keys for which characterMapScalar gives nothing are left out. The others are paired with their
// scalar for sorting, and the scalar is dropped again at the end.
DrawnCharacters DrawnCharacters::of(const PixelFontDocument& document) {
  std::vector<std::pair<char32_t, std::string>> entries;
  for (const auto& [key, grid] : document.glyphs) {
    if (const auto scalar = CharacterKey::characterMapScalar(key, grid)) entries.emplace_back(*scalar, key);
  }
  // Stable, so two keys with the same scalar keep the order they have in document.glyphs.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  DrawnCharacters drawn;
  for (auto& [scalar, key] : entries) {
    // The set must take its copy before the next line moves the key away.
    drawn.set.insert(key);
    drawn.keys.push_back(std::move(key));
  }
  return drawn;
}

std::vector<FontIssue> FontIssue::findIssues(const PixelFontDocument& document, const KeyText& keyText) {
  const DrawnCharacters drawn = DrawnCharacters::of(document);
  // Stopping here keeps the list short: with nothing drawn, every plain kerning pair and every
  // character of the enabled sets would be reported as well.
  if (drawn.empty()) return {FontIssue{Severity::error, "No glyphs drawn", "The export needs at least one drawn character.", {}}};

  std::vector<FontIssue> issues;
  // The elements of a braced list are const, so found is a copy, and the move below empties only
  // that copy.
  for (std::vector<FontIssue> found : {kerningChecks(document, drawn, keyText), spacingChecks(document, keyText),
                                       outlineCoverageCheck(document), undrawnCharacterChecks(document, drawn), metadataCheck(document)}) {
    issues.insert(issues.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  }
  sortIssues(issues);
  return issues;
}

// Runs four passes: plain pairs, group members, class pairs naming a missing group, and class
// pairs with a group on the wrong side. The group pass gives one finding per affected group, the
// others one finding for all their pairs together.
std::vector<FontIssue> FontIssue::kerningChecks(const PixelFontDocument& document, const DrawnCharacters& drawn, const KeyText& keyText) {
  std::vector<FontIssue> issues;

  // Plain pairs whose characters are not both drawn never reach the font.
  std::vector<std::string> inertPairs;
  // Runs parallel to inertPairs: this list holds the worded form for the detail text, the other
  // the raw keys attached to the finding.
  std::vector<std::string> inertTexts;
  for (const KerningPair& pair : document.kerningPairs()) {
    // One undrawn side is enough to make the pair inert.
    if (!drawn.contains(pair.left) || !drawn.contains(pair.right)) {
      inertPairs.push_back(pair.left + pair.right);
      inertTexts.push_back(written(keyText, pair.left) + written(keyText, pair.right));
    }
  }
  if (!inertPairs.empty()) {
    const std::size_t n = inertPairs.size();
    // inertTexts has already been through written, so plain shortList is used; shortKeyList would
    // apply keyText a second time.
    issues.push_back(warning(
        std::to_string(n) + " kerning " + (n == 1 ? "pair" : "pairs") + " on undrawn characters",
        "These pairs have no effect: " + shortList(inertTexts, listLimit) + ". Draw the characters or remove the pairs.", inertPairs));
  }

  for (const KerningGroup& group : document.kerningGroups) {
    const std::vector<std::string> members = group.memberList();
    if (members.empty()) {
      issues.push_back(warning("Kerning group @" + group.name + " is empty",
                               "An empty group matches nothing \u2014 every pair pointing at it is inert."));
      continue;
    }
    std::vector<std::string> undrawn;
    for (const std::string& member : members) {
      if (!drawn.contains(member)) undrawn.push_back(member);
    }
    if (undrawn.empty()) continue;
    issues.push_back(warning(
        "Kerning group @" + group.name + " contains undrawn characters",
        shortKeyList(undrawn, keyText) + " " + (undrawn.size() == 1 ? "is" : "are") + " not drawn and drop out of the group.", undrawn));
  }

  // Class pairs whose "@" side names no group any more.
  TextSet references;
  // Stored with the leading "@", as the pairs write it, so that a side can be looked up unchanged.
  for (const KerningGroup& group : document.kerningGroups) references.insert("@" + group.name);
  const auto dangling = [&](const std::string& side) { return side.starts_with("@") && references.count(side) == 0; };
  std::vector<std::string> broken;
  for (const KerningClassPair& pair : document.kerningClassPairs) {
    // A pair is listed once even when both sides are dangling, so the count below is of pairs, not
    // sides.
    if (dangling(pair.left) || dangling(pair.right)) broken.push_back(written(keyText, pair.left) + " " + written(keyText, pair.right));
  }
  if (!broken.empty()) {
    const std::size_t n = broken.size();
    issues.push_back(warning(std::to_string(n) + " kerning " + (n == 1 ? "pair points" : "pairs point") + " at a missing group",
                             "Groups referenced here no longer exist: " + shortList(broken, listLimit) + "."));
  }

  // Class pairs that put a group on a side it is not kept for: the font passes them over.
  std::vector<std::string> misplaced;
  for (const KerningClassPair& pair : document.kerningClassPairs) {
    // A pair of zero quarters moves nothing, so a misplaced group makes no difference to it.
    if (pair.quarters == 0) continue;
    if (const auto found = document.misplacedKerningGroup(pair.left, pair.right)) {
      misplaced.push_back(written(keyText, pair.left) + " " + written(keyText, pair.right) + " (" + found->group.reference() +
                          " is kept for the " + std::string(kerningSideName(found->group.side)) + " side)");
    }
  }
  if (!misplaced.empty()) {
    const std::size_t n = misplaced.size();
    issues.push_back(
        warning(std::to_string(n) + " kerning " + (n == 1 ? "pair uses" : "pairs use") + " a group on a side it is not kept for",
                "These pairs have no effect: " + shortList(misplaced, listLimit) + "."));
  }
  return issues;
}

std::vector<FontIssue> FontIssue::spacingChecks(const PixelFontDocument& document, const KeyText& keyText) {
  std::vector<FontIssue> issues;
  // A monospaced document has a fixed advance, so its space width is not checked.
  if (document.spaceWidth <= 0 && !document.monospaced) {
    issues.push_back(warning("The space has no width", "Words will run into each other. Set a space width in the metrics."));
  }
  // Positive tracking already puts a gap between neighbours; only zero or negative tracking lets
  // full-width glyphs touch.
  if (document.monospaced && document.trackingQuarters <= 0) {
    std::vector<std::string> fullWidth;
    for (const std::string& key : DrawnCharacters::of(document).keys) {
      // The keys come unchanged from document.glyphs, so at() finds each of them.
      const std::optional<InkBounds> bounds = document.glyphs.at(key).inkBounds();
      // The bounds are inclusive: on a grid 8 cells wide the ink must reach from column 0 to
      // column 7. A glyph that touches one edge only is not listed, nor is one without ink.
      if (bounds && bounds->minX == 0 && bounds->maxX == document.gridWidth - 1) fullWidth.push_back(key);
    }
    if (!fullWidth.empty()) {
      const std::size_t n = fullWidth.size();
      issues.push_back(warning(
          std::to_string(n) + " " + (n == 1 ? "glyph fills" : "glyphs fill") + " the full width",
          "With a fixed advance and no cell spacing these touch their neighbours: " + shortKeyList(fullWidth, keyText) + ".", fullWidth));
    }
  }
  return issues;
}

std::vector<FontIssue> FontIssue::outlineCoverageCheck(const PixelFontDocument& document) {
  // Written as a negation so that a NaN width also ends the check here.
  if (!(document.outlineWidth > 0)) return {};
  // The two branches meet at coverage 0.1, where 0.1 * 0.45 is 0.045. Coverage 0.5 gives 0.225,
  // and from about 0.89 upwards the limit of 0.4 takes over.
  const double cap = document.pixelCoverage <= 0.1 ? 0.045 : std::min(document.pixelCoverage * 0.45, 0.4);
  // An outline exactly at the cap is not cut and gives no note.
  if (!(document.outlineWidth > cap)) return {};
  return {note("The outline is capped",
               "The pixel coverage limits the stroke to " + capText(cap) + " cells. Raise the coverage or lower the outline.")};
}

// Gives one note per enabled set with gaps, so a character that belongs to two such sets is
// reported in both.
std::vector<FontIssue> FontIssue::undrawnCharacterChecks(const PixelFontDocument& document, const DrawnCharacters& drawn) {
  std::vector<FontIssue> issues;
  for (CharacterSetGroup group : document.enabledGroups()) {
    const std::vector<std::string>& characters = characterSetGroupCharacters(group);
    std::vector<std::string> undrawn;
    for (const std::string& character : characters) {
      if (!drawn.contains(character)) undrawn.push_back(character);
    }
    if (undrawn.empty()) continue;
    issues.push_back(note(std::string(characterSetGroupTitle(group)) + ": " + std::to_string(undrawn.size()) + " of " +
                              std::to_string(characters.size()) + " not drawn",
                          "Undrawn characters fall back to another font when typed.", undrawn));
  }
  return issues;
}

// Gathers all empty fields into one note, so a document without any of the three texts still gives
// a single finding.
std::vector<FontIssue> FontIssue::metadataCheck(const PixelFontDocument& document) {
  std::vector<std::string> missing;
  if (document.designer.empty()) missing.push_back("designer");
  if (document.license.empty()) missing.push_back("license");
  if (document.copyrightNotice.empty()) missing.push_back("copyright");
  if (missing.empty()) return {};
  return {note("No " + joinedList(missing) + " set", "Font managers show these, and anyone receiving the file has nothing else to go on.")};
}

}  // namespace kadrill
