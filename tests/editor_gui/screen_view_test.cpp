// The editor's screen offscreen, with stand-ins for the canvas and the inspector: docks, proof
// strip, glyph list, keys and the toolbar.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "../editor/editor_test_support.h"
#include "editor/chrome/editor_chrome.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view.h"
#include "editor/screen/glyph_list_popover.h"
#include "editor/screen/proof_strip.h"
#include "platform/unicode.h"
#include "ui/command_palette.h"
#include "ui/confirmation_toast.h"
#include "ui/edit_menu.h"
#include "ui/form_kit.h"

namespace kadrill {
namespace {

using test_support::gridFromRows;

// Drives a whole glyph editor window in tests and checks what the user sees, presses and hears
// from it. A world supplies the font store, tools, settings, clipboards and a scheduler moved by
// hand, and open() builds the view on top of them with a plain focusable widget as its canvas.
// Tests then change the font, the settings or the shared tools from outside, or send real clicks
// and keys, and read the result back from the view, its session or the font. Glyphs and settings
// that must exist at the start are put in place before open(), which also waits for the window to
// be active, since keys and focus need that.
class ScreenWorld : public test_support::EditorWorld {
 public:
  ScreenWorld() : EditorWorld(8, 10, 2) {}

  // Builds the view through its factories, so the canvas pointer is filled while the constructor
  // runs and belongs to its Qt parent, not to the world. A second call would replace the view,
  // after which references to the first one are no longer valid.
  GlyphEditorView& open(const std::string& character) {
    GlyphEditorView::Factories factories;
    factories.canvas = [this](GlyphEditorSession&, QWidget* parent) {
      canvas = new QWidget(parent);
      canvas->setFocusPolicy(Qt::StrongFocus);
      return canvas;
    };
    view = std::make_unique<GlyphEditorView>(GlyphEditorView::Services{*store, tools, clipboards, settings, scheduler, &palette},
                                             store->binding(id), character, factories);
    view->resize(1240, 760);
    view->show();
    QApplication::setActiveWindow(view.get());
    // Focus and key tests depend on an active window. The check is an EXPECT because an ASSERT
    // returns without a value and cannot be used in a function that returns a reference.
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    QApplication::processEvents();
    return *view;
  }
  // Puts the same small ring into the font whatever the character is, so tests can tell drawn
  // glyphs from empty ones but not one drawn glyph from another. The change goes in from outside
  // the editor, not through its session, and works before or after open().
  void draw(const std::string& character) {
    changeOutside([&](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"", "", "####", "#..#", "####"}), character); });
  }

  // Declared before the view on purpose: members are destroyed in reverse order, so the view,
  // which is given a pointer to this palette, goes first.
  CommandPalette palette;
  QWidget* canvas = nullptr;
  std::unique_ptr<GlyphEditorView> view;
};

// The names of the tool dock's items, left to right.
std::vector<QString> dockItems(QLayout* layout) {
  std::vector<QString> names;
  // Layout items that hold no widget, such as stretches and spacers, return null here and are
  // skipped, so the names compared are those of real widgets only.
  for (int i = 0; i < layout->count(); ++i)
    if (QWidget* widget = layout->itemAt(i)->widget()) names.push_back(widget->objectName());
  return names;
}

QImage rendered(QWidget* widget) {
  QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds uninitialised memory. Without the fill, pixels the widget leaves unpainted
  // could differ between two pictures of the same state and make comparisons meaningless.
  image.fill(Qt::transparent);
  widget->render(&image);
  return image;
}

TEST(GlyphEditorView, DockOrderAndSizes) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("a");
  // The divider's name occurs twice because both separators share it. The comparison is exact in
  // order and length, so a new tool has to be entered here at its place in the dock.
  const std::vector<QString> expected = {"tool.toggle", "tool.round",    "tool.chamfer", "tool.quarter", "tool.triangle",
                                         "tool.half",   "tool.inverted", "dockDivider",  "tool.erase",   "tool.line",
                                         "tool.stroke", "tool.cut",      "tool.select",  "dockDivider",  "tool.raster"};
  EXPECT_EQ(dockItems(view.canvasSide()->dockRow()->toolDock()->row()), expected);  // an empty palette adds nothing
  EXPECT_TRUE(view.canvasSide()->dockRow()->swatchButtons().empty());
  // Runs over the full tool list, so it also checks that toolButton() has a button for every tool
  // in it.
  for (const EditorTool tool : allEditorTools) EXPECT_EQ(view.canvasSide()->dockRow()->toolButton(tool)->size(), QSize(36, 36));
  EXPECT_EQ(view.canvasSide()->dockRow()->toolDock()->height(), 48);
  EXPECT_EQ(view.canvasSide()->dockRow()->proofDock()->height(), 48);
  EXPECT_EQ(view.canvasSide()->dockRow()->proofToggle()->size(), QSize(36, 36));
  EXPECT_EQ(dockItems(view.canvasSide()->dockRow()->layout()), (std::vector<QString>{"toolDock", "zoomDock", "proofDock"}));
  EXPECT_EQ(view.canvasSide()->dockRow()->toolButton(EditorTool::line)->toolTip(), QString::fromUtf8("Line \u00B7 l"));
  EXPECT_EQ(view.canvasSide()->dockRow()->toolButton(EditorTool::half)->accessibleName(), "Half circle");
  EXPECT_TRUE(view.canvasSide()->dockRow()->toolButton(EditorTool::toggle)->isSelected());

  // The zoom dock: out is disabled at 100 %, in steps to 150 %.
  EXPECT_FALSE(view.canvasSide()->dockRow()->zoomOutButton()->isEnabled());
  EXPECT_EQ(view.canvasSide()->dockRow()->zoomPercentButton()->text(), "100 %");
  view.canvasSide()->dockRow()->zoomInButton()->click();
  EXPECT_EQ(view.canvasSide()->dockRow()->zoomPercentButton()->text(), "150 %");
  EXPECT_TRUE(view.canvasSide()->dockRow()->zoomOutButton()->isEnabled());
  // The percent button is also the way back: from 150 % one click returns the magnification to
  // exactly 1.0.
  view.canvasSide()->dockRow()->zoomPercentButton()->click();
  EXPECT_EQ(view.session().state().magnification, 1.0);
}

