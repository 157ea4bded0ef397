// Where the keyboard is after a dialog closes, driven by keys alone: after "Place image …" has
// placed a picture (the button that opened the chooser is gone, "Remove" is there), the canvas
// has it, and the next tool key chooses a tool instead of typing into the library's search; after
// a confirmed restore (the row whose "Back" asked is rebuilt) the version list has it; after the
// Export tab's save dialog (the export's busy moments disable "Save …") "Save …" has it again,
// heard once, with nothing else heard on the way. A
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
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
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
#include "screens/version_history/version_row.h"
#include "support/accessibility_events.h"
#include "support/app_harness.h"
#include "support/wheel_notch.h"
#include "ui/focus_ring.h"
#include "ui/form_kit.h"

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

// Space on the focused "Back to …" asks; Tab to "Restore" and Space confirm; the restore reads the
// version, then keeps the state before it, each in the background.
void restoreByKeys(FocusApp& app, VersionHistoryView& versions) {
  pressOn(Qt::Key_Space);
  QPointer<QMessageBox> alert = versions.restoreAlert();
  ASSERT_TRUE(alert);
  QApplication::setActiveWindow(alert);
  QTest::qWait(0);
  ASSERT_TRUE(tabTo([](QWidget* w) { return qobject_cast<QPushButton*>(w) && static_cast<QPushButton*>(w)->text() == "Restore"; }));
  pressOn(Qt::Key_Space);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !alert || !alert->isVisible(); }));
  for (int round = 0; round < 4; ++round) {
    while (app.scheduler.runNextBackgroundJob()) {
    }
    app.scheduler.advance(0);
    QTest::qWait(0);
  }
  app.activate();
  QTest::qWait(0);
}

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
  restoreByKeys(app, *versions);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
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
  // What a screen reader heard take the focus in the main window meanwhile.
  std::vector<std::string> heard;
  const auto exportWith = [&](const std::function<void()>& whileBuilding, bool save) {
    std::vector<QPointer<QWidget>> visited;
    heard.clear();
    const QMetaObject::Connection watch = QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
      if (now && now->window() == app.main.get()) visited.emplace_back(now);
    });
    test_support::AccessibilityEvents events;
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
    // The dialog's widgets are gone by now; the window's are all still there.
    const QWidgetList live = QApplication::allWidgets();
    for (const test_support::AccessibilityEvents::Heard& event : events.heard) {
      const auto alive = std::find_if(live.begin(), live.end(), [&](QWidget* w) { return static_cast<QObject*>(w) == event.object; });
      if (event.type == QAccessible::Focus && alive != live.end() && (*alive)->window() == app.main.get())
        heard.push_back(event.className.toStdString() + " \"" + event.name.toStdString() + "\"");
    }
    return visited;
  };
  const std::vector<std::string> saveHeard{"QPushButton \"Save \u2026\""};
  // Pressed, the button keeps the keyboard, dimmed, while the export builds and the dialog shows;
  // the dialog closed, the keyboard is heard back on it once, with no filler on the way.
  const auto visited = exportWith([] {}, true);
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QApplication::focusWidget(), sheet->saveButton()) << focused();
  for (const QPointer<QWidget>& widget : visited)
    EXPECT_EQ(widget, sheet->saveButton()) << (widget ? widget->metaObject()->className() : "gone");
  EXPECT_EQ(heard, saveHeard);
  EXPECT_EQ(app.search()->text(), "");
  // Cancelled, the same.
  for (const QPointer<QWidget>& widget : exportWith([] {}, false))
    EXPECT_EQ(widget, sheet->saveButton()) << (widget ? widget->metaObject()->className() : "gone");
  EXPECT_EQ(heard, saveHeard);
  EXPECT_EQ(QApplication::focusWidget(), sheet->saveButton()) << focused();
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

