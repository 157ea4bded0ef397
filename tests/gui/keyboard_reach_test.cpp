// Every control of the library, the font's home (with each of its panels), the editor and each
// sheet, reached by Tab alone as someone who works by keyboard alone reaches it: each one that
// Tab stops at shows on screen, has a name a screen reader can say, and shows that it has the
// keyboard in the one shared way (the accent ring, found in a grab of it with the focus and not
// in the grab without; in a list, on its current item). A stop is a control: no filler or panel,
// and named by what it sets, not by its value. A sheet keeps Tab inside itself and Escape leaves
// it.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeySequence>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/command_palette_view.h"
#include "app/library/font_list_views.h"
#include "app/library/library_banner_view.h"
#include "app/library/library_gallery.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "editor/screen/glyph_editor_view.h"
#include "model/document_file.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "support/accessibility_events.h"
#include "support/app_harness.h"
#include "ui/focus_ring.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

using test_support::AppHarness;
using test_support::AppHarnessOptions;
using test_support::settle;

void pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, key, modifiers);
  settle();
}

std::string describe(const QWidget* widget) {
  if (!widget) return "nothing";
  std::string out = widget->metaObject()->className();
  if (!widget->objectName().isEmpty()) out += " #" + widget->objectName().toStdString();
  if (auto* iface = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget)))
    out += " \"" + iface->text(QAccessible::Name).toStdString() + "\"";
  for (const QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
    if (!up->objectName().isEmpty() || up->metaObject()->className() != std::string("QWidget")) {
      out += std::string(" in ") + up->metaObject()->className();
      break;
    }
  return out;
}

// What a screen reader says of the control that has the keyboard: its name, or for a list the name
// of its current item too.
QString spokenName(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  return iface ? iface->text(QAccessible::Name).trimmed() : QString();
}

// A stop a screen reader can only call a filler or a panel: nothing there to act on.
bool saysNothing(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  if (!iface) return true;
  switch (iface->role()) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Whitespace:
    case QAccessible::Separator:
      return true;
    default:
      return false;
  }
}

// A choice read out as its current entry ("Square") instead of what it chooses ("Shape").
bool namedByItsValue(QWidget* widget) {
  QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
  // A text field shows what it holds; a list reads its own name for its value.
  if (!iface) return false;
  switch (iface->role()) {
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
      return false;
    default:
      break;
  }
  const QString value = iface->text(QAccessible::Value).trimmed();
  return !value.isEmpty() && spokenName(widget) == value;
}

// The part of the window around the control, with room for the ring.
// Where the ring of the widget lies: around the widget, or around the box it sits in.
QRect around(QWidget* widget) {
  widget = focusRingTarget(widget);
  const QRect shape(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
  return shape.adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach).intersected(widget->window()->rect());
}

// Pixels of the ring's colour in `focused` that are not so in `unfocused`.
int ringPixels(const QImage& focused, const QImage& unfocused, const QColor& ring) {
  const auto near = [&](QRgb pixel) {
    return std::abs(qRed(pixel) - ring.red()) < 40 && std::abs(qGreen(pixel) - ring.green()) < 40 &&
           std::abs(qBlue(pixel) - ring.blue()) < 40;
  };
  int count = 0;
  for (int y = 0; y < std::min(focused.height(), unfocused.height()); ++y)
    for (int x = 0; x < std::min(focused.width(), unfocused.width()); ++x)
      if (near(focused.pixel(x, y)) && focused.pixel(x, y) != unfocused.pixel(x, y)) ++count;
  return count;
}

void showInScrollAreas(QWidget* widget) {
  // The whole control (for a text field, the area's own ensureWidgetVisible shows its cursor only).
  for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(widget)) {
      const QPoint centre = widget->mapTo(area->widget(), widget->rect().center());
      area->ensureVisible(centre.x(), centre.y(), widget->width() / 2 + 8, widget->height() / 2 + 8);
    }
}

