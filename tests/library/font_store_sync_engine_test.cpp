// The store's sync folder under a sync engine: a pass that finds nothing changed writes nothing
// (every write is a newer file to the engine, and a newer file wins its conflicts), and two
// devices on two folders joined by a mirror that behaves as such an engine keep what each did.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "../support/font_store_internals.h"
#include "../support/font_writers.h"
#include "../support/settled_work.h"
#include "library/cloud_access.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "platform/folder_cloud_database.h"
#include "runtime/manual_scheduler.h"
#include "test_support.h"

using namespace kadrill;
using kadrill::test_support::driveUntilSettled;
namespace fs = std::filesystem;

namespace {

const std::string engineContainer = "iCloud.lab.kadrill.test";

std::string engineRead(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The folder access of the application, with every file write into the sync folder counted.
class CountingFolderAccess final : public CloudAccess {
 public:
  explicit CountingFolderAccess(fs::path folder) : folder_(std::move(folder)) {}
  bool hasEntitlement() const override { return true; }
  std::optional<fs::path> identity() const override { return folder_; }
  std::shared_ptr<CloudDatabase> openDatabase() override {
    auto database = std::make_shared<FolderCloudDatabase>(engineContainer, folder_);
    database->setFailureHookForTesting([this](FolderCloudDatabase::Step step, const fs::path&) {
      if (step == FolderCloudDatabase::Step::writeAsset || step == FolderCloudDatabase::Step::writeRecord) ++writes;
      return 0;
    });
    return database;
  }
  int writes = 0;  // asset and record files written

 private:
  fs::path folder_;
};

// One device: its library, its version history and its own sync folder.
struct EngineDevice {
  EngineDevice(ManualScheduler& scheduler, const fs::path& home, const fs::path& syncFolder)
      : access(std::make_shared<CountingFolderAccess>(syncFolder)), versions(home / "versions", 300, scheduler), home_(home) {
    fs::create_directories(syncFolder);
    start(scheduler);
  }
  // The app quits (its saves written, nothing else waited for) and starts again on its files.
  void restart(ManualScheduler& scheduler) {
    store->flushPendingSaves();
    store.reset();
    start(scheduler);
  }
  void start(ManualScheduler& scheduler) {
    store = std::make_unique<FontStore>(home_ / "library", true, scheduler, settings);
    FontStoreInternals::sync(*store).setCloudAccess(access);
    store->setHistory(&versions);
  }
  fs::path fileOf(const Uuid& id) const { return home_ / "library" / (id.string() + ".json"); }
  std::optional<PixelFontDocument> font(const Uuid& id) const { return store->fontWithID(id); }
  // The notes of the font's named versions, newest first.
  std::vector<std::string> notesOf(const Uuid& id) const {
    std::vector<std::string> notes;
    for (const FontVersion& version : versions.versionsOf(id))
      if (version.isNamed) notes.push_back(version.note);
    return notes;
  }
  std::optional<PixelFontDocument> newestNamedVersion(const Uuid& id) const {
    for (const FontVersion& version : versions.versionsOf(id))
      if (version.isNamed) return versions.document(version);
    return std::nullopt;
  }

  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::shared_ptr<CountingFolderAccess> access;
  FontVersionStore versions;
  std::unique_ptr<FontStore> store;

 private:
  fs::path home_;
};

// Every file under the folder with what a sync engine looks at: its bytes, its modification time
// and its inode (a file written anew under the same name gets a new one).
struct FileState {
  std::string bytes;
  fs::file_time_type modified;
  ino_t inode = 0;
  friend bool operator==(const FileState&, const FileState&) = default;
};

std::map<std::string, FileState> filesUnder(const fs::path& folder) {
  std::map<std::string, FileState> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file()) continue;
    struct stat info {};
    ::stat(it->path().c_str(), &info);
    files[fs::relative(it->path(), folder).string()] = FileState{engineRead(it->path()), fs::last_write_time(it->path()), info.st_ino};
  }
  return files;
}