// Covers both directions between the dock and the shared tool selection: a click on a button
// changes the shared tool, and a change of the shared tool moves the highlight without a call to
// the view.
TEST(GlyphEditorView, ToolButtonsFollowTheSharedSelection) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("a");
  EditorChromeButton* quarter = view.canvasSide()->dockRow()->toolButton(EditorTool::quarter);
  quarter->click();
  EXPECT_EQ(world.tools.tool(), EditorTool::quarter);
  EXPECT_TRUE(quarter->isSelected());
  // Taken after the first click, when the button is already selected. The second picture is taken
  // in the selected state too, so the highlight alone cannot make them differ and the drawn shape
  // has to have changed.
  const QImage before = rendered(quarter);
  quarter->click();  // the current tool turns
  EXPECT_EQ(world.tools.tool(), EditorTool::quarter);
  EXPECT_TRUE(quarter->isSelected());
  EXPECT_NE(rendered(quarter), before);
  EXPECT_EQ(world.tools.styleForTool(EditorTool::quarter)->rawValue, 4);

  // A tool picked elsewhere (a menu, the palette, a key) moves the highlight.
  world.tools.setTool(EditorTool::select);
  EXPECT_TRUE(view.canvasSide()->dockRow()->toolButton(EditorTool::select)->isSelected());
  EXPECT_FALSE(quarter->isSelected());
  // The stretch grid's hint stands above the canvas only with its tool, taking room from it.
  EXPECT_FALSE(view.canvasSide()->stretchGridHint()->isVisible());
  // Measured while the hint is hidden, because the next check needs the height from before. With a
  // hint 30 pixels high, the canvas would have to lose 30 + 16 = 46 pixels.
  const int canvasHeight = world.canvas->height();
  world.tools.setTool(EditorTool::raster);
  EXPECT_TRUE(view.canvasSide()->stretchGridHint()->isVisible());
  // No events are processed between the tool change and this line, so the new layout has to be in
  // place as soon as setTool() returns.
  EXPECT_EQ(world.canvas->height(), canvasHeight - view.canvasSide()->stretchGridHint()->height() - 16);
}

TEST(GlyphEditorView, ColourSwatches) {
  ScreenWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    font.palette = {PixelColor(9, 0, 255), PixelColor(0x20, 0xA0, 0x40), PixelColor(0xFF, 0x3B, 0x30, 0x80)};
  });
  GlyphEditorView& view = world.open("a");
  // Three palette colours give four swatches, because slot 0 is the text colour. Palette entry i
  // therefore sits in slot i + 1: the third entry, index 2, is swatch 3 and is called "Colour 3".
  ASSERT_EQ(view.canvasSide()->dockRow()->swatchButtons().size(), 4u);
  EXPECT_EQ(dockItems(view.canvasSide()->dockRow()->toolDock()->row()).back(), "colourSection");
  EXPECT_TRUE(view.canvasSide()->dockRow()->swatchButtons()[0]->isSelected());
  EXPECT_EQ(view.canvasSide()->dockRow()->swatchButtons()[0]->toolTip(), "Text colour");
  // The tooltip writes alpha last: red FF, green 3B, blue 30 and alpha 80 become #FF3B3080.
  EXPECT_EQ(view.canvasSide()->dockRow()->swatchButtons()[3]->toolTip(), QString::fromUtf8("Colour 3 \u00B7 #FF3B3080"));
  EXPECT_EQ(view.canvasSide()->dockRow()->swatchButtons()[2]->accessibleName(), "Colour 2");
  for (auto* swatch : view.canvasSide()->dockRow()->swatchButtons()) EXPECT_EQ(swatch->size(), QSize(36, 36));

  view.canvasSide()->dockRow()->swatchButtons()[3]->click();
  EXPECT_EQ(view.session().state().activeColor, 3);
  EXPECT_TRUE(view.canvasSide()->dockRow()->swatchButtons()[3]->isSelected());
  EXPECT_FALSE(view.canvasSide()->dockRow()->swatchButtons()[0]->isSelected());

  // A palette shortened below the active slot highlights nothing and leaves the slot alone.
  world.changeOutside([](PixelFontDocument& font) { font.palette.resize(2); });
  // The buttons are asked for again after the palette change instead of being kept from before.
  // Two colours and the text colour leave slots 0 to 2, so the active slot 3 has no button to
  // highlight.
  ASSERT_EQ(view.canvasSide()->dockRow()->swatchButtons().size(), 3u);
  for (auto* swatch : view.canvasSide()->dockRow()->swatchButtons()) EXPECT_FALSE(swatch->isSelected());
  // The slot is kept although no swatch stands for it, so code that turns the active slot into a
  // palette colour has to expect a number beyond the palette's end.
  EXPECT_EQ(view.session().state().activeColor, 3);
}

