// Where the keyboard is after a dialog closes, driven by keys alone: after "Place image …" has
// placed a picture (the button that opened the chooser is gone, "Remove" is there), the canvas
// has it, and the next tool key chooses a tool instead of typing into the library's search; after
// a confirmed restore (the row whose "Back" asked is rebuilt) the version list has it; after the
// Export tab's save dialog (the export's busy moments disable "Save …") "Save …" has it again. A
// panel opened from the palette has it on its first control, and a font opened from the palette
// has it on its page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "editor/editor_tool.h"
#include "editor/screen/glyph_editor_view.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "screens/version_history/version_history_view.h"
#include "support/app_harness.h"

namespace kadrill {
namespace {

void pressOn(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::activeModalWidget() ? QApplication::activeModalWidget()->focusWidget() : QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, key, modifiers);
  QTest::qWait(0);
}

// Tabs on (at most a few hundred times) until the control has the keyboard.
::testing::AssertionResult tabTo(const std::function<bool(QWidget*)>& wanted) {
  for (int step = 0; step < 300; ++step) {
    if (QWidget* focus = QApplication::focusWidget(); focus && wanted(focus)) return ::testing::AssertionSuccess();
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow(), Qt::Key_Tab);
  }
  return ::testing::AssertionFailure() << "Tab never reached it";
}

std::string focused() {
  QWidget* focus = QApplication::focusWidget();
  return focus ? std::string(focus->metaObject()->className()) + " \"" + focus->accessibleName().toStdString() + "\"" : "nothing";
}

struct FocusApp : test_support::AppHarness {
  Uuid font;
  QTemporaryDir files;

  FocusApp() : AppHarness({.menus = true}) {
    PixelFontDocument made = store->createFont("Alpha", 8, 11, 2);
    PixelGrid drawn(8, 11);
    drawn.setInk(true, 2, 2);
    made.setGlyph(drawn, "B");  // something to export
    store->update(made);
    font = made.id;
    start();
    library->model().openFont(font);
    scheduler.advance(0);
    QTest::qWait(0);
  }
  QLineEdit* search() const { return library->sidebar()->findChild<QLineEdit*>(); }
};

TEST(FocusReturn, AfterPlaceImageTheCanvasHasTheKeyboardAndATooKeyChoosesATool) {
  FocusApp app;
  const QString picture = app.files.filePath(QStringLiteral("reference.png"));
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::black);
  ASSERT_TRUE(image.save(picture));
  app.home()->openGlyph("A");
  QTest::qWait(0);
  auto* editor = qobject_cast<GlyphEditorView*>(app.home()->currentPage());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(tabTo([](QWidget* w) { return w->objectName() == QLatin1String("reference.place"); }));
  pressOn(Qt::Key_Space);
  QPointer<QFileDialog> dialog = editor->findChild<QFileDialog*>();
  ASSERT_TRUE(dialog);
  QApplication::setActiveWindow(dialog);
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_TRUE(name);
  QTest::keyClicks(name, picture);
  QTest::keyClick(name, Qt::Key_Return);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }));
  while (app.scheduler.runNextBackgroundJob()) {
  }
  app.scheduler.advance(0);
  QTest::qWait(0);
  ASSERT_TRUE(editor->session().state().referenceImage.has_value());
  // The platform gives the window back its activation, as a desktop does.
  app.activate();
  QTest::qWait(0);
  // The canvas takes the keyboard through the view that scrolls it.
  QWidget* canvas = editor->canvas()->focusProxy() ? editor->canvas()->focusProxy() : editor->canvas();
  EXPECT_EQ(QApplication::focusWidget(), canvas) << focused();
  const EditorTool before = app.tools.tool();
  pressOn(Qt::Key_3);
  EXPECT_NE(app.tools.tool(), before);
  EXPECT_EQ(app.search()->text(), "");
}

TEST(FocusReturn, AfterARestoreTheVersionListHasTheKeyboard) {
  FocusApp app;
  ASSERT_TRUE(app.history->saveNamedVersion(*app.store->fontWithID(app.font), "First try"));
  app.home()->model().selectInspector(FontInspectorTab::versions);
  QTest::qWait(0);
  auto* versions = app.home()->findChild<VersionHistoryView*>();
  ASSERT_NE(versions, nullptr);
  ASSERT_TRUE(tabTo([&](QWidget* w) { return versions->isAncestorOf(w) && w->accessibleName().startsWith(QLatin1String("Back to ")); }));
  pressOn(Qt::Key_Space);
  QPointer<QMessageBox> alert = versions->restoreAlert();
  ASSERT_TRUE(alert);
  QApplication::setActiveWindow(alert);
  QTest::qWait(0);
  ASSERT_TRUE(tabTo([](QWidget* w) { return qobject_cast<QPushButton*>(w) && static_cast<QPushButton*>(w)->text() == "Restore"; }));
  pressOn(Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !alert || !alert->isVisible(); }));
  while (app.scheduler.runNextBackgroundJob()) {
  }
  app.scheduler.advance(0);
  app.activate();
  QTest::qWait(0);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(versions->isAncestorOf(focus)) << focused();
  EXPECT_NE(focus, app.search());
}

