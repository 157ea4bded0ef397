// The keys of the application's windows, with the glyph editor and with the sheets open, walked
// against the command table: every key bound anywhere (an action's, a shortcut object's, a
// button's) is a key of the row its binder holds in the table, every row is bound by its binder,
// no key that can come is bound twice, and every key of the editor's rows is bound where its
// command is reachable — the screen's own on the editor, the tools and the canvas's view in the
// Tools menu, Copy and Paste as the Edit menu's; a sheet's way out by Escape, and its Return where it
// confirms, are rows of its own. A few then go through as real key presses.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_menus.h"
#include "app/app_settings_window.h"
#include "app/command_palette_view.h"
#include "app/library/library_window.h"
#include "app/library/new_font_sheet.h"
#include "app/main_window.h"
#include "editor/editor_commands.h"
#include "editor/editor_tool.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/glyph_editor_view.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "model/cell_rect.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/version_history/version_history_view.h"
#include "screens/version_history/version_preview.h"
#include "support/app_harness.h"
#include "ui/command_table.h"
#include "ui/edit_menu.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

using test_support::AppHarness;
using test_support::AppHarnessOptions;
using test_support::settle;

// A key as the platform sends it: to the widget with the keyboard focus.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* target = QApplication::activePopupWidget();
  if (!target) target = QApplication::focusWidget();
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, key, modifiers);
  settle();
}

// Every binding in the application's windows: the key, and the action, shortcut object or button
// that holds it.
std::multimap<QKeySequence, QObject*> bindingsIn(const std::vector<QWidget*>& windows) {
  std::multimap<QKeySequence, QObject*> bindings;
  for (QWidget* window : windows) {
    for (QAction* action : window->findChildren<QAction*>())
      for (const QKeySequence& keys : action->shortcuts())
        if (!keys.isEmpty()) bindings.emplace(keys, action);
    for (QShortcut* shortcut : window->findChildren<QShortcut*>())
      for (const QKeySequence& keys : shortcut->keys())
        if (!keys.isEmpty()) bindings.emplace(keys, shortcut);
    for (QAbstractButton* button : window->findChildren<QAbstractButton*>())
      if (!button->shortcut().isEmpty()) bindings.emplace(button->shortcut(), button);
  }
  return bindings;
}

// Whether a key of the binding can come now: its action is in a menu or on a widget on screen, its
// shortcut's or button's widget is on screen.
bool answers(QObject* binder) {
  if (auto* action = qobject_cast<QAction*>(binder)) {
    for (QObject* on : action->associatedObjects()) {
      auto* widget = qobject_cast<QWidget*>(on);
      if (qobject_cast<QMenu*>(on) || (widget && widget->isVisible())) return true;
    }
    return false;
  }
  if (auto* shortcut = qobject_cast<QShortcut*>(binder)) {
    auto* on = qobject_cast<QWidget*>(shortcut->parent());
    return shortcut->isEnabled() && on && on->isVisible();
  }
  auto* button = qobject_cast<QAbstractButton*>(binder);
  return button && button->isVisible();
}

std::string nameOf(QObject* binder) {
  return std::string(binder->metaObject()->className()) + " \"" + binder->objectName().toStdString() + "\"";
}

// The application with a font open, and what a state opens over it.
struct AppWindow {
  AppWindow() {
    app.start();
    PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
    PixelGrid drawn(8, 11);
    drawn.setInk(true, 2, 2);
    for (const char* character : {"a", "b", "c"}) font.setGlyph(drawn, character);
    app.store->update(font);
    EXPECT_TRUE(app.history->saveNamedVersion(font, "First try"));
    app.scheduler.advance(0);
    app.library->model().openFont(font.id);
    app.scheduler.advance(0);
    settle();
  }
  // The editor of "b", between the drawn "a" and "c".
  GlyphEditorView* openEditor() {
    app.home()->openGlyph("b");
    app.scheduler.advance(0);
    settle();
    return app.main->findChild<GlyphEditorView*>();
  }
  QWidget* openInspector(FontInspectorTab tab) {
    app.home()->model().selectInspector(tab);
    app.scheduler.advance(0);
    settle();
    return app.home();
  }
  std::vector<QWidget*> windows() const {
    std::vector<QWidget*> all{app.main.get()};
    if (settingsWindow) all.push_back(settingsWindow.get());
    return all;
  }

  AppHarness app{AppHarnessOptions{.menus = true}};
  std::unique_ptr<AppSettingsWindow> settingsWindow;
};

// A state of the application to walk, and the screen or sheet it brings up with keys of its own.
struct WalkState {
  const char* name;
  std::function<QWidget*(AppWindow&)> open;
  // Of a sheet: the keys it takes while it is up (its way out, its confirmation), each of which
  // must be a key of a sheet's row bound in the sheet or around it.
  std::vector<std::string> sheetKeys{};
};

GlyphEditorView* editorIn(AppWindow& window) { return window.app.main->findChild<GlyphEditorView*>(); }