// Tabs once round the controls from where the focus is and checks each; returns the stops. Every
// control the focus passed on the way, even for a moment, goes to `passed`.
// Where a stop lies on the scrolling page of `panel` (null: none is checked).
QRect onPage(QWidget* panel, QWidget* stop) {
  for (QWidget* up = stop->parentWidget(); up && panel && panel->isAncestorOf(up); up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(stop))
      return QRect(stop->mapTo(area->widget(), QPoint(0, 0)), stop->size());
  return {};
}

// Stops inside `panel` (the font home's inspector) follow the page down: Tab never goes to a
// control wholly above the one before it.
std::vector<QPointer<QWidget>> tabRound(const std::string& screen, std::string& faults, std::vector<QPointer<QWidget>>* passed = nullptr,
                                        QWidget* panel = nullptr) {
  std::vector<QPointer<QWidget>> stops;
  std::set<QWidget*> seen;
  QMetaObject::Connection watch;
  if (passed)
    watch = QObject::connect(qApp, &QApplication::focusChanged, qApp, [passed](QWidget*, QWidget* now) {
      if (now) passed->emplace_back(now);
    });
  test_support::AccessibilityEvents events;
  for (int step = 0; step < 400; ++step) {
    events.heard.clear();
    pressKey(Qt::Key_Tab);
    QWidget* focus = QApplication::focusWidget();
    if (!focus) {
      faults += "\n  Tab left no control with the keyboard";
      break;
    }
    // A screen reader hears of the control that has the keyboard (or of its current item), and of
    // no other on the way.
    for (const test_support::AccessibilityEvents::Heard& heard : events.heard)
      if (heard.type == QAccessible::Focus && heard.object != focus)
        faults += "\n  a focus event for " + heard.className.toStdString() + " \"" + heard.name.toStdString() + "\" on the Tab to " +
                  describe(focus);
    if (!seen.insert(focus).second) break;
    if (!stops.empty() && stops.back()) {
      const QRect before = onPage(panel, stops.back());
      const QRect now = onPage(panel, focus);
      if (before.isValid() && now.isValid() && now.bottom() < before.top())
        faults += "\n  Tab went back up the page from " + describe(stops.back()) + " to " + describe(focus);
    }
    stops.emplace_back(focus);
    // On show where it took the keyboard: brought into view, of some size, not covered.
    if (focus->width() < 2 || focus->height() < 2 || shownPart(focus).isEmpty())
      faults += "\n  not on show (" + std::to_string(focus->width()) + " x " + std::to_string(focus->height()) + "): " + describe(focus);
    if (spokenName(focus).isEmpty()) faults += "\n  no name: " + describe(focus);
    if (saysNothing(focus)) faults += "\n  a stop that is no control (a filler): " + describe(focus);
    if (namedByItsValue(focus)) faults += "\n  named by its value, not by what it sets: " + describe(focus);
  }
  QObject::disconnect(watch);
  if (stops.empty()) faults += "\n  " + screen + ": Tab reaches no control";
  return stops;
}

