#pragma once
// The application's window and services joined as the program joins them — the library window in
// the main window, its screens connected to the library store, the version store, the tool
// selection and the palette — over a library folder of the test's own, on a manual clock, with
// settings kept in memory. A test may put files in the folder before the store reads it, and
// fonts in the library before the window shows; start() then shows the window as the program
// does at launch.

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/app_menus.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "app/project_transfer_alerts.h"
#include "app/screen_wiring.h"
#include "app/software_updates.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/command_palette.h"

namespace kadrill::test_support {

// Runs what the event loop would between two user actions: the posted events, the deletions they
// leave, and what those post in turn.
inline void settle() {
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

struct AppHarnessOptions {
  // Writes files into the library folder before the store first reads it.
  std::function<void(const std::filesystem::path& libraryFolder)> fillFolder = nullptr;
  // The menu bar with the application's menus; their items that need the application object
  // (settings, the MCP server, updates, about, quit) do nothing.
  bool menus = false;
};

struct AppHarness {
  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::filesystem::path folder = std::filesystem::path(root.path().toStdString()) / "KadrillFonts";
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
  EditorToolSelection tools;
  EditorClipboards clipboards;
  CommandPalette palette;
  // No feed: a check finds nothing.
  SoftwareUpdates updates{QString(), QStringLiteral("1.0")};
  std::unique_ptr<MainWindow> main;
  std::unique_ptr<ProjectTransferAlerts> projects;
  AppMenus* menus = nullptr;  // owned by the window; only with the menus option
  LibraryWindow* library = nullptr;

  explicit AppHarness(const AppHarnessOptions& options = {}) {
    std::filesystem::create_directories(folder);
    if (options.fillFolder) options.fillFolder(folder);
    store = std::make_unique<FontStore>(folder, false, scheduler, settings);
    history = std::make_unique<FontVersionStore>(folder / "versions", 60, scheduler);
    main = std::make_unique<MainWindow>(palette, scheduler);
    if (options.menus) menus = new AppMenus(*main, palette, tools, settings, updates, {});
    projects = std::make_unique<ProjectTransferAlerts>(*store, main.get());
    library = new LibraryWindow(*store, &palette, scheduler, main->sheetHost(), nullptr);
    connectScreens(*library,
                   ScreenServices{*store, history.get(), tools, clipboards, &palette, settings, scheduler, main->sheetHost(), *projects});
    main->setContent(library);
  }
  AppHarness(const AppHarness&) = delete;
  AppHarness& operator=(const AppHarness&) = delete;

  // Shows the window at the size the program opens it at, active, and runs what the joining
  // posted on the clock.
  void start() {
    main->show();
    activate();
    scheduler.advance(0);
  }
  // Makes the window the active one, as a click on it does on a desktop.
  void activate() {
    QApplication::setActiveWindow(main.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
  }

  // The open font's home screen; null while no font is open.
  FontDetailView* home() const { return qobject_cast<FontDetailView*>(library->fontPage()); }
};

}  // namespace kadrill::test_support