// A stand-in for a sync engine between two folders, which runs when the test lets time pass
// (meanwhile the devices are apart). What changed on one side since the last run goes to the other
// with its modification time, written aside and renamed in. A file changed on both sides goes the
// way of the later modification time (a tie to the second folder, as an engine breaks ties by
// device); the other side's file is first renamed to NAME.sync-conflict-….EXT, which then travels
// like any file. A file deleted on one side and changed on the other comes back.
class SyncEngineMirror {
 public:
  SyncEngineMirror(fs::path first, fs::path second) : sides_{std::move(first), std::move(second)} {}

  void run() {
    // A conflict's renamed file is carried in a second round.
    for (int round = 0; round < 2; ++round) {
      std::set<std::string> names;
      for (const auto& [name, seen] : base_) names.insert(name);
      for (const fs::path& side : sides_)
        for (const auto& [name, state] : filesUnder(side)) names.insert(name);
      for (const std::string& name : names) carry(name);
    }
  }
  int conflicts() const { return conflicts_; }

 private:
  struct Seen {
    std::string bytes;
    fs::file_time_type modified;
  };

  std::optional<Seen> look(int side, const std::string& name) const {
    const fs::path path = sides_[side] / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return std::nullopt;
    return Seen{engineRead(path), fs::last_write_time(path)};
  }
  bool changed(const std::optional<Seen>& now, const std::string& name) const {
    auto base = base_.find(name);
    if (!now || base == base_.end()) return now.has_value() != (base != base_.end());
    return now->bytes != base->second.bytes || now->modified != base->second.modified;
  }
  void copy(int from, const std::string& name, const Seen& seen) {
    const fs::path target = sides_[1 - from] / name;
    fs::create_directories(target.parent_path());
    const fs::path aside = target.parent_path() / (".syncthing." + target.filename().string() + ".tmp");
    std::ofstream(aside, std::ios::binary) << seen.bytes;
    fs::last_write_time(aside, seen.modified);
    fs::rename(aside, target);
  }
  void carry(const std::string& name) {
    const std::optional<Seen> first = look(0, name), second = look(1, name);
    const bool firstChanged = changed(first, name), secondChanged = changed(second, name);
    if (!firstChanged && !secondChanged) return;
    int winner = firstChanged ? 0 : 1;
    if (firstChanged && secondChanged) {
      if (first && second && first->bytes != second->bytes) {
        winner = first->modified > second->modified ? 0 : 1;
        const fs::path loser = sides_[1 - winner] / name;
        fs::rename(loser,
                   loser.parent_path() / (loser.stem().string() + ".sync-conflict-20261213-120000-MIRROR" + loser.extension().string()));
        ++conflicts_;
      } else {
        winner = first ? 0 : 1;  // changed beats deleted; equal files agree already
      }
    }
    const std::optional<Seen>& kept = winner == 0 ? first : second;
    if (kept) {
      copy(winner, name, *kept);
      base_[name] = *kept;
    } else {
      std::error_code ignored;
      fs::remove(sides_[1 - winner] / name, ignored);
      base_.erase(name);
    }
  }

  fs::path sides_[2];
  std::map<std::string, Seen> base_;
  int conflicts_ = 0;
};

