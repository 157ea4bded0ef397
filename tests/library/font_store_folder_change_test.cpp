// A change of the sync folder while a pass is under way: the pass is left behind (its answers,
// about the old folder, change nothing), and a fresh pass asks the chosen folder; whoever waited
// for the old pass hears once, when the fresh one ends.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QString>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../support/font_store_internals.h"
#include "../support/settled_work.h"
#include "library/cloud_access.h"
#include "library/document_file_coding.h"
#include "library/font_saver.h"
#include "library/font_store.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "platform/cloud_zone_fetch.h"
#include "platform/file_io.h"
#include "platform/folder_cloud_database.h"
#include "runtime/manual_scheduler.h"
#include "test_support.h"

using namespace kadrill;
using kadrill::test_support::driveUntilSettled;
namespace fs = std::filesystem;

namespace {

const std::string container = "iCloud.lab.kadrill.test";

// The library's disk, bound at the library's folder (where the test may mount): taken away, put
// back, made read-only or writable again, and unmounted at the end.
struct BoundDisk {
  fs::path disk, library;
  bool mounted = false;
  BoundDisk(const fs::path& root) : disk(root / "disk"), library(root / "library") {
    fs::create_directories(disk);
    fs::create_directories(library);
  }
  ~BoundDisk() { unmount(); }
  BoundDisk(const BoundDisk&) = delete;
  BoundDisk& operator=(const BoundDisk&) = delete;
  bool mount() { return mounted = ::mount(disk.c_str(), library.c_str(), nullptr, MS_BIND, nullptr) == 0; }
  void unmount() {
    if (mounted) mounted = ::umount2(library.c_str(), MNT_DETACH) != 0;
  }
  void writable(bool yes) const { ::mount(nullptr, library.c_str(), nullptr, MS_REMOUNT | MS_BIND | (yes ? 0 : MS_RDONLY), nullptr); }
};

std::size_t recordsIn(const fs::path& sync) {
  FolderCloudDatabase database(container, sync);
  return fetchZoneChanges(database, SyncEngine::zoneID()).records.size();
}

struct SyncedStore {
  SyncedStore(ManualScheduler& scheduler, const fs::path& library, const fs::path& sync) {
    settings.setString(SettingsKey::cloudFolder, QString::fromStdString(sync.string()));
    store = std::make_unique<FontStore>(library, true, scheduler, settings);
    FontStoreInternals::sync(*store).setCloudAccess(std::make_shared<FolderCloudAccess>(settings, container));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& font : store->fonts()) result.push_back(font.name);
    return result;
  }
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
};

// A sync folder holding one font, put there by another device.
void seed(ManualScheduler& scheduler, const fs::path& root, const fs::path& sync, const std::string& name) {
  fs::create_directories(sync);
  SyncedStore device(scheduler, root / ("device-" + name), sync);
  device.store->createFont(name, 8, 11, 2);
  driveUntilSettled(scheduler);
  ASSERT_EQ(recordsIn(sync), 1u);
}

TEST(FontStoreFolderChangeTest, APassUnderWayIsLeftBehindAndAFreshPassAsksTheChosenFolder) {
  struct Case {
    std::string chosen;  // a folder under the test's, or "" for none
    std::vector<std::string> fonts;
    CloudSyncStatus status;
  };
  for (const Case& c : std::vector<Case>{{"b", {"From B", "Local"}, CloudSyncStatus::available}, {"", {"Local"}, CloudSyncStatus::off}}) {
    SCOPED_TRACE(c.chosen);
    test_support::TemporaryFolder root;
    ManualScheduler scheduler;
    seed(scheduler, root.path(), root.path() / "a", "From A");
    seed(scheduler, root.path(), root.path() / "b", "From B");

    // A font of this device only, older than the others: a pass sends it up.
    PixelFontDocument local("Local", 8, 11, 2);
    local.modifiedAt = Date{1.6e9};
    fs::create_directories(root.path() / "library");
    FileIO::writeAtomically(root.path() / "library" / (local.id.string() + ".json"), DocumentFileCoding::shared().encode(local));
    SyncedStore device(scheduler, root.path() / "library", root.path() / "a");
    FontStore& store = *device.store;
    // The first pass has its zone in folder a and waits for the records of a.
    for (int step = 0; step < 1000; ++step) {
      scheduler.advance(0);
      if (FontStoreInternals::sync(store).zoneReady() && scheduler.waitingBackgroundJobs() > 0) break;
      scheduler.runNextBackgroundJob();
    }
    ASSERT_TRUE(store.isRefreshing());
    ASSERT_TRUE(FontStoreInternals::sync(store).zoneReady());
    int heard = 0;
    std::vector<std::string> fontsWhenHeard;
    store.refresh([&] {
      ++heard;
      fontsWhenHeard = device.names();
    });

    device.settings.setString(SettingsKey::cloudFolder,
                              c.chosen.empty() ? QString() : QString::fromStdString((root.path() / c.chosen).string()));
    driveUntilSettled(scheduler);
    EXPECT_EQ(device.names(), c.fonts);
    EXPECT_EQ(store.cloudSyncStatus(), c.status);
    EXPECT_FALSE(store.isRefreshing());
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(fontsWhenHeard, c.fonts);
    // The local font went to the chosen folder only.
    EXPECT_EQ(recordsIn(root.path() / "a"), 1u);
    EXPECT_EQ(recordsIn(root.path() / "b"), c.chosen == "b" ? 2u : 1u);
  }
}

