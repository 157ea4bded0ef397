// What a screen reader hears of the application, read on the accessibility bus by a listener in a
// process of its own: a confirmation comes as a notification that comes on screen with its text;
// the palette's highlighted row as the focused list item; a sheet as a dialog named by its title
// (the delete question as an alert); the tile the arrows move to as the focused tile, by its name,
// which follows what the tile shows after an edit.
// The window is driven by keys, as a user who works by keyboard alone drives it.

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <sstream>

#include "app/app_settings_window.h"
#include "app/command_palette_view.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "gui_atspi/atspi_listener.h"
#include "model/pixel_color.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/learning/empty_library_view.h"
#include "support/app_harness.h"
#include "ui/announcement.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

using test_support::AppHarness;
using test_support::AtspiListener;
using test_support::BusEvent;

// With a listener on the bus, Qt first offers every key to the accessibility registry (a screen
// reader may take it) and hands it on to the widget only when the registry answers. A key sent
// after the real ones comes back after them: once it is back, the real ones have arrived.
class KeysArrived : public QObject {
 public:
  static constexpr Qt::Key marker = Qt::Key_F35;

  void wait() {
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    back_ = false;
    quit_ = [&loop] { loop.quit(); };
    qApp->installEventFilter(this);
    // To the window, which outlives whatever the key before closed.
    if (QWidget* target = QApplication::activeWindow()) QTest::keyClick(target, marker);
    deadline.start(AtspiListener::timeoutMilliseconds);
    if (!back_) loop.exec();
    qApp->removeEventFilter(this);
    EXPECT_TRUE(back_) << "the keys did not come back from the accessibility registry";
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if ((event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) || event->spontaneous()) return false;
    if (static_cast<QKeyEvent*>(event)->key() != marker) return false;
    if (event->type() == QEvent::KeyRelease) {
      back_ = true;
      quit_();
    }
    return true;
  }

 private:
  bool back_ = false;
  std::function<void()> quit_;
};

// A key as the platform sends it: to the widget with the keyboard focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "no widget has the keyboard";
  QTest::keyClick(target, key, modifiers);
  KeysArrived().wait();
}

void type(const QString& text) {
  QWidget* target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr) << "no widget has the keyboard";
  QTest::keyClicks(target, text);
  KeysArrived().wait();
}

std::function<bool(const BusEvent&)> cameOnScreen(const QString& role, const QString& name) {
  return [=](const BusEvent& event) {
    return event.type == QLatin1String("object:state-changed:showing") && event.detail1 == 1 && event.role == role && event.name == name;
  };
}

std::function<bool(const BusEvent&)> tookFocus(const QString& role, const QString& name) {
  return [=](const BusEvent& event) {
    return event.type == QLatin1String("object:state-changed:focused") && event.detail1 == 1 && event.role == role && event.name == name &&
           event.states.contains(QLatin1String("focused"));
  };
}

struct HeardFixture : ::testing::Test {
  // With the menus: the Edit menu owns the keys of undo and redo.
  AppHarness app{test_support::AppHarnessOptions{.menus = true}};
  AtspiListener listener;
  int probes = 0;

  void SetUp() override {
    app.start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app.main.get()));
    // The first window takes the keyboard by itself: no window manager runs here to give it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(app.main.get()));
    ASSERT_TRUE(listener.ready([this] { announce(app.main.get(), QStringLiteral("Probe %1").arg(++probes)); },
                               [](const BusEvent& event) { return event.role == QLatin1String("notification"); }));
    listener.clear();
  }

  // Opens the font and Tabs on until the grid of its capitals has the keyboard.
  ::testing::AssertionResult openAndTabToTheCapitals(const Uuid& font) {
    app.library->model().openFont(font);
    app.scheduler.advance(0);
    QCoreApplication::processEvents();
    if (!app.home()) return ::testing::AssertionFailure() << "the font's page did not open";
    for (int step = 0; step < 60; ++step) {
      press(Qt::Key_Tab);
      auto* grid = qobject_cast<GlyphTileGrid*>(QApplication::focusWidget());
      if (grid && grid->characters().at(0) == "A") return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "no grid of capitals on the way of Tab";
  }

  void expectHeard(const std::function<bool(const BusEvent&)>& predicate, const char* what) {
    EXPECT_TRUE(listener.waitFor(predicate)) << what << "; heard:" << listener.heard();
  }
};