class KeyBindingWalk : public ::testing::TestWithParam<WalkState> {};

void PrintTo(const WalkState& state, std::ostream* out) { *out << state.name; }

INSTANTIATE_TEST_SUITE_P(
    States, KeyBindingWalk,
    ::testing::Values(WalkState{"EditorAsOpened", [](AppWindow& window) -> QWidget* { return window.openEditor(); }},
                      WalkState{"EditorWithAnAreaSelectedAndOneCopied",
                                [](AppWindow& window) -> QWidget* {
                                  GlyphEditorView* editor = window.openEditor();
                                  window.app.tools.setTool(EditorTool::select);
                                  editor->session().setArea(CellRect{0, 0, 4, 4});
                                  editor->session().copyArea();
                                  editor->refresh();
                                  settle();
                                  GlyphEditorSession& session = editor->session();
                                  EXPECT_TRUE(editorCommand(session, EditorOperation::duplicateArea).enabled);
                                  EXPECT_TRUE(editorCommand(session, EditorOperation::pasteArea).enabled);
                                  return editor;
                                }},
                      WalkState{"ExportSheet",
                                [](AppWindow& window) -> QWidget* {
                                  return window.openInspector(FontInspectorTab::export_)->findChild<ExportSheet*>();
                                }},
                      WalkState{"VersionsWithAPreview",
                                [](AppWindow& window) -> QWidget* {
                                  auto* versions = window.openInspector(FontInspectorTab::versions)->findChild<VersionHistoryView*>();
                                  if (!versions || versions->model().versions().empty()) return nullptr;
                                  versions->model().setPreview(versions->model().versions().front());
                                  settle();
                                  return versions->previewSheet();
                                },
                                {"Esc"}},
                      WalkState{"SettingsWindow",
                                [](AppWindow& window) -> QWidget* {
                                  window.settingsWindow = std::make_unique<AppSettingsWindow>(*window.app.store, window.app.settings);
                                  window.settingsWindow->show();
                                  settle();
                                  return window.settingsWindow.get();
                                }},
                      WalkState{"CommandPalette",
                                [](AppWindow& window) -> QWidget* {
                                  window.app.palette.setPresented(true);
                                  settle();
                                  return window.app.main->findChild<CommandPaletteView*>();
                                },
                                {"Esc"}},
                      // Each of the sheet host's ways out: the sheet's own keys, its "Done", its
                      // title bar's "Cancel".
                      WalkState{"NewFontSheet",
                                [](AppWindow& window) -> QWidget* {
                                  window.app.library->model().setShowNewFontDialog(true);
                                  settle();
                                  return window.app.library->newFontSheet();
                                },
                                {"Esc", "Return", "Enter"}},
                      WalkState{"CharacterSetsSheet",
                                [](AppWindow& window) -> QWidget* {
                                  auto* home = window.app.home();
                                  home->characterSetsButton()->click();
                                  settle();
                                  return home->sheets().topSheet();
                                },
                                {"Esc"}},
                      WalkState{"StartFromAnotherLetter",
                                [](AppWindow& window) -> QWidget* {
                                  GlyphEditorView* editor = window.openEditor();
                                  editor->canvasSide()->startOffer()->click();
                                  settle();
                                  return window.app.main->sheetHost().topSheet();
                                },
                                {"Esc"}}),
    [](const ::testing::TestParamInfo<WalkState>& info) { return std::string(info.param.name); });