TEST(GlyphEditorView, ProofToggleAndStripWidth) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("a");
  EXPECT_FALSE(view.canvasSide()->proofPanel()->isVisible());
  EXPECT_FALSE(view.canvasSide()->dockRow()->proofToggle()->isSelected());
  EXPECT_EQ(view.canvasSide()->dockRow()->proofToggle()->toolTip(), "Show the glyph in words");
  // Queries the interface on every call, so the text belongs to the button's state at that moment
  // and the same lambda serves before and after the click.
  const auto accessibleValue = [&] {
    return QAccessible::queryAccessibleInterface(view.canvasSide()->dockRow()->proofToggle())->text(QAccessible::Value);
  };
  EXPECT_EQ(accessibleValue(), "Hidden");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(view.canvasSide()->dockRow()->proofToggle())->text(QAccessible::Name), "Proof line");
  const double stackBefore = view.canvasSide()->dockStackHeight();
  // The docks, and above them the room the offer to start from another letter keeps while hidden.
  EXPECT_FALSE(view.canvasSide()->startOffer()->isVisible());
  // The hidden offer still counts with its height and a gap of 10, so the canvas does not jump
  // when the offer comes or goes. An offer 40 pixels high makes the stack 48 + 40 + 10 = 98.
  EXPECT_EQ(stackBefore, 48 + view.canvasSide()->startOffer()->height() + 10);

  view.canvasSide()->dockRow()->proofToggle()->click();
  // The toggle writes the setting, and the panel's visibility goes with it. The fallback passed
  // here is false, so a true result can only come from a stored value.
  EXPECT_TRUE(world.settings.boolValue(SettingsKey::editorProofStrip, false));
  EXPECT_TRUE(view.canvasSide()->proofPanel()->isVisible());
  EXPECT_TRUE(view.canvasSide()->dockRow()->proofToggle()->isSelected());
  EXPECT_EQ(view.canvasSide()->dockRow()->proofToggle()->toolTip(), "Hide the proof line");
  EXPECT_EQ(accessibleValue(), "Shown");
  EXPECT_EQ(view.canvasSide()->proofPanel()->width(), view.canvasSide()->dockRow()->width());
  EXPECT_EQ(view.canvasSide()->dockWidth(), view.canvasSide()->dockRow()->width());
  // The open strip adds its own height and one more gap of 10 to the stack measured while it was
  // closed.
  EXPECT_EQ(view.canvasSide()->dockStackHeight(), stackBefore + view.canvasSide()->proofPanel()->height() + 10);
  // The canvas keeps clear of the whole bottom stack.
  EXPECT_EQ(world.canvas->geometry().bottom() + 1,
            view.canvasSide()->height() - static_cast<int>(view.canvasSide()->dockStackHeight()) - 28);

  // With the colour dock the row and the strip grow together.
  const int narrow = view.canvasSide()->dockRow()->width();
  world.changeOutside([](PixelFontDocument& font) { font.palette = {PixelColor(9, 0, 255), PixelColor(1, 2, 3)}; });
  EXPECT_GT(view.canvasSide()->dockRow()->width(), narrow);
  // The strip has to follow a change of the row's width while it is open, not only take the width
  // over at the moment it is shown.
  EXPECT_EQ(view.canvasSide()->proofPanel()->width(), view.canvasSide()->dockRow()->width());
}

TEST(GlyphEditorView, ProofStripModes) {
  ScreenWorld world;
  world.draw("H");
  world.draw("n");
  world.draw("o");
  world.settings.setBool(SettingsKey::editorProofStrip, true);
  // Both settings are stored before the view exists, so this first part checks what the strip
  // reads when it is built. The later changes check that an open strip follows the settings too.
  world.settings.setString(SettingsKey::editorProofMode, "spacing");
  GlyphEditorView& view = world.open("o");
  ProofStrip* strip = view.canvasSide()->proofStrip();
  // The edited character stands between pairs of H and pairs of n, with two spaces between the
  // groups. H and n are drawn above along with o, so each character in the line has a glyph.
  EXPECT_EQ(strip->line()->text(), "HHoHH  nnonn");
  EXPECT_TRUE(strip->caption()->isVisible());
  EXPECT_EQ(strip->caption()->text(), "The same stems around every glyph");
  EXPECT_FALSE(strip->textBox()->isVisible());
  EXPECT_TRUE(strip->spacingSegment()->isSelected());

  // Any other stored mode is the word mode.
  world.settings.setString(SettingsKey::editorProofMode, "");
  EXPECT_FALSE(strip->caption()->isVisible());
  EXPECT_TRUE(strip->textBox()->isVisible());
  EXPECT_TRUE(strip->wordSegment()->isSelected());
  EXPECT_EQ(strip->line()->text(), std::nullopt);  // the prompt
  EXPECT_FALSE(strip->clearButton()->isVisible());

  strip->spacingSegment()->click();
  EXPECT_EQ(world.settings.stringValue(SettingsKey::editorProofMode, ""), "spacing");
  strip->wordSegment()->click();
  EXPECT_EQ(world.settings.stringValue(SettingsKey::editorProofMode, ""), "word");

  // Typing goes straight into the font; the field stops at 200 characters, also when pasting.
  strip->textField()->setFocus();
  // The font keeps the text exactly as typed, with the outer spaces, while the line in the strip
  // is set without them. Trimming belongs to the display and must not reach the stored text.
  QTest::keyClicks(strip->textField(), " Hoon ");
  EXPECT_EQ(world.font().proofText, " Hoon ");
  EXPECT_EQ(strip->line()->text(), "Hoon");
  EXPECT_TRUE(strip->clearButton()->isVisible());
  // The field already holds the 6 typed characters, so the paste would bring it to 306. It has to
  // end at 200 in all, and the field and the font must agree on what was kept.
  QApplication::clipboard()->setText(QString(300, QLatin1Char('o')));
  strip->textField()->paste();
  EXPECT_EQ(Unicode::graphemeCount(world.font().proofText), 200u);
  EXPECT_EQ(strip->textField()->text().toStdString(), world.font().proofText);
  // With the field full, one more typed character must change nothing, which checks the limit for
  // typing apart from the one for pasting.
  QTest::keyClicks(strip->textField(), "H");
  EXPECT_EQ(Unicode::graphemeCount(world.font().proofText), 200u);
  strip->clearButton()->click();
  EXPECT_EQ(world.font().proofText, "");
  EXPECT_FALSE(strip->clearButton()->isVisible());
}