// Tabs round again, grabbing each control before Tab reaches it and once it has the keyboard.
void checkRingsDrawn(const std::vector<QPointer<QWidget>>& stops, std::string& faults) {
  if (stops.size() == 1) {
    // The only control (the palette's field keeps the keyboard): the ring lies around it.
    QWidget* only = stops.front();
    QWidget* ring = only ? focusRingOf(only->window()) : nullptr;
    if (only && (!ring || !ring->geometry().contains(QRect(only->mapTo(only->window(), QPoint(0, 0)), only->size()))))
      faults += "\n  no focus ring: " + describe(only);
    return;
  }
  for (std::size_t i = 0; i < stops.size(); ++i) {
    QWidget* next = stops[(i + 1) % stops.size()];
    if (!next) continue;
    showInScrollAreas(next);
    settle();
    QWidget* window = next->window();
    QImage without = window->grab(around(next)).toImage();
    QRect place = around(next);
    pressKey(Qt::Key_Tab);
    if (QApplication::focusWidget() != next) {
      faults += "\n  Tab went to " + describe(QApplication::focusWidget()) + " instead of " + describe(next);
      return;
    }
    if (around(next) != place) {
      // It brought more into view with it (the proof a preview control changes): once more from
      // the control before it, now that all of that shows.
      pressKey(Qt::Key_Backtab, Qt::ShiftModifier);
      without = window->grab(around(next)).toImage();
      place = around(next);
      pressKey(Qt::Key_Tab);
    }
    if (QApplication::focusWidget() != next || around(next) != place) {
      faults += "\n  moved when it took the keyboard: " + describe(next);
      continue;
    }
    const QImage with = window->grab(place).toImage();
    // A list shows where in it the keyboard is: on its current item, not only around the list.
    if (auto* view = qobject_cast<QAbstractItemView*>(next); view && view->currentIndex().isValid()) {
      const QRect item = view->visualRect(view->currentIndex()).adjusted(focusRingReach + 1, 0, -focusRingReach - 1, 0);
      const QRect inGrab =
          QRect(view->viewport()->mapTo(window, item.topLeft()), item.size()).intersected(place).translated(-place.topLeft());
      if (ringPixels(with.copy(inGrab), without.copy(inGrab), focusRingColor(next->palette())) < 8)
        faults += "\n  no focus ring on the current item: " + describe(next);
    }
    if (ringPixels(with, without, focusRingColor(next->palette())) < 8) {
      faults += "\n  no focus ring: " + describe(next);
      static int saved = 0;
      with.save(QStringLiteral("/tmp/ring-%1-with.png").arg(saved));
      without.save(QStringLiteral("/tmp/ring-%1-without.png").arg(saved++));
    }
  }
}

struct ReachRow {
  const char* name;
  // Brings the screen up; returns the sheet to leave by Escape, or none for a screen.
  std::function<QWidget*(AppHarness&)> open;
  // Files put in the library folder before the library reads it.
  std::function<void(const std::filesystem::path&)> fillFolder = nullptr;
};

// A font file that does not load, from which one glyph can be recovered, and one from which
// nothing can: the trouble sheet's two kinds of card.
void putDamagedFiles(const std::filesystem::path& folder) {
  PixelFontDocument font("Grotesk", 8, 11, 2);
  PixelGrid drawn(8, 11);
  drawn.setInk(true, 2, 2);
  font.setGlyph(drawn, "A");
  nlohmann::json object = nlohmann::json::parse(DocumentFile::encoder().encode(font));
  object["cornerRadius"] = "round";
  std::ofstream(folder / "grotesk.json") << object.dump();
  std::ofstream(folder / "truncated.json") << "{\"name\": ";
}

void PrintTo(const ReachRow& row, std::ostream* out) { *out << row.name; }

PixelFontDocument addFont(AppHarness& app, const std::string& name) {
  PixelFontDocument font = app.store->createFont(name, 8, 11, 2);
  PixelGrid drawn(8, 11);
  drawn.setInk(true, 2, 2);
  drawn.setInk(true, 3, 2);
  font.setGlyph(drawn, "A");
  app.store->update(font);
  app.scheduler.advance(0);
  return font;
}

FontDetailView* openHome(AppHarness& app) {
  const PixelFontDocument font = addFont(app, "Kestrel");
  app.library->model().openFont(font.id);
  app.scheduler.advance(0);
  settle();
  return app.home();
}

QWidget* openPanel(AppHarness& app, FontInspectorTab tab) {
  FontDetailView* home = openHome(app);
  if (!home) return nullptr;
  home->model().selectInspector(tab);
  settle();
  return nullptr;
}