TEST(FocusReturn, AfterTheExportSaveDialogSaveHasTheKeyboard) {
  FocusApp app;
  app.home()->model().selectInspector(FontInspectorTab::export_);
  QTest::qWait(0);
  auto* sheet = app.home()->findChild<ExportSheet*>();
  ASSERT_NE(sheet, nullptr);
  // The findings come from the background; "Save …" waits for them.
  while (app.scheduler.runNextBackgroundJob()) {
  }
  app.scheduler.advance(0);
  ASSERT_TRUE(sheet->saveButton()->isEnabled());
  ASSERT_TRUE(tabTo([&](QWidget* w) { return w == sheet->saveButton(); }));
  const QString path = app.files.filePath(QStringLiteral("Alpha.ttf"));
  // Presses "Save …" and, while the export builds, the keys given; the dialog (which runs an event
  // loop of its own) is answered by keys from within that loop as soon as it shows: the path and
  // Return, or Escape.
  // Where the keyboard went in the main window meanwhile.
  const auto exportWith = [&](const std::function<void()>& whileBuilding, bool save) {
    std::vector<QPointer<QWidget>> visited;
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
      if (now && now->window() == app.main.get()) visited.emplace_back(now);
    });
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      answer.stop();
      QApplication::setActiveWindow(dialog);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(name);
      name->selectAll();
      if (save) QTest::keyClicks(name, path);
      QTest::keyClick(name, save ? Qt::Key_Return : Qt::Key_Escape);
    });
    answer.start(0);
    pressOn(Qt::Key_Space);
    whileBuilding();
    // The build, the dialog (after the build's turn) and the write; the window has its activation
    // back before the write is done, as on a desktop.
    for (int round = 0; round < 4; ++round) {
      while (app.scheduler.runNextBackgroundJob()) {
      }
      app.scheduler.advance(0);
      QTest::qWait(0);
      app.activate();
    }
    QObject::disconnect(watch);
    EXPECT_FALSE(answer.isActive()) << "no save dialog";
    return visited;
  };
  const auto visited = exportWith([] {}, true);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QApplication::focusWidget(), sheet->saveButton()) << focused();
  for (const QPointer<QWidget>& widget : visited)
    EXPECT_TRUE(widget && (widget == sheet || sheet->isAncestorOf(widget))) << (widget ? widget->metaObject()->className() : "gone");
  EXPECT_EQ(app.search()->text(), "");
  // Taken elsewhere while the export builds, the keyboard stays there.
  QWidget* chosen = nullptr;
  exportWith(
      [&] {
        pressOn(Qt::Key_Tab, Qt::ShiftModifier);
        chosen = QApplication::focusWidget();
      },
      false);
  ASSERT_NE(chosen, nullptr);
  EXPECT_NE(chosen, sheet->saveButton());
  EXPECT_EQ(QApplication::focusWidget(), chosen) << focused();
}

TEST(FocusReturn, APanelOpenedFromThePaletteTakesTheKeyboardOnItsFirstControl) {
  FocusApp app;
  pressOn(Qt::Key_K, Qt::ControlModifier);
  ASSERT_NE(app.main->paletteView(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("font settings"));
  pressOn(Qt::Key_Return);
  app.scheduler.advance(0);
  QTest::qWait(0);
  ASSERT_EQ(app.home()->model().inspector(), FontInspectorTab::settings);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(app.home()->inspectorPanel()->isAncestorOf(focus)) << focused();
  EXPECT_EQ(focus->accessibleName(), "Font name") << focused();
}

TEST(FocusReturn, AFontOpenedFromThePaletteHasTheKeyboardOnItsPage) {
  FocusApp app;
  const Uuid beta = app.store->createFont("Beta", 8, 11, 2).id;
  app.library->model().showLibrary();
  app.scheduler.advance(0);
  QTest::qWait(0);
  // From the library's search field, where the palette hands the keyboard back as it closes.
  app.search()->setFocus(Qt::OtherFocusReason);
  pressOn(Qt::Key_K, Qt::ControlModifier);
  ASSERT_NE(app.main->paletteView(), nullptr);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Beta"));
  pressOn(Qt::Key_Return);
  app.scheduler.advance(0);
  QTest::qWait(0);
  ASSERT_EQ(app.library->model().selection(), beta);
  ASSERT_NE(app.home(), nullptr);
  QWidget* focus = QApplication::focusWidget();
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(app.home()->isAncestorOf(focus)) << focused();
  EXPECT_EQ(focus, app.home()->tileGrids().front()) << focused();
}

}  // namespace
}  // namespace kadrill
