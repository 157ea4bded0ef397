/*
 * Checks the findings reported for a font document before export: their severity, wording,
 * attached characters and order. A table of cases supplies most of the input. Each case edits a
 * fresh copy of one document that has nothing to report, and the resulting list must match the
 * expected one field by field. The same table runs once in the default locale and once in a German
 * one, so number formatting is covered too. The remaining tests exercise sorting, the set of drawn
 * characters, list wording and issue identity directly.
 */
#include "fontfile/pre_export_checks.h"

#include <gtest/gtest.h>

#include <clocale>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "../support/german_locale.h"
#include "../support/test_grids.h"
#include "font_build_support.h"

using namespace kadrill;
using kadrill::testing::gridFrom;

namespace {

using Severity = FontIssue::Severity;

using kadrill::test_support::GermanLocale;

// A 5 × 7 glyph with ink in the middle columns only.
PixelGrid narrowGlyph() { return gridFrom({".....", ".###.", ".#.#.", ".###.", ".#.#.", ".#.#.", "....."}); }
// A 5 × 7 glyph whose ink spans every column.
PixelGrid fullWidthGlyph() { return gridFrom({".....", "#...#", "##.##", "#.#.#", "#...#", "#...#", "....."}); }

// Nothing to report: A, V, o and n drawn, spacing set, naming texts filled in, no outline.
PixelFontDocument cleanDocument() {
  // Every case starts here, so anything left incomplete would add a finding to all of them. Only
  // A, V, o and n are drawn; the kerning cases count on letters such as W, x and q being undrawn.
  // The grid is 5 columns by 7 rows, and glyphs set later have to match it.
  PixelFontDocument document("Checks", 5, 7, 1);
  for (const char* key : {"A", "V", "o", "n"}) document.setGlyph(narrowGlyph(), key);
  document.designer = "Ada";
  document.license = "OFL";
  document.copyrightNotice = "(c) Ada";
  return document;
}

using test::group;

// Leaving out the characters is itself an expectation: the comparison covers that field, so the
// finding must then carry an empty list.
FontIssue warning(std::string title, std::string detail, std::vector<std::string> characters = {}) {
  return {Severity::warning, std::move(title), std::move(detail), std::move(characters)};
}
FontIssue note(std::string title, std::string detail, std::vector<std::string> characters = {}) {
  return {Severity::note, std::move(title), std::move(detail), std::move(characters)};
}

const FontIssue noGlyphsIssue{Severity::error, "No glyphs drawn", "The export needs at least one drawn character.", {}};
// Begins with the full stop because the list of pairs comes right before it.
const std::string pairsDetailEnd = ". Draw the characters or remove the pairs.";
const std::string fallbackDetail = "Undrawn characters fall back to another font when typed.";
const std::string metadataDetail = "Font managers show these, and anyone receiving the file has nothing else to go on.";
const std::string capDetailStart = "The pixel coverage limits the stroke to ";
const std::string capDetailEnd = " cells. Raise the coverage or lower the outline.";

// `change` edits the clean document in place, and `expected` is the complete result in report
// order, so an extra finding fails the case as much as a missing one.
struct Case {
  const char* name;
  std::function<void(PixelFontDocument&)> change;
  std::vector<FontIssue> expected;
};

std::vector<Case> cases() {
  return {
      {"a clean font has nothing to report", [](PixelFontDocument&) {}, {}},

      // ---- nothing drawn stops every other check
      {"no glyph at all",
       [](PixelFontDocument& d) {
         // With a glyph drawn, the missing designer would give a note and the zero space width a
         // warning. Neither may appear beside the error.
         d.glyphs.clear();
         d.designer.clear();
         d.spaceWidth = 0;
       },
       {noGlyphsIssue}},
      {"only empty grids and a drawn key of two characters",
       [](PixelFontDocument& d) {
         // Neither glyph counts as drawn: "A" has a grid without ink, and "fi" has ink but is two
         // characters long. The remaining edits would each cause a finding of their own if the
         // checks went on.
         d.glyphs.clear();
         d.glyphs["A"] = PixelGrid(5, 7);
         d.glyphs["fi"] = narrowGlyph();
         d.kerningQuarters["AV"] = -2;
         d.kerningGroups.push_back(group("empty", ""));
         d.spaceWidth = 0;
         d.outlineWidth = 0.5;
         d.license.clear();
       },
       {noGlyphsIssue}},
      {"an italic glyph alone is not drawn",
       [](PixelFontDocument& d) {
         // Only the upright glyphs decide whether anything is drawn.
         d.glyphs.clear();
         d.italicGlyphs["A"] = narrowGlyph();
       },
       {noGlyphsIssue}},

      // ---- kerning
      {"a pair with one undrawn side",
       [](PixelFontDocument& d) {
         // AV has both sides drawn and must stay out of the count, which is therefore 1 and not 2.
         d.kerningQuarters["AV"] = -2;
         d.kerningQuarters["AW"] = -3;
       },
       {warning("1 kerning pair on undrawn characters", "These pairs have no effect: AW" + pairsDetailEnd, {"AW"})}},
      {"ten pairs on undrawn characters list eight and count the rest",
       [](PixelFontDocument& d) {
         // A is drawn and b to k are not, so all ten pairs count. The text stops after eight and
         // adds 10 - 8 = 2 as "(+2)", while the attached characters keep all ten.
         for (const char* right : {"b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}) d.kerningQuarters[std::string("A") + right] = 1;
       },
       {warning("10 kerning pairs on undrawn characters",
                "These pairs have no effect: Ab Ac Ad Ae Af Ag Ah Ai \u2026 (+2)" + pairsDetailEnd,
                {"Ab", "Ac", "Ad", "Ae", "Af", "Ag", "Ah", "Ai", "Aj", "Ak"})}},
      {"a pair is found drawn by canonical equivalence",
       [](PixelFontDocument& d) {
         d.setGlyph(narrowGlyph(), "\xC3\x89");  // É composed
         // The key holds three code points but two characters, so it has to be split after the
         // combining accent. The literal is in two pieces because a hex escape takes in every hex
         // digit that follows, and "A" would otherwise become part of \x81.
         d.kerningQuarters
             ["E\xCC\x81"
              "A"] = -1;  // É decomposed, then A
       },
       {}},
      {"groups: empty, one undrawn member, two undrawn members, all drawn",
       [](PixelFontDocument& d) {
         // Findings follow the order of the groups. Only the undrawn members are named, so the A
         // in "yAz" is left out, and "fine" gives nothing.
         d.kerningGroups = {group("empty", ""), group("one", "Ax"), group("two", "yAz", KerningSide::left), group("fine", "AV")};
       },
       {warning("Kerning group @empty is empty", "An empty group matches nothing \u2014 every pair pointing at it is inert."),
        warning("Kerning group @one contains undrawn characters", "x is not drawn and drop out of the group.", {"x"}),
        warning("Kerning group @two contains undrawn characters", "y z are not drawn and drop out of the group.", {"y", "z"})}},
      {"class pairs that point at a missing group",
       [](PixelFontDocument& d) {
         // Only the first and last pairs name a group that does not exist. The detail lists both
         // sides of each, in pair order, which is why the plain letters o and x appear among the
         // groups.
         d.kerningGroups = {group("round", "on")};
         d.kerningClassPairs = {{"@caps", "o", -2}, {"A", "o", -1}, {"@round", "@round", 1}, {"x", "@gone", 3}};
       },
       {warning("2 kerning pairs point at a missing group", "Groups referenced here no longer exist: @caps o x @gone.")}},
      {"one class pair at a missing group, a plain class pair of undrawn letters ignored",
       [](PixelFontDocument& d) {
         d.kerningClassPairs = {{"@caps", "o", -2}, {"Q", "q", -1}};
       },
       {warning("1 kerning pair points at a missing group", "Groups referenced here no longer exist: @caps o.")}},

      // ---- spacing
      {"a proportional font without a space width",
       [](PixelFontDocument& d) { d.spaceWidth = 0; },
       {warning("The space has no width", "Words will run into each other. Set a space width in the metrics.")}},
      {"a monospaced font needs no space width",
       [](PixelFontDocument& d) {
         // The narrow glyphs leave both outer columns empty, so turning on the fixed advance does
         // not bring up the full-width warning instead.
         d.spaceWidth = 0;
         d.monospaced = true;
       },
       {}},
      {"monospaced without tracking: full-width glyphs in scalar order",
       [](PixelFontDocument& d) {
         d.monospaced = true;
         d.trackingQuarters = 0;
         // W is set before M on purpose: the result must be ordered by code point, M (0x4D) before
         // W (0x57), not by insertion.
         d.setGlyph(fullWidthGlyph(), "W");
         d.setGlyph(fullWidthGlyph(), "M");
       },
       {warning("2 glyphs fill the full width", "With a fixed advance and no cell spacing these touch their neighbours: M W.",
                {"M", "W"})}},
      {"one full-width glyph",
       [](PixelFontDocument& d) {
         d.monospaced = true;
         // Negative tracking is treated like zero; the next case shows that a single quarter is
         // enough to silence the warning.
         d.trackingQuarters = -1;
         d.setGlyph(fullWidthGlyph(), "M");
       },
       {warning("1 glyph fills the full width", "With a fixed advance and no cell spacing these touch their neighbours: M.", {"M"})}},
      {"tracking keeps full-width glyphs apart",
       [](PixelFontDocument& d) {
         d.monospaced = true;
         d.trackingQuarters = 1;
         d.setGlyph(fullWidthGlyph(), "M");
       },
       {}},
      {"a proportional font never reports full-width glyphs",
       [](PixelFontDocument& d) {
         d.trackingQuarters = 0;
         d.setGlyph(fullWidthGlyph(), "M");
       },
       {}},

      // ---- outline cap, written the same in every locale
      {"tiny coverage caps at 0.045",
       [](PixelFontDocument& d) {
         // The outline cases fit a cap of 0.45 times the coverage, held between 0.045 and 0.4.
         // Here 0.45 × 0.05 = 0.0225 is raised to 0.045, just below the width of 0.05, and the
         // text shows it as 0.04.
         d.pixelCoverage = 0.05;
         d.outlineWidth = 0.05;
       },
       {note("The outline is capped", capDetailStart + "0.04" + capDetailEnd)}},
      {"large coverage caps at 0.4",
       [](PixelFontDocument& d) {
         // 0.45 × 2.0 = 0.9 is held at 0.4, written without a trailing zero.
         d.pixelCoverage = 2.0;
         d.outlineWidth = 0.5;
       },
       {note("The outline is capped", capDetailStart + "0.4" + capDetailEnd)}},
      {"coverage 0.8 caps at 0.36",
       [](PixelFontDocument& d) {
         // 0.45 × 0.8 = 0.36 lies between the limits, so the coverage alone sets the cap.
         d.pixelCoverage = 0.8;
         d.outlineWidth = 0.4;
       },
       {note("The outline is capped", capDetailStart + "0.36" + capDetailEnd)}},
      {"two fraction digits at most",
       [](PixelFontDocument& d) {
         // 0.45 × 0.65 = 0.2925, which the text shortens to 0.29.
         d.pixelCoverage = 0.65;
         d.outlineWidth = 0.3;
       },
       {note("The outline is capped", capDetailStart + "0.29" + capDetailEnd)}},
      {"a width equal to the cap passes",
       [](PixelFontDocument& d) {
         // The cap is 0.4 again, and only a width above it is reported.
         d.pixelCoverage = 1.0;
         d.outlineWidth = 0.4;
       },
       {}},

      // ---- character sets
      {"partly drawn sets in set order, a fully drawn set silent",
       [](PixelFontDocument& d) {
         // The sets are enabled in a different order from the expected notes: Greek comes before
         // the symbols whatever order the document lists them in.
         d.enabledCharacterSets = {"symbols", "latinAccents", "greek"};
         for (const std::string& c : characterSetGroupCharacters(CharacterSetGroup::latinAccents)) d.setGlyph(narrowGlyph(), c);
         const std::vector<std::string>& symbols = characterSetGroupCharacters(CharacterSetGroup::symbols);
         // Starting at 1 leaves just the first symbol, the euro sign, undrawn: 1 of 33.
         for (std::size_t i = 1; i < symbols.size(); ++i) d.setGlyph(narrowGlyph(), symbols[i]);
         // Alpha is the first Greek entry, so the other 48 are the expected characters. That list
         // takes begin() and end() from two separate calls, which works only while the function
         // returns a reference to the same vector.
         d.setGlyph(narrowGlyph(), "\xCE\x91");  // Α
       },
       {note("Greek: 48 of 49 not drawn", fallbackDetail,
             std::vector<std::string>(characterSetGroupCharacters(CharacterSetGroup::greek).begin() + 1,
                                      characterSetGroupCharacters(CharacterSetGroup::greek).end())),
        note("Currency & math: 1 of 33 not drawn", fallbackDetail, {"\xE2\x82\xAC"})}},

      // ---- naming texts
      {"all three missing",
       [](PixelFontDocument& d) { d.designer = d.license = d.copyrightNotice = ""; },
       {note("No designer, license or copyright set", metadataDetail)}},
      {"a designer of one space counts as set",
       [](PixelFontDocument& d) { d.designer = " ", d.license = d.copyrightNotice = ""; },
       {note("No license or copyright set", metadataDetail)}},
      {"only the licence missing", [](PixelFontDocument& d) { d.license.clear(); }, {note("No license set", metadataDetail)}},

      // ---- order: warnings first in check order, then notes in check order
      {"every check at once",
       [](PixelFontDocument& d) {
         d.designer.clear();
         d.enabledCharacterSets = {"cyrillic"};
         d.pixelCoverage = 2.0;
         d.outlineWidth = 0.5;
         d.spaceWidth = 0;
         d.kerningGroups = {group("g", "q")};
         d.kerningQuarters["Vq"] = 1;
       },
       {warning("1 kerning pair on undrawn characters", "These pairs have no effect: Vq" + pairsDetailEnd, {"Vq"}),
        warning("Kerning group @g contains undrawn characters", "q is not drawn and drop out of the group.", {"q"}),
        warning("The space has no width", "Words will run into each other. Set a space width in the metrics."),
        note("The outline is capped", capDetailStart + "0.4" + capDetailEnd),
        note("Cyrillic: 66 of 66 not drawn", fallbackDetail, characterSetGroupCharacters(CharacterSetGroup::cyrillic)),
        note("No designer set", metadataDetail)}},
  };
}

void expectCases() {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    PixelFontDocument document = cleanDocument();
    c.change(document);
    const std::vector<FontIssue> found = FontIssue::findIssues(document);
    // The fatal check keeps the loop below from indexing past the shorter list. It also returns
    // from this function, so the cases after a wrong count do not run.
    ASSERT_EQ(found.size(), c.expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].severity, c.expected[i].severity) << i;
      EXPECT_EQ(found[i].title, c.expected[i].title) << i;
      EXPECT_EQ(found[i].detail, c.expected[i].detail) << i;
      EXPECT_EQ(found[i].characters, c.expected[i].characters) << i;
    }
  }
}

}  // namespace