const std::vector<ReachRow>& reachRows() {
  static const std::vector<ReachRow> rows{
      {"EmptyLibrary", [](AppHarness&) -> QWidget* { return nullptr; }},
      {"Library",
       [](AppHarness& app) -> QWidget* {
         addFont(app, "Kestrel");
         addFont(app, "Lapwing");
         settle();
         return nullptr;
       }},
      {"LibraryWithDamagedFiles",
       [](AppHarness& app) -> QWidget* {
         addFont(app, "Kestrel");
         settle();
         return nullptr;
       },
       putDamagedFiles},
      {"FontHome",
       [](AppHarness& app) -> QWidget* {
         openHome(app);
         return nullptr;
       }},
      {"SettingsPanel", [](AppHarness& app) { return openPanel(app, FontInspectorTab::settings); }},
      {"SettingsPanelWithANewColour",
       [](AppHarness& app) -> QWidget* {
         openPanel(app, FontInspectorTab::settings);
         for (int step = 0; step < 200 && spokenName(QApplication::focusWidget()) != "Add colour"; ++step) pressKey(Qt::Key_Tab);
         pressKey(Qt::Key_Space);  // a colour made anew, with its row
         pressKey(Qt::Key_Space);
         return nullptr;
       }},
      {"SpacingPanel", [](AppHarness& app) { return openPanel(app, FontInspectorTab::spacing); }},
      {"KerningPanel", [](AppHarness& app) { return openPanel(app, FontInspectorTab::kerning); }},
      {"KerningPanelWithGroups",
       [](AppHarness& app) -> QWidget* {
         const PixelFontDocument made = addFont(app, "Kestrel");
         PixelFontDocument font = *app.store->fontWithID(made.id);
         PixelGrid drawn(8, 11);
         drawn.setInk(true, 4, 4);
         for (const char* key : {"A", "V", "O"}) font.setGlyph(drawn, key);
         font.kerningGroups = {KerningGroup{.name = "round", .members = "O", .side = KerningSide::both},
                               KerningGroup{.name = "slant", .members = "AV", .side = KerningSide::both}};
         app.store->update(font);
         app.scheduler.advance(0);
         app.library->model().openFont(made.id);
         app.scheduler.advance(0);
         settle();
         if (FontDetailView* home = app.home()) home->model().selectInspector(FontInspectorTab::kerning);
         settle();
         return nullptr;
       }},
      {"AutomationPanel", [](AppHarness& app) { return openPanel(app, FontInspectorTab::automation); }},
      {"VersionsPanel",
       [](AppHarness& app) -> QWidget* {
         openPanel(app, FontInspectorTab::versions);
         if (FontDetailView* home = app.home()) app.history->saveNamedVersion(home->model().font(), "First try");
         settle();
         return nullptr;
       }},
      {"ExportPanel", [](AppHarness& app) { return openPanel(app, FontInspectorTab::export_); }},
      {"Editor",
       [](AppHarness& app) -> QWidget* {
         if (FontDetailView* home = openHome(app)) home->openGlyph("A");
         app.scheduler.advance(0);
         settle();
         return nullptr;
       }},
      {"NewFontSheet",
       [](AppHarness& app) -> QWidget* {
         pressKey(Qt::Key_Return);  // the empty library's "Create a font"
         return app.library->newFontSheet();
       }},
      {"CommandPalette",
       [](AppHarness& app) -> QWidget* {
         pressKey(Qt::Key_K, Qt::ControlModifier);
         return app.main->paletteView();
       }},
      {"DeleteAlert",
       [](AppHarness& app) -> QWidget* {
         app.library->model().askToDeleteFont(addFont(app, "Kestrel"));
         settle();
         return app.library->deleteAlert();
       }},
      {"ExamplePicker",
       [](AppHarness& app) -> QWidget* {
         app.library->model().openExamplePicker();
         settle();
         return app.library->examplesSheet();
       }},
      {"LearnSheet",
       [](AppHarness& app) -> QWidget* {
         app.library->model().openTips();
         settle();
         return app.library->tipsSheet();
       }},
      {"FieldGuide",
       [](AppHarness& app) -> QWidget* {
         app.library->model().openGuide("first");
         settle();
         return app.library->tipsSheet();
       }},
      {"TypeSpecimen",
       [](AppHarness& app) -> QWidget* {
         FontDetailView* home = openHome(app);
         if (!home) return nullptr;
         home->model().showSpecimen();
         settle();
         return home->sheets().topSheet();
       }},
      {"CharacterSets",
       [](AppHarness& app) -> QWidget* {
         FontDetailView* home = openHome(app);
         if (!home) return nullptr;
         home->model().showCharacterSets();
         settle();
         return home->sheets().topSheet();
       }},
      {"TroubleSheet",
       [](AppHarness& app) -> QWidget* {
         app.library->model().openTroubleSheet();
         // Its cards are examined as they come on screen, a turn later.
         for (int turn = 0; turn < 3; ++turn) settle();
         return app.library->troubleSheet();
       },
       putDamagedFiles},
      {"GlyphList",
       [](AppHarness& app) -> QWidget* {
         FontDetailView* home = openHome(app);
         if (!home) return nullptr;
         home->openGlyph("A");
         app.scheduler.advance(0);
         settle();
         pressKey(Qt::Key_G, Qt::ControlModifier);
         return QApplication::activePopupWidget();
       }},
  };
  return rows;
}

