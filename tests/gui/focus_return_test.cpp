// Where the keyboard is after a dialog closes, driven by keys alone: after "Place image …" has
// placed a picture (the button that opened the chooser is gone, "Remove" is there), the canvas
// has it, and the next tool key chooses a tool instead of typing into the library's search; after
// a confirmed restore (the row whose "Back" asked is rebuilt) the version list has it. A panel
// opened from the palette has it on its first control.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "editor/editor_tool.h"
#include "editor/screen/glyph_editor_view.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_detail_view.h"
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
  EXPECT_EQ(QApplication::focusWidget(), editor->canvas()) << focused();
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

}  // namespace
}  // namespace kadrill
