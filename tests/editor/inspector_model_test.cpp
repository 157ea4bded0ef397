/*
 * Checks what the glyph inspector shows and what its controls write. Some tests open an editor
 * session in an EditorWorld and read it through GlyphInspectorModel::of, which must be called
 * again after a change because a model is a plain value. The others fill a model by hand or call
 * its static text and layout functions. InspectorWrites takes a font and returns an altered copy,
 * so one starting font can serve several writes.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "../support/german_locale.h"
#include "editor/glyph_selection.h"
#include "editor/inspector/glyph_inspector_model.h"
#include "editor_test_support.h"
#include "platform/date.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;
using Kind = GlyphInspectorAction::Kind;

TEST(GlyphInspectorModel, EqualityFollowsTheDocumentButNotTheSettings) {
  EditorWorld world;
  auto session = world.open("a");
  const GlyphInspectorModel before = GlyphInspectorModel::of(*session);
  // The settings the panel reads itself take no part.
  world.settings.setBool(SettingsKey::editorLineSlopes, false);
  world.settings.setBool(SettingsKey::editorPathFills, false);
  world.settings.setBool(SettingsKey::editorHideSilhouette, true);
  EXPECT_EQ(GlyphInspectorModel::of(*session), before);
  // A state the panel does not show leaves it equal too.
  session->setMagnification(3);
  EXPECT_EQ(GlyphInspectorModel::of(*session), before);

  // Only the font's date differs here, by one second, and that alone must make two models unequal.
  GlyphInspectorModel stamped = before;
  stamped.font.modifiedAt = Date{before.font.modifiedAt.secondsSince1970 + 1};
  EXPECT_NE(stamped, before);
}

TEST(GlyphInspectorModel, ReadsTheEditorsFlags) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"##......", "##......"}), "B"); });
  auto session = world.open("a");
  // The rectangle spans columns 5 to 7 and rows 5 to 6. Without ink inside it the model reports
  // neither an area nor a summary, although the session was given one.
  session->setArea(CellRect{5, 5, 3, 2});  // empty cells only
  GlyphInspectorModel model = GlyphInspectorModel::of(*session);
  EXPECT_FALSE(model.hasArea);
  EXPECT_FALSE(model.selectionSummary);
  EXPECT_TRUE(model.canUnderlay);
  EXPECT_FALSE(model.hasClipboard);

  // A glyph changed elsewhere starts the editor over, without an area.
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"", "", "", "", "", ".....###"}), "a"); });
  EXPECT_FALSE(session->state().area);
  // The same rectangle now holds ink in its upper row, so it counts as an area. The summary gives
  // the size of the rectangle, 3 by 2, not the three inked cells.
  session->setArea(CellRect{5, 5, 3, 2});
  model = GlyphInspectorModel::of(*session);
  EXPECT_TRUE(model.hasArea);
  EXPECT_EQ(model.selectionSummary, "3\u00D72 area");

  session->setArea(std::nullopt);
  session->setSelection(GlyphSelection::shape(ShapeRegion{5, 5, 1, 1, PixelStyle()}));
  EXPECT_EQ(GlyphInspectorModel::of(*session).selectionSummary, "One cell");
}

TEST(GlyphInspectorModel, SpacingWritesStoreQuartersAndStamp) {
  const Date start{1000};
  // The clock reads 2000 while the font is dated 1000, so the date of a result tells whether the
  // write stamped it.
  const ScopedClock clock(Date{2000});
  PixelFontDocument font("Probe", 8, 10, 2);
  font.modifiedAt = start;

  // Bearings are stored in quarters of a cell, so -1 means a quarter cell to the left.
  // leftBearings() gives whole cells, which is why the stored value and the rounded one are
  // checked apart.
  PixelFontDocument left = InspectorWrites::setLeftBearing(font, "a", -1);
  EXPECT_EQ(left.leftBearingQuarters.at("a"), -1);
  EXPECT_FALSE(left.leftBearings().contains("a"));  // −1 / 4 rounds to 0
  EXPECT_EQ(left.modifiedAt, Date{2000});
  GlyphInspectorModel model;
  model.font = left;
  model.character = "a";
  EXPECT_EQ(GlyphInspectorModel::bearingText(model.leftBearing()), QStringLiteral("\u22120.25 cells"));
  // Zero removes the entry instead of storing a 0, so a glyph without a bearing has no key in the
  // map.
  EXPECT_FALSE(InspectorWrites::setLeftBearing(left, "a", 0).leftBearingQuarters.contains("a"));
  // Values are held to a limit: 40 quarters become 32, which is 8 cells.
  EXPECT_EQ(InspectorWrites::setLeftBearing(font, "a", 40).leftBearingQuarters.at("a"), 32);

  // Two quarters are half a cell, which rounds up to 1 in the whole-cell map, unlike the quarter
  // above that rounds to 0.
  const PixelFontDocument right = InspectorWrites::setRightBearing(font, "a", 2);
  EXPECT_EQ(right.rightBearings().at("a"), 1);
  EXPECT_EQ(GlyphInspectorModel::bearingText(2), QStringLiteral("0.5 cells"));
  EXPECT_EQ(GlyphInspectorModel::bearingText(4), QStringLiteral("1 cell"));

  // A nudge is limited to 8 either way, and 0 drops the entry as it does for a bearing.
  EXPECT_EQ(InspectorWrites::setNudge(font, "a", 12).monospaceShifts.at("a"), 8);
  EXPECT_EQ(InspectorWrites::setNudge(font, "a", -12).monospaceShifts.at("a"), -8);
  EXPECT_FALSE(InspectorWrites::setNudge(font, "a", 0).monospaceShifts.contains("a"));

  // The stroke width leaves the date to the store.
  const PixelFontDocument stroke = InspectorWrites::setStrokeWidth(font, 2.0);
  EXPECT_EQ(stroke.strokeWidth, 1.0);
  EXPECT_EQ(stroke.modifiedAt, start);
}

TEST(GlyphInspectorModel, NudgeTexts) {
  EXPECT_EQ(GlyphInspectorModel::nudgeText(3), QStringLiteral("3 right"));
  EXPECT_EQ(GlyphInspectorModel::nudgeText(-2), QStringLiteral("2 left"));
  EXPECT_EQ(GlyphInspectorModel::nudgeText(0), QStringLiteral("Centred"));
  // Without an argument, nudgeText() looks up the shift of the model's own character, and only a
  // monospaced font lets it through. The stored 3 survives while the font is proportional and
  // shows again once the flag is back.
  GlyphInspectorModel model;
  model.character = "a";
  model.font.monospaceShifts["a"] = 3;
  model.font.monospaced = false;  // a proportional font shows no nudge
  EXPECT_EQ(model.nudgeText(), QStringLiteral("Centred"));
  EXPECT_FALSE(model.backToCentreEnabled());
  model.font.monospaced = true;
  EXPECT_EQ(model.nudgeText(), QStringLiteral("3 right"));
  EXPECT_TRUE(model.backToCentreEnabled());
}

TEST(GlyphInspectorModel, AdvanceReadout) {
  // Ink comes in hundredths of a cell, the other three arguments in quarters, worth 25 each: 500 +
  // 50 - 25 + 100 = 625, shown as 6.25 cells. The bar's total is 550 here, the ink plus the left
  // bearing.
  const auto readout = GlyphInspectorModel::advanceReadout(500, 2, -1, 4);
  EXPECT_EQ(readout.caption, QStringLiteral("Advance 6.25 cells"));
  EXPECT_EQ(readout.advance, 625);
  EXPECT_EQ(readout.left, 50);
  EXPECT_EQ(readout.barTotal, 550);
  EXPECT_EQ(readout.reserve, 3);
  EXPECT_EQ(GlyphInspectorModel::advanceReadout(100, 0, 0, 0).caption, QStringLiteral("Advance 1 cell"));
  EXPECT_EQ(GlyphInspectorModel::advanceReadout(100, 1, 0, 0).caption, QStringLiteral("Advance 1.25 cells"));
  EXPECT_EQ(GlyphInspectorModel::advanceReadout(600, 0, 0, 2).caption, QStringLiteral("Advance 6.5 cells"));
  // With no ink the caption says so, even though the other arguments would add up to 1.5 cells.
  EXPECT_EQ(GlyphInspectorModel::advanceReadout(0, 4, -2, 4).caption, QStringLiteral("No ink \u2014 no width"));
  EXPECT_EQ(GlyphInspectorModel::advanceReadout(0, 4, -2, 4).reserve, 3);
  // The minus is a plain hyphen here, whereas bearingText writes U+2212.
  EXPECT_EQ(GlyphInspectorModel::advanceCellsText(-125), QStringLiteral("-1.25"));
}

TEST(GlyphInspectorModel, NumbersUnderAGermanLocale) {
  test_support::GermanLocale german;
  // The default locale belongs to the whole process, so it is saved before the change and put back
  // at the end. The checks between are EXPECTs, which let the test run on to that line after a
  // failure.
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(GlyphInspectorModel::strokeWidthText(0.25, QLocale()), QStringLiteral("0,25"));
  EXPECT_EQ(GlyphInspectorModel::strokeWidthText(1.0, QLocale(QLocale::English)), QStringLiteral("1.00"));
  // The caption keeps its decimal point under a German default, while strokeWidthText follows the
  // locale it is passed.
  EXPECT_EQ(GlyphInspectorModel::advanceReadout(500, 2, -1, 4).caption, QStringLiteral("Advance 6.25 cells"));
  QLocale::setDefault(previous);
}

TEST(GlyphInspectorModel, ShowingAndEnablingRules) {
  GlyphInspectorModel model;
  model.tool = EditorTool::stroke;
  // Finishing a path takes two points and closing it takes three, so the count is walked through
  // 1, 2 and 3.
  model.pathDraftCount = 1;
  EXPECT_TRUE(model.showsPathDraft());
  EXPECT_EQ(model.pathDraftText(), QStringLiteral("1 point(s)"));
  EXPECT_FALSE(model.closePathEnabled());
  EXPECT_FALSE(model.finishPathEnabled());
  model.pathDraftCount = 2;
  EXPECT_TRUE(model.finishPathEnabled());
  EXPECT_FALSE(model.closePathEnabled());
  model.pathDraftCount = 3;
  EXPECT_TRUE(model.closePathEnabled());
  model.tool = EditorTool::select;
  EXPECT_FALSE(model.showsPathDraft());  // hidden, the draft kept

  // The area tiles: four with an area, the paste tile alone with only the clipboard.
  model.hasArea = true;
  EXPECT_EQ(model.areaTiles().size(), 4u);
  model.hasArea = false;
  model.hasAreaClipboard = true;
  // An ASSERT, since the next line indexes the list.
  ASSERT_EQ(model.areaTiles().size(), 1u);
  EXPECT_EQ(model.areaTiles()[0].route, GlyphInspectorModel::TileRoute(EditorOperation::pasteArea));
  EXPECT_TRUE(model.showsAreaTools());
  // The area clipboard is still filled, so it is the tool alone that hides the area tools.
  model.tool = EditorTool::toggle;
  EXPECT_FALSE(model.showsAreaTools());

  // The glyph tiles: Copy and Paste run the editor's commands (which say when they may run),
  // Clear the transform, the destructive one.
  const auto tiles = model.glyphTiles();
  ASSERT_EQ(tiles.size(), 3u);
  EXPECT_EQ(tiles[0].route, GlyphInspectorModel::TileRoute(EditorOperation::copyGlyph));
  EXPECT_EQ(tiles[1].route, GlyphInspectorModel::TileRoute(EditorOperation::pasteGlyph));
  EXPECT_TRUE(tiles[2].destructive);
  EXPECT_EQ(tiles[2].route, GlyphInspectorModel::TileRoute(GlyphAction::clear));

  // Spacing or monospace, never both; the italic cut only with a slant; the canvas view with corners.
  EXPECT_TRUE(model.showsSpacing() != model.showsMonospace());
  model.font.slantMaxDegrees = 0;
  EXPECT_FALSE(model.showsItalicCut());
  model.font.silhouetteRadius = 0;
  EXPECT_FALSE(model.canvasViewEnabled());
  model.font.silhouetteRadius = 0.5;
  EXPECT_TRUE(model.canvasViewEnabled());
}

TEST(GlyphInspectorModel, TransformLayoutAndTiles) {
  int buttons = 0;
  // A slot may be empty, and empty ones are left out of the count.
  for (const auto& slot : GlyphInspectorModel::transformLayout) buttons += slot ? 1 : 0;
  EXPECT_EQ(buttons, 14);
  // Slots 12 to 14 hold thin, a gap and embolden, so the position of the gap matters as well as
  // the number of buttons.
  EXPECT_EQ(GlyphInspectorModel::transformLayout[12], GlyphAction::thin);
  EXPECT_FALSE(GlyphInspectorModel::transformLayout[13]);
  EXPECT_EQ(GlyphInspectorModel::transformLayout[14], GlyphAction::embolden);
  const auto tile = GlyphInspectorModel::transformTile(GlyphAction::embolden);
  EXPECT_EQ(tile.help, tile.title);
  EXPECT_EQ(tile.accessibleName, QStringLiteral("Transform glyph: ") + tile.title);
}

TEST(GlyphInspectorModel, ToolHelpTexts) {
  // Round and the five tools below must share one text.
  const std::string_view shape = GlyphInspectorModel::toolHelpText(EditorTool::round);
  for (EditorTool tool : {EditorTool::chamfer, EditorTool::quarter, EditorTool::triangle, EditorTool::half, EditorTool::inverted})
    EXPECT_EQ(GlyphInspectorModel::toolHelpText(tool), shape);
  EXPECT_EQ(GlyphInspectorModel::toolHelpText(EditorTool::erase), "Dragging clears cells.");
  EXPECT_NE(GlyphInspectorModel::toolHelpText(EditorTool::select).find("Alt-drag pulls out a copy, Ctrl+A selects"),
            std::string_view::npos);
  // Walking allEditorTools catches a tool listed there without a help text.
  for (EditorTool tool : allEditorTools) EXPECT_FALSE(GlyphInspectorModel::toolHelpText(tool).empty());
}

}  // namespace
}  // namespace kadrill