class KeyboardReach : public ::testing::TestWithParam<ReachRow> {
 protected:
  // Starts the application and brings the row's screen up; returns its sheet, if it is one.
  QPointer<QWidget> bringUp() {
    harness = std::make_unique<AppHarness>(AppHarnessOptions{.fillFolder = GetParam().fillFolder, .menus = true});
    harness->start();
    settle();
    QPointer<QWidget> sheet = GetParam().open(*harness);
    harness->scheduler.advance(0);
    settle();
    return sheet;
  }

  std::unique_ptr<AppHarness> harness;
};

TEST_P(KeyboardReach, EveryControlTabReachesShowsItsFocusAndHasAName) {
  QPointer<QWidget> sheet = bringUp();
  AppHarness& app = *harness;
  const ReachRow& row = GetParam();
  std::string faults;
  std::vector<QPointer<QWidget>> passed;
  const std::vector<QPointer<QWidget>> stops = tabRound(row.name, faults, &passed, app.home() ? app.home()->inspectorPanel() : nullptr);
  if (sheet) {
    // A sheet's card holds its title bar too; a popover is a window of its own. Not even on its
    // way round does the focus pass a control beneath the sheet.
    QWidget* scope = sheet->isWindow() ? sheet.data() : sheet->parentWidget();
    for (const QPointer<QWidget>& stop : passed)
      if (stop && stop != scope && !scope->isAncestorOf(stop)) faults += "\n  Tab left the sheet for " + describe(stop);
  } else {
    EXPECT_EQ(app.main->sheetHost().sheetCount(), 0);
  }
  checkRingsDrawn(stops, faults);
  EXPECT_EQ(faults, "") << row.name << ", " << stops.size() << " controls";
  if (sheet) {
    const std::string before = describe(QApplication::focusWidget());
    pressKey(Qt::Key_Escape);
    // A "Cancel" that Escape presses as its shortcut shows the press for a moment before it acts.
    if (sheet && sheet->isVisible()) {
      QEventLoop loop;
      QObject::connect(sheet, &QObject::destroyed, &loop, &QEventLoop::quit);
      QTimer::singleShot(5000, &loop, &QEventLoop::quit);
      loop.exec();
      settle();
    }
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible()) << "Escape did not leave the sheet, from " << before;
  }
}

// Where a stop lies, for the order Tab goes in: on the scrolling page it is on, else in the pane
// of the window it is in (the sidebar, the page beside it) or the window with its sheets.
struct Place {
  const QWidget* space = nullptr;
  QRect rect;
};

Place placeOf(QWidget* stop) {
  for (QWidget* up = stop->parentWidget(); up; up = up->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(up); area && area->widget() && area->widget()->isAncestorOf(stop))
      return {area, QRect(stop->mapTo(area->widget(), QPoint(0, 0)), stop->size())};
    if (up->isWindow() || qobject_cast<QSplitter*>(up->parentWidget())) return {up, QRect(stop->mapTo(up, QPoint(0, 0)), stop->size())};
  }
  return {};
}