// Two devices, each with its sync folder, the folders joined by the mirror; the clock they read
// runs in fractions of a second, as a real one does.
struct MirroredDevices {
  MirroredDevices() { driveUntilSettled(scheduler); }
  void pass(EngineDevice& device) {
    device.store->refresh();
    driveUntilSettled(scheduler);
  }
  void save() {
    scheduler.advance(FontStore::saveDelaySeconds);
    driveUntilSettled(scheduler);
  }
  // The engine carries the files across, then each device runs a pass.
  void join() {
    mirror.run();
    pass(a);
    pass(b);
  }
  void rename(EngineDevice& device, const Uuid& id, const std::string& name) {
    PixelFontDocument edited = *device.font(id);
    edited.name = name;
    device.store->update(edited);
    save();
  }

  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  double now = 1.7e9 + 0.25;
  double skew = 0;  // how far the clock of the device at work runs ahead
  ScopedClock clock{[this] { return Date{now + skew}; }};
  EngineDevice a{scheduler, folder.path() / "a", folder.path() / "sync-a"};
  EngineDevice b{scheduler, folder.path() / "b", folder.path() / "sync-b"};
  SyncEngineMirror mirror{folder.path() / "sync-a", folder.path() / "sync-b"};
};

}  // namespace

// Fonts made and edited in this session carry dates stamped now: finer than the files keep, they
// would look newer than their own copies in the folder, and each pass would send them again.
TEST(FontStoreSyncEngineTest, APassThatFindsNothingChangedWritesNothingToTheFolder) {
  MirroredDevices devices;
  EngineDevice& device = devices.a;
  const PixelFontDocument created = device.store->createFont("Made", 8, 11, 2);
  devices.now += 1.5;
  PixelFontDocument outside("Brought in", 6, 9, 1);
  outside.modifiedAt = Date{devices.now - 0.3};
  const PixelFontDocument imported = device.store->addImportedFont(outside);
  devices.now += 0.4;
  device.store->duplicateFont(created);
  devices.now += 2.7;
  PixelFontDocument edited = *device.font(imported.id);
  edited.name = "Brought in, renamed";
  edited.modifiedAt = Date{devices.now};  // as a screen stamps it, to the fraction
  device.store->update(edited);
  devices.save();
  devices.pass(device);
  ASSERT_EQ(device.store->cloudSyncStatus(), CloudSyncStatus::available);
  ASSERT_EQ(device.store->fonts().size(), 3u);
  for (const PixelFontDocument& font : device.store->fonts()) {
    EXPECT_EQ(font.modifiedAt, ISO8601::kept(font.modifiedAt)) << font.name;
    EXPECT_EQ(font.createdAt, ISO8601::kept(font.createdAt)) << font.name;
  }

  const auto syncBefore = filesUnder(devices.folder.path() / "sync-a");
  const auto libraryBefore = filesUnder(devices.folder.path() / "a" / "library");
  ASSERT_EQ(syncBefore.size(), 6u);  // a record and its document per font
  const int writesBefore = device.access->writes;
  for (int pass = 0; pass < 3; ++pass) {
    devices.now += 0.5;
    devices.pass(device);
  }
  EXPECT_EQ(device.access->writes, writesBefore);
  EXPECT_EQ(filesUnder(devices.folder.path() / "sync-a"), syncBefore);
  EXPECT_EQ(filesUnder(devices.folder.path() / "a" / "library"), libraryBefore);

  // Taken by the other device, nothing travels back either.
  devices.join();
  ASSERT_EQ(devices.b.store->fonts().size(), 3u);
  const auto syncB = filesUnder(devices.folder.path() / "sync-b");
  const int writesOnB = devices.b.access->writes;
  devices.join();
  EXPECT_EQ(devices.b.access->writes, writesOnB);
  EXPECT_EQ(filesUnder(devices.folder.path() / "sync-b"), syncB);
  EXPECT_EQ(filesUnder(devices.folder.path() / "sync-a"), syncBefore);
  EXPECT_EQ(devices.mirror.conflicts(), 0);
}