// A font another program drops into the library goes up to the sync folder as soon as the store
// takes it in, as a font made here does, not at the next pass.
TEST(FontStoreFolderChangeTest, AFontDroppedIntoTheLibraryGoesUpWhenItIsTakenIn) {
  test_support::TemporaryFolder root;
  ManualScheduler scheduler;
  const fs::path sync = root.path() / "sync", library = root.path() / "library";
  fs::create_directories(sync);
  SyncedStore device(scheduler, library, sync);
  driveUntilSettled(scheduler);  // the first pass ends; the next waits for its time
  ASSERT_FALSE(device.store->isRefreshing());
  ASSERT_EQ(recordsIn(sync), 0u);

  const PixelFontDocument dropped("Dropped", 8, 11, 2);
  FileIO::writeAtomically(library / (dropped.id.string() + ".json"), DocumentFileCoding::shared().encode(dropped));
  FontStoreInternals::saver(*device.store).checkForOutsideChanges();
  driveUntilSettled(scheduler);
  EXPECT_EQ(device.names(), std::vector<std::string>{"Dropped"});
  EXPECT_FALSE(device.store->isRefreshing());
  EXPECT_EQ(recordsIn(sync), 1u);
}

// A pass while the library's disk is away (its folder a bind mount here, where the test may
// mount) writes nothing into the folder under the mount point, where it would be hidden once the
// disk is back: it ends, and says why. Once the disk is back, the next pass brings the other
// device's font onto it.
TEST(FontStoreFolderChangeTest, APassWhileTheLibrarysDiskIsAwayWritesNothingUnderItsMountPoint) {
  test_support::TemporaryFolder root;
  ManualScheduler scheduler;
  const fs::path sync = root.path() / "sync";
  BoundDisk bound(root.path());
  const fs::path& library = bound.library;
  if (!bound.mount()) GTEST_SKIP() << "mounting is not permitted here";
  SyncedStore device(scheduler, library, sync);
  driveUntilSettled(scheduler);
  seed(scheduler, root.path(), sync, "From Elsewhere");

  bound.unmount();
  device.store->refresh();
  driveUntilSettled(scheduler);
  EXPECT_EQ(device.store->cloudSyncStatus(), CloudSyncStatus::unavailable);
  EXPECT_EQ(device.store->cloudSyncDiagnostic(), std::optional<std::string>(folderGoneSyncDiagnostic));
  EXPECT_TRUE(fs::is_empty(library));

  ASSERT_TRUE(bound.mount());
  device.store->refresh();
  driveUntilSettled(scheduler);
  EXPECT_EQ(device.store->cloudSyncStatus(), CloudSyncStatus::available);
  EXPECT_EQ(device.names(), std::vector<std::string>{"From Elsewhere"});
  EXPECT_EQ(std::count_if(fs::directory_iterator(library), fs::directory_iterator(),
                          [](const fs::directory_entry& entry) { return entry.path().extension() == ".json"; }),
            2);  // the font and the list of deletions
  device.store.reset();
}

