// Glyph navigation, the glyph list's rules and the canvas notice's timer.

#include <gtest/gtest.h>

#include <QString>
#include <thread>

#include "editor/screen/canvas_notice_timer.h"
#include "editor/screen/glyph_list_model.h"
#include "editor/screen/glyph_navigation.h"
#include "editor_test_support.h"
#include "model/character_sections_memo.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

std::vector<std::string> alphabet() {
  std::vector<std::string> order;
  for (char c = 'A'; c <= 'Z'; ++c) order.emplace_back(1, c);
  return order;
}

TEST(GlyphNavigation, NeighboursAndTextsAtTheEdges) {
  struct Case {
    std::vector<std::string> order;
    std::string character;
    std::string previousHelp, nextHelp, position;
  };
  const std::vector<Case> cases = {
      {alphabet(), "B", "Previous glyph: A \u00B7 \u2190", "Next glyph: C \u00B7 \u2192", "2 / 26"},
      {alphabet(), "A", "No previous glyph", "Next glyph: B \u00B7 \u2192", "1 / 26"},
      {alphabet(), "Z", "Previous glyph: Y \u00B7 \u2190", "No next glyph", "26 / 26"},
      // Outside a plain order: it stands after the last entry, counted in.
      {alphabet(), "\u00E9", "Previous glyph: Z \u00B7 \u2190", "No next glyph", "27 / 27"},
      {{"A"}, "A", "No previous glyph", "No next glyph", "1 / 1"},
      // Control and format characters read as code points.
      {{"\x01", "\x02", "\u200D"}, "\x02", "Previous glyph: U+0001 \u00B7 \u2190", "Next glyph: U+200D \u00B7 \u2192", "2 / 3"},
  };
  for (const Case& c : cases) {
    const GlyphNavigation navigation{c.order, c.character};
    EXPECT_EQ(navigation.previousHelp(), c.previousHelp) << c.character;
    EXPECT_EQ(navigation.nextHelp(), c.nextHelp) << c.character;
    EXPECT_EQ(navigation.positionLabel(), c.position) << c.character;
  }
  const GlyphNavigation b{alphabet(), "B"};
  EXPECT_EQ(b.previousAccessibilityLabel(), "Previous glyph: A");
  EXPECT_EQ(b.nextAccessibilityLabel(), "Next glyph: C");
  EXPECT_EQ(b.positionAccessibilityLabel(), "Glyph B, 2 of 26. Jump to a glyph");
  EXPECT_EQ((GlyphNavigation{alphabet(), "A"}.previousAccessibilityLabel()), "No previous glyph");
  EXPECT_EQ(std::string(GlyphNavigation::jumpHelp), "Jump to a glyph \u00B7 Ctrl+G");
  EXPECT_EQ((GlyphNavigation{{"\x1B"}, "\x1B"}.positionAccessibilityLabel()), "Glyph U+001B, 1 of 1. Jump to a glyph");
  // Outside the order, just before C: between B and C, third of 27.
  const GlyphNavigation::Place between = GlyphNavigation::Place::outside(alphabet(), 2, "\u00E7");
  EXPECT_EQ(between.previousHelp(), "Previous glyph: B \u00B7 \u2190");
  EXPECT_EQ(between.nextHelp(), "Next glyph: C \u00B7 \u2192");
  EXPECT_EQ(between.positionAccessibilityLabel(), "Glyph \u00E7, 3 of 27. Jump to a glyph");
}

// Presses the Square tool on the top-left cell without ending the gesture: an unsaved change.
void inkFirstCellUncommitted(GlyphEditorSession& session) {
  const double scale = 0.1;
  const GlyphHitTest hit = session.hitTest(scale);
  const GlyphHitTest::Point centre{
      (static_cast<double>(hit.leadingOverhangUnits + hit.metrics.columnOffsets[0]) + hit.metrics.columnInkWidths[0] / 2.0) * scale,
      (static_cast<double>(hit.metrics.rowOffsets[0]) + hit.metrics.rowInkHeights[0] / 2.0) * scale};
  session.handleDrag(centre, {}, scale);
  session.resetDragState();
}