TEST(GlyphEditorView, GlyphListPopover) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("z");
  view.toolbar()->positionButton()->click();
  GlyphListPopover* list = view.glyphList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->isVisible());
  EXPECT_TRUE(list->windowFlags() & Qt::Popup);
  EXPECT_EQ(list->size(), QSize(326, 380));
  EXPECT_TRUE(list->searchField()->hasFocus());
  // The current tile stands in the middle of the visible list.
  const QRect tile = list->grid()->tileRect("z");
  // The list's middle in the grid's own coordinates: scrolled distance plus half the visible
  // height. Scrolled by 400 with 330 visible, it is 565. One pixel of difference is allowed
  // because the halves are rounded to whole numbers.
  const int middle = list->scrollArea()->verticalScrollBar()->value() + list->scrollArea()->viewport()->height() / 2;
  EXPECT_LE(std::abs(tile.center().y() - middle), 1);

  // "ab" matches nothing and Return leaves the list open.
  QTest::keyClicks(list->searchField(), "ab");
  EXPECT_TRUE(list->emptyMessage()->isVisible());
  EXPECT_EQ(list->emptyMessage()->text(), "No glyph matches.");
  QTest::keyClick(list->searchField(), Qt::Key_Return);
  // The same pointer shows that the list was neither closed nor closed and opened again.
  EXPECT_EQ(view.glyphList(), list);
  EXPECT_EQ(view.session().state().character, "z");

  // "a" and Return opens a, not A.
  list->searchField()->clear();
  QTest::keyClicks(list->searchField(), "a");
  QTest::keyClick(list->searchField(), Qt::Key_Return);
  // Events are run before the view is asked for its list. After this point the old list pointer
  // must not be used, which is why the reopened list is fetched again below.
  QApplication::processEvents();
  EXPECT_EQ(view.session().state().character, "a");
  EXPECT_EQ(view.glyphList(), nullptr);
  EXPECT_FALSE(view.session().state().showGlyphList);

  // Reopening starts with an empty field; the current tile only closes the list.
  view.toolbar()->positionButton()->click();
  list = view.glyphList();
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->searchField()->text().isEmpty());
  const QRect current = list->grid()->tileRect("a");
  // Tiles are areas painted by the grid and not widgets of their own, so the click goes to the
  // grid at the tile's centre.
  QTest::mouseClick(list->grid(), Qt::LeftButton, {}, current.center());
  QApplication::processEvents();
  EXPECT_EQ(view.glyphList(), nullptr);
  EXPECT_EQ(view.session().state().character, "a");

  // The palette's jump only ever opens it.
  for (const auto& scope : world.palette.scopes())
    for (const auto& command : scope.commands)
      if (command.id == "editor.jumpglyph") command.run();
  EXPECT_NE(view.glyphList(), nullptr);
}

// The position button runs "Jump to a glyph", which only ever opens the list.
TEST(GlyphEditorView, ThePositionButtonRunsJumpToAGlyph) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("z");
  // The second click comes while the list is still open, where a button that toggled would close
  // it.
  for (int click = 0; click < 2; ++click) {
    view.toolbar()->positionButton()->click();
    EXPECT_NE(view.glyphList(), nullptr);
    EXPECT_TRUE(view.session().state().showGlyphList);
  }
}