// Tab goes as the screen reads: down it, and along each row from left to right. Each stop is
// placed against the one Tab reached before it in the same space (the page, the pane, the sheet).
TEST_P(KeyboardReach, TabGoesDownTheScreenThenAlongEachRow) {
  QPointer<QWidget> sheet = bringUp();
  const ReachRow& row = GetParam();
  std::string otherFaults, faults;
  const std::vector<QPointer<QWidget>> stops = tabRound(row.name, otherFaults);
  // A sheet's buttons that say what they do are all on the way (a part of a control that is a stop,
  // a stepper's arrows, goes with it; a key hint, the palette's "esc Close", is its key): one Tab
  // never reaches is one a screen reader never tells of.
  const auto reached = [&stops](QWidget* widget) {
    for (QWidget* up = widget; up; up = up->parentWidget())
      if (std::find(stops.begin(), stops.end(), up) != stops.end()) return true;
    return false;
  };
  if (sheet && !sheet->isWindow())
    for (QAbstractButton* button : sheet->parentWidget()->findChildren<QAbstractButton*>())
      if (button->isVisible() && button->isEnabled() && !button->text().isEmpty() && button->shortcut().isEmpty() && !reached(button))
        faults += "\n  never reached: " + describe(button);
  // Each space's stops in the order Tab takes them, from its first (its top left one: the round
  // begins wherever the keyboard was, and comes round from the last stop to the first somewhere).
  std::map<const QWidget*, std::vector<std::pair<QWidget*, QRect>>> spaces;
  for (const QPointer<QWidget>& stop : stops)
    if (const Place place = stop ? placeOf(stop) : Place{}; place.space) spaces[place.space].emplace_back(stop, place.rect);
  const auto where = [](const QRect& rect) {
    return " (" + std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
           std::to_string(rect.height()) + ")";
  };
  for (auto& [space, inOrder] : spaces) {
    const auto first = std::min_element(inOrder.begin(), inOrder.end(), [](const auto& a, const auto& b) {
      return std::pair(a.second.top(), a.second.left()) < std::pair(b.second.top(), b.second.left());
    });
    std::rotate(inOrder.begin(), first, inOrder.end());
    for (std::size_t i = 1; i < inOrder.size(); ++i) {
      const auto& [beforeStop, before] = inOrder[i - 1];
      const auto& [nowStop, now] = inOrder[i];
      const bool sameRow = now.top() < before.bottom() && before.top() < now.bottom();
      const std::string pair = describe(beforeStop) + where(before) + " to " + describe(nowStop) + where(now);
      if (now.bottom() < before.top())
        faults += "\n  up, from " + pair;
      else if (sameRow && now.right() < before.left())
        faults += "\n  left along a row, from " + pair;
    }
  }
  EXPECT_EQ(faults, "") << row.name << ", " << stops.size() << " controls";
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardReach, ::testing::ValuesIn(reachRows()),
                         [](const ::testing::TestParamInfo<ReachRow>& info) { return std::string(info.param.name); });