TEST(GlyphNavigation, StepsCommitOnlyWhenTheyMove) {
  EditorWorld world;
  const auto order = world.font().characterSections();
  auto session = world.open("A");
  inkFirstCellUncommitted(*session);
  ASSERT_FALSE(session->state().grid.isEmpty());
  const auto changes = world.font().modifiedAt;

  // A refused step writes nothing, even with an unsaved change.
  session->stepGlyph(-1);
  EXPECT_EQ(session->state().character, "A");
  EXPECT_FALSE(world.font().glyphs.contains("A"));
  EXPECT_EQ(world.font().modifiedAt, changes);

  session->stepGlyph(+1);
  EXPECT_EQ(session->state().character, "B");
  EXPECT_TRUE(world.font().glyphs.contains("A"));

  // A character the font does not list stands where drawing it would list it: with no glyph of
  // its own listed, after the last entry.
  session->setCharacter("\u00E9");
  session->stepGlyph(+1);
  EXPECT_EQ(session->state().character, "\u00E9");
  session->stepGlyph(-1);
  EXPECT_EQ(session->state().character, order.back().characters.back());
}

// A glyph the font lists for its key alone leaves the list when it is cleared, while it is still
// on screen: it keeps its place and its count, and the arrows step on from there.
TEST(GlyphNavigation, AClearedGlyphListedForItsKeyAloneKeepsItsPlace) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    for (const char* key : {"\u4E00", "\u4E01", "\u4E03"}) font.setGlyph(gridFromRows(8, 10, {"#"}), key);
  });
  auto session = world.open("\u4E01");
  const GlyphNavigation::Place listed = session->navigationPlace();
  ASSERT_EQ(listed.previous, "\u4E00");
  ASSERT_EQ(listed.next, "\u4E03");
  const std::string count = std::to_string(listed.count);
  const std::string middle = std::to_string(listed.position + 1) + " / " + count;
  ASSERT_EQ(listed.positionLabel(), middle);

  session->applyTransform(GlyphAction::clear);
  ASSERT_FALSE(world.font().glyphs.contains("\u4E01"));
  const GlyphNavigation::Place cleared = session->navigationPlace();
  EXPECT_EQ(cleared.positionLabel(), middle);
  EXPECT_EQ(cleared.previous, "\u4E00");
  EXPECT_EQ(cleared.next, "\u4E03");
  session->stepGlyph(-1);
  EXPECT_EQ(session->state().character, "\u4E00");

  // One never drawn stands where drawing it would list it, between its neighbours.
  session->setCharacter("\u4E02");
  EXPECT_EQ(session->navigationPlace().positionLabel(), std::to_string(listed.position + 1) + " / " + count);
  session->stepGlyph(+1);
  EXPECT_EQ(session->state().character, "\u4E03");
}

TEST(GlyphListModel, QueriesAndReturn) {
  PixelFontDocument font("Probe", 8, 10, 2);
  const std::vector<PixelFontDocument::Section> all = *GlyphListModel::sections(font, "");
  ASSERT_EQ(all, font.characterSections());
  std::vector<std::string> order;
  for (const auto& section : all) order.insert(order.end(), section.characters.begin(), section.characters.end());

  // "a" shows A and a, each in its section; Return opens a, although A comes first.
  const std::vector<PixelFontDocument::Section> a = *GlyphListModel::sections(font, "a");
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(a[0].characters, std::vector<std::string>{"A"});
  EXPECT_EQ(a[1].characters, std::vector<std::string>{"a"});
  EXPECT_EQ(GlyphListModel::submitTarget("a", a, order), "a");

  // Two letters match nothing, and Return does nothing.
  const std::vector<PixelFontDocument::Section> ab = *GlyphListModel::sections(font, "ab");
  EXPECT_TRUE(ab.empty());
  EXPECT_EQ(GlyphListModel::submitTarget("ab", ab, order), std::nullopt);

  // A character outside the order opens the first match of the filter.
  const std::vector<PixelFontDocument::Section> shown = {{"Upper", {"\u00C9"}}};
  EXPECT_EQ(GlyphListModel::submitTarget("\u00E9", shown, order), "\u00C9");
  // A space is a query too: nothing in the basic sets contains one.
  EXPECT_TRUE(GlyphListModel::sections(font, " ")->empty());
}

