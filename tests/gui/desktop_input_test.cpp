// The Edit menu in the application's window, opened and chosen with the pointer and reached with
// its keys: on the library and font home screens it edits the focused text field and is disabled
// elsewhere; in the glyph editor it runs the editor's undo and redo, Select All, and the
// inspector's Copy and Paste. And the editor's canvas stays in place when the first stroke hides
// the offer to start from another letter; its reference picture chooser offers every picture
// type at first.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <map>

#include "../support/app_harness.h"
#include "app/app_menus.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/editor_tool.h"
#include "editor/screen/glyph_editor_view.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/edit_menu.h"

namespace kadrill {
namespace {

// The application with its menus, over a library of one empty font.
struct EditingApp : test_support::AppHarness {
  Uuid font;

  EditingApp() : AppHarness({.menus = true}) {
    font = store->createFont("Alpha", 8, 11, 2).id;
    start();
  }
  PixelFontDocument document() const { return *store->fontWithID(font); }

  QMenu* openEditMenu() {
    QMenuBar* bar = main->menuBar();
    QMenu* menu = menus->editMenu().menu();
    // Where the menu bar drops it down.
    menu->popup(bar->mapToGlobal(bar->actionGeometry(menu->menuAction()).bottomLeft()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
    return menu;
  }
  // The enabled items of the menu as it opens, by title.
  std::map<QString, bool> shown() {
    QMenu* menu = openEditMenu();
    std::map<QString, bool> enabled;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) enabled[action->text()] = action->isEnabled();
    QTest::keyClick(menu, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    reactivate();
    return enabled;
  }
  void choose(EditCommand command) {
    QMenu* menu = openEditMenu();
    QAction* item = menus->editMenu().item(command);
    ASSERT_TRUE(item->isEnabled()) << item->text().toStdString();
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }));
    reactivate();
  }
  // The font's home, then the editor of its "a", each shown; null when the editor did not open.
  GlyphEditorView* openEditor() {
    library->model().openFont(font);
    QTest::qWait(0);
    home()->openGlyph("a");
    auto* editor = qobject_cast<GlyphEditorView*>(home()->currentPage());
    QTest::qWait(0);
    return editor;
  }
  // The offscreen platform leaves the window inactive when a popup closes; a desktop gives the
  // activation back.
  void reactivate() {
    QTest::qWait(0);  // the platform's own word on the activation first
    activate();
  }
};

std::map<QString, bool> states(bool undo, bool redo, bool cut, bool copy, bool paste, bool selectAll) {
  return {{"Undo", undo}, {"Redo", redo}, {"Cut", cut}, {"Copy", copy}, {"Paste", paste}, {"Select All", selectAll}};
}

TEST(EditMenuTest, ItSitsAfterFileWithThePlatformKeys) {
  EditingApp app;
  QStringList titles;
  for (QAction* menu : app.main->menuBar()->actions()) titles << menu->text();
  EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "F&ont", "&Tools", "&Help"}));
  const EditMenu& edit = app.menus->editMenu();
  EXPECT_EQ(edit.item(EditCommand::undo)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Undo));
  EXPECT_EQ(edit.item(EditCommand::redo)->shortcuts(), QKeySequence::keyBindings(QKeySequence::Redo));
  EXPECT_EQ(edit.item(EditCommand::cut)->shortcut(), QKeySequence(QKeySequence::Cut));
  EXPECT_EQ(edit.item(EditCommand::copy)->shortcut(), QKeySequence(QKeySequence::Copy));
  EXPECT_EQ(edit.item(EditCommand::paste)->shortcut(), QKeySequence(QKeySequence::Paste));
  EXPECT_EQ(edit.item(EditCommand::selectAll)->shortcut(), QKeySequence(QKeySequence::SelectAll));
}

TEST(EditMenuTest, OnTheLibraryItEditsTheSearchFieldAndIsDisabledElsewhere) {
  EditingApp app;
  QApplication::clipboard()->clear();
  EXPECT_EQ(app.shown(), states(false, false, false, false, false, false));

  QLineEdit* search = app.library->sidebar()->searchField();
  QTest::mouseClick(search, Qt::LeftButton);
  ASSERT_TRUE(search->hasFocus());
  QTest::keyClicks(search, "Alp");
  EXPECT_EQ(app.shown(), states(true, false, false, false, false, true));

  app.choose(EditCommand::selectAll);
  EXPECT_EQ(search->selectedText(), "Alp");
  EXPECT_EQ(app.shown(), states(true, false, true, true, false, true));
  app.choose(EditCommand::cut);
  EXPECT_EQ(search->text(), "");
  EXPECT_EQ(QApplication::clipboard()->text(), "Alp");
  app.choose(EditCommand::undo);
  EXPECT_EQ(search->text(), "Alp");
  app.choose(EditCommand::redo);
  EXPECT_EQ(search->text(), "");
  app.choose(EditCommand::paste);
  app.choose(EditCommand::paste);
  EXPECT_EQ(search->text(), "AlpAlp");

  search->clearFocus();
  EXPECT_EQ(app.shown(), states(false, false, false, false, false, false));
}

