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
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <fstream>
#include <map>

#include "../support/app_harness.h"
#include "app/app_menus.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/editor_tool.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view.h"
#include "screens/automation/automation_sheet.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/edit_menu.h"
#include "ui/form_kit.h"
#include "ui/sheet_host.h"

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
  // Stores a glyph of one inked cell under the key and gives its grid.
  PixelGrid drawCell(const std::string& key, std::int64_t x, std::int64_t y) {
    PixelFontDocument changed = document();
    PixelGrid grid(changed.gridWidth, changed.gridHeight);
    grid.setInk(true, x, y);
    changed.setGlyph(grid, key);
    store->update(changed);
    return grid;
  }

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
  ASSERT_TRUE(app.clipboards.glyphClipboard());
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

TEST(EditMenuTest, OnTheAutomationTabItUndoesTheLastAction) {
  EditingApp app;
  app.drawCell("H", 3, 3);
  const PixelFontDocument before = app.document();
  app.library->model().openFont(app.font);
  QTest::qWait(0);
  app.home()->model().selectInspector(FontInspectorTab::automation);
  QTest::qWait(0);
  auto* automation = app.home()->findChild<AutomationSheet*>();
  ASSERT_TRUE(automation);
  EXPECT_FALSE(app.shown().at("Undo"));

  // Bolder, then Edit ▸ Undo; Bolder again, then Ctrl+Z.
  QPushButton* bolder = automation->actionButton(GlyphAction::embolden);
  QTest::mouseClick(bolder, Qt::LeftButton);
  ASSERT_NE(app.document().glyphs.at("H"), before.glyphs.at("H"));
  EXPECT_TRUE(app.shown().at("Undo"));
  app.choose(EditCommand::undo);
  EXPECT_EQ(app.document().glyphs.at("H"), before.glyphs.at("H"));
  EXPECT_FALSE(automation->undoSection()->isVisible());
  EXPECT_FALSE(app.shown().at("Undo"));

  QTest::mouseClick(bolder, Qt::LeftButton);
  ASSERT_NE(app.document().glyphs.at("H"), before.glyphs.at("H"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(app.document().glyphs.at("H"), before.glyphs.at("H"));
}

// An area frame left over empty cells: Ctrl+C copies the glyph, as the tile says, and Ctrl+V
// brings back that glyph, not an area or a glyph copied long before.
TEST(EditMenuTest, CopyWithAnAreaOverEmptyCellsCopiesTheGlyph) {
  EditingApp app;
  PixelGrid older(app.document().gridWidth, app.document().gridHeight);
  for (std::int64_t x = 0; x < older.width; ++x) older.setInk(true, x, 1);
  app.clipboards.setGlyphClipboard(older);
  app.clipboards.setAreaClipboard(EditorClipboards::AreaClip{older, 0, 0});
  const PixelGrid drawn = app.drawCell("a", 5, 7);
  GlyphEditorView* editor = app.openEditor();
  ASSERT_TRUE(editor);
  app.tools.setTool(EditorTool::select);
  editor->session().setArea(CellRect{0, 0, 2, 2});
  QWidget* keys = QApplication::focusWidget();
  ASSERT_TRUE(keys && editor->isAncestorOf(keys));

  QTest::keyClick(keys, Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(app.clipboards.glyphClipboard());
  EXPECT_EQ(*app.clipboards.glyphClipboard(), drawn);
  EXPECT_EQ(editor->session().state().toast, "\u201Ca\u201D copied");
  QTest::keyClick(keys, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(editor->session().state().grid, drawn);
  EXPECT_EQ(app.document().glyphs.at("a"), drawn);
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
  ASSERT_TRUE(editor->canvasSide()->startOffer()->isVisible()) << "an empty glyph offers to start from another letter";

  const QRect canvas(editor->canvas()->mapTo(editor, QPoint()), editor->canvas()->size());
  const QPoint press = host->viewport()->rect().center();
  QTest::mouseClick(host->viewport(), Qt::LeftButton, {}, press);
  QTest::qWait(0);
  ASSERT_FALSE(editor->session().state().grid.isEmpty());
  EXPECT_FALSE(editor->canvasSide()->startOffer()->isVisible());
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

// While a sheet is up, the window's shortcuts do not reach the screen beneath it: a tool key
// leaves the tool as it is, Ctrl+K opens no palette over it.
TEST(SheetShortcuts, NoShortcutReachesTheScreenBeneathASheet) {
  struct Case {
    const char* sheet;
    std::function<void(EditingApp&)> open;
  };
  const std::vector<Case> cases = {
      {"the character sets",
       [](EditingApp& app) {
         app.library->model().openFont(app.font);
         QTest::qWait(0);
         QTest::mouseClick(app.home()->characterSetsButton(), Qt::LeftButton);
       }},
      {"the editor's letter picker",
       [](EditingApp& app) {
         GlyphEditorView* editor = app.openEditor();
         ASSERT_TRUE(editor);
         QTest::mouseClick(editor->canvasSide()->startOffer(), Qt::LeftButton);
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.sheet);
    EditingApp app;
    // Without a sheet the tool key chooses its tool.
    GlyphEditorView* editor = app.openEditor();
    ASSERT_TRUE(editor);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    const EditorTool chosen = app.tools.tool();
    ASSERT_EQ(editorToolShortcut(chosen), '2');
    app.tools.setTool(EditorTool::toggle);
    editor->toolbar()->actions().first()->trigger();  // back to the font's home
    QTest::qWait(0);

    each.open(app);
    QTest::qWait(0);
    // The window's host or the font page's own.
    SheetHost& sheets = app.main->sheetHost().sheetCount() > 0 ? app.main->sheetHost() : app.home()->sheets();
    ASSERT_EQ(sheets.sheetCount(), 1);
    sheets.topSheet()->setFocus(Qt::OtherFocusReason);  // not a text field, which would take the key itself
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
    EXPECT_EQ(app.tools.tool(), EditorTool::toggle);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(app.palette.isPresented());
    EXPECT_EQ(sheets.sheetCount(), 1);
  }
}

// A file that is no picture, chosen in the chooser, is refused with an alert whose first line is
// its title (no window manager's title bar shows the window title) and whose text says why.
TEST(EditorReferenceChooser, AFileThatIsNoPictureIsRefusedWithAnAlertThatSaysWhy) {
  EditingApp app;
  GlyphEditorView* editor = app.openEditor();
  ASSERT_TRUE(editor);
  const QString notes = app.root.filePath(QStringLiteral("notes.png"));
  std::ofstream(notes.toStdString()) << "These are notes, not a picture.\n";
  auto* place = editor->findChild<QPushButton*>(QStringLiteral("reference.place"));
  ASSERT_TRUE(place);
  QTest::mouseClick(place, Qt::LeftButton);
  QTest::qWait(0);
  QPointer<QFileDialog> dialog = editor->findChild<QFileDialog*>();
  ASSERT_TRUE(dialog);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  QTest::keyClicks(name, notes);
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));
  while (app.scheduler.runNextBackgroundJob()) {
  }
  app.scheduler.advance(0);
  auto* alert = editor->findChild<QMessageBox*>();
  ASSERT_TRUE(alert);
  EXPECT_TRUE(alert->isVisible());
  EXPECT_EQ(alert->text(), "The picture could not be opened");
  EXPECT_TRUE(alert->informativeText().startsWith("The file is not a picture that can be read")) << alert->informativeText().toStdString();
  EXPECT_FALSE(editor->session().state().referenceImage.has_value());
  alert->close();
}

}  // namespace
}  // namespace kadrill