// A font deleted while the library's disk is away (an older copy of its file under the mount
// point, and an edit not saved meanwhile) or read-only: its file goes once the disk can be
// written, and the font does not come back from it.
TEST(FontStoreFolderChangeTest, AFontDeletedWhileItsFileCannotGoDoesNotComeBackFromIt) {
  for (const bool away : {true, false}) {
    SCOPED_TRACE(away ? "the disk away" : "the disk read-only");
    test_support::TemporaryFolder root;
    ManualScheduler scheduler;
    BoundDisk bound(root.path());
    const fs::path &disk = bound.disk, &library = bound.library;
    PixelFontDocument older("Doomed", 8, 11, 2);
    const fs::path file = library / (older.id.string() + ".json");
    FileIO::writeAtomically(file, DocumentFileCoding::shared().encode(older));
    if (!bound.mount()) GTEST_SKIP() << "mounting is not permitted here";
    PixelFontDocument font = older;
    font.name = "Doomed on the disk";
    FileIO::writeAtomically(file, DocumentFileCoding::shared().encode(font));
    Settings settings{std::make_unique<MemorySettingsStorage>()};
    FontStore store(library, false, scheduler, settings);
    driveUntilSettled(scheduler);
    ASSERT_EQ(store.fonts().size(), 1u);

    if (away) {
      bound.unmount();
      font.name = "Doomed, renamed";
      store.update(font);
      for (int second = 0; second < 8; ++second) {
        scheduler.advance(1);
        driveUntilSettled(scheduler);
      }
    } else {
      bound.writable(false);
    }
    store.deleteFont(*store.fontWithID(font.id));
    FontStoreInternals::saver(store).checkForOutsideChanges();
    driveUntilSettled(scheduler);
    if (away) ASSERT_TRUE(bound.mount());
    bound.writable(true);
    FontStoreInternals::saver(store).checkForOutsideChanges();
    driveUntilSettled(scheduler);
    EXPECT_TRUE(store.fonts().empty());
    EXPECT_FALSE(fs::exists(disk / file.filename()));
  }
}

// The file of a font deleted while the disk was read-only stays behind, to go once the disk can
// be written, unless another program has written it meanwhile. A write in place can leave the
// file's stamp as it was (a stat answered from a cache; the same length, and the time put back):
// the bytes tell, and the writer's font joins the library.
FileStamp leftStamp;
FileStamp answerLeftStamp(const FileStamp& truth) { return truth.inode == leftStamp.inode ? leftStamp : truth; }

TEST(FontStoreFolderChangeTest, ALeftBehindFileWrittenByAnotherProgramUnderAnUnchangedStampJoinsTheLibrary) {
  for (const bool cachedStat : {true, false}) {
    SCOPED_TRACE(cachedStat ? "a stat answered from a cache" : "the same length, the time put back");
    test_support::TemporaryFolder root;
    ManualScheduler scheduler;
    BoundDisk bound(root.path());
    const fs::path& library = bound.library;
    if (!bound.mount()) GTEST_SKIP() << "mounting is not permitted here";
    const std::unique_ptr<void, void (*)(void*)> answerTrueAtEnd(&leftStamp, [](void*) { FileIO::setStampCallForTesting(nullptr); });
    PixelFontDocument font("Doomed on the disk", 8, 11, 2);
    const fs::path file = library / (font.id.string() + ".json");
    FileIO::writeAtomically(file, DocumentFileCoding::shared().encode(font));
    Settings settings{std::make_unique<MemorySettingsStorage>()};
    FontStore store(library, false, scheduler, settings);
    driveUntilSettled(scheduler);
    ASSERT_EQ(store.fonts().size(), 1u);

    bound.writable(false);
    store.deleteFont(*store.fontWithID(font.id));
    FontStoreInternals::saver(store).checkForOutsideChanges();
    driveUntilSettled(scheduler);
    bound.writable(true);

    PixelFontDocument written = font;
    written.name = "Kept by the writer";
    written.modifiedAt = Date{font.modifiedAt.secondsSince1970 + 60};
    const std::string bytes = DocumentFileCoding::shared().encode(written);
    leftStamp = *FileStamp::of(file);
    const auto time = fs::last_write_time(file);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    if (cachedStat) {
      FileIO::setStampCallForTesting(&answerLeftStamp);
    } else {
      ASSERT_EQ(bytes.size(), static_cast<std::size_t>(leftStamp.size));
      fs::last_write_time(file, time);
      ASSERT_EQ(FileStamp::of(file), leftStamp);
    }
    for (int look = 0; look < 2; ++look) {
      FontStoreInternals::saver(store).checkForOutsideChanges();
      driveUntilSettled(scheduler);
      scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
      driveUntilSettled(scheduler);
    }
    ASSERT_TRUE(fs::exists(file));
    ASSERT_EQ(store.fonts().size(), 1u);
    EXPECT_EQ(store.fonts()[0].name, "Kept by the writer");
    EXPECT_TRUE(store.unreadableFiles().empty());
  }
}

}  // namespace