TEST(PreExportChecks, TextsAndOrderOfEveryFinding) { expectCases(); }

TEST(PreExportChecks, TextsAndOrderUnderAGermanLocale) {
  // Must exist before the cases run and stay alive until they finish. German writes a decimal
  // comma, so a cap formatted through the locale would read "0,4" and fail. Without the check that
  // the locale is active, the test could pass without proving anything.
  GermanLocale german;
  ASSERT_TRUE(german.active()) << "de_DE.UTF-8 is not installed";
  expectCases();
}

TEST(PreExportChecks, SortKeepsTheOrderWithinEachSeverity) {
  // The severities are interleaved, with two of each, so a sort that is not stable could swap the
  // members of a pair.
  std::vector<FontIssue> issues = {note("n1", ""), warning("w1", ""), {Severity::error, "e1", "", {}},
                                   note("n2", ""), warning("w2", ""), {Severity::error, "e2", "", {}}};
  FontIssue::sortIssues(issues);
  std::vector<std::string> titles;
  for (const FontIssue& issue : issues) titles.push_back(issue.title);
  EXPECT_EQ(titles, (std::vector<std::string>{"e1", "e2", "w1", "w2", "n1", "n2"}));
}

TEST(PreExportChecks, DrawnCharactersAscendByScalarAndKeepTheStoredKeys) {
  PixelFontDocument document("Drawn", 5, 7, 1);
  // Written straight into the map so that the key stays U+212B, which is canonically equivalent to
  // Å (U+00C5). The key list must return the stored form, while the lookup below must accept the
  // other one.
  document.glyphs["\xE2\x84\xAB"] = narrowGlyph();  // the Ångström sign, stored as given
  document.glyphs["b"] = narrowGlyph();
  document.glyphs["B"] = narrowGlyph();
  // An empty grid and a key of two characters, both of which must be missing from the result.
  document.glyphs["c"] = PixelGrid(5, 7);
  document.glyphs["ch"] = narrowGlyph();
  const DrawnCharacters drawn = DrawnCharacters::of(document);
  EXPECT_EQ(drawn.keys, (std::vector<std::string>{"B", "b", "\xE2\x84\xAB"}));
  EXPECT_TRUE(drawn.contains("\xC3\x85"));  // Å, the character the sign stands for
  EXPECT_FALSE(drawn.contains("c"));
}