// The glyph list's query as testing every character of the font's sections finds it.
std::vector<PixelFontDocument::Section> testingEach(const PixelFontDocument& font, const std::string& query) {
  std::vector<PixelFontDocument::Section> shown;
  const QString needle = QString::fromStdString(query);
  for (const PixelFontDocument::Section& section : font.characterSections()) {
    PixelFontDocument::Section kept{section.title, {}};
    for (const std::string& c : section.characters)
      if (query.empty() || QString::fromStdString(c).contains(needle, Qt::CaseInsensitive)) kept.characters.push_back(c);
    if (!kept.characters.empty()) shown.push_back(std::move(kept));
  }
  return shown;
}

// Queries for the index: none, one character, letter case, cases that fold apart from their look,
// combining marks, characters outside the basic plane, several characters, a code point's name.
const std::vector<std::string> indexQueries = {
    "",        "a",          "A",          "k",      "K",      "\u212A", "s",       "S",      "\u017F", "\u00DF",
    "ss",      "\u1E9E",     "i",          "I",      "\u0130", "\u0131", "\u03C3",  "\u03C2", "\u03A3", "\u03C9",
    "\u2126",  "\U00010400", "\U00010428", "e",      "E",      "\u0301", "e\u0301", "\u00E9", "\u00C9", "\u00E5",
    "a\u030A", "fi",         "\uFB01",     "\u01C4", "\u01C6", "x",      "xi",      "\u0308", "\u4E00", "\u4E00\u4E01",
    "\u4FFF",  "U+4E00",     "\U0001F600", " ",      "ab"};

// A query tests only the characters its index finds: over characters of many chunks (most of them
// far from the query in the code space), with letter cases that fold apart from their look
// (Kelvin, long s, sharp s, dotted and dotless i, final sigma, Deseret), combining marks and keys
// stored decomposed, each query shows exactly what testing every character shows.
TEST(GlyphListModel, TheIndexShowsWhatTestingEveryCharacterShows) {
  PixelFontDocument font("Probe", 8, 10, 2);
  const PixelGrid ink = gridFromRows(8, 10, {"#"});
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 700; ++scalar) font.setGlyph(ink, Unicode::fromScalar(scalar));
  for (const char* key : {"\u212A", "\u017F", "\u00DF", "\u1E9E", "\u0130", "\u0131", "\u03A3", "\u03C3", "\u03C2", "\u2126",
                          "\U00010400", "\U00010428", "\uFB01", "\u01C5", "e\u0301", "\u00E9", "\u00C5", "\U0001F600"})
    font.glyphs[key] = ink;
  font.customCharacters = "\u00E9\u00E9K\u0301x\u0308";
  font.enabledCharacterSets.insert("greek");
  for (const std::string& query : indexQueries) {
    SCOPED_TRACE(query);
    EXPECT_EQ(*GlyphListModel::sections(font, query), testingEach(font, query));
  }
  // A change copies one chunk of the lists: the index answers for the new state as well.
  PixelFontDocument cleared = font;
  cleared.setGlyph(PixelGrid(8, 10), "\u4E10");
  EXPECT_TRUE(GlyphListModel::sections(cleared, "\u4E10")->empty());
  EXPECT_EQ(GlyphListModel::sections(font, "\u4E10")->size(), 1u);
}