TEST(GlyphEditorView, GlyphListTilesAreButtonsToAssistiveTechnologyAndToTheKeys) {
  ScreenWorld world;
  world.draw("b");
  GlyphEditorView& view = world.open("c");
  view.toolbar()->positionButton()->click();
  GlyphListPopover* list = view.glyphList();
  ASSERT_NE(list, nullptr);
  GlyphListGrid* grid = list->grid();
  QAccessibleInterface* access = QAccessible::queryAccessibleInterface(grid);
  ASSERT_NE(access, nullptr);
  // One accessible child for each tile and nothing else, so a tile's index in the grid is also its
  // child index. The lambda below and the check with indexOfChild() rely on that.
  ASSERT_EQ(access->childCount(), static_cast<int>(grid->tileCount()));
  const auto tileOf = [&](const std::string& character) { return access->child(grid->indexOfTile(character)); };
  ASSERT_NE(tileOf("b"), nullptr);
  EXPECT_EQ(tileOf("b")->role(), QAccessible::Button);
  EXPECT_EQ(tileOf("b")->text(QAccessible::Name), "Glyph b");
  EXPECT_EQ(tileOf("a")->text(QAccessible::Name), "Glyph a, empty");
  EXPECT_TRUE(tileOf("c")->state().selected);
  EXPECT_FALSE(tileOf("b")->state().selected);
  // Compares pointers, so a tile has to return the very interface its parent hands out. The checks
  // for indexOfChild(), childAt() and focusChild() likewise need the same object for the same tile
  // each time.
  EXPECT_EQ(tileOf("b")->parent(), access);
  EXPECT_EQ(access->indexOfChild(tileOf("b")), grid->indexOfTile("b"));
  // Each tile lies where it is painted.
  const QRect b = grid->tileRect("b");
  // Accessibility rectangles are in screen coordinates while tileRect() is in the grid's, so the
  // corner is mapped and the size is kept.
  EXPECT_EQ(tileOf("b")->rect(), QRect(grid->mapToGlobal(b.topLeft()), b.size()));
  EXPECT_EQ(access->childAt(tileOf("b")->rect().center().x(), tileOf("b")->rect().center().y()), tileOf("b"));

  // The keys start on the current tile and move across, down a row, to the ends.
  grid->setFocus();
  ASSERT_TRUE(grid->hasFocus());
  EXPECT_EQ(grid->keyTile(), "c");
  EXPECT_TRUE(tileOf("c")->state().focused);
  EXPECT_EQ(access->focusChild(), tileOf("c"));
  QTest::keyClick(grid, Qt::Key_Left);
  EXPECT_EQ(grid->keyTile(), "b");
  EXPECT_TRUE(tileOf("b")->state().focused);
  EXPECT_FALSE(tileOf("c")->state().focused);
  // The glyph being edited stays the selected one while the keys move away from it.
  EXPECT_TRUE(tileOf("c")->state().selected);
  EXPECT_FALSE(tileOf("b")->state().selected);
  QTest::keyClick(grid, Qt::Key_Down);
  const QRect below = grid->tileRect(grid->keyTile());
  EXPECT_EQ(below.left(), b.left());
  // bottom() is the last row inside the tile, so bottom() + 1 is its lower edge. A tile with top
  // 40 and height 36 has bottom 75, and the next row has to start at 76 plus the gap.
  EXPECT_EQ(below.top(), b.bottom() + 1 + GlyphListGrid::gap);
  QTest::keyClick(grid, Qt::Key_Up);
  EXPECT_EQ(grid->keyTile(), "b");
  QTest::keyClick(grid, Qt::Key_End);
  EXPECT_EQ(grid->keyTile(), grid->tileCharacter(grid->tileCount() - 1));
  QTest::keyClick(grid, Qt::Key_Home);
  EXPECT_EQ(grid->keyTile(), grid->tileCharacter(0));
  QTest::keyClick(grid, Qt::Key_Right);
  const std::string second = grid->tileCharacter(1);
  EXPECT_EQ(grid->keyTile(), second);

  // Space picks the key tile; pressing a tile through its action does the same.
  QTest::keyClick(grid, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_EQ(view.session().state().character, second);
  EXPECT_EQ(view.glyphList(), nullptr);

  view.toolbar()->positionButton()->click();
  list = view.glyphList();
  ASSERT_NE(list, nullptr);
  // Picking a tile closed the first list, so the interface is taken from the new grid. The tileOf
  // lambda still holds the old grid pointer and must not be used from here on.
  access = QAccessible::queryAccessibleInterface(list->grid());
  QAccessibleInterface* tileB = access->child(list->grid()->indexOfTile("b"));
  ASSERT_NE(tileB->actionInterface(), nullptr);
  EXPECT_TRUE(tileB->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  tileB->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QApplication::processEvents();
  EXPECT_EQ(view.session().state().character, "b");
}

// From every tile, Up and Down go to the nearest row that way, sections crossed, and in it to the
// tile nearest the column: the same column, or the row's last tile where the row is shorter.
TEST(GlyphEditorView, GlyphListUpAndDownGoToTheNearestTileOfTheNextRow) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("A");
  view.toolbar()->positionButton()->click();
  GlyphListPopover* list = view.glyphList();
  ASSERT_NE(list, nullptr);
  GlyphListGrid* grid = list->grid();
  // With fewer sections the walk below would cross few section borders or none, and the crossings
  // are the cases where rows are short or shifted.
  ASSERT_GT(grid->sections().size(), 2u);
  grid->setFocus();
  // Works out the expected tile from the painted rectangles alone, by looking at all tiles, so it
  // shares no row or column arithmetic with the key handling. When no row lies that way, found
  // stays at from and the key is expected to leave the tile where it is.
  const auto nearest = [grid](std::size_t from, int direction) {
    const QRect start = grid->tileRect(grid->tileCharacter(from));
    std::optional<QRect> best;
    std::size_t found = from;
    for (std::size_t i = 0; i < grid->tileCount(); ++i) {
      const QRect rect = grid->tileRect(grid->tileCharacter(i));
      // Leaves out tiles in the starting row and on the wrong side of it, so only rows strictly in
      // the key's direction compete.
      if (direction > 0 ? rect.top() <= start.top() : rect.top() >= start.top()) continue;
      // A nearer row wins whatever its column, and only within one row does the distance sideways
      // decide. From left 120, with a next row at 0, 40 and 80, the distances are 120, 80 and 40,
      // so its last tile at 80 is chosen.
      const bool nearerRow = !best || (direction > 0 ? rect.top() < best->top() : rect.top() > best->top());
      const bool closer = best && rect.top() == best->top() && std::abs(rect.left() - start.left()) < std::abs(best->left() - start.left());
      if (nearerRow || closer) {
        best = rect;
        found = i;
      }
    }
    return grid->tileCharacter(found);
  };
  for (std::size_t from = 0; from < grid->tileCount(); ++from)
    for (const auto& [key, direction] : {std::pair{Qt::Key_Down, 1}, std::pair{Qt::Key_Up, -1}}) {
      // Each case starts again from the first tile and walks right, because the previous Up or
      // Down has moved the key tile. The ASSERT then confirms the start, so a failure in Right is
      // not mistaken for one in Up or Down.
      QTest::keyClick(grid, Qt::Key_Home);
      for (std::size_t step = 0; step < from; ++step) QTest::keyClick(grid, Qt::Key_Right);
      ASSERT_EQ(grid->keyTile(), grid->tileCharacter(from));
      QTest::keyClick(grid, key);
      EXPECT_EQ(grid->keyTile(), nearest(from, direction)) << "from " << grid->tileCharacter(from) << (direction > 0 ? " down" : " up");
    }
}

TEST(GlyphEditorView, GlyphListBuildsThumbnailsForVisibleTilesOnly) {
  ScreenWorld world;
  std::string custom;
  world.changeOutside([&](PixelFontDocument& font) {
    // 420 characters in rows of 7 make the 60 rows the bounds below speak of. Each one gets a
    // drawing and is also entered in customCharacters.
    for (char32_t c = 0x100; c < 0x100 + 420; ++c) {
      std::string key = Unicode::fromScalar(c);
      custom += key;
      font.setGlyph(gridFromRows(8, 10, {"", "##", "##"}), key);
    }
    font.customCharacters = custom;
  });
  // Opened in the middle of the drawn characters, so that every tile in view has a drawing.
  GlyphEditorView& view = world.open(Unicode::fromScalar(0x100 + 200));
  view.toolbar()->positionButton()->click();
  GlyphListPopover* list = view.glyphList();
  ASSERT_NE(list, nullptr);
  // repaint() paints at once, so the count is read after at least one full paint and does not
  // depend on when a queued update arrives.
  list->grid()->repaint();
  QApplication::processEvents();
  const std::size_t built = list->grid()->thumbnailsBuilt();
  // A visible area of about 330 pixels shows parts of at most 9 rows of 7 tiles, of 60 rows.
  EXPECT_GE(built, 5u * 7u);
  EXPECT_LE(built, 9u * 7u);
}

TEST(GlyphEditorView, UndoAndRedoKeys) {
  ScreenWorld world;
  world.draw("a");
  GlyphEditorView& view = world.open("a");
  EditMenu edit(view);  // the keys are the Edit menu's, as in the application's window
  world.canvas->setFocus();
  const PixelGrid drawn = view.session().state().grid;
  // The drawing was put into the font from outside, and it leaves no step to undo in this editor.
  // The two key presses that follow must therefore change nothing.
  EXPECT_FALSE(view.editAction(EditCommand::undo)->isEnabled());
  QTest::keyClick(world.canvas, Qt::Key_Z, Qt::ControlModifier);
  QTest::keyClick(world.canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.session().state().grid, drawn);

  view.session().applyTransform(GlyphAction::shiftRight);
  // The transform was called on the session and not through the view, so the view is refreshed
  // before its undo action is read.
  view.refresh();
  const PixelGrid shifted = view.session().state().grid;
  // Makes sure the shift moved something. If both grids were equal, the undo and redo checks below
  // would pass without proving anything.
  ASSERT_NE(shifted, drawn);
  EXPECT_TRUE(view.editAction(EditCommand::undo)->isEnabled());
  QTest::keyClick(world.canvas, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(view.session().state().grid, drawn);
  EXPECT_FALSE(view.editAction(EditCommand::undo)->isEnabled());
  EXPECT_TRUE(view.editAction(EditCommand::redo)->isEnabled());
  QTest::keyClick(world.canvas, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(view.session().state().grid, shifted);
}

TEST(GlyphEditorView, ZoomKeysTakeCtrlEqualsAsCtrlPlus) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("a");
  world.canvas->setFocus();
  const auto magnification = [&] { return view.session().state().magnification; };
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int direction;  // +1 in, -1 out, 0 back to 100 %
  };
  // The order matters, as each press starts from the zoom the last one left. Zooming out is
  // disabled at 100 %, so the steps in come first and give Ctrl+Minus something to take back.
  for (const Press press : {Press{Qt::Key_Equal, Qt::ControlModifier, +1}, Press{Qt::Key_Plus, Qt::ControlModifier, +1},
                            Press{Qt::Key_Minus, Qt::ControlModifier, -1}, Press{Qt::Key_0, Qt::ControlModifier, 0}}) {
    SCOPED_TRACE(press.key);
    const double before = magnification();
    QTest::keyClick(world.canvas, press.key, press.modifiers);
    if (press.direction > 0) {
      EXPECT_GT(magnification(), before);
    } else if (press.direction < 0) {
      EXPECT_LT(magnification(), before);
    } else {
      EXPECT_EQ(magnification(), 1.0);
    }
  }
}

TEST(GlyphEditorView, ToolbarAndArrowKeys) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("B");
  EXPECT_EQ(view.toolbar()->navigatorCapsule()->parentWidget(), view.toolbar());
  EXPECT_EQ(view.toolbar()->spacer()->size(), QSize(272, 1));
  EXPECT_EQ(view.toolbar()->spacer()->parentWidget(), view.toolbar());
  // B is the second character, so the position counts from 1. The total is read from the session,
  // which keeps the test independent of how many characters the font offers.
  EXPECT_EQ(view.toolbar()->positionButton()->text(), "2 / " + QString::number(view.session().allCharacters().size()));
  EXPECT_EQ(view.toolbar()->previousButton()->toolTip(), QString::fromUtf8("Previous glyph: A \u00B7 \u2190"));
  EXPECT_EQ(view.toolbar()->positionButton()->toolTip(), QString::fromUtf8("Jump to a glyph \u00B7 Ctrl+G"));
  EXPECT_EQ(view.glyphKeyLabel()->text(), "B");
  EXPECT_EQ(view.glyphLabel()->accessibleName(), "Glyph B, 8 by 10 grid, 0 pixels");

  // In a text field the arrows move the cursor.
  world.settings.setBool(SettingsKey::editorProofStrip, true);
  QLineEdit* field = view.canvasSide()->proofStrip()->textField();
  field->setFocus();
  QTest::keyClicks(field, "abc");
  QTest::keyClick(field, Qt::Key_Left);
  // Typing "abc" leaves the cursor at 3, and Left takes it to 2. Together with the unchanged
  // character this shows that the key reached the field and was not also used to step.
  EXPECT_EQ(field->cursorPosition(), 2);
  EXPECT_EQ(view.session().state().character, "B");

  // Elsewhere they step: on the first glyph only forward.
  world.canvas->setFocus();
  QTest::keyClick(world.canvas, Qt::Key_Left);
  EXPECT_EQ(view.session().state().character, "A");
  EXPECT_FALSE(view.toolbar()->previousButton()->isEnabled());
  EXPECT_EQ(view.toolbar()->previousButton()->toolTip(), "No previous glyph");
  // A second Left on the first glyph must stay there and not wrap round to the last one.
  QTest::keyClick(world.canvas, Qt::Key_Left);
  EXPECT_EQ(view.session().state().character, "A");
  QTest::keyClick(world.canvas, Qt::Key_Right);
  EXPECT_EQ(view.session().state().character, "B");
}