TEST_F(HeardFixture, CreatingAFontFromTheStartScreenIsHeardAsItsSheetAndItsConfirmation) {
  // The first window's keyboard is its main action's.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget(), app.library->startScreen()->createButton());
  press(Qt::Key_Return);
  ASSERT_NE(app.library->newFontSheet(), nullptr);
  expectHeard(cameOnScreen(QStringLiteral("dialog"), QStringLiteral("New font")), "the new font sheet");
  type(QStringLiteral("Probe Sans"));
  press(Qt::Key_Return);
  // The name between isolates (U+2068, U+2069), which a screen reader passes over.
  expectHeard(cameOnScreen(QStringLiteral("notification"), QStringLiteral("\u201C\u2068Probe Sans\u2069\u201D created")),
              "the confirmation");
  // The keyboard is on the new font's first tile, where the work starts.
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Glyph A, empty")), "the first tile");
}

TEST_F(HeardFixture, ThePalettesHighlightedRowIsHeardAsTheFocusedItem) {
  app.store->createFont("Kestrel", 8, 11, 2);
  app.scheduler.advance(0);
  press(Qt::Key_K, Qt::ControlModifier);
  CommandPaletteView* palette = app.main->paletteView();
  ASSERT_NE(palette, nullptr);
  expectHeard(cameOnScreen(QStringLiteral("dialog"), QStringLiteral("Commands")), "the palette");
  QAbstractItemModel* rows = palette->resultList()->model();
  ASSERT_GE(rows->rowCount(), 3);
  const std::pair<Qt::Key, int> moves[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}};
  for (const auto& [key, row] : moves) {
    press(key);
    ASSERT_EQ(palette->selection(), row);
    // Heard as the row shows it, its group after its title ("Kestrel, Open font").
    const QString title = rows->index(row, 0).data(Qt::AccessibleTextRole).toString();
    EXPECT_TRUE(title.startsWith(rows->index(row, 0).data().toString() + QStringLiteral(", "))) << title.toStdString();
    expectHeard(tookFocus(QStringLiteral("list item"), title), "the highlighted row");
    listener.clear();
  }
  // The text cursor stays in the search field all along.
  EXPECT_EQ(QApplication::focusWidget(), palette->searchField());
}

TEST_F(HeardFixture, TheDeleteQuestionIsHeardAsAnAlertNamingTheFontOnOneLine) {
  const PixelFontDocument font = app.store->createFont("Tab\tand\nline", 8, 11, 2);
  app.scheduler.advance(0);
  app.library->model().askToDeleteFont(font);
  ASSERT_NE(app.library->deleteAlert(), nullptr);
  expectHeard(cameOnScreen(QStringLiteral("alert"), QStringLiteral("Delete \u201CTabU+0009andU+000Aline\u201D?")), "the question");
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Cancel")), "its Cancel button");
  press(Qt::Key_Escape);
  EXPECT_EQ(app.library->deleteAlert(), nullptr);
}

TEST_F(HeardFixture, TheTileTheArrowsMoveToIsHeardByItsName) {
  PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
  PixelGrid drawn(8, 11);
  drawn.setInk(true, 2, 2);
  font.setGlyph(drawn, "B");
  app.store->update(font);
  ASSERT_TRUE(openAndTabToTheCapitals(font.id));
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Glyph A, empty")), "the first tile");
  press(Qt::Key_Right);
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Glyph B")), "the next tile");
}