// Both devices edit one font while apart; the engine keeps the later files and renames the others
// aside. The losing device's next pass takes the winner, and its own edit stays as a version.
TEST(FontStoreSyncEngineTest, AFontReplacedAfterAConflictKeepsTheLosersStateAsAVersion) {
  MirroredDevices devices;
  const Uuid id = devices.a.store->createFont("Shared", 8, 11, 2).id;
  driveUntilSettled(devices.scheduler);
  devices.join();
  ASSERT_TRUE(devices.b.font(id));

  devices.now += 10.5;
  devices.rename(devices.a, id, "Edited on A");
  devices.now += 10;
  devices.rename(devices.b, id, "Edited on B");
  devices.join();
  EXPECT_EQ(devices.mirror.conflicts(), 2);  // the record and its document
  ASSERT_TRUE(devices.a.font(id));
  EXPECT_EQ(devices.a.font(id)->name, "Edited on B");
  EXPECT_EQ(devices.b.font(id)->name, "Edited on B");
  ASSERT_EQ(devices.a.notesOf(id), (std::vector<std::string>{"Before sync replaced it"}));
  const auto kept = devices.a.newestNamedVersion(id);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->name, "Edited on A");
  EXPECT_TRUE(devices.b.notesOf(id).empty());  // B lost nothing
  // The renamed files are neither fonts nor troubles on either device.
  for (EngineDevice* device : {&devices.a, &devices.b}) {
    EXPECT_EQ(device->store->fonts().size(), 1u);
    EXPECT_TRUE(device->store->unreadableFiles().empty());
    EXPECT_TRUE(device->store->pushFailures().empty());
  }

  // A state the device took from the folder and left alone is replaced without a version.
  devices.now += 10;
  devices.rename(devices.b, id, "Edited on B again");
  devices.join();
  EXPECT_EQ(devices.a.font(id)->name, "Edited on B again");
  EXPECT_EQ(devices.a.notesOf(id).size(), 1u);
}

// Deleted on one device while apart: the other device's passes meanwhile send nothing, so the
// deletion is the only change the engine sees, and it reaches both.
TEST(FontStoreSyncEngineTest, AFontDeletedWhileTheDevicesAreApartStaysDeleted) {
  MirroredDevices devices;
  const PixelFontDocument made = devices.b.store->createFont("Doomed", 8, 11, 2);
  const PixelFontDocument kept = devices.b.store->createFont("Kept", 8, 11, 2);
  driveUntilSettled(devices.scheduler);
  devices.join();
  ASSERT_TRUE(devices.a.font(made.id));

  devices.now += 10;
  devices.a.store->deleteFont(*devices.a.font(made.id));
  driveUntilSettled(devices.scheduler);
  EXPECT_TRUE(devices.a.store->pendingDeletions().empty());  // told its own folder
  devices.now += 10;
  devices.pass(devices.b);
  devices.pass(devices.b);
  for (int round = 0; round < 3; ++round) {
    devices.now += 10;
    devices.join();
  }
  EXPECT_EQ(devices.mirror.conflicts(), 0);
  for (EngineDevice* device : {&devices.a, &devices.b}) {
    EXPECT_FALSE(device->font(made.id));
    EXPECT_TRUE(device->font(kept.id));
  }
  EXPECT_FALSE(fs::exists(devices.folder.path() / "b" / "library" / (made.id.string() + ".json")));
}