// The library's two lists of fonts open the font that has the keys by Return, Enter or Space, as
// a click opens it: the sidebar's row and the gallery's card, reached by Tab and an arrow.
TEST(KeyboardOpen, ReturnEnterOrSpaceOnASidebarRowOrAGalleryCardOpensItsFont) {
  struct Case {
    const char* list;
    Qt::Key key;
    Qt::Key arrow;
  };
  for (const Case& c : {Case{"sidebar", Qt::Key_Return, Qt::Key_Down}, Case{"sidebar", Qt::Key_Space, Qt::Key_Down},
                        Case{"sidebar", Qt::Key_Enter, Qt::Key_Down}, Case{"gallery", Qt::Key_Return, Qt::Key_Right},
                        Case{"gallery", Qt::Key_Space, Qt::Key_Right}}) {
    SCOPED_TRACE(std::string(c.list) + ", key " + QKeySequence(c.key).toString().toStdString());
    AppHarness app(AppHarnessOptions{.menus = true});
    addFont(app, "Kestrel");
    addFont(app, "Lapwing");
    app.start();
    settle();
    ASSERT_EQ(app.home(), nullptr);
    QAbstractItemView* list =
        c.list == std::string("sidebar") ? static_cast<QAbstractItemView*>(app.library->sidebar()->list()) : app.library->gallery()->grid();
    for (int step = 0; step < 60 && QApplication::focusWidget() != list; ++step) pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list) << "Tab never reached the " << c.list;
    pressKey(c.arrow);
    const auto* fonts = qobject_cast<const FontListModel*>(list->model());
    const PixelFontDocument* chosen = fonts->font(list->currentIndex());
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(list->currentIndex().row(), 1);
    pressKey(c.key);
    app.scheduler.advance(0);
    settle();
    ASSERT_NE(app.home(), nullptr) << "no font opened";
    EXPECT_EQ(app.home()->model().font().id, chosen->id);
    // In the sidebar the keys stay on the row, for the next arrow or its menu.
    if (QApplication::focusWidget() == list) {
      const PixelFontDocument* current = fonts->font(list->currentIndex());
      EXPECT_TRUE(current && current->id == chosen->id) << "the list forgot the row the keys were on";
    }
  }
}

// The banner of the files the library does not load is a button for the keyboard too: Tab
// reaches it, a screen reader hears it as one by its title, and Space, Return or Enter opens the
// sheet of those files, as its command in the palette does; leaving the sheet, the keys are back
// on the banner.
TEST(KeyboardOpen, TheListedFilesBannerIsATabStopThatSpaceReturnEnterOrThePaletteOpens) {
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_K}) {
    const bool palette = key == Qt::Key_K;
    SCOPED_TRACE(palette ? std::string("the palette") : "key " + QKeySequence(key).toString().toStdString());
    AppHarness app(AppHarnessOptions{.fillFolder = putDamagedFiles, .menus = true});
    app.start();
    settle();
    const std::vector<LibraryBannerView*> banners = app.library->sidebar()->bannerViews();
    ASSERT_EQ(banners.size(), 1U);
    QWidget* banner = banners.front();
    if (palette) {
      pressKey(Qt::Key_K, Qt::ControlModifier);
      QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("damaged files"));
      settle();
      pressKey(Qt::Key_Return);
    } else {
      for (int step = 0; step < 60 && QApplication::focusWidget() != banner; ++step) pressKey(Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), banner) << "Tab never reached the banner";
      EXPECT_EQ(spokenName(banner), QStringLiteral("2 files could not be read"));
      EXPECT_EQ(QAccessible::queryAccessibleInterface(banner)->role(), QAccessible::Button);
      pressKey(key);
    }
    app.scheduler.advance(0);
    settle();
    QPointer<QWidget> sheet = app.library->troubleSheet();
    ASSERT_TRUE(sheet && sheet->isVisible()) << "the sheet did not open";
    EXPECT_EQ(sheet->windowTitle(), QStringLiteral("Damaged files"));
    pressKey(Qt::Key_Escape);
    app.scheduler.advance(0);
    settle();
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    if (!palette) EXPECT_EQ(QApplication::focusWidget(), banner) << describe(QApplication::focusWidget());
  }
}

}  // namespace
}  // namespace kadrill