TEST_F(HeardFixture, ATileIsHeardByWhatItShowsOnceItsGlyphIsDrawn) {
  const PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
  ASSERT_TRUE(openAndTabToTheCapitals(font.id));
  // Read once as empty: a screen reader keeps the name it read.
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Glyph A, empty")), "the empty tile");
  // A cell inked on the canvas by keys, then back to the font's home by keys.
  press(Qt::Key_Return);
  press(Qt::Key_1);
  press(Qt::Key_Down);  // takes the cell cursor up
  press(Qt::Key_Space);
  app.scheduler.advance(0);
  ASSERT_TRUE(app.store->fontWithID(font.id)->glyphs.count("A"));
  const auto focusName = [] {
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return focus ? focus->text(QAccessible::Name) : QString();
  };
  for (int step = 0; step < 40 && focusName() != QLatin1String("Back"); ++step) press(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(focusName(), QLatin1String("Back"));
  listener.clear();
  press(Qt::Key_Space);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Glyph A")), "the tile, now drawn");
}

std::function<bool(const BusEvent&)> announced(const std::function<bool(const QString&)>& text) {
  return [=](const BusEvent& event) {
    return event.type == QLatin1String("object:state-changed:showing") && event.detail1 == 1 &&
           event.role == QLatin1String("notification") && text(event.name);
  };
}

std::function<bool(const QString&)> is(const QString& expected) {
  return [=](const QString& text) { return text == expected; };
}

// A font's row in the palette is heard on one line with its group; a search that finds nothing is
// heard, not only shown.
TEST_F(HeardFixture, APalettesFontRowIsHeardOnOneLineWithItsGroupAndNoMatchIsHeard) {
  app.store->createFont("Tab\tand\nline", 8, 11, 2);
  app.scheduler.advance(0);
  press(Qt::Key_K, Qt::ControlModifier);
  ASSERT_NE(app.main->paletteView(), nullptr);
  type(QStringLiteral("line"));
  press(Qt::Key_Down);
  press(Qt::Key_Up);
  expectHeard(tookFocus(QStringLiteral("list item"), QStringLiteral("TabU+0009andU+000Aline, Open font")), "the font's row");
  type(QStringLiteral("zzqqxx"));
  expectHeard(announced(is(QStringLiteral("No command found"))), "the empty search");
}

// Changes that show only as a row gone, a row more or a count: each is heard.
TEST_F(HeardFixture, ADeletedFontAnAddedColourAnUndoARedoAndABatchActionAreHeard) {
  const PixelFontDocument doomed = app.store->createFont("Lapwing", 8, 11, 2);
  const PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
  app.scheduler.advance(0);
  app.library->model().askToDeleteFont(doomed);
  expectHeard(tookFocus(QStringLiteral("push button"), QStringLiteral("Cancel")), "Cancel in the question");
  press(Qt::Key_Tab);
  press(Qt::Key_Space);
  expectHeard(announced(is(QStringLiteral("\u201C\u2068Lapwing\u2069\u201D deleted"))), "the deletion");

  // A cell drawn on A, taken back and brought back.
  ASSERT_TRUE(openAndTabToTheCapitals(font.id));
  press(Qt::Key_Return);
  press(Qt::Key_1);
  press(Qt::Key_Down);
  press(Qt::Key_Space);
  app.scheduler.advance(0);
  press(Qt::Key_Z, Qt::ControlModifier);
  expectHeard(announced(is(QStringLiteral("Undone: Glyph A, 8 by 11 grid, 0 pixels"))), "the undo");
  press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  expectHeard(announced(is(QStringLiteral("Redone: Glyph A, 8 by 11 grid, 1 pixels"))), "the redo");
  // The cell selected with the Select tool and deleted.
  press(Qt::Key_V);
  press(Qt::Key_Right, Qt::ShiftModifier);
  press(Qt::Key_Left, Qt::ShiftModifier);
  press(Qt::Key_Delete);
  expectHeard(announced([](const QString& text) { return text.startsWith(QLatin1String("Deleted: ")); }), "the area deleted");

  // A colour added in the font's settings, and "Bolder" applied to every glyph.
  const auto focusName = [] {
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return focus ? focus->text(QAccessible::Name) : QString();
  };
  const auto tabToName = [&focusName](const QString& name) {
    for (int step = 0; step < 200 && focusName() != name && QApplication::focusWidget(); ++step) press(Qt::Key_Tab);
    return focusName() == name;
  };
  // Back to the font's home by its button, which leads the editor's order.
  for (int step = 0; step < 40 && focusName() != QLatin1String("Back"); ++step) press(Qt::Key_Tab, Qt::ShiftModifier);
  ASSERT_EQ(focusName(), QLatin1String("Back"));
  press(Qt::Key_Space);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  ASSERT_NE(app.home(), nullptr);
  // Each panel opened from the palette, which hands the keyboard to its first control.
  const auto openPanel = [this](const QString& title) {
    press(Qt::Key_K, Qt::ControlModifier);
    type(title);
    press(Qt::Key_Return);
    app.scheduler.advance(0);
    QCoreApplication::processEvents();
  };
  openPanel(QStringLiteral("Font settings"));
  ASSERT_TRUE(tabToName(QStringLiteral("Add colour")));
  press(Qt::Key_Space);
  expectHeard(
      announced([](const QString& text) { return text.startsWith(QLatin1String("Slot ")) && text.endsWith(QLatin1String(" added")); }),
      "the colour added");
  openPanel(QStringLiteral("Automation"));
  ASSERT_TRUE(tabToName(QStringLiteral("Bolder")));
  press(Qt::Key_Space);
  expectHeard(announced(is(QStringLiteral("\u201CBolder\u201D applied to all glyphs"))), "the batch action's report");
}

// Choices heard: a colour chosen in the editor is said, as a tool chosen is (its swatch only
// shows a ring); an export format is a radio button, heard checked once chosen.
TEST_F(HeardFixture, AColourChosenIsSaidAndAnExportFormatIsARadioButtonHeardChecked) {
  PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
  font.palette.push_back(*PixelColor::parseHex("#34C759"));
  app.store->update(font);
  app.scheduler.advance(0);
  const auto focusName = [] {
    QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
    return focus ? focus->text(QAccessible::Name) : QString();
  };
  const auto tabToName = [&focusName](const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    for (int step = 0; step < 200 && focusName() != name && QApplication::focusWidget(); ++step) press(Qt::Key_Tab, modifiers);
    return focusName() == name;
  };

  ASSERT_TRUE(openAndTabToTheCapitals(font.id));
  press(Qt::Key_Return);
  ASSERT_TRUE(tabToName(QStringLiteral("Colour 1")));
  press(Qt::Key_Space);
  expectHeard(announced(is(QStringLiteral("Colour 1 \u00B7 #34C759"))), "the colour chosen");

  ASSERT_TRUE(tabToName(QStringLiteral("Back"), Qt::ShiftModifier));
  press(Qt::Key_Space);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  press(Qt::Key_K, Qt::ControlModifier);
  type(QStringLiteral("Export"));
  press(Qt::Key_Return);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(tabToName(QStringLiteral("Web font (.woff)")));
  expectHeard(tookFocus(QStringLiteral("radio button"), QStringLiteral("Web font (.woff)")), "the format's option");
  press(Qt::Key_Space);
  expectHeard(
      [](const BusEvent& event) {
        return event.type == QLatin1String("object:state-changed:checked") && event.detail1 == 1 &&
               event.role == QLatin1String("radio button") && event.name == QLatin1String("Web font (.woff)");
      },
      "the format chosen");
}

// One key, one focus event, naming where the keyboard is: a list heard by its current row (not
// the list, then the row, or the row, then the list), the palette's rows once each as the arrows
// move and the field alone as it opens.
TEST_F(HeardFixture, EachKeyIsHeardAsOneFocusEventNamingTheRowOfAList) {
  app.store->createFont("Kestrel", 8, 11, 2);
  app.store->createFont("Lapwing", 8, 11, 2);
  app.scheduler.advance(0);
  QListView* fonts = app.library->sidebar()->list();
  const QString first = fonts->model()->index(0, 0).data().toString(), second = fonts->model()->index(1, 0).data().toString();
  // What one key is heard as: every focus event between a probe announced before it and one
  // announced after it (the bus keeps the order in which this process sends).
  const auto probe = [this] {
    const QString text = QStringLiteral("Probe %1").arg(++probes);
    announce(app.main.get(), text);
    EXPECT_TRUE(listener.waitFor(announced(is(text)))) << listener.heard();
  };
  const auto focusEventsOf = [this, &probe](const std::function<void()>& keys) {
    probe();
    listener.clear();
    keys();
    probe();
    std::vector<BusEvent> focus;
    for (const BusEvent& event : listener.events())
      if (event.type == QLatin1String("focus:")) focus.push_back(event);
    return focus;
  };
  const auto expectOne = [](const std::vector<BusEvent>& heard, const QString& role, const QString& name, const char* key) {
    std::ostringstream all;
    for (const BusEvent& event : heard) all << "\n  " << event;
    ASSERT_EQ(heard.size(), 1u) << key << all.str();
    EXPECT_EQ(heard.front().role, role) << key << all.str();
    EXPECT_EQ(heard.front().name, name) << key << all.str();
  };

  // Tab onto the font list, whose current row is set as it takes the keyboard, and back onto it
  // by Shift+Tab, with the row it kept.
  std::vector<BusEvent> heard;
  for (int step = 0; step < 40 && QApplication::focusWidget() != fonts; ++step) heard = focusEventsOf([] { press(Qt::Key_Tab); });
  ASSERT_EQ(QApplication::focusWidget(), fonts);
  expectOne(heard, QStringLiteral("list item"), first, "Tab onto the list");
  expectOne(focusEventsOf([] { press(Qt::Key_Down); }), QStringLiteral("list item"), second, "Down in the list");
  ASSERT_NE(focusEventsOf([] { press(Qt::Key_Tab); }).size(), 0u);
  ASSERT_NE(QApplication::focusWidget(), fonts);
  expectOne(focusEventsOf([] { press(Qt::Key_Tab, Qt::ShiftModifier); }), QStringLiteral("list item"), second,
            "Shift+Tab back onto the list");

  // The palette: its field as it opens, then each row the arrows reach, once.
  expectOne(focusEventsOf([] { press(Qt::Key_K, Qt::ControlModifier); }), QStringLiteral("text"), QStringLiteral("Search commands"),
            "Ctrl+K");
  CommandPaletteView* palette = app.main->paletteView();
  ASSERT_NE(palette, nullptr);
  QAbstractItemModel* rows = palette->resultList()->model();
  for (const int row : {1, 2}) {
    const std::vector<BusEvent> down = focusEventsOf([] { press(Qt::Key_Down); });
    expectOne(down, QStringLiteral("list item"), rows->index(row, 0).data(Qt::AccessibleTextRole).toString(), "Down in the palette");
  }
  // A letter that brings another command to the top is heard as that row, once.
  const std::vector<BusEvent> typed = focusEventsOf([] { type(QStringLiteral("L")); });
  expectOne(typed, QStringLiteral("list item"), rows->index(0, 0).data(Qt::AccessibleTextRole).toString(), "a letter typed");
  press(Qt::Key_Escape);

  // A grid of tiles that paints its own items, reached by Tab: heard as its current tile.
  app.library->model().openFont(app.store->fonts().front().id);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  const auto onCapitals = [] {
    auto* grid = qobject_cast<GlyphTileGrid*>(QApplication::focusWidget());
    return grid && grid->characters().at(0) == "A";
  };
  for (int step = 0; step < 60 && !onCapitals(); ++step) heard = focusEventsOf([] { press(Qt::Key_Tab); });
  ASSERT_TRUE(onCapitals());
  expectOne(heard, QStringLiteral("push button"), QStringLiteral("Glyph A, empty"), "Tab onto the capitals");

  // A command run from the palette that changes the screen: heard where the keyboard lands, not
  // on the tile the palette was opened from nor on the way.
  press(Qt::Key_K, Qt::ControlModifier);
  type(QStringLiteral("Show all fonts"));
  const std::vector<BusEvent> shown = focusEventsOf([this] {
    press(Qt::Key_Return);
    app.scheduler.advance(0);
    QCoreApplication::processEvents();
  });
  std::ostringstream all;
  for (const BusEvent& event : shown) all << "\n  " << event;
  ASSERT_EQ(shown.size(), 1u) << all.str();
  QAccessibleInterface* focus = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
  ASSERT_NE(focus, nullptr);
  EXPECT_TRUE(QApplication::focusWidget()->isVisible());
  EXPECT_FALSE(shown.front().name.isEmpty()) << all.str();
}

// What lies beneath a sheet is not heard changing: the kerning panel's "Adjust" choice, made
// anew as the font changes, says nothing while the group's sheet covers it.
TEST_F(HeardFixture, TheKerningPanelBeneathTheGroupSheetIsNotHeardChanging) {
  PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
  font.kerningGroups.push_back(KerningGroup{.name = "caps", .members = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"});
  app.store->update(font);
  app.library->model().openFont(font.id);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  ASSERT_NE(app.home(), nullptr);
  app.home()->model().selectInspector(FontInspectorTab::kerning);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  auto* kerning = app.main->findChild<KerningEditorView*>();
  ASSERT_NE(kerning, nullptr);
  ASSERT_NE(kerning->groupsList(), nullptr);
  const QList<QPushButton*> groups = kerning->groupsList()->findChildren<QPushButton*>();
  ASSERT_FALSE(groups.isEmpty());
  QTest::mouseClick(groups.front(), Qt::LeftButton);
  ASSERT_EQ(app.main->sheetHost().sheetCount(), 1);
  const QString before = QStringLiteral("Probe %1").arg(++probes);
  announce(app.main.get(), before);
  ASSERT_TRUE(listener.waitFor(announced(is(before))));
  listener.clear();
  // Another member, written as the sheet would write it.
  font = *app.store->fontWithID(font.id);
  font.kerningGroups.front().members += "a";
  app.store->update(font);
  app.scheduler.advance(0);
  QCoreApplication::processEvents();
  const QString after = QStringLiteral("Probe %1").arg(++probes);
  announce(app.main.get(), after);
  ASSERT_TRUE(listener.waitFor(announced(is(after))));
  for (const BusEvent& event : listener.events())
    EXPECT_FALSE(event.type == QLatin1String("object:state-changed:checked")) << event;
}

// The application's settings are a dialog to assistive technology, not a filler.
TEST_F(HeardFixture, TheSettingsWindowIsHeardAsADialog) {
  AppSettingsWindow settings(*app.store, app.settings);
  settings.show();
  QApplication::setActiveWindow(&settings);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&settings));
  expectHeard([](const BusEvent& event) { return event.role == QLatin1String("dialog") && event.name == QLatin1String("Settings"); },
              "the settings window");
}

}  // namespace
}  // namespace kadrill