// The index made ahead on another thread, while queries run on this one and reach its chunks
// before it or meanwhile, answers each query as testing every character does.
TEST(GlyphListModel, AnIndexPreparedOnAnotherThreadShowsWhatTestingEveryCharacterShows) {
  PixelFontDocument font("Prepared probe", 8, 10, 2);
  const PixelGrid ink = gridFromRows(8, 10, {"#"});
  for (char32_t scalar = 0x3400; scalar < 0x3400 + 3000; ++scalar) font.setGlyph(ink, Unicode::fromScalar(scalar));
  for (const char* key : {"\u212A", "\u017F", "\u00DF", "\u0130", "\u03A3", "\U00010400", "e\u0301", "\u00C5", "x"}) font.glyphs[key] = ink;
  std::vector<std::vector<PixelFontDocument::Section>> expected;
  for (const std::string& query : indexQueries) expected.push_back(testingEach(font, query));

  const std::shared_ptr<const CharacterSections> sections = CharacterSections::of(font);
  std::thread ahead([sections] { GlyphListModel::prepareQueries(*sections); });
  for (std::size_t i = 0; i < indexQueries.size(); ++i) {
    SCOPED_TRACE(indexQueries[i]);
    EXPECT_EQ(*GlyphListModel::sections(font, indexQueries[i]), expected[i]);
  }
  ahead.join();
  // Made twice, or after every query, it is the same index.
  GlyphListModel::prepareQueries(*sections);
  for (std::size_t i = 0; i < indexQueries.size(); ++i) {
    SCOPED_TRACE(indexQueries[i]);
    EXPECT_EQ(*GlyphListModel::sections(font, indexQueries[i]), expected[i]);
  }
}

TEST(GlyphListModel, DrawnTilesLookAtUprightGlyphsOnly) {
  PixelFontDocument font("Probe", 8, 10, 2);
  font.setGlyph(gridFromRows(8, 10, {"#"}), "a");
  PixelGrid beyond(8, 10);
  beyond.rows[0] = std::uint64_t{1} << 12;
  font.setGlyph(beyond, "b");
  font.setItalicGlyph(gridFromRows(8, 10, {"#"}), "c");
  PixelGrid path(8, 10);
  path.addPath({{0, 0}, {2, 2}}, false, false);
  font.setGlyph(path, "d");

  EXPECT_TRUE(GlyphListModel::isDrawn(font, "a"));
  EXPECT_FALSE(GlyphListModel::isDrawn(font, "b"));
  EXPECT_FALSE(GlyphListModel::isDrawn(font, "c"));
  EXPECT_TRUE(GlyphListModel::isDrawn(font, "d"));
  EXPECT_FALSE(GlyphListModel::isDrawn(font, "e"));
  EXPECT_EQ(GlyphListModel::tileAccessibilityLabel("a", true), "Glyph a");
  EXPECT_EQ(GlyphListModel::tileAccessibilityLabel("b", false), "Glyph b, empty");
}

TEST(CanvasNoticeTimer, TheLatestNoticeStaysTwoSeconds) {
  EditorWorld world;
  auto session = world.open("a");
  CanvasNoticeTimer timer(world.scheduler, [&] { session->clearCanvasNotice(); });
  const auto follow = [&] { timer.follow(session->state().canvasNoticeToken, session->state().canvasNotice.has_value()); };

  session->showCanvasNotice("First", {});
  follow();
  world.scheduler.advance(1.5);
  session->showCanvasNotice("Second", {});
  follow();
  world.scheduler.advance(1.0);  // 2.5 s after the first
  EXPECT_EQ(session->state().canvasNotice, "Second");
  world.scheduler.advance(0.99);
  EXPECT_EQ(session->state().canvasNotice, "Second");
  world.scheduler.advance(0.02);  // 3.5 s after the first, 2 s after the second
  EXPECT_EQ(session->state().canvasNotice, std::nullopt);
  EXPECT_FALSE(timer.isWaiting());

  // Following the same token again does not restart the wait.
  session->showCanvasNotice("Third", {});
  follow();
  world.scheduler.advance(1.9);
  follow();
  world.scheduler.advance(0.2);
  EXPECT_EQ(session->state().canvasNotice, std::nullopt);

  // A tool change clears a notice at once; the pending wait then finds nothing to clear.
  session->showCanvasNotice("Fourth", {});
  follow();
  world.tools.setTool(EditorTool::cut);
  EXPECT_EQ(session->state().canvasNotice, std::nullopt);
  session->showCanvasNotice("Fifth", {});
  timer.cancel();  // the screen went away
  world.scheduler.advance(3);
  EXPECT_EQ(session->state().canvasNotice, "Fifth");
}

}  // namespace
}  // namespace kadrill