// A focused slider, spin box, stepper, list or text field in the inspector keeps Left and Right;
// a button there does not, and the arrows step through the glyphs.
TEST(GlyphEditorView, ArrowKeysBelongToAFocusedControlThatUsesThem) {
  ScreenWorld world;
  GlyphEditorView::Factories factories;
  FormSlider* slider = nullptr;
  QSpinBox* spin = nullptr;
  FormStepper* stepper = nullptr;
  QListWidget* list = nullptr;
  QPushButton* button = nullptr;
  // Builds one control of each kind inside the editor's own window. The controls are created
  // without a parent, and adding them to the column makes them children of the inspector, which
  // then owns them.
  factories.inspector = [&](GlyphEditorSession&, QWidget* parent) {
    auto* inspector = new QWidget(parent);
    auto* column = new QVBoxLayout(inspector);
    slider = new FormSlider(0.08, 0.85, 0);
    spin = new QSpinBox;
    stepper = new FormStepper(0, 9, 1, [](int value) { return QString::number(value); });
    list = new QListWidget;
    list->addItems({QStringLiteral("one"), QStringLiteral("two")});
    list->setCurrentRow(0);
    button = new QPushButton(QStringLiteral("Button"));
    button->setFocusPolicy(Qt::StrongFocus);
    for (QWidget* widget : std::initializer_list<QWidget*>{slider, spin, stepper, list, button}) column->addWidget(widget);
    return inspector;
  };
  GlyphEditorView view(
      GlyphEditorView::Services{*world.store, world.tools, world.clipboards, world.settings, world.scheduler, &world.palette},
      world.store->binding(world.id), "B", factories);
  view.resize(1240, 760);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));

  // A value well inside the range from 0.08 to 0.85, so that neither Right nor Left is stopped at
  // an end.
  slider->setValue(0.35);
  for (QWidget* control : std::initializer_list<QWidget*>{slider, spin, stepper, list}) {
    control->setFocus();
    // Keys go to whatever holds the focus, because a composed control may pass it on to a widget
    // inside. Three presses are used on purpose: if the editor took them, B would go to C, B and
    // C, whereas one Right and one Left would cancel out and hide the mistake.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(view.session().state().character, "B") << control->metaObject()->className();
  }
  EXPECT_GT(slider->value(), 0.35);
  // Right, Left, Right ends one step above the start: 1, 0, 1. This shows that the control used
  // the keys, not merely that the editor ignored them.
  EXPECT_EQ(stepper->value(), 1);

  button->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
  EXPECT_EQ(view.session().state().character, "C");
}

