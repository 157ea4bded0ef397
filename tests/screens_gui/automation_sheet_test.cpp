// The automation screen on a real library store: the reports of its actions, what each action
// writes (upright glyphs only), the one level of undo and the date an undo carries, and its two
// presentations.

#include "screens/automation/automation_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "font_detail_test_support.h"
#include "support/accessibility_events.h"
#include "render_widgets/text_view_widgets.h"
#include "ui/form_kit.h"

using namespace kadrill;
using namespace kadrill::test_support;

namespace {

// A fatal assertion leaves only this helper, not the test that called it: after a failed check the
// test goes on without the click. Such assertions also need a function that returns void.
void press(QPushButton* button) {
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->isVisible()) << button->text().toStdString();
  QTest::mouseClick(button, Qt::LeftButton);
}

std::string report(const AutomationSheet& sheet) {
  EXPECT_TRUE(sheet.undoSection()->isVisible());
  EXPECT_EQ(sheet.reportLabel()->text().toStdString(), sheet.controller().lastAction().value_or("<none>"));
  return sheet.reportLabel()->text().toStdString();
}

// The document with the date left out: what sync and the eye compare.
PixelFontDocument content(PixelFontDocument font) {
  font.modifiedAt = Date{};
  font.revision = 0;  // an undo is a change of its own, counted after what it undoes
  return font;
}

// Splits by grapheme, so "ÄÖÜ" gives three entries although each letter takes several bytes.
std::vector<std::string> letters(const char* text) { return Unicode::graphemes(text); }

}  // namespace

TEST(AutomationReport, PartsFollowInTheirOrderAndOnlyWhenNotEmpty) {
  using Report = FontAutomation::AccentReport;
  struct Case {
    Report report;
    const char* text;
  };
  // Empty lists leave no trace in the text: the first case has nothing in noRoom, so its report
  // ends after the two letters without a base.
  const Case cases[] = {
      {Report{.derived = letters("ÄÖÜ"), .alreadyDrawn = letters("ä"), .noRoom = {}, .noBase = letters("öü")},
       "3 derived · 1 already drawn · 2 without a base letter"},
      {Report{.derived = {}, .alreadyDrawn = {}, .noRoom = letters("ÅÂ"), .noBase = {}},
       "2 need more room above — raise the grid height in Font Settings"},
      // "without a base letter" comes before "need more room", whatever order the lists are kept in.
      {Report{.derived = letters("Á"), .alreadyDrawn = letters("É"), .noRoom = letters("Í"), .noBase = letters("Ó")},
       "1 derived · 1 already drawn · 1 without a base letter · 1 need more room above — raise the grid height in Font Settings"},
  };
  for (const Case& c : cases) EXPECT_EQ(AutomationController::accentReport(c.report), c.text);
  EXPECT_EQ(AutomationController::applyReport(GlyphAction::removeIsolated), "“Tidy up” applied to all glyphs");
}

