// The keys of the window with a glyph editor open, walked against the command tables: every key
// bound anywhere in the window (an action's, a shortcut object's) is a key of a table row, and
// every key of the editor's table is bound where its command is reachable — the screen's own on the
// editor, the tools and the canvas's view in the Tools menu, Copy and Paste as the Edit menu's —
// once. A few then go through as real key presses.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QTest>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "app/app_menus.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "editor/editor_command_keys.h"
#include "editor/editor_commands.h"
#include "editor/editor_tool.h"
#include "editor/screen/glyph_editor_view.h"
#include "library/settings.h"
#include "model/cell_rect.h"
#include "screens/font_detail/font_detail_view.h"
#include "support/app_harness.h"
#include "ui/edit_menu.h"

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

// The application with the editor of "b" open, between the drawn "a" and "c".
struct EditorWindow {
  EditorWindow() {
    app.start();
    PixelFontDocument font = app.store->createFont("Kestrel", 8, 11, 2);
    PixelGrid drawn(8, 11);
    drawn.setInk(true, 2, 2);
    for (const char* character : {"a", "b", "c"}) font.setGlyph(drawn, character);
    app.store->update(font);
    app.scheduler.advance(0);
    app.library->model().openFont(font.id);
    app.scheduler.advance(0);
    settle();
    app.home()->openGlyph("b");
    app.scheduler.advance(0);
    settle();
    editor = app.main->findChild<GlyphEditorView*>();
  }

  AppHarness app{AppHarnessOptions{.menus = true}};
  GlyphEditorView* editor = nullptr;
};

// Every binding in the window: the key, and the action or shortcut object that holds it.
std::multimap<QKeySequence, QObject*> bindingsIn(QWidget& window) {
  std::multimap<QKeySequence, QObject*> bindings;
  for (QAction* action : window.findChildren<QAction*>())
    for (const QKeySequence& keys : action->shortcuts())
      if (!keys.isEmpty()) bindings.emplace(keys, action);
  for (QShortcut* shortcut : window.findChildren<QShortcut*>())
    for (const QKeySequence& keys : shortcut->keys())
      if (!keys.isEmpty()) bindings.emplace(keys, shortcut);
  for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
    if (!button->shortcut().isEmpty()) bindings.emplace(button->shortcut(), button);
  return bindings;
}

QKeySequence keysOf(std::string_view written) {
  return QKeySequence(QString::fromUtf8(written.data(), static_cast<qsizetype>(written.size())), QKeySequence::PortableText);
}

// The window as it opens, and with the area tiles shown: an area with something in it selected
// and an area copied.
struct WalkState {
  const char* name;
  std::function<void(EditorWindow&)> prepare;
};

class KeyBindingWalk : public ::testing::TestWithParam<WalkState> {};

void PrintTo(const WalkState& state, std::ostream* out) { *out << state.name; }

INSTANTIATE_TEST_SUITE_P(States, KeyBindingWalk,
                         ::testing::Values(WalkState{"AsOpened", [](EditorWindow&) {}},
                                           WalkState{"AnAreaSelectedAndOneCopied",
                                                     [](EditorWindow& window) {
                                                       window.app.tools.setTool(EditorTool::select);
                                                       window.editor->session().setArea(CellRect{0, 0, 4, 4});
                                                       window.editor->session().copyArea();
                                                       window.editor->refresh();
                                                       settle();
                                                       const GlyphEditorSession& session = window.editor->session();
                                                       EXPECT_TRUE(editorCommand(session, EditorOperation::duplicateArea).enabled);
                                                       EXPECT_TRUE(editorCommand(session, EditorOperation::pasteArea).enabled);
                                                     }}),
                         [](const ::testing::TestParamInfo<WalkState>& info) { return std::string(info.param.name); });

TEST_P(KeyBindingWalk, EveryBindingInTheWindowComesFromATableAndEveryEditorKeyIsBoundWhereItsCommandIsReachable) {
  EditorWindow window;
  ASSERT_NE(window.editor, nullptr);
  GetParam().prepare(window);
  const std::multimap<QKeySequence, QObject*> bound = bindingsIn(*window.app.main);
  AppMenus& menus = *window.app.menus;

  // The keys the tables give: the editor's commands, the menus' items, and the standard keys the
  // Edit menu and Quit take from the platform.
  std::map<QKeySequence, std::string> tableKeys;
  const std::vector<EditorCommand> commands = editorCommands(window.editor->session());
  for (const EditorCommand& command : commands)
    for (const QKeySequence& keys : keySequences(command)) tableKeys.emplace(keys, command.title);
  std::vector<PaletteMenuItem> menuItems{importItem, syncItem, tipsItem, commandsItem, settingsItem};
  for (const PaletteMenuItem& item : fontMenuItems()) menuItems.push_back(item);
  for (const PaletteMenuItem& item : menuItems)
    if (!item.shortcut.empty()) tableKeys.emplace(keysOf(item.shortcut), std::string(item.fallbackTitle));
  for (const QKeySequence::StandardKey standard : {QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Cut, QKeySequence::Copy,
                                                   QKeySequence::Paste, QKeySequence::SelectAll, QKeySequence::Quit})
    for (const QKeySequence& keys : QKeySequence::keyBindings(standard)) tableKeys.emplace(keys, "the platform's standard keys");

  // Every binding is a table's key, and no key is bound twice.
  for (auto it = bound.begin(); it != bound.end(); it = bound.upper_bound(it->first)) {
    SCOPED_TRACE(it->first.toString().toStdString());
    EXPECT_TRUE(tableKeys.contains(it->first)) << "bound by " << it->second->metaObject()->className() << " \""
                                               << it->second->objectName().toStdString() << "\", in no table";
    EXPECT_EQ(bound.count(it->first), 1U);
  }

  // Every key of the editor's table is bound by the owner its scope names.
  const auto boundBy = [&](const QKeySequence& keys, const std::function<bool(QObject*)>& owner) {
    const auto [from, to] = bound.equal_range(keys);
    for (auto it = from; it != to; ++it)
      if (owner(it->second)) return true;
    return false;
  };
  const auto inMenu = [](QMenu* menu) { return [menu](QObject* owner) { return menu->actions().contains(owner); }; };
  for (const EditorCommand& command : commands) {
    for (const QKeySequence& keys : keySequences(command)) {
      SCOPED_TRACE(command.title + " / " + keys.toString().toStdString());
      switch (command.keyScope) {
        case EditorKeyScope::screen:
          EXPECT_TRUE(boundBy(keys, [&](QObject* owner) {
            auto* action = qobject_cast<QAction*>(owner);
            return action && window.editor->actions().contains(action) && action->shortcutContext() == Qt::WidgetWithChildrenShortcut;
          }));
          break;
        case EditorKeyScope::toolsMenu:
          EXPECT_TRUE(boundBy(keys, inMenu(menus.toolsMenu())));
          break;
        case EditorKeyScope::editMenu:
          EXPECT_TRUE(boundBy(keys, inMenu(menus.editMenu().menu())));
          break;
        case EditorKeyScope::none:
          ADD_FAILURE() << "keys that nobody binds";
          break;
      }
    }
  }
}

TEST(KeyBindings, TheEditorsKeysRunTheirCommandsAsRealKeyPresses) {
  EditorWindow window;
  ASSERT_NE(window.editor, nullptr);
  GlyphEditorSession& session = window.editor->session();
  ASSERT_TRUE(window.editor->canvas()->hasFocus());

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
  EXPECT_NE(window.editor->glyphList(), nullptr);
}

}  // namespace
}  // namespace kadrill
