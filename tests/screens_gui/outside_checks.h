#pragma once
// What the screen tests need to check their results from outside: running a program (the
// command-line tool, fontTools, fontconfig) and two library stores on one sync folder, which
// stand for two devices, with the scheduler driven until their work settles.

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>
#include <filesystem>
#include <memory>

#include "../library/test_support.h"
#include "../support/font_store_internals.h"
#include "../support/settled_work.h"
#include "library/cloud_access.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "platform/date.h"
#include "runtime/manual_scheduler.h"

namespace kadrill::test_support {

// The program's standard output; a failing run fails the test.
inline QString runProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// One device: a store on its own library folder that syncs with the shared folder.
struct SyncDevice {
  SyncDevice(ManualScheduler& scheduler, const std::filesystem::path& sync, const std::filesystem::path& library) {
    settings.setString(SettingsKey::cloudFolder, QString::fromStdString(sync.string()));
    store = std::make_unique<FontStore>(library, true, scheduler, settings);
    FontStoreInternals::sync(*store).setCloudAccess(std::make_shared<FolderCloudAccess>(settings, "iCloud.lab.kadrill.test"));
  }
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
};

// Two devices on one sync folder in a temporary folder, with the clock pinned to `now`; both
// have settled their first pass.
struct TwoDevices {
  TwoDevices() { driveUntilSettled(scheduler); }
  // A refresh of the device, run to its end.
  void refresh(SyncDevice& device) {
    device.store->refresh();
    driveUntilSettled(scheduler);
  }
  // The saves waiting for their quiet moment, and the uploads after them.
  void settle() {
    scheduler.advance(FontStore::saveDelaySeconds);
    driveUntilSettled(scheduler);
  }

  TemporaryFolder folder;
  std::filesystem::path sync = [this] {
    std::filesystem::create_directories(folder.path() / "sync");
    return folder.path() / "sync";
  }();
  ManualScheduler scheduler;
  double now = 1.7e9;
  ScopedClock clock{[this] { return Date{now}; }};
  SyncDevice a{scheduler, sync, folder.path() / "a"};
  SyncDevice b{scheduler, sync, folder.path() / "b"};
};

}  // namespace kadrill::test_support