// Drawn into on B while apart, deleted on A later: the engine keeps A's newer record, the
// deletion, and renames B's aside. B's change, which A never saw, wins over the deletion: B keeps
// the font and its history and sends it again, A takes it back, and each device is told.
TEST(FontStoreSyncEngineTest, ADeletionOverAChangeItNeverSawLosesToTheChange) {
  MirroredDevices devices;
  const Uuid id = devices.a.store->createFont("Shared", 8, 11, 2).id;
  driveUntilSettled(devices.scheduler);
  devices.join();
  ASSERT_TRUE(devices.b.font(id));
  std::vector<SyncNotice> heardOnA, heardOnB;
  QObject::connect(devices.a.store.get(), &FontStore::syncNoticesPosted,
                   [&](const std::vector<SyncNotice>& notices) { heardOnA.insert(heardOnA.end(), notices.begin(), notices.end()); });
  QObject::connect(devices.b.store.get(), &FontStore::syncNoticesPosted,
                   [&](const std::vector<SyncNotice>& notices) { heardOnB.insert(heardOnB.end(), notices.begin(), notices.end()); });

  devices.now += 10;
  devices.rename(devices.b, id, "Drawn on B");
  // The engine orders the conflict by the files' times, which the file system keeps only to the
  // tick of its clock: B's files are dated back, as B drew well before A deleted.
  const fs::path syncA = devices.folder.path() / "sync-a", syncB = devices.folder.path() / "sync-b";
  for (const auto& [name, state] : filesUnder(syncB)) {
    const fs::path other = syncA / name;
    if (!fs::exists(other) || engineRead(other) != state.bytes)
      fs::last_write_time(syncB / name, state.modified - std::chrono::seconds(60));
  }
  devices.now += 10;
  devices.a.store->deleteFont(*devices.a.font(id));
  driveUntilSettled(devices.scheduler);
  for (int round = 0; round < 3; ++round) {
    devices.now += 10;
    devices.join();
  }
  EXPECT_GE(devices.mirror.conflicts(), 1);
  for (EngineDevice* device : {&devices.a, &devices.b}) {
    ASSERT_TRUE(device->font(id));
    EXPECT_EQ(device->font(id)->name, "Drawn on B");
  }
  EXPECT_FALSE(devices.b.versions.versionsOf(id).empty());  // B's history stays
  EXPECT_EQ(heardOnB, (std::vector<SyncNotice>{{SyncNotice::Kind::keptOverDeletion, id, "Drawn on B"}}));
  EXPECT_EQ(heardOnA, (std::vector<SyncNotice>{{SyncNotice::Kind::broughtBack, id, "Drawn on B"}}));
}

// An edit is later than the state it changed whatever the clocks say. B renames the font, A takes
// that state, and then A's app, `kadrill set` or the MCP server draws into it, with B's clock equal
// to A's, two hours ahead or two hours behind, and A quitting before its upload went out or not.
// Every time the drawing reaches both devices, and B's renaming stays with it. (On equal clocks
// every step falls in one second; two hours ahead, A's change is dated by the state it changed.)
TEST(FontStoreSyncEngineTest, AChangeIsLaterThanTheStateItChangedWhateverTheClocksAndRestarts) {
  for (const test_support::ClockRestartWriter& c : test_support::clockRestartWriterTable()) {
    SCOPED_TRACE(c.name());
    MirroredDevices devices;
    // A's clock is the computer's, which the tool and the MCP server read too.
    devices.now = std::floor(std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()) + 0.05;
    const Uuid id = devices.a.store->createFont("Shared", 8, 11, 2).id;
    driveUntilSettled(devices.scheduler);
    devices.join();
    ASSERT_TRUE(devices.b.font(id));

    devices.now += 0.1;
    devices.skew = c.clockOfB;
    devices.rename(devices.b, id, "Renamed on B");
    devices.skew = 0;
    devices.join();
    ASSERT_EQ(devices.a.font(id)->name, "Renamed on B");

    devices.now += 0.1;
    test_support::drawWith(c.writer, *devices.a.store, id, devices.a.fileOf(id), devices.folder.path());
    if (::testing::Test::HasFatalFailure()) return;
    if (c.restart) {
      devices.a.restart(devices.scheduler);  // before the upload went out
    }
    driveUntilSettled(devices.scheduler);
    devices.save();
    for (int round = 0; round < 3; ++round) {
      devices.now += 0.1;
      devices.join();
    }
    for (EngineDevice* device : {&devices.a, &devices.b}) {
      ASSERT_TRUE(device->font(id));
      EXPECT_TRUE(test_support::holdsTheDrawing(*device->font(id))) << (device == &devices.a ? "on A" : "on B");
      EXPECT_EQ(device->font(id)->name, "Renamed on B");
    }
    EXPECT_TRUE(devices.a.notesOf(id).empty()) << "A kept a version of its own change as replaced";
  }
}
