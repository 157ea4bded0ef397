// The menu bar over the palette, the tool selection and the canvas setting, and the words of
// the Settings window.

#include "app/app_menus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include "../support/font_store_internals.h"
#include "app/app_settings.h"
#include "app/app_settings_window.h"
#include "app/main_window.h"
#include "app/menu_commands.h"
#include "app/software_updates.h"
#include "editor/editor_tool.h"
#include "library/settings.h"
#include "platform/uuid.h"
#include "runtime/manual_scheduler.h"
#include "ui/command_palette.h"

namespace kadrill {
namespace {

// The command keeps only the pointer, so the counter has to live as long as the command may run.
PaletteCommand command(std::string id, std::string title, int* runs) {
  PaletteCommand result;
  result.id = std::move(id);
  result.title = std::move(title);
  result.run = [runs] { ++*runs; };
  return result;
}

TEST(MenuCommandsTest, TheFirstRegisteredCommandWinsAndAnUnregisteredIdShowsItsFallbackDisabled) {
  int first = 0;
  int second = 0;
  // Two entries share the id "lib.sync" and differ in title and counter, which shows afterwards
  // which of them was found.
  const std::vector<PaletteCommand> registered = {command("lib.tips", "Guides", &first), command("lib.sync", "Sync now", &first),
                                                  command("lib.sync", "Later sync", &second)};
  PaletteMenuState sync = lookUpMenuItem(registered, syncItem);
  EXPECT_EQ(sync.title, "Sync now");
  EXPECT_TRUE(sync.enabled);
  // The counter alone could not tell this command from "lib.tips", which shares it; together with
  // the title checked above it can.
  sync.run();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  // Nothing is registered under this id, so the title comes from the item itself and there is no
  // function to run. Callers have to look at the enabled state or at run before calling it.
  const PaletteMenuState import = lookUpMenuItem(registered, importItem);
  EXPECT_EQ(import.title, "Import project \u2026");
  EXPECT_FALSE(import.enabled);
  EXPECT_FALSE(import.run);
}

TEST(MenuCommandsTest, OnlyTheSelectedToolWithSeveralOrientationsOffersToTurn) {
  // The first argument is the tool the item stands for, the second the tool now selected; the hint
  // needs both to be the same.
  EXPECT_EQ(toolMenuTitle(EditorTool::quarter, EditorTool::quarter),
            std::string(editorToolTitle(EditorTool::quarter)) + " \u2014 press again to turn");
  EXPECT_EQ(toolMenuTitle(EditorTool::quarter, EditorTool::toggle), editorToolTitle(EditorTool::quarter));
  // Being selected is not enough: the round and line tools keep their plain titles.
  EXPECT_EQ(toolMenuTitle(EditorTool::round, EditorTool::round), editorToolTitle(EditorTool::round));
  EXPECT_EQ(toolMenuTitle(EditorTool::line, EditorTool::line), editorToolTitle(EditorTool::line));
}

// The test framework builds a fresh fixture for each test, so registrations, the picked tool and
// settings do not carry over from one to the next.
class AppMenusTest : public ::testing::Test {
 protected:
  // The menus are made in the constructor's body, when the window, palette, tools, settings and
  // updates they are given already exist.
  AppMenusTest() { menus = new AppMenus(window, palette, tools, settings, updates, {}); }
  // Separators become "-", so one comparison covers the items, their order and their grouping.
  QStringList titles(QMenu* menu) const {
    QStringList result;
    for (QAction* action : menu->actions()) result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return result;
  }