// Whether all of the control, and the room its focus ring takes, shows in its window: inside every
// scroll area and panel around it.
::testing::AssertionResult wholly(const QWidget* widget) {
  if (!widget) return ::testing::AssertionFailure() << "no control";
  const QRect shape(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  const QRect shown = shownPart(widget);
  if (shown.contains(shape)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << widget->metaObject()->className() << " \"" << widget->accessibleName().toStdString() << "\" at "
                                       << shape.y() << "…" << shape.bottom() << " shows only " << shown.y() << "…" << shown.bottom();
}

// The keyboard walks a history of fifty versions: End comes to the oldest, Home to the newest, the
// arrows to the rows beside; the oldest restored by keys, the control with the keyboard is still in
// view (the versions the restore adds push its row down); Shift+Tab from the note field comes to
// the list's last row, though the rows far from the view are not made.
TEST(FocusInView, TheKeysWalkFiftyVersionsAndRestoringTheOldestKeepsTheFocusInView) {
  FocusApp app;
  for (int index = 1; index <= 50; ++index) {
    PixelFontDocument font = *app.store->fontWithID(app.font);
    PixelGrid drawn(8, 11);
    drawn.setInk(true, index % 8, index / 8);
    font.setGlyph(drawn, "C");
    app.store->update(font);
    ASSERT_TRUE(app.history->saveNamedVersion(font, "Step " + std::to_string(index)));
  }
  app.home()->model().selectInspector(FontInspectorTab::versions);
  QTest::qWait(0);
  auto* versions = app.home()->findChild<VersionHistoryView*>();
  ASSERT_NE(versions, nullptr);
  ASSERT_EQ(versions->model().versions().size(), 50u);
  const auto rowOf = [&](QWidget* focus) -> std::string {
    for (VersionRow* row : versions->rows())
      if (row == focus || row->isAncestorOf(focus)) return row->version().note;
    return "no row: " + focused();
  };
  ASSERT_TRUE(tabTo([&](QWidget* w) { return versions->isAncestorOf(w) && w->accessibleName().startsWith(QLatin1String("Back to ")); }));
  EXPECT_EQ(rowOf(QApplication::focusWidget()), "Step 50");
  pressOn(Qt::Key_End);
  EXPECT_EQ(rowOf(QApplication::focusWidget()), "Step 1");
  EXPECT_TRUE(wholly(QApplication::focusWidget()));
  pressOn(Qt::Key_Up);
  EXPECT_EQ(rowOf(QApplication::focusWidget()), "Step 2");
  pressOn(Qt::Key_Home);
  EXPECT_EQ(rowOf(QApplication::focusWidget()), "Step 50");
  EXPECT_TRUE(wholly(QApplication::focusWidget()));
  pressOn(Qt::Key_Down);
  EXPECT_EQ(rowOf(QApplication::focusWidget()), "Step 49");

  // From the note field back to the row above it, with the list scrolled up to the newest.
  ASSERT_TRUE(tabTo([&](QWidget* w) { return w == versions->noteField(); }));
  for (int notch = 0; notch < 100 && versions->list()->verticalScrollBar()->value() > 0; ++notch)
    test_support::wheelNotch(versions->list()->viewport(), 1);
  ASSERT_EQ(versions->list()->verticalScrollBar()->value(), 0);
  pressOn(Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(rowOf(QApplication::focusWidget()), "Step 1");
  EXPECT_TRUE(wholly(QApplication::focusWidget()));

  // The oldest restored, over a change made since the last version: the restore keeps that first,
  // as a version on top of the list.
  PixelFontDocument changed = *app.store->fontWithID(app.font);
  changed.setGlyph(PixelGrid(8, 11), "C");
  app.store->update(changed);
  app.scheduler.advance(0);
  pressOn(Qt::Key_End);
  ASSERT_TRUE(QApplication::focusWidget()->accessibleName().startsWith(QLatin1String("Back to "))) << focused();
  restoreByKeys(app, *versions);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_EQ(versions->model().versions().front().note, "Before restoring") << "the state before the restore kept on top";
  QWidget* focus = QApplication::focusWidget();
  ASSERT_TRUE(focus && versions->isAncestorOf(focus)) << focused();
  EXPECT_TRUE(wholly(focus));
}

// The font's home: the weight slider reached by Tab shows with the proof it changes; a character
// added by Return in its field leaves the field in view.
TEST(FocusInView, TheWeightSliderShowsWithItsProofAndTheCharacterFieldStaysInViewAfterAnAdd) {
  FocusApp app;
  FontDetailView* home = app.home();
  auto* page = home->findChild<QScrollArea*>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(tabTo([&](QWidget* w) { return w == home->characterField(); }));
  QTest::qWait(0);
  EXPECT_TRUE(wholly(home->characterField()));
  QTest::sendKeyEvent(QTest::Click, home->characterField(), Qt::Key_unknown, QStringLiteral("\u20AC"), Qt::NoModifier);
  pressOn(Qt::Key_Return);
  QTest::qWait(0);
  EXPECT_EQ(QApplication::focusWidget(), home->characterField()) << focused();
  EXPECT_TRUE(wholly(home->characterField()));

  page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
  QTest::qWait(0);
  ASSERT_TRUE(tabTo([&](QWidget* w) { return w == home->weightSlider() || home->weightSlider()->isAncestorOf(w); }));
  QTest::qWait(0);
  EXPECT_TRUE(wholly(QApplication::focusWidget()));
  QWidget* proof = nullptr;
  for (QWidget* widget : home->findChildren<QWidget*>())
    if (widget->metaObject()->className() == std::string("kadrill::PixelTextPreviewWidget") && widget->isVisible() &&
        widget->height() == 150)
      proof = widget;
  ASSERT_NE(proof, nullptr);
  EXPECT_TRUE(wholly(proof)) << "the live proof the slider changes";
}

}  // namespace
}  // namespace kadrill