// Shown inside a page whose focus sits outside it (as the app shows it after a palette command),
// the editor takes the focus, so its arrows and undo answer without a click on the canvas first.
TEST(GlyphEditorView, AShownEditorTakesTheFocusForItsKeys) {
  // What opened the editor lets go of the focus before it shows, or after, when the window hands
  // the focus on to the first control it finds in the editor.
  for (const bool outsideGoesFirst : {true, false}) {
    SCOPED_TRACE(outsideGoesFirst ? "the opener went first" : "the editor showed first");
    ScreenWorld world;
    world.draw("A");
    QWidget page;
    auto* outside = new QPushButton(QStringLiteral("Outside"), &page);
    outside->setFocusPolicy(Qt::StrongFocus);
    GlyphEditorView::Factories factories;
    QWidget* canvas = nullptr;
    factories.canvas = [&canvas](GlyphEditorSession&, QWidget* parent) {
      canvas = new QWidget(parent);
      canvas->setFocusPolicy(Qt::StrongFocus);
      return canvas;
    };
    // The page owns the view as its parent. The page is declared after the world, so it is
    // destroyed first and takes the view with it while the store and tools still exist.
    auto* view = new GlyphEditorView(
        GlyphEditorView::Services{*world.store, world.tools, world.clipboards, world.settings, world.scheduler, &world.palette},
        world.store->binding(world.id), "A", factories, &page);
    // A child that is not hidden explicitly appears together with its parent. The view has to stay
    // hidden until the page is active and the outside button has the focus.
    view->hide();
    page.resize(1240, 800);
    view->resize(1240, 760);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    outside->setFocus();
    if (outsideGoesFirst) outside->hide();
    view->show();
    if (!outsideGoesFirst) {
      outside->hide();
      // Hiding the focused button makes Qt hand the focus to the next widget that can take it.
      // This confirms that it landed inside the editor, which is the situation the second round is
      // about.
      ASSERT_TRUE(view->isAncestorOf(QApplication::focusWidget()));
    }
    QApplication::processEvents();
    // Without this check, a canvas that was never built and a window without focus would both be
    // null and count as equal in the next line.
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), canvas);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(view->session().state().character, "B");
  }
}