TEST_P(KeyBindingWalk, EveryBindingComesFromTheTableAndEveryRowIsBoundByItsBinder) {
  AppWindow window;
  QWidget* opened = GetParam().open(window);
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(opened->isVisible());
  const std::multimap<QKeySequence, QObject*> bound = bindingsIn(window.windows());
  ASSERT_FALSE(bound.empty());
  const std::vector<CommandTable::Entry> table = CommandTable::shared().entries();
  const auto rowsOf = [&](QObject* binder) {
    std::vector<const CommandRow*> rows;
    for (const CommandTable::Entry& entry : table)
      if (entry.binder == binder) rows.push_back(&entry.row);
    return rows;
  };

  // Every binding is a key of the row its binder holds, and no key that can come now is bound twice.
  for (auto it = bound.begin(); it != bound.end(); it = bound.upper_bound(it->first)) {
    SCOPED_TRACE(it->first.toString().toStdString());
    int answering = 0;
    const auto [from, to] = bound.equal_range(it->first);
    for (auto binding = from; binding != to; ++binding) {
      const std::vector<const CommandRow*> rows = rowsOf(binding->second);
      EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const CommandRow* row) { return keySequences(*row).contains(it->first); }))
          << "bound by " << nameOf(binding->second) << ", in no row of the table";
      if (answers(binding->second)) ++answering;
    }
    EXPECT_LE(answering, 1);
  }

  // Every row held by a binder in these windows is bound there by its binder, with all its keys.
  const std::vector<QWidget*> windows = window.windows();
  const auto inWindows = [&](QObject* binder) {
    for (QObject* object = binder; object; object = object->parent())
      if (std::find(windows.begin(), windows.end(), object) != windows.end()) return true;
    return false;
  };
  for (const CommandTable::Entry& entry : table) {
    if (!inWindows(entry.binder)) continue;
    SCOPED_TRACE(entry.row.title);
    for (const QKeySequence& keys : keySequences(entry.row)) {
      const auto [from, to] = bound.equal_range(keys);
      EXPECT_TRUE(std::any_of(from, to, [&](const auto& binding) { return binding.second == entry.binder; }))
          << keys.toString().toStdString();
    }
  }

  // What the state opened binds keys of its own, and they are rows of the table: in it, or, a
  // sheet's, around it.
  EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const CommandTable::Entry& entry) {
    auto* binder = qobject_cast<QWidget*>(entry.binder);
    if (!binder) binder = qobject_cast<QWidget*>(entry.binder ? entry.binder->parent() : nullptr);
    const bool around = entry.row.keyScope == KeyScope::sheet && binder && binder->isAncestorOf(opened);
    return binder && (binder == opened || opened->isAncestorOf(binder) || around);
  })) << "no key of its own";

  // The sheet's own keys are rows of a sheet bound in it or around it, and answer there.
  for (const std::string& key : GetParam().sheetKeys) {
    SCOPED_TRACE("the sheet's " + key);
    const auto [from, to] = bound.equal_range(QKeySequence(QString::fromStdString(key), QKeySequence::PortableText));
    EXPECT_TRUE(std::any_of(from, to, [&](const auto& binding) {
      const std::vector<const CommandRow*> rows = rowsOf(binding.second);
      const bool sheetRow = std::any_of(rows.begin(), rows.end(), [](const CommandRow* row) { return row->keyScope == KeyScope::sheet; });
      const std::vector<QWidget*> places = bindingPlaces(binding.second);
      const bool there = std::any_of(places.begin(), places.end(), [&](QWidget* place) {
        return place == opened || opened->isAncestorOf(place) || place->isAncestorOf(opened);
      });
      return sheetRow && there && answers(binding.second);
    }));
  }

  // Every key of the editor's rows is bound by the owner its scope names.
  GlyphEditorView* editor = editorIn(window);
  if (!editor || !editor->isVisible()) return;
  AppMenus& menus = *window.app.menus;
  const auto boundBy = [&](const QKeySequence& keys, const std::function<bool(QObject*)>& owner) {
    const auto [from, to] = bound.equal_range(keys);
    return std::any_of(from, to, [&](const auto& binding) { return owner(binding.second); });
  };
  const auto inMenu = [](QMenu* menu) { return [menu](QObject* owner) { return menu->actions().contains(owner); }; };
  for (const CommandRow& command : editorCommands(editor->session())) {
    for (const QKeySequence& keys : keySequences(command)) {
      SCOPED_TRACE(command.title + " / " + keys.toString().toStdString());
      switch (command.keyScope) {
        case KeyScope::screen:
          EXPECT_TRUE(boundBy(keys, [&](QObject* owner) {
            auto* action = qobject_cast<QAction*>(owner);
            return action && editor->actions().contains(action) && action->shortcutContext() == Qt::WidgetWithChildrenShortcut;
          }));
          break;
        case KeyScope::menu:
          EXPECT_TRUE(boundBy(keys, inMenu(menus.toolsMenu())));
          break;
        case KeyScope::editMenu:
          EXPECT_TRUE(boundBy(keys, inMenu(menus.editMenu().menu())));
          break;
        case KeyScope::none:
        case KeyScope::sheet:
        case KeyScope::window:
          ADD_FAILURE() << "keys that the editor does not bind";
          break;
      }
    }
  }
}

TEST(KeyBindings, TheEditorsKeysRunTheirCommandsAsRealKeyPresses) {
  AppWindow window;
  GlyphEditorView* editor = window.openEditor();
  ASSERT_NE(editor, nullptr);
  GlyphEditorSession& session = editor->session();
  ASSERT_TRUE(editor->canvas()->hasFocus());

  press(Qt::Key_Right);
  EXPECT_EQ(session.state().character, "c");
  press(Qt::Key_Left);
  EXPECT_EQ(session.state().character, "b");

  const double start = session.state().magnification;
  press(Qt::Key_Equal, Qt::ControlModifier);
  press(Qt::Key_Equal, Qt::ControlModifier);
  const double zoomedIn = session.state().magnification;
  EXPECT_GT(zoomedIn, start);
  press(Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(session.state().magnification, zoomedIn);
  press(Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(session.state().magnification, 1.0);

  // The Tools menu's key, on the window.
  const bool hidden = window.app.settings.boolValue(SettingsKey::editorHideSilhouette, false);
  press(Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(window.app.settings.boolValue(SettingsKey::editorHideSilhouette, false), !hidden);

  press(Qt::Key_G, Qt::ControlModifier);
  EXPECT_NE(editor->glyphList(), nullptr);
}

}  // namespace
}  // namespace kadrill