TEST(AutomationSheetView, DerivingAccentsReportsWhereEveryLetterWentAndWritesTheLettersItMade) {
  struct Case {
    const char* name;
    const char* drawn;
    bool overwrite;
    const char* report;
  };
  // The counts of each case add up to the same 48. A and a are the base of 12 letters: with Ä kept
  // that is 11 + 1 + 36, and with Ä overwritten 12 + 36.
  const Case cases[] = {
      // Seven accents over 6 + 12 + 10 + 10 + 6 + 2 + 2 base letters.
      {"empty font", "", false, "48 without a base letter"},
      {"A, a and a drawn Ä kept", "AaÄ", false, "11 derived · 1 already drawn · 36 without a base letter"},
      {"A, a and a drawn Ä overwritten", "AaÄ", true, "12 derived · 36 without a base letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDetailWorld world;
    world.draw(c.drawn);
    // Saves left over from drawing are written now, so a pending save found after the press can
    // only come from the press.
    world.store->flushPendingSaves();
    const PixelFontDocument before = world.font();
    AutomationSheet sheet(world.binding(), true);
    sheet.show();
    EXPECT_FALSE(sheet.undoSection()->isVisible());
    if (c.overwrite) QTest::mouseClick(sheet.overwriteToggle(), Qt::LeftButton);
    press(sheet.deriveAccentsButton());
    EXPECT_EQ(report(sheet), c.report);
    EXPECT_TRUE(sheet.undoButton()->isVisible()) << "the undo is offered even when nothing changed";

    // The same derivation on a copy of the earlier font gives the glyphs to expect, so the test
    // needs no drawn letters of its own.
    PixelFontDocument expected = before;
    FontAutomation::deriveAccents(expected, {FontAutomation::allAccents.begin(), FontAutomation::allAccents.end()}, c.overwrite);
    EXPECT_EQ(world.font().glyphs, expected.glyphs);
    // Here the whole document is compared, date and revision included: a press that derives
    // nothing must not count as a change or queue a save.
    if (std::string(c.drawn).empty()) {
      EXPECT_EQ(world.font(), before) << "nothing to derive: the font is as it was";
      EXPECT_FALSE(world.store->hasPendingSave(world.id));
    } else {
      // Á has its base letter A in both drawn cases, while é has no e to be built on.
      EXPECT_TRUE(world.font().glyphs.contains("Á"));
      EXPECT_EQ(world.font().glyphs.contains("é"), false);
    }
    EXPECT_EQ(sheet.preview()->preview().font, world.font()) << "the result preview follows the action";
  }
}

// The report says what was made and what was left out, and why; never "derived" for nothing.
TEST(AutomationSheetView, DerivingUmlautsReportsWhatItMadeAndWhatItLeftOut) {
  struct Case {
    const char* name;
    const char* drawn;
    const char* drawnAtTheTop;  // ink up to the top row: no room for the dots
    bool derives;               // Ä is made by this press
    const char* report;
  };
  // The umlauts are six letters, and the counts of each case add up to six. With capitals that
  // reach the top, ä, ö and ü are made and the three capitals are reported as short of room.
  const Case cases[] = {
      {"empty font", "", "", false, "6 without a base letter"},
      {"every umlaut drawn already", "AOUaouÄÖÜäöü", "", false, "6 already drawn"},
      {"base letters only", "AOUaou", "", true, "6 derived"},
      {"capitals up to the top", "aou", "AOU", false, "3 derived · 3 need more room above — raise the grid height in Font Settings"},
      {"lower case only", "aou", "", false, "3 derived · 3 without a base letter"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FontDetailWorld world;
    world.draw(c.drawn);
    // These letters are set after the ordinary ones, with ink in row 0, so that nothing fits above
    // them.
    world.edit([&](PixelFontDocument& font) {
      for (const std::string& character : Unicode::graphemes(c.drawnAtTheTop)) font.glyphs[character] = FontDetailWorld::inked(font, 2, 0);
    });
    const PixelFontDocument before = world.font();
    AutomationSheet sheet(world.binding(), false);
    sheet.show();
    press(sheet.deriveUmlautsButton());
    EXPECT_EQ(report(sheet), c.report);
    // Ä is compared before and after rather than looked up, because in the second case it exists
    // without having been made by this press.
    EXPECT_EQ(!(world.font().glyph("Ä") == before.glyph("Ä")), c.derives);
    // Á is the telling letter: some cases have A drawn, so deriving all accents would have made
    // it.
    EXPECT_FALSE(world.font().glyphs.contains("Á")) << "umlauts only";
  }
}

TEST(AutomationSheetView, BatchButtonsTransformOnlyTheUprightGlyphs) {
  FontDetailWorld world;
  world.draw("Hn");
  // An italic glyph has to exist, or the check that italics stay untouched would have nothing to
  // compare.
  world.edit([](PixelFontDocument& font) { font.italicGlyphs["H"] = FontDetailWorld::inked(font, 1, 2); });
  const PixelFontDocument before = world.font();
  AutomationSheet sheet(world.binding(), true);
  sheet.show();

  // The titles are paired with batchActions by index, so both lists must keep the same order.
  const char* titles[] = {"Bolder", "Thinner", "Outline", "Grow", "Shrink", "Slant right", "Slant left",
                          "Centre", "Tidy up", "Up",      "Down", "Left",   "Right"};
  // Fatal on purpose: with lists of different length the loop below would read past the end of the
  // shorter one or skip actions.
  ASSERT_EQ(std::size(titles), AutomationController::batchActions.size());
  for (std::size_t i = 0; i < std::size(titles); ++i)
    EXPECT_EQ(sheet.actionButton(AutomationController::batchActions[i])->text(), titles[i]);
  // These four actions exist for glyphs but are not offered for the whole font, and asking for
  // their button gives null.
  for (GlyphAction absent : {GlyphAction::flipHorizontal, GlyphAction::flipVertical, GlyphAction::invert, GlyphAction::clear})
    EXPECT_EQ(sheet.actionButton(absent), nullptr);

  press(sheet.actionButton(GlyphAction::embolden));
  EXPECT_EQ(report(sheet), "“Bolder” applied to all glyphs");
  PixelFontDocument expected = before;
  FontAutomation::applyToAllGlyphs(GlyphAction::embolden, expected);
  EXPECT_EQ(world.font().glyphs, expected.glyphs);
  // If emboldening did nothing, the comparison with the expected glyphs would pass as well; this
  // shows that H really changed.
  EXPECT_NE(world.font().glyph("H"), before.glyph("H"));
  EXPECT_EQ(world.font().italicGlyphs, before.italicGlyphs) << "italic glyphs are untouched";

  // A font without upright glyphs: nothing changes, yet the report and the backup are new.
  FontDetailWorld empty;
  AutomationSheet blank(empty.binding(), true);
  blank.show();
  // An earlier action leaves its own report first, so the text read after the second press shows
  // that the report is replaced even when no glyph changes.
  press(blank.deriveUmlautsButton());
  const PixelFontDocument unchanged = empty.font();
  press(blank.actionButton(GlyphAction::shiftLeft));
  EXPECT_EQ(report(blank), "“Left” applied to all glyphs");
  EXPECT_EQ(empty.font(), unchanged);
  // The backup is optional, so it has to be present before the next line dereferences it.
  ASSERT_TRUE(blank.controller().backup());
  EXPECT_EQ(*blank.controller().backup(), unchanged);
}

// Two actions follow each other, and one undo must lead back to the state between them, not to the
// first drawing. The backup is used up by it, so no second undo is offered.
TEST(AutomationSheetView, UndoRestoresTheStateBeforeTheLastActionOnce) {
  FontDetailWorld world;
  world.draw("Hn");
  AutomationSheet sheet(world.binding(), true);
  sheet.show();
  press(sheet.actionButton(GlyphAction::embolden));
  const PixelFontDocument afterFirst = world.font();
  press(sheet.actionButton(GlyphAction::shiftRight));
  // Shows that the second action changed something; otherwise the undo below would have nothing to
  // prove.
  EXPECT_NE(content(world.font()), content(afterFirst));

  press(sheet.undoButton());
  // Compared without date and revision, since the undo is itself a new change and gets its own.
  EXPECT_EQ(content(world.font()), content(afterFirst));
  EXPECT_FALSE(sheet.undoSection()->isVisible());
  EXPECT_FALSE(sheet.controller().canUndo());
  EXPECT_FALSE(sheet.controller().lastAction());
  EXPECT_EQ(sheet.preview()->preview().font, world.font()) << "the preview follows the undo";

  // A new instance of the screen starts with no backup, no report and the switch off.
  QTest::mouseClick(sheet.overwriteToggle(), Qt::LeftButton);
  // The first sheet now has a backup, a report and its switch on, while the second works on the
  // same font. What the second shows must therefore come from itself and not from the font or the
  // store.
  press(sheet.actionButton(GlyphAction::embolden));
  AutomationSheet reopened(world.binding(), true);
  reopened.show();
  EXPECT_FALSE(reopened.undoSection()->isVisible());
  EXPECT_FALSE(reopened.overwriteToggle()->isChecked());
  EXPECT_FALSE(reopened.controller().overwriteExisting());
}

// The glyphs change back where the sheet does not show them: the undo is said once, by the
// button and by the Edit menu's Undo (Ctrl+Z) alike.
TEST(AutomationSheetView, AnUndoIsSaidOnceWhicheverWayItComes) {
  const std::pair<const char*, std::function<void(AutomationSheet&)>> ways[] = {
      {"the button", [](AutomationSheet& sheet) { press(sheet.undoButton()); }},
      {"the Edit menu's Undo", [](AutomationSheet& sheet) { sheet.editAction(EditCommand::undo)->trigger(); }},
  };
  // Each way gets a fresh font and sheet, so one undo cannot use up the backup of the other.
  for (const auto& [way, undo] : ways) {
    SCOPED_TRACE(way);
    FontDetailWorld world;
    world.draw("Hn");
    AutomationSheet sheet(world.binding(), true);
    sheet.show();
    press(sheet.actionButton(GlyphAction::embolden));
    // Listening starts after the action, so whatever is announced for the embolden press itself
    // stays out of the list.
    AccessibilityEvents heard;
    undo(sheet);
    // The whole list is compared, so a second announcement of the same undo fails just as a
    // missing one does.
    EXPECT_EQ(heard.announcements(), std::vector<std::string>{"Undone: \u201CBolder\u201D applied to all glyphs"});
  }
}

TEST(AutomationSheetView, AnUndoCarriesTheBackupsContentWithTheDateOfTheUndo) {
  FontDetailWorld world;
  world.draw("Hn");
  world.store->flushPendingSaves();
  double now = 1.8e9;
  // The clock reads the variable by reference, so raising now moves the date that the following
  // actions get.
  ScopedClock clock([&] { return Date{now}; });
  const PixelFontDocument before = world.font();
  AutomationSheet sheet(world.binding(), true);
  sheet.show();

  // The sum is stored and used at once: the action is dated 1.8e9 + 10 and the undo, ten seconds
  // later, 1.8e9 + 20.
  const Date t1{now += 10};
  press(sheet.actionButton(GlyphAction::embolden));
  EXPECT_EQ(world.font().modifiedAt, t1);

  const Date t2{now += 10};
  press(sheet.undoButton());
  // The content goes back but the date does not: restoring the backup with its old date would make
  // the undo look older than the action it reverses.
  EXPECT_EQ(content(world.font()), content(before));
  EXPECT_EQ(world.font().modifiedAt, t2) << "later than the action's result, so sync keeps the undo";
  EXPECT_TRUE(world.store->hasPendingSave(world.id));
}

TEST(AutomationSheetView, TheSheetHasItsFrameAndTheTabTheFormAlone) {
  FontDetailWorld world;
  // The second argument chooses the presentation: true gives the bare form for a tab, false the
  // sheet with title, Done button and fixed size.
  AutomationSheet embedded(world.binding(), true);
  embedded.show();
  EXPECT_EQ(embedded.titleLabel(), nullptr);
  EXPECT_EQ(embedded.doneButton(), nullptr);
  // A widget of fixed size has equal minimum and maximum sizes, so a difference means the tab can
  // still resize the form.
  EXPECT_NE(embedded.minimumSize(), embedded.maximumSize()) << "no fixed size";

  int dismissed = 0;
  // The callback counts its calls, so the check after the press also catches a Done button that
  // dismisses twice.
  AutomationSheet sheet(world.binding(), false, [&] { ++dismissed; });
  sheet.show();
  EXPECT_EQ(sheet.size(), QSize(460, 560));
  EXPECT_EQ(sheet.titleLabel()->text(), "Automation");
  press(sheet.doneButton());
  EXPECT_EQ(dismissed, 1);
  // The expected sample goes through drawableText of the same font, so the check holds whichever
  // of its characters the font has drawn.
  EXPECT_EQ(sheet.preview()->preview().text, world.font().drawableText("AaBbÄä 019"));
}