TEST(FontIssue, ShortAndJoinedLists) {
  const std::vector<std::string> nine = {"1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // The remainder is added only beyond the limit: nine entries give "(+1)", exactly eight give
  // none.
  EXPECT_EQ(FontIssue::shortList(nine, 8), "1 2 3 4 5 6 7 8 \u2026 (+1)");
  EXPECT_EQ(FontIssue::shortList({nine.begin(), nine.begin() + 8}, 8), "1 2 3 4 5 6 7 8");
  EXPECT_EQ(FontIssue::shortList({}, 8), "");
  EXPECT_EQ(FontIssue::joinedList({}), "");
  EXPECT_EQ(FontIssue::joinedList({"a"}), "a");
  EXPECT_EQ(FontIssue::joinedList({"a", "b"}), "a or b");
  EXPECT_EQ(FontIssue::joinedList({"a", "b", "c"}), "a, b or c");
}

TEST(FontIssue, SeverityIdentityAndEquality) {
  EXPECT_EQ(FontIssue::severityFromRawValue(0), Severity::error);
  EXPECT_EQ(FontIssue::severityFromRawValue(1), Severity::warning);
  EXPECT_EQ(FontIssue::severityFromRawValue(2), Severity::note);
  EXPECT_FALSE(FontIssue::severityFromRawValue(3).has_value());
  EXPECT_FALSE(FontIssue::severityFromRawValue(-1).has_value());

  const FontIssue a = warning("Title", "Detail.", {"A"});
  const FontIssue b = warning("Title", "Detail.", {"B"});
  // The id is the severity's raw value followed by title and detail. The characters are not part
  // of it, so two issues can share an id and still be unequal.
  EXPECT_EQ(a.id(), "1TitleDetail.");
  EXPECT_EQ(a.id(), b.id());
  EXPECT_NE(a, b);
  EXPECT_EQ(a, warning("Title", "Detail.", {"A"}));
  EXPECT_NE(a, note("Title", "Detail.", {"A"}));
  // The third element equals the first and is dropped, while a and b both stay although their ids
  // match. Membership therefore follows equality, not the id.
  const std::unordered_set<FontIssue> set = {a, b, warning("Title", "Detail.", {"A"})};
  EXPECT_EQ(set.size(), 2u);
}