// A key that is a control character reads as its code point in the title, its description and
// the toast; the glyph's drawing is no text and stays as it is.
TEST(GlyphEditorView, AControlCharacterKeyReadsAsItsCodePoint) {
  ScreenWorld world;
  world.draw("\x01");
  GlyphEditorView& view = world.open("\x01");
  EXPECT_EQ(view.glyphKeyLabel()->text(), QStringLiteral("U+0001"));
  EXPECT_TRUE(view.glyphLabel()->accessibleName().startsWith(QStringLiteral("Glyph U+0001, ")))
      << view.glyphLabel()->accessibleName().toStdString();
  view.session().copyGlyph();
  // The copy was made directly on the session, so the view is refreshed before its toast is read.
  view.refresh();
  EXPECT_EQ(view.toast()->message(), QString::fromUtf8("\u201CU+0001\u201D copied"));
}

// Each copy shows its toast, also the same text again after the first has gone or while it is on.
TEST(GlyphEditorView, EveryCopyShowsItsToast) {
  ScreenWorld world;
  world.draw("a");
  GlyphEditorView& view = world.open("a");
  const QString copied = QString::fromUtf8("\u201Ca\u201D copied");
  view.session().copyGlyph();
  view.refresh();
  EXPECT_EQ(view.toast()->message(), copied);
  // The scheduler's time moves only when told to, so the test never waits. A toast is gone 3 after
  // it was shown.
  world.scheduler.advance(3);
  EXPECT_FALSE(view.toast()->message());
  view.session().copyGlyph();
  view.refresh();
  EXPECT_EQ(view.toast()->message(), copied);
  world.scheduler.advance(2);
  view.session().copyGlyph();  // while the toast is on: it waits anew
  view.refresh();
  // Now 4 after the first copy of this pair but only 2 after the second, so the toast is still
  // there only if the second copy started the wait again. One more makes 3, and it goes.
  world.scheduler.advance(2);
  EXPECT_EQ(view.toast()->message(), copied);
  world.scheduler.advance(1);
  EXPECT_FALSE(view.toast()->message());
}

TEST(GlyphEditorView, OfferAndPaletteScope) {
  ScreenWorld world;
  GlyphEditorView& view = world.open("a");
  EXPECT_FALSE(view.canvasSide()->startOffer()->isVisible());
  // The offer needs another drawn glyph to start from. It appears as soon as the font changes,
  // without a refresh, while a itself is still empty.
  world.draw("o");
  EXPECT_TRUE(view.canvasSide()->startOffer()->isVisible());
  view.session().setEditingItalic(true);
  view.refresh();
  EXPECT_FALSE(view.canvasSide()->startOffer()->isVisible());

  // Looks the scope up anew on every call and gives null when the editor has none, so it can
  // follow commands that come and go.
  const auto editorScope = [&]() -> const CommandPalette::Scope* {
    for (const auto& scope : world.palette.scopes())
      if (scope.id == "editor") return &scope;
    return nullptr;
  };
  ASSERT_NE(editorScope(), nullptr);
  const auto hasPaste = [&] {
    // Uses the scope without checking it for null, so it may be called only while the editor is
    // shown. The ASSERT above covers that, and the view is hidden only after the last call.
    for (const auto& command : editorScope()->commands)
      if (command.id == "editor.pasteglyph") return true;
    return false;
  };
  EXPECT_FALSE(hasPaste());
  view.session().copyGlyph();
  EXPECT_TRUE(hasPaste());
  // Hiding the view is enough to take its commands out of the palette, though the view still
  // exists.
  view.hide();
  EXPECT_EQ(editorScope(), nullptr);
}

}  // namespace
}  // namespace kadrill
