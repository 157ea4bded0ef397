/*
 * Drives the glyph inspector the way a user does and checks what it shows against what it changes.
 * Each panel test opens a session on one glyph, finds controls by object name, and then reads the
 * session's state, the font or the settings. Tool, clipboard, font and settings changes are
 * expected to show by themselves, while after calls made directly on the session the tests refresh
 * the view by hand. A change can rebuild part of the panel, so controls are mostly looked up again
 * after it. The last test paints bare tiles in a plain window.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

#include "editor/chrome/editor_tool_icon.h"
#include "editor/editor_test_support.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/inspector/inspector_widgets.h"
#include "library/font_store.h"
#include "platform/date.h"
#include "support/palettes.h"
#include "ui/edit_menu.h"
#include "ui/form_kit.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

// Gives null when no descendant has both the name and the type. The tests use that null to mean
// that a row is not shown, and the default type lets them ask for presence without knowing the
// widget's class.
template <class T = QWidget>
T* find(const QWidget& root, const QString& name) {
  return root.findChild<T*>(name);
}

// The view is built on the session, so the session is declared first: members are constructed in
// that order and destroyed in reverse, and the view never outlives what it refers to. The world is
// borrowed and must outlive the whole struct.
struct InspectorEditor {
  explicit InspectorEditor(EditorWorld& world, const std::string& character = "a") : session(world.open(character)), view(*session) {
    view.resize(GlyphInspectorView::columnWidth, 1400);
    view.show();
  }
  std::unique_ptr<GlyphEditorSession> session;
  GlyphInspectorView view;
};

// Walks through every tool and compares the section with the model's own texts. The slopes row
// belongs to the line tool alone and the reset button to the raster tool alone, so both their
// presence and their absence are checked for each tool.
TEST(GlyphInspectorView, EachToolShowsItsTitleAndHelp) {
  EditorWorld world;
  InspectorEditor editor(world);
  for (EditorTool tool : allEditorTools) {
    world.tools.setTool(tool);
    // Title and help are fetched inside the loop because changing the tool rebuilds their section,
    // and pointers from the previous round would be stale.
    auto* title = find<QLabel>(editor.view, QStringLiteral("tool.title"));
    auto* help = find<QLabel>(editor.view, QStringLiteral("tool.help"));
    ASSERT_TRUE(title && help);
    EXPECT_EQ(title->text().toStdString(), editorToolTitle(tool));
    EXPECT_EQ(help->text().toStdString(), GlyphInspectorModel::toolHelpText(tool));
    EXPECT_EQ(find(editor.view, QStringLiteral("tool.slopes")) != nullptr, tool == EditorTool::line);
    EXPECT_EQ(find(editor.view, QStringLiteral("tool.resetToEven")) != nullptr, tool == EditorTool::raster);
  }
}

// The panel's controls are as wide as the scroll area shows them: beside the scroll bar in a short
// window, over the whole column in a tall one, and again beside it when the window is short again.
TEST(GlyphInspectorView, TheControlsFillTheColumnWithAndWithoutTheScrollBar) {
  EditorWorld world;
  InspectorEditor editor(world);
  auto* area = editor.view.findChild<QScrollArea*>();
  ASSERT_NE(area, nullptr);
  // The second 500 is the real test of shrinking: a width kept from the tall window would leave
  // the controls reaching under the scroll bar.
  for (const int tall : {500, 2400, 500}) {
    editor.view.resize(GlyphInspectorView::columnWidth, tall);
    editor.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor.view));
    // Layout changes are delivered as posted events, so they have to run before the widths are
    // measured.
    QApplication::processEvents();
    EXPECT_EQ(area->verticalScrollBar()->isVisible(), tall == 500) << tall;
    // The viewport's width already leaves out a visible scroll bar, so this one equality holds for
    // both the short and the tall window.
    EXPECT_EQ(area->widget()->width(), area->viewport()->width()) << tall;
  }
}

// The title row's icon, grabbed, against the tool icon painted straight in the accent colour.
QImage grabbed(QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }
// Painted on the background the grab shows (its corner lies outside every icon).
QImage painted(EditorTool tool, std::optional<PixelStyle> style, const PixelFontDocument& font, QWidget* widget) {
  // QImage equality compares size and format as well as pixels, so the size and format here must
  // match what grabbed() returns for the icon, and the antialiasing must match the widget's own
  // painting.
  QImage image(18, 18, QImage::Format_ARGB32_Premultiplied);
  image.fill(grabbed(widget).pixelColor(0, 0));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // The accent colour is taken from the widget's palette, so the expected picture follows the same
  // light or dark colours as the grabbed one.
  EditorToolIcon::paint(painter, QRectF(0, 0, 18, 18), tool, style, font, studioColor(StudioColor::accent, widget->palette()));
  return image;
}

// Compares the icon pixel by pixel with a direct painting, in three cases: a tool that can be
// turned, a tool that depends on the font's corner radius, and a tool without a style.
TEST(GlyphInspectorView, TheTitleRowShowsTheToolsOwnIconTurnedAndWithTheFontsCorners) {
  EditorWorld world;
  InspectorEditor editor(world);
  // The section is rebuilt when the tool changes: look the icon up each time.
  const auto icon = [&] { return find<ActiveToolIcon>(editor.view, QStringLiteral("tool.icon")); };
  // Returns the session's font at the time of the call, so a painting made after the radius
  // changes uses the new radius.
  const auto fontNow = [&] { return editor.session->font(); };

  world.tools.setTool(EditorTool::quarter);
  ASSERT_TRUE(icon());
  ASSERT_EQ(icon()->tool(), EditorTool::quarter);
  ASSERT_TRUE(icon()->style());
  const QImage upright = grabbed(icon());
  EXPECT_EQ(upright, painted(EditorTool::quarter, icon()->style(), fontNow(), icon()));
  // Kept as a value, because the icon it came from may be replaced when the tool is turned.
  const std::optional<PixelStyle> first = icon()->style();
  world.tools.turn(EditorTool::quarter);
  EXPECT_NE(icon()->style(), first);
  const QImage turned = grabbed(icon());
  EXPECT_EQ(turned, painted(EditorTool::quarter, icon()->style(), fontNow(), icon()));
  // Without this check the test would also pass if both styles happened to be painted alike.
  EXPECT_NE(turned, upright);

  // A round tool follows the font's corner radius.
  world.tools.setTool(EditorTool::round);
  const QImage before = grabbed(icon());
  PixelFontDocument font = fontNow();
  // Picks a radius sure to differ visibly from the present one: 1.0 becomes 0.5, while 0.3 or 0.8
  // becomes 1.0. Writing the same radius back would make the inequality below fail.
  font.cornerRadius = font.cornerRadius > 0.8 ? 0.5 : 1.0;
  editor.session->fontBinding().set(font);
  editor.view.refresh();
  EXPECT_NE(grabbed(icon()), before);
  EXPECT_EQ(grabbed(icon()), painted(EditorTool::round, icon()->style(), fontNow(), icon()));

  // Tools without a shape show their own drawing or symbol.
  world.tools.setTool(EditorTool::line);
  EXPECT_EQ(grabbed(icon()), painted(EditorTool::line, std::nullopt, fontNow(), icon()));
}

// The Select tool begins with no extra rows. Filling the area clipboard is enough to bring up the
// area tools, even though no area is selected.
TEST(GlyphInspectorView, SelectToolRowsFollowAreaAndClipboard) {
  EditorWorld world;
  InspectorEditor editor(world);
  world.tools.setTool(EditorTool::select);
  // Title and help only.
  EXPECT_FALSE(find(editor.view, QStringLiteral("tool.areaTools")));
  EXPECT_FALSE(find(editor.view, QStringLiteral("tool.pickedUp")));

  world.clipboards.setAreaClipboard(EditorClipboards::AreaClip{gridFromRows(2, 1, {"##"}), 0, 0});
  auto* area = find(editor.view, QStringLiteral("tool.areaTools"));
  ASSERT_TRUE(area);
  const auto tiles = area->findChildren<InspectorTile*>();
  // With a clip to paste but no selected area, Paste is the only tile offered.
  ASSERT_EQ(tiles.size(), 1);
  EXPECT_EQ(tiles[0]->text(), QStringLiteral("Paste"));
}

// Follows a draft of one point from its appearance to its removal. One point can be neither closed
// nor finished, but it can be discarded.
TEST(GlyphInspectorView, PathDraftRows) {
  EditorWorld world;
  InspectorEditor editor(world);
  world.tools.setTool(EditorTool::stroke);
  EXPECT_TRUE(find<QCheckBox>(editor.view, QStringLiteral("paths.fill"))->isChecked());
  // The draft is set on the session directly, so the view is refreshed by hand before its rows are
  // read.
  editor.session->setPathDraft({GlyphHitTest::Lattice{1, 1}});
  editor.view.refresh();
  EXPECT_EQ(find<QLabel>(editor.view, QStringLiteral("paths.drawing"))->text(), QStringLiteral("1 point(s)"));
  EXPECT_FALSE(find(editor.view, QStringLiteral("paths.close"))->isEnabled());
  EXPECT_FALSE(find(editor.view, QStringLiteral("paths.finish"))->isEnabled());
  EXPECT_TRUE(find(editor.view, QStringLiteral("paths.discard"))->isEnabled());
  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("paths.discard")), Qt::LeftButton);
  EXPECT_TRUE(editor.session->state().pathDraft.empty());
  // The row must vanish after the click alone; no refresh is called here.
  EXPECT_FALSE(find(editor.view, QStringLiteral("paths.drawing")));
}

// Gaps alone do not enable either reset, while one uneven column weight enables both. The gaps are
// set first so that the disabled state is tested on a font that is not entirely plain.
TEST(GlyphInspectorView, GridResetsFollowTheWeightsOnly) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setUniformGaps(0.25); });
  InspectorEditor editor(world);
  world.tools.setTool(EditorTool::raster);
  EXPECT_FALSE(find(editor.view, QStringLiteral("tool.resetToEven"))->isEnabled());
  EXPECT_FALSE(find(editor.view, QStringLiteral("paths.evenGrid"))->isEnabled());
  world.changeOutside([](PixelFontDocument& font) { font.setColumnWeight(2, 1); });
  EXPECT_TRUE(find(editor.view, QStringLiteral("tool.resetToEven"))->isEnabled());
  EXPECT_TRUE(find(editor.view, QStringLiteral("paths.evenGrid"))->isEnabled());

  // The even-grid button: no undo entry.
  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("paths.evenGrid")), Qt::LeftButton);
  // The button is enabled by the weights only, yet pressing it clears the gaps too: the 0.25 set
  // at the start is gone afterwards.
  EXPECT_TRUE(GlyphInspectorModel::gridWeightsEven(world.font()));
  EXPECT_FALSE(world.font().hasGaps());
  EXPECT_FALSE(editor.session->state().history.canUndo());
  EXPECT_FALSE(find(editor.view, QStringLiteral("paths.evenGrid"))->isEnabled());
}

// Makes the grid uneven in three ways, by a weight, by gaps and by a shifted row boundary. One
// click evens it and a single undo has to bring all of them back, unlike the even-grid button,
// which records no undo entry.
TEST(GlyphInspectorView, ResetToEvenUndoesShiftsAndGapsToo) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    font.setColumnWeight(3, 2);
    font.setUniformGaps(0.25);
    font.setRowBoundaryShift(1, 0.5);
  });
  const PixelFontDocument before = world.font();
  InspectorEditor editor(world);
  world.tools.setTool(EditorTool::raster);
  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("tool.resetToEven")), Qt::LeftButton);
  EXPECT_TRUE(GlyphInspectorModel::gridWeightsEven(world.font()));
  EXPECT_FALSE(find(editor.view, QStringLiteral("tool.resetToEven"))->isEnabled());
  editor.session->undo();
  // The grid's fields are compared one by one, so a difference elsewhere in the document, such as
  // its modification date, does not matter.
  const PixelFontDocument after = world.font();
  EXPECT_EQ(after.columnWeights, before.columnWeights);
  EXPECT_EQ(after.columnGaps, before.columnGaps);
  EXPECT_EQ(after.rowGaps, before.rowGaps);
  EXPECT_EQ(after.rowBoundaryShifts, before.rowBoundaryShifts);
}

// Fixes the layout of the transform section: fourteen tiles, with the gap control in the middle of
// row 4 between Thin and Embolden.
TEST(GlyphInspectorView, TransformGrid) {
  EditorWorld world;
  InspectorEditor editor(world);
  auto* section = find(editor.view, QStringLiteral("section.transform"));
  ASSERT_TRUE(section);
  const auto tiles = section->findChildren<InspectorTile*>();
  EXPECT_EQ(tiles.size(), 14);
  auto* gap = find(*section, QStringLiteral("transform.gap"));
  ASSERT_TRUE(gap);
  auto* grid = qobject_cast<QGridLayout*>(gap->parentWidget()->layout());
  ASSERT_TRUE(grid);
  // The item is dereferenced unchecked, so only occupied cells may be asked for.
  const auto at = [&](int row, int column) { return grid->itemAtPosition(row, column)->widget(); };
  EXPECT_EQ(at(4, 1), gap);
  EXPECT_EQ(static_cast<InspectorTile*>(at(4, 0))->text().toStdString(), glyphActionTitle(GlyphAction::thin));
  EXPECT_EQ(static_cast<InspectorTile*>(at(4, 2))->text().toStdString(), glyphActionTitle(GlyphAction::embolden));
  // The gap control shares its row with tiles, so it must be at least as tall as the shortest tile
  // allowed.
  EXPECT_GE(gap->height(), InspectorTile::minimumTileHeight);
  for (InspectorTile* tile : tiles) {
    EXPECT_EQ(tile->toolTip(), tile->text());
    EXPECT_EQ(tile->accessibleName(), QStringLiteral("Transform glyph: ") + tile->text());
  }
}

// Sets up the Select tool, a copied area and a selected area together, so that the area tiles are
// on show along with the permanent ones when the symbols are collected.
TEST(GlyphInspectorView, EverySymbolOfThePanelResolves) {
  EditorWorld world;
  world.tools.setTool(EditorTool::select);
  world.clipboards.setAreaClipboard(EditorClipboards::AreaClip{gridFromRows(2, 1, {"##"}), 0, 0});
  InspectorEditor editor(world);
  // Covers the full 8 by 10 grid.
  editor.session->setArea(CellRect{0, 0, 8, 10});
  editor.view.refresh();
  for (InspectorTile* tile : editor.view.findChildren<InspectorTile*>())
    EXPECT_TRUE(symbolImage(tile->symbol(), Qt::black, QSize(16, 16))) << tile->symbol();
  // These symbols are checked by name, whichever controls happen to be showing: the eye and the
  // slashed eye, for example, belong to opposite states of the underlay.
  for (const char* name : {"eye", "eye.slash", "square.2.layers.3d.bottom.filled", "photo", "plus.square.on.square"})
    EXPECT_TRUE(symbolImage(name, Qt::black, QSize(16, 16))) << name;
}

// Clicks Clear twice, first on an undrawn glyph and then on a drawn one. Only the second click may
// leave something to undo.
TEST(GlyphInspectorView, ClearIsRedAndLeavesNoStepOnAnEmptyGlyph) {
  EditorWorld world;
  InspectorEditor editor(world);
  auto* clear = find<InspectorTile>(editor.view, QStringLiteral("glyph.clear"));
  ASSERT_TRUE(clear);
  EXPECT_TRUE(clear->isDestructive());
  EXPECT_EQ(clear->labelColor(), QColor(Qt::red));
  EXPECT_NE(find<InspectorTile>(editor.view, QStringLiteral("glyph.copy"))->labelColor(), QColor(Qt::red));
  QTest::mouseClick(clear, Qt::LeftButton);
  EXPECT_FALSE(editor.session->state().history.canUndo());

  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"##"}), "a"); });
  QTest::mouseClick(find<InspectorTile>(editor.view, QStringLiteral("glyph.clear")), Qt::LeftButton);
  EXPECT_TRUE(editor.session->state().history.canUndo());
  // Clearing removes the glyph's entry from the font instead of storing a blank grid under its
  // key.
  EXPECT_FALSE(world.font().glyphs.contains("a"));
}

// Checks the paste rule through both the tile and the keyboard. With an empty clipboard the tile
// is disabled and Ctrl+V must change neither the font nor the history.
TEST(GlyphInspectorView, PasteNeedsTheClipboard) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"##"}), "a"); });
  InspectorEditor editor(world);
  EditMenu edit(editor.view);  // Ctrl+C and Ctrl+V are the Edit menu's, as in the application's window
  editor.view.activateWindow();
  // Menu shortcuts are delivered only in the active window, so the key presses below would do
  // nothing before this wait succeeds.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&editor.view));
  auto* paste = find<InspectorTile>(editor.view, QStringLiteral("glyph.paste"));
  ASSERT_TRUE(paste);
  EXPECT_FALSE(paste->isEnabled());
  const PixelFontDocument before = world.font();
  QTest::keyClick(&editor.view, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(world.font(), before);
  EXPECT_FALSE(editor.session->state().history.canUndo());

  // Ctrl+C on the copy tile fills the clipboard, and Paste follows.
  QTest::keyClick(&editor.view, Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(world.clipboards.glyphClipboard());
  // Copying must enable the tile without a call to refresh.
  EXPECT_TRUE(find<InspectorTile>(editor.view, QStringLiteral("glyph.paste"))->isEnabled());
}

// The canvas view is one setting shared by all editors, but its row is enabled only while the font
// has a silhouette radius. The test goes from disabled to enabled, then changes the setting by a
// click and from outside.
TEST(GlyphInspectorView, CanvasViewFollowsTheSettingInEveryEditor) {
  EditorWorld world;
  InspectorEditor first(world);
  auto* row = find(first.view, QStringLiteral("context.canvasViewRow"));
  EXPECT_FALSE(row->isEnabled());
  EXPECT_FALSE(find(first.view, QStringLiteral("context.canvasViewNote"))->isHidden());

  // Disabled segments cannot be pressed.
  QTest::mouseClick(find<InspectorSegmentedControl>(first.view, QStringLiteral("context.canvasView"))->segment(1), Qt::LeftButton);
  // Asks whether the key exists, not what it holds, so even a write of false by the disabled
  // segment would be caught.
  EXPECT_FALSE(world.settings.contains(SettingsKey::editorHideSilhouette));

  world.changeOutside([](PixelFontDocument& font) { font.silhouetteRadius = 0.5; });
  EXPECT_TRUE(find(first.view, QStringLiteral("context.canvasViewRow"))->isEnabled());
  EXPECT_TRUE(find(first.view, QStringLiteral("context.canvasViewNote"))->isHidden());
  auto* segments = find<InspectorSegmentedControl>(first.view, QStringLiteral("context.canvasView"));
  // Segment 0 stands for a setting that is false or absent, segment 1 for true.
  EXPECT_EQ(segments->currentIndex(), 0);
  QTest::mouseClick(segments->segment(1), Qt::LeftButton);
  EXPECT_EQ(world.settings.boolValue(SettingsKey::editorHideSilhouette), true);

  // An editor opened later, on another glyph, has to start from the stored setting.
  InspectorEditor second(world, "b");
  EXPECT_EQ(find<InspectorSegmentedControl>(second.view, QStringLiteral("context.canvasView"))->currentIndex(), 1);
  world.settings.setBool(SettingsKey::editorHideSilhouette, false);
  // The first view is expected to follow the setting without a refresh.
  EXPECT_EQ(find<InspectorSegmentedControl>(first.view, QStringLiteral("context.canvasView"))->currentIndex(), 0);
}

// The switch between cuts exists only for a font that can slant: it is missing at 0 degrees and
// appears at 12. Segment 0 is the upright cut and segment 1 the italic.
TEST(GlyphInspectorView, ItalicCutSwitch) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.slantMaxDegrees = 0; });
  InspectorEditor editor(world);
  EXPECT_FALSE(find(editor.view, QStringLiteral("context.cut")));
  world.changeOutside([](PixelFontDocument& font) { font.slantMaxDegrees = 12; });
  auto* cut = find<InspectorSegmentedControl>(editor.view, QStringLiteral("context.cut"));
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->segment(0)->isChecked());
  QTest::mouseClick(cut->segment(0), Qt::LeftButton);  // the selected one again changes nothing
  EXPECT_FALSE(editor.session->state().editingItalic);
  EXPECT_TRUE(cut->segment(0)->isChecked());
  QTest::mouseClick(cut->segment(1), Qt::LeftButton);
  EXPECT_TRUE(editor.session->state().editingItalic);
  // Looked up again, because changing the cut may have replaced the control.
  cut = find<InspectorSegmentedControl>(editor.view, QStringLiteral("context.cut"));
  EXPECT_TRUE(cut->segment(1)->isChecked());
  EXPECT_FALSE(cut->segment(0)->isChecked());
}

// Separates three outcomes by counting: nothing shown has changed, values are updated in place, or
// rows are rebuilt. Rebuilding needlessly would replace widgets the user may be working with.
TEST(GlyphInspectorView, RefreshesOnlyWhenSomethingShownChanged) {
  EditorWorld world;
  InspectorEditor editor(world);
  // Both counts are taken after the editor is built, so the work of the first display is left out.
  const int rebuilds = editor.view.rebuildCount();
  const int updates = editor.view.updateCount();
  // A drag over empty cells with the select tool's area already empty changes nothing shown.
  editor.session->setMagnification(4);
  editor.view.refresh();
  editor.view.refresh();
  EXPECT_EQ(editor.view.rebuildCount(), rebuilds);
  EXPECT_EQ(editor.view.updateCount(), updates);

  // A new pixel updates in place; new rows rebuild.
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"#"}), "a"); });
  EXPECT_EQ(editor.view.rebuildCount(), rebuilds);
  // Exactly one update for one change of the font: a second would mean the same change was handled
  // twice.
  EXPECT_EQ(editor.view.updateCount(), updates + 1);
  EXPECT_EQ(find<QLabel>(editor.view, QStringLiteral("paths.pixels"))->text(), QStringLiteral("1"));
}

// Bearings are stored in quarters of a cell and shown in cells. The test covers clicks, a value
// arriving from outside, the reset of both sides, and the other section that a monospaced font
// gets.
TEST(GlyphInspectorView, SpacingWritesThroughTheBindingWithoutEcho) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"#####"}), "a"); });
  InspectorEditor editor(world);
  auto* left = find<FormStepper>(editor.view, QStringLiteral("spacing.left"));
  ASSERT_TRUE(left);
  EXPECT_FALSE(find(editor.view, QStringLiteral("spacing.backToZero"))->isEnabled());

  QTest::mouseClick(left->decrementButton(), Qt::LeftButton);
  // One click down stores -1, a quarter of a cell, which the label shows as 0.25 with a true minus
  // sign.
  EXPECT_EQ(world.font().leftBearingQuarters.at("a"), -1);
  EXPECT_EQ(find<FormStepper>(editor.view, QStringLiteral("spacing.left"))->labelText(), QStringLiteral("\u22120.25 cells"));
  QTest::mouseClick(find<FormStepper>(editor.view, QStringLiteral("spacing.left"))->incrementButton(), Qt::LeftButton);
  // Coming back to zero erases the entry, so an untouched glyph and one set back to zero are
  // stored alike.
  EXPECT_FALSE(world.font().leftBearingQuarters.contains("a"));

  // A value arriving from elsewhere is shown and not written back.
  world.changeOutside([](PixelFontDocument& font) { font.setRightBearingQuarters(2, "a"); });
  const PixelFontDocument outside = world.font();
  EXPECT_EQ(find<FormStepper>(editor.view, QStringLiteral("spacing.right"))->value(), 2);
  // Showing the outside value must not set off the stepper's own write, or the font would differ
  // from the copy.
  EXPECT_EQ(world.font(), outside);
  EXPECT_TRUE(find(editor.view, QStringLiteral("spacing.backToZero"))->isEnabled());
  // Five cells of ink, one of tracking and two quarters of right bearing: 5 + 1 + 0.5 = 6.5.
  EXPECT_EQ(find<QLabel>(editor.view, QStringLiteral("spacing.advance"))->text(), QStringLiteral("Advance 6.5 cells"));

  // One write per side.
  world.changeOutside([](PixelFontDocument& font) { font.leftBearingQuarters["a"] = 3; });
  int writes = 0;
  QObject::connect(world.store.get(), &FontStore::fontsChanged, [&] { ++writes; });
  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("spacing.backToZero")), Qt::LeftButton);
  // Both sides hold a value at this point, 3 on the left and 2 on the right, so clearing them
  // takes two writes.
  EXPECT_EQ(writes, 2);
  EXPECT_FALSE(world.font().leftBearingQuarters.contains("a"));
  EXPECT_FALSE(world.font().rightBearingQuarters.contains("a"));
  EXPECT_FALSE(find(editor.view, QStringLiteral("spacing.backToZero"))->isEnabled());
  EXPECT_FALSE(find(editor.view, QStringLiteral("section.monospace")));

  world.changeOutside([](PixelFontDocument& font) { font.monospaced = true; });
  // A monospaced font trades the spacing section for a single nudge, with its own map of shifts.
  EXPECT_FALSE(find(editor.view, QStringLiteral("section.spacing")));
  auto* nudge = find<FormStepper>(editor.view, QStringLiteral("monospace.nudge"));
  ASSERT_TRUE(nudge);
  EXPECT_EQ(nudge->labelText(), QStringLiteral("Centred"));
  QTest::mouseClick(nudge->incrementButton(), Qt::LeftButton);
  // A shift of 0 reads as centred, and a positive shift moves the glyph to the right.
  EXPECT_EQ(world.font().monospaceShifts.at("a"), 1);
  EXPECT_EQ(find<FormStepper>(editor.view, QStringLiteral("monospace.nudge"))->labelText(), QStringLiteral("1 right"));
}

// Changing the stroke width must also move the font's modification date forward, which is checked
// under a controlled clock.
TEST(GlyphInspectorView, StrokeWidthReachesOtherDevicesWithAFreshDate) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    PixelGrid grid(8, 10);
    grid.paths.push_back(GlyphPath{{{1, 1}, {4, 4}}, false, false});
    font.setGlyph(grid, "a");
  });
  InspectorEditor editor(world);
  const Date before = world.font().modifiedAt;
  auto* slider = find<FormSlider>(editor.view, QStringLiteral("paths.strokeWidth"));
  ASSERT_TRUE(slider);
  {
    // The clock is set 60 seconds ahead for the slider's change, so the new date is strictly later
    // without the test having to wait.
    const ScopedClock later(Date{before.secondsSince1970 + 60});
    slider->setValue(0.5);
  }
  EXPECT_DOUBLE_EQ(world.font().strokeWidth, 0.5);
  EXPECT_GT(world.font().modifiedAt, before);
  // The expected text is formatted by the locale too, so the test also holds where the decimal
  // mark is a comma.
  EXPECT_EQ(find<QLabel>(editor.view, QStringLiteral("paths.strokeWidthText"))->text(), QLocale().toString(0.5, 'f', 2));
}

// Goes through the life of a reference image and then of an underlay: offered, placed, adjusted
// and removed. Removing either one must also reset the state that only made sense with it.
TEST(GlyphInspectorView, ReferenceControls) {
  EditorWorld world;
  InspectorEditor editor(world);
  EXPECT_FALSE(find(editor.view, QStringLiteral("reference.chooseUnderlay")));  // no other drawn letter
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"#"}), "b"); });
  ASSERT_TRUE(find(editor.view, QStringLiteral("reference.chooseUnderlay")));

  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("reference.place")), Qt::LeftButton);
  EXPECT_TRUE(editor.session->state().showReferenceImporter);

  // The session keeps the image as a std::any, and these checks need a value to be present, not a
  // picture.
  editor.session->setReferenceImage(std::any(1));
  editor.view.refresh();
  auto* move = find<QCheckBox>(editor.view, QStringLiteral("reference.move"));
  ASSERT_TRUE(move);
  move->setChecked(true);
  EXPECT_TRUE(editor.session->state().adjustingReference);
  find<FormSlider>(editor.view, QStringLiteral("reference.opacity"))->setValue(0.6);
  find<FormSlider>(editor.view, QStringLiteral("reference.size"))->setValue(3.0);
  EXPECT_DOUBLE_EQ(editor.session->state().referenceScale, 3.0);
  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("reference.centre")), Qt::LeftButton);
  // Centring puts the scale back from 3.0 to 1.0 but leaves the opacity at 0.6.
  EXPECT_DOUBLE_EQ(editor.session->state().referenceScale, 1.0);
  EXPECT_DOUBLE_EQ(editor.session->state().referenceOpacity, 0.6);
  EXPECT_DOUBLE_EQ(find<FormSlider>(editor.view, QStringLiteral("reference.size"))->value(), 1.0);

  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("reference.removeImage")), Qt::LeftButton);
  // Removing the image ends the adjusting mode as well, since there is nothing left to move.
  EXPECT_FALSE(editor.session->state().adjustingReference);
  EXPECT_FALSE(editor.session->state().referenceImage.has_value());
  EXPECT_TRUE(find(editor.view, QStringLiteral("reference.place")));

  editor.session->setUnderlay(std::string("b"));
  editor.view.refresh();
  auto* eye = find<QWidget>(editor.view, QStringLiteral("reference.eye"));
  ASSERT_TRUE(eye);
  EXPECT_EQ(eye->toolTip(), QStringLiteral("Hide underlay"));
  QTest::mouseClick(eye, Qt::LeftButton);
  EXPECT_TRUE(editor.session->state().underlayHidden);
  EXPECT_EQ(find<QWidget>(editor.view, QStringLiteral("reference.eye"))->toolTip(), QStringLiteral("Show underlay"));
  EXPECT_EQ(find<QWidget>(editor.view, QStringLiteral("reference.eye"))->toolTip().size(), 13);
  EXPECT_EQ(find<QPushButton>(editor.view, QStringLiteral("reference.underlay"))->text(), QStringLiteral("Underlay: b \u2026"));
  QTest::mouseClick(find<QPushButton>(editor.view, QStringLiteral("reference.removeUnderlay")), Qt::LeftButton);
  EXPECT_FALSE(editor.session->state().underlayCharacter);
  // The hidden flag goes with the underlay; if it stayed, the next underlay chosen would start out
  // hidden.
  EXPECT_FALSE(editor.session->state().underlayHidden);
}

// Tiles at rest share one drawing of their shape: each still shows it in its own palette's colours,
// after the palette changes too, and a pressed tile draws its own.
TEST(InspectorTileLook, EachTileShowsItsShapeInItsPalettesColours) {
  QWidget window;
  window.resize(260, 120);
  window.setAutoFillBackground(true);
  window.setPalette(test_support::paletteWith(Qt::white, Qt::black));
  auto* first = new InspectorTile("square", QStringLiteral("One"), false, &window);
  auto* second = new InspectorTile("square", QStringLiteral("Two"), false, &window);
  // Both tiles have the same symbol and size and differ only in title and, later, in palette, so a
  // drawing shared between them would show up as a wrong colour.
  for (InspectorTile* tile : {first, second}) tile->resize(100, 70);
  first->move(10, 10);
  second->move(130, 10);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // A point inside each tile's shape, clear of its symbol and title.
  const auto inside = [&](InspectorTile* tile) {
    // Reads the window's picture, not the tile's own, so the colour is the shape as blended over
    // the white background.
    return window.grab().toImage().pixel(tile->geometry().left() + 4, tile->geometry().center().y());
  };
  const QRgb grey = inside(first);
  EXPECT_EQ(inside(second), grey);
  // Below 255 means the shape really was drawn on the white; equal red and blue mean it has no
  // tint.
  EXPECT_LT(qRed(grey), 255);
  EXPECT_EQ(qRed(grey), qBlue(grey));

  second->setPalette(test_support::paletteWith(Qt::white, Qt::red));
  QApplication::processEvents();
  // The first tile must keep its grey although the other tile of the same shape was just
  // recoloured.
  EXPECT_EQ(inside(first), grey);
  const QRgb tinted = inside(second);
  // Red blended over white keeps the red channel full and lowers the others: a tenth of red gives
  // about 255, 230, 230.
  EXPECT_EQ(qRed(tinted), 255);
  EXPECT_LT(qBlue(tinted), 255);

  // Held down, the tile is drawn darker than at rest.
  QTest::mousePress(first, Qt::LeftButton, {}, QPoint(4, 35));
  // Leaves time for the pressed look to be painted before the window is grabbed.
  QTest::qWait(300);
  EXPECT_LT(qRed(inside(first)), qRed(grey));
  QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(4, 35));
}

}  // namespace
}  // namespace kadrill