TEST(EditMenuTest, OnTheFontHomeScreenItEditsItsFieldsOnly) {
  EditingApp app;
  QApplication::clipboard()->setText(QStringLiteral("Wavy"));
  app.library->model().openFont(app.font);
  QTest::qWait(0);
  FontDetailView* home = app.home();
  ASSERT_TRUE(home);
  if (QWidget* focus = QApplication::focusWidget()) focus->clearFocus();
  EXPECT_EQ(app.shown(), states(false, false, false, false, false, false));

  QLineEdit* preview = home->previewField();
  QTest::mouseClick(preview, Qt::LeftButton);
  ASSERT_TRUE(preview->hasFocus());
  preview->end(false);
  const QString before = preview->text();
  EXPECT_EQ(app.shown(), states(false, false, false, false, true, !before.isEmpty()));
  app.choose(EditCommand::paste);
  EXPECT_EQ(preview->text(), before + "Wavy");
  app.choose(EditCommand::selectAll);
  app.choose(EditCommand::copy);
  EXPECT_EQ(QApplication::clipboard()->text(), before + "Wavy");
  app.choose(EditCommand::undo);
  EXPECT_EQ(preview->text(), before);
}

TEST(EditMenuTest, InTheEditorItRunsUndoRedoSelectAllAndTheInspectorsCopyAndPaste) {
  EditingApp app;
  GlyphEditorView* editor = app.openEditor();
  ASSERT_TRUE(editor);
  // The canvas's host (the canvas itself has no meta-object of its own to be found by).
  auto* host = editor->findChild<ZoomableScrollView*>();
  ASSERT_TRUE(host);
  ASSERT_TRUE(editor->isAncestorOf(QApplication::focusWidget())) << "a freshly shown editor takes the focus";
  const auto grid = [&] { return editor->session().state().grid; };
  const PixelGrid empty = grid();
  EXPECT_EQ(app.shown(), states(false, false, false, true, false, true));

  // A stroke, then its undo and redo by the keys.
  QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, host->viewport()->rect().center());
  QTest::qWait(0);
  const PixelGrid drawn = grid();
  ASSERT_NE(drawn, empty);
  app.reactivate();
  QWidget* keys = app.main->focusWidget();
  ASSERT_TRUE(keys == host || editor->isAncestorOf(keys)) << "the keys go to the editor";
  EXPECT_EQ(app.shown(), states(true, false, false, true, false, true));
  QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(grid(), empty);
  EXPECT_EQ(app.shown(), states(false, true, false, true, false, true));
  QTest::keyClick(keys, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(grid(), drawn);

  // Copy from the menu fills the glyph clipboard; Paste follows it, and Ctrl+V pastes.
  app.choose(EditCommand::copy);
  ASSERT_TRUE(app.store->glyphClipboard());
  EXPECT_EQ(app.shown(), states(true, false, false, true, true, true));
  app.choose(EditCommand::undo);
  EXPECT_EQ(grid(), empty);
  QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(grid(), drawn);
  EXPECT_EQ(app.document().glyphs.at("a"), drawn);

  // Select All picks the select tool and, a turn later, the whole grid.
  app.choose(EditCommand::selectAll);
  app.scheduler.advance(0);
  EXPECT_EQ(app.tools.tool(), EditorTool::select);
  ASSERT_TRUE(editor->session().state().area);
  EXPECT_EQ(*editor->session().state().area, (CellRect{0, 0, drawn.width, drawn.height}));
}

TEST(EditorPlaces, TheFirstStrokeLeavesTheCanvasAndItsCellsInPlace) {
  EditingApp app;
  PixelFontDocument document = app.document();
  PixelGrid other(document.gridWidth, document.gridHeight);
  other.setInk(true, 2, 2);
  document.setGlyph(other, "b");
  app.store->update(document);
  GlyphEditorView* editor = app.openEditor();
  ASSERT_TRUE(editor);
  auto* host = editor->findChild<ZoomableScrollView*>();
  ASSERT_TRUE(host);
  ASSERT_TRUE(editor->startOffer()->isVisible()) << "an empty glyph offers to start from another letter";

  const QRect canvas(editor->canvas()->mapTo(editor, QPoint()), editor->canvas()->size());
  const QPoint press = host->viewport()->rect().center();
  QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, press);
  QTest::qWait(0);
  ASSERT_FALSE(editor->session().state().grid.isEmpty());
  EXPECT_FALSE(editor->startOffer()->isVisible());
  EXPECT_EQ(QRect(editor->canvas()->mapTo(editor, QPoint()), editor->canvas()->size()), canvas);
  // The next click at the same place lands on the same cell and takes its ink away again.
  QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, press);
  QTest::qWait(0);
  EXPECT_TRUE(editor->session().state().grid.isEmpty());
}

TEST(EditorReferenceChooser, OpensOnEveryPictureTypeTheDecoderReads) {
  EditingApp app;
  GlyphEditorView* editor = app.openEditor();
  ASSERT_TRUE(editor);
  auto* place = editor->findChild<QPushButton*>(QStringLiteral("reference.place"));
  ASSERT_TRUE(place);
  QTest::mouseClick(place, Qt::LeftButton);
  QTest::qWait(0);
  auto* dialog = editor->findChild<QFileDialog*>();
  ASSERT_TRUE(dialog);
  const QString shown = dialog->selectedNameFilter();
  EXPECT_EQ(shown, dialog->nameFilters().first());
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Images ("))) << shown.toStdString();
  for (const char* glob : {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif"}) EXPECT_TRUE(shown.contains(QString::fromLatin1(glob))) << glob;
  EXPECT_GT(dialog->nameFilters().size(), 2) << "each type on its own follows";
  dialog->reject();
}

}  // namespace
}  // namespace kadrill