  MainWindow window;
  CommandPalette palette;
  EditorToolSelection tools;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  SoftwareUpdates updates{QString(), QStringLiteral("1.0")};
  AppMenus* menus = nullptr;
};

TEST_F(AppMenusTest, TheMenusHoldTheirItemsInOrder) {
  EXPECT_EQ(titles(menus->fileMenu()), (QStringList{"Commands \u2026", "-", "Import project \u2026", "-", "Sync with the sync folder now",
                                                    "-", "Settings \u2026", "-", "MCP Server \u2026", "-", "Quit"}));
  EXPECT_EQ(titles(menus->fontMenu()),
            (QStringList{"Preview", "Kerning", "Automation", "Character sets", "-", "Font settings", "Export", "-", "Versions"}));
  const QStringList help = titles(menus->helpMenu());
  // Only the last two entries are compared, so items can be added higher up in the Help menu
  // without touching this test.
  EXPECT_EQ(help.mid(help.size() - 2), (QStringList{"About Kadrill Lab", "Check for Updates \u2026"}));
  EXPECT_EQ(menus->itemFor("lib.import")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
  EXPECT_EQ(menus->itemFor("lib.sync")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+R")));
  EXPECT_EQ(menus->canvasViewItem()->shortcut(), QKeySequence(QStringLiteral("Ctrl+R")));
  // Ctrl+K opens the command palette, and Qt treats a key bound to two active shortcuts as
  // ambiguous, so no item of these menus may claim it.
  for (QMenu* menu : {menus->fileMenu(), menus->fontMenu(), menus->toolsMenu(), menus->helpMenu()})
    for (QAction* action : menu->actions())
      EXPECT_NE(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+K"))) << action->text().toStdString();
}

TEST_F(AppMenusTest, PaletteItemsFollowRegistrationsAtOnceAndTheEarlierScopeWins) {
  // With an empty palette these items are there but disabled, each waiting for a command with its
  // id.
  for (std::string_view id : {"lib.import", "lib.sync", "lib.tips", "font.specimen", "font.charactersets", "font.history"})
    EXPECT_FALSE(menus->itemFor(id)->isEnabled()) << id;
  // Tool items do not depend on the palette: this one is enabled before anything is registered.
  EXPECT_TRUE(menus->itemFor(EditorTool::toggle)->isEnabled());
  EXPECT_EQ(menus->itemFor("font.history")->text(), "Versions");

  // One counter for each scope shows whose command a trigger ran.
  int library = 0;
  int font = 0;
  const Uuid libraryOwner = Uuid::random();
  const Uuid fontOwner = Uuid::random();
  palette.registerScope("library", libraryOwner, {command("lib.sync", "Sync now", &library)});
  // This scope offers "lib.sync" as well but was registered second, so its title must stay hidden
  // while the library's command is there.
  palette.registerScope("font", fontOwner, {command("lib.sync", "Font sync", &font), command("font.history", "History", &font)});
  // No events are processed between registering and reading, so the items have to be updated
  // within the registerScope call itself.
  EXPECT_TRUE(menus->itemFor("lib.sync")->isEnabled());
  EXPECT_EQ(menus->itemFor("lib.sync")->text(), "Sync now");
  EXPECT_EQ(menus->itemFor("font.history")->text(), "History");
  menus->itemFor("lib.sync")->trigger();
  EXPECT_EQ(library, 1);
  EXPECT_EQ(font, 0);
  // The menu item runs the command directly, without opening the palette on the way.
  EXPECT_FALSE(palette.isPresented());

  // Taking the first scope away uncovers the second one's command for the same id; taking that
  // away too brings back the item's own title, disabled.
  palette.unregister("library", libraryOwner);
  EXPECT_EQ(menus->itemFor("lib.sync")->text(), "Font sync");
  palette.unregister("font", fontOwner);
  EXPECT_FALSE(menus->itemFor("lib.sync")->isEnabled());
  EXPECT_EQ(menus->itemFor("lib.sync")->text(), "Sync with the sync folder now");
}

TEST_F(AppMenusTest, ToolKeysPickAndTurnButNotInATextField) {
  window.show();
  window.activateWindow();
  // Qt delivers shortcuts to the active window, so the key presses below mean nothing until the
  // window has become active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  QTest::keyClick(&window, Qt::Key_4);
  EXPECT_EQ(tools.tool(), EditorTool::quarter);
  EXPECT_TRUE(menus->itemFor(EditorTool::quarter)->isChecked());
  // The first press picked the tool; the same key pressed again turns it, so the rotation goes to
  // 1.
  QTest::keyClick(&window, Qt::Key_4);
  EXPECT_EQ(tools.rotations().at(EditorTool::quarter), 1);
  EXPECT_TRUE(menus->itemFor(EditorTool::quarter)->text().endsWith(QStringLiteral(" \u2014 press again to turn")));
  QTest::keyClick(&window, Qt::Key_2);
  QTest::keyClick(&window, Qt::Key_2);  // the round tool has one style: nothing turns
  EXPECT_EQ(tools.tool(), EditorTool::round);
  // A tool that cannot turn gets no entry at all, not an entry of 0.
  EXPECT_EQ(tools.rotations().count(EditorTool::round), 0u);

  // The field is a child of the same window, so the window's tool shortcuts compete with it for
  // the key. A child added to a window already on screen stays hidden until it is shown, and a
  // hidden field could not take the focus.
  auto* field = new QLineEdit(window.centralWidget());
  field->show();
  field->setFocus();
  // The letter has to arrive as text and leave the tool alone.
  QTest::keyClick(field, Qt::Key_L);
  EXPECT_EQ(tools.tool(), EditorTool::round);
  EXPECT_EQ(field->text(), "l");

  // With Ctrl held the key is no text, so the menu shortcut works even while the field has the
  // focus.
  QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
  // The default passed is the opposite of the expected value, here and in the check after the
  // second toggle, so a missing entry cannot pass for a stored one.
  EXPECT_TRUE(settings.boolValue(SettingsKey::editorHideSilhouette, false));
  EXPECT_EQ(menus->canvasViewItem()->text(), "Show shape");
  menus->canvasViewItem()->trigger();
  EXPECT_FALSE(settings.boolValue(SettingsKey::editorHideSilhouette, true));
}

TEST(AppSettingsTest, FooterAndStatusForEveryState) {
  // While sync is switched off the footer ignores the status; the text for one status is the
  // measure for the others.
  const std::string offFooter = syncFooter(false, CloudSyncStatus::available);
  for (CloudSyncStatus status : {CloudSyncStatus::checking, CloudSyncStatus::off, CloudSyncStatus::unavailable, CloudSyncStatus::available})
    EXPECT_EQ(syncFooter(false, status), offFooter);
  EXPECT_TRUE(offFooter.starts_with("Your fonts stay on this computer."));
  EXPECT_EQ(syncFooter(true, CloudSyncStatus::checking), "Asking the sync folder whether it can take over \u2026");
  EXPECT_TRUE(syncFooter(true, CloudSyncStatus::off).ends_with("choose a sync folder and they start syncing on their own."));
  EXPECT_TRUE(syncFooter(true, CloudSyncStatus::unavailable).starts_with("Sync is on, but the sync folder is not answering"));
  EXPECT_TRUE(syncFooter(true, CloudSyncStatus::available).ends_with("Nothing passes through our hands."));

  struct Case {
    CloudSyncStatus status;
    bool enabled;
    const char* text;
  };
  // Whether sync is enabled changes the text for the off status alone; the other three read the
  // same either way.
  for (const Case& c : std::vector<Case>{{CloudSyncStatus::checking, true, "Checking \u2026"},
                                         {CloudSyncStatus::checking, false, "Checking \u2026"},
                                         {CloudSyncStatus::off, true, "Off \u2014 no sync folder chosen on this device"},
                                         {CloudSyncStatus::off, false, "Off"},
                                         {CloudSyncStatus::unavailable, true, "Not working right now"},
                                         {CloudSyncStatus::unavailable, false, "Not working right now"},
                                         {CloudSyncStatus::available, true, "Syncing"},
                                         {CloudSyncStatus::available, false, "Syncing"}})
    EXPECT_EQ(syncStatusText(c.status, c.enabled), c.text);

  // The detail is shown only while the folder is unavailable. In the other states it is held back
  // even though it is passed in.
  const std::optional<std::string> detail = "The folder cannot be read.";
  EXPECT_EQ(syncDiagnosticShown(CloudSyncStatus::unavailable, detail), detail);
  for (CloudSyncStatus status : {CloudSyncStatus::checking, CloudSyncStatus::off, CloudSyncStatus::available})
    EXPECT_EQ(syncDiagnosticShown(status, detail), std::nullopt);

  EXPECT_EQ(libraryLayoutFrom(QStringLiteral("list")), LibraryLayout::list);
  // The stored word has to match exactly: "List" with a capital is not "list" and falls back to
  // tiles, as a missing entry does.
  for (const std::optional<QString>& stored :
       std::vector<std::optional<QString>>{QStringLiteral("tiles"), QStringLiteral("List"), QString(), std::nullopt})
    EXPECT_EQ(libraryLayoutFrom(stored), LibraryLayout::tiles);
}

TEST(AppSettingsTest, TheWindowIs460WideAndChoosingASyncFolderLooksTheDatabaseUpAgain) {
  // Declared first and so destroyed last: the directory is still there while the store is being
  // torn down.
  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontStore store(root.filePath(QStringLiteral("KadrillFonts")).toStdString(), true, scheduler, settings);
  int passes = 0;
  // Replaces the real pass by a counter that reports its end at once, so no pass is left running
  // between the checks.
  FontStoreInternals::sync(store).setSyncPass([&passes](std::function<void()> finished) {
    ++passes;
    finished();
  });
  // Lets whatever the store scheduled at its start run first; the count taken next is the base for
  // the comparisons below.
  scheduler.advance(1);
  const int passesAtStart = passes;
  AppSettingsWindow window(store, settings);
  window.show();
  EXPECT_EQ(window.width(), 460);
  EXPECT_EQ(window.windowTitle(), "Settings");
  EXPECT_EQ(window.folderLabel()->text(), "None");
  scheduler.advance(1);
  EXPECT_EQ(passes, passesAtStart);  // opening starts no pass

  window.chooseSyncFolder(root.filePath(QStringLiteral("sync")));
  // The new pass is scheduled, not run inside chooseSyncFolder, so the clock has to move before it
  // can be counted.
  scheduler.advance(1);
  EXPECT_EQ(settings.stringValue(SettingsKey::cloudFolder), root.filePath(QStringLiteral("sync")));
  EXPECT_EQ(window.folderLabel()->text(), root.filePath(QStringLiteral("sync")));
  // Exactly one more pass: choosing a folder must neither be missed nor start two.
  EXPECT_EQ(passes, passesAtStart + 1);
  EXPECT_FALSE(FontStoreInternals::sync(store).containerResolved());
}

}  // namespace
}  // namespace kadrill