namespace kadrill {
namespace {

// The Learn sheet, opened by its button in the sidebar, by keys: Tab goes down its guides and the
// twelve example typefaces, each "Add" named by the example it adds, and round to the top again
// without ever leaving the sheet, though the cards further down are made only as they are needed.
TEST(KeyboardSheets, TabWalksTheLearnSheetsGuidesAndEveryExampleByNameAndStaysInside) {
  AppHarness app(AppHarnessOptions{.menus = true});
  addFont(app, "Kestrel");
  app.start();
  settle();
  QWidget* learn = nullptr;
  for (QPushButton* button : app.library->sidebar()->findChildren<QPushButton*>())
    if (button->text() == "Learn") learn = button;
  ASSERT_NE(learn, nullptr);
  for (int step = 0; step < 60 && QApplication::focusWidget() != learn; ++step) pressKey(Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), learn);
  pressKey(Qt::Key_Space);
  app.scheduler.advance(0);
  settle();
  QPointer<QWidget> sheet = app.library->tipsSheet();
  ASSERT_TRUE(sheet && sheet->isVisible());
  QWidget* card = sheet->parentWidget();
  std::vector<QString> names;
  std::vector<QString> outside;
  QObject::connect(qApp, &QApplication::focusChanged, card, [&](QWidget*, QWidget* now) {
    if (now && !card->isAncestorOf(now)) outside.push_back(QString::fromStdString(describe(now)));
  });
  const QWidget* first = QApplication::focusWidget();
  for (int step = 0; step < 200; ++step) {
    pressKey(Qt::Key_Tab);
    if (QApplication::focusWidget() == first) break;
    names.push_back(spokenName(QApplication::focusWidget()));
  }
  EXPECT_EQ(QApplication::focusWidget(), first) << "Tab did not come round to the top";
  EXPECT_TRUE(outside.empty()) << "the focus passed " << outside.front().toStdString();
  const auto has = [&](const QString& name) { return std::find(names.begin(), names.end(), name) != names.end(); };
  EXPECT_TRUE(has("Your first typeface"));
  EXPECT_TRUE(has("Drawing from a reference"));
  int adds = 0;
  QString previous;
  for (const QString& name : names)
    if (name.startsWith("Add")) {
      ++adds;
      EXPECT_NE(name, "Add") << "an example's button does not say which example it adds";
      EXPECT_NE(name, previous);
      previous = name;
    }
  EXPECT_EQ(adds, 12);
  EXPECT_TRUE(has("Add Kadrill Stencil")) << "the names heard were not as expected";
  const std::vector<QString> backwards = [&] {
    std::vector<QString> heard;
    for (std::size_t step = 0; step < names.size(); ++step) {
      pressKey(Qt::Key_Backtab);
      heard.push_back(spokenName(QApplication::focusWidget()));
    }
    return heard;
  }();
  EXPECT_TRUE(std::equal(backwards.begin(), backwards.end(), names.rbegin())) << "Shift+Tab does not retrace Tab";
}

}  // namespace
}  // namespace kadrill

namespace kadrill {
namespace {

// Opening a page by Return on what leads to it is heard as the control that has the keyboard on the
// new page alone, not as the control left behind too: a glyph's tile opening the editor, a gallery
// card opening the font.
TEST(KeyboardOpen, APageOpenedByReturnIsHeardAsItsControlAlone) {
  for (const bool gallery : {false, true}) {
    SCOPED_TRACE(gallery ? "a gallery card" : "a glyph's tile");
    AppHarness app(AppHarnessOptions{.menus = true});
    addFont(app, "Kestrel");
    app.start();
    settle();
    if (!gallery) {
      ASSERT_NE(openHome(app), nullptr);
      for (int step = 0; step < 60 && !qobject_cast<GlyphTileGrid*>(QApplication::focusWidget()); ++step) pressKey(Qt::Key_Tab);
      ASSERT_NE(qobject_cast<GlyphTileGrid*>(QApplication::focusWidget()), nullptr);
    } else {
      QWidget* grid = app.library->gallery()->grid();
      for (int step = 0; step < 60 && QApplication::focusWidget() != grid; ++step) pressKey(Qt::Key_Tab);
      ASSERT_EQ(QApplication::focusWidget(), grid);
    }
    QWidget* left = QApplication::focusWidget();
    test_support::AccessibilityEvents events;
    pressKey(Qt::Key_Return);
    app.scheduler.advance(0);
    settle();
    ASSERT_NE(QApplication::focusWidget(), left) << "nothing opened";
    for (const test_support::AccessibilityEvents::Heard& heard : events.heard)
      EXPECT_FALSE(heard.type == QAccessible::Focus && heard.object == left) << "a focus event for the control left behind";
  }
}

}  // namespace
}  // namespace kadrill
