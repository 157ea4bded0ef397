// The store's mirror in a sync folder: the pass with its outcomes, the merge, the uploads and the
// legacy folder, first against a fake database whose answers each test chooses, then as two
// devices on one real sync folder.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "../support/font_store_internals.h"
#include "../support/lock_holder.h"
#include "../support/settled_work.h"
#include "../support/unforeseen_failure.h"
#include "library/cloud_access.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "library/version_history.h"
#include "platform/cloud_zone_fetch.h"
#include "platform/file_io.h"
#include "platform/folder_cloud_database.h"
#include "runtime/manual_scheduler.h"
#include "runtime/qt_scheduler.h"
#include "test_support.h"

using namespace kadrill;
using kadrill::test_support::driveUntilSettled;
namespace fs = std::filesystem;

namespace {

std::string syncFileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

const FontFileCoding& coding() { return DocumentFileCoding::shared(); }

// The tombstones of a "deletions.json" as its readers take them, in file order.
using TombstoneList = std::optional<std::vector<std::pair<Uuid, Date>>>;

PixelFontDocument font(const std::string& name, double modifiedAt, std::optional<Uuid> id = std::nullopt) {
  PixelFontDocument document(name, 8, 11, 2);
  if (id) document.id = *id;
  document.createdAt = Date{1700000000};
  document.modifiedAt = Date{modifiedAt};
  return document;
}

// A record store in memory. Saved records keep copies of their assets, as a real store would
// after the upload's own file is gone.
class FakeDatabase final : public CloudDatabase {
 public:
  CloudAccountStatus status = CloudAccountStatus::available;
  std::optional<CloudError> statusError, zoneError, zoneResultError, fetchError, modifyError;
  std::map<std::string, CloudError> outcomeErrors;  // by record name
  bool omitOutcomes = false;
  int statusCalls = 0, zoneSaves = 0, fetches = 0;
  std::vector<CloudRecord> saved;  // every record sent, in order
  std::map<std::string, CloudRecord> stored;

  CloudAccountStatus accountStatus() override {
    ++statusCalls;
    if (statusError) throw *statusError;
    return status;
  }
  void saveZone(const CloudZoneID& zone) override {
    ++zoneSaves;
    EXPECT_EQ(zone.zoneName, "DedirAriza");
    if (zoneError) throw *zoneError;
  }
  void fetchRecordZoneChanges(const CloudZoneChangesRequest& request, const CloudZoneChangesCallbacks& callbacks) override {
    ++fetches;
    EXPECT_EQ(request.zoneIDs, std::vector<CloudZoneID>{SyncEngine::zoneID()});
    for (const auto& [name, record] : stored) callbacks.recordWasChanged(name, record);
    callbacks.recordWasChanged("broken", CloudError::withCode(CloudErrorCode::assetFileNotFound));  // passed over
    callbacks.zoneFetchResult(SyncEngine::zoneID(), zoneResultError);
    callbacks.fetchCompleted(fetchError);
  }
  std::map<std::string, CloudRecordOutcome> modifyRecords(const std::vector<CloudRecord>& saving, CloudSavePolicy,
                                                          bool atomically) override {
    EXPECT_TRUE(atomically);
    if (modifyError) throw *modifyError;
    std::map<std::string, CloudRecordOutcome> outcomes;
    for (CloudRecord record : saving) {
      if (const CloudAsset* asset = record.field<CloudAsset>("document")) {
        sentDocuments.push_back(syncFileText(asset->fileURL));
        record.fields["document"] = CloudAsset{keep(record.recordName, sentDocuments.back())};
      }
      saved.push_back(record);
      if (auto error = outcomeErrors.find(record.recordName); error != outcomeErrors.end()) {
        outcomes.emplace(record.recordName, error->second);
        continue;
      }
      CloudRecord& target = stored[record.recordName];
      target.recordType = record.recordType;
      target.recordName = record.recordName;
      target.zoneID = record.zoneID;
      for (const auto& [key, value] : record.fields) {
        if (std::holds_alternative<std::monostate>(value))
          target.fields.erase(key);
        else
          target.fields[key] = value;
      }
      if (!omitOutcomes) outcomes.emplace(record.recordName, target);
    }
    return outcomes;
  }

  // Puts a document record as another device would.
  void putDocument(const std::string& name, const std::string& bytes, std::optional<Date> modifiedAt) {
    CloudRecord record{"PixelFont", name, SyncEngine::zoneID(), {}};
    record.fields["document"] = CloudAsset{keep(name, bytes)};
    if (modifiedAt) record.fields["modifiedAt"] = *modifiedAt;
    stored[name] = record;
  }
  void putTombstone(const Uuid& id, Date at) {
    CloudRecord record{"PixelFont", id.string(), SyncEngine::zoneID(), {}};
    record.fields["deletedAt"] = at;
    stored[id.string()] = record;
  }
  std::vector<std::string> savedNames() const {
    std::vector<std::string> names;
    for (const auto& record : saved) names.push_back(record.recordName);
    return names;
  }

  std::vector<std::string> sentDocuments;

 private:
  fs::path keep(const std::string& name, const std::string& bytes) {
    const fs::path path = assets_.path() / (name + "-" + std::to_string(++kept_));
    writeFile(path, bytes);
    return path;
  }
  test_support::TemporaryFolder assets_;
  int kept_ = 0;
};

class FakeAccess final : public CloudAccess {
 public:
  explicit FakeAccess(std::shared_ptr<FakeDatabase> database) : database(std::move(database)) {}
  bool hasEntitlement() const override { return entitlement; }
  std::optional<fs::path> identity() const override { return folder; }
  std::shared_ptr<CloudDatabase> openDatabase() override { return database; }

  std::shared_ptr<FakeDatabase> database;
  bool entitlement = true;
  std::optional<fs::path> folder = fs::path("/nonexistent/kadrill-sync");
};

class SyncRecordingHistory final : public VersionHistory {
 public:
  std::optional<FontVersion> recordAutomaticVersion(const PixelFontDocument&) override { return std::nullopt; }
  std::optional<FontVersion> saveNamedVersion(const PixelFontDocument& document, const std::string& note) override {
    if (namedFails) return std::nullopt;
    named.push_back({document, note});
    return FontVersion{Uuid::random(), document.id, Clock::now(), note, "", true};
  }
  void removeVersions(const Uuid& id) override { removed.push_back(id); }
  std::vector<std::pair<PixelFontDocument, std::string>> named;
  std::vector<Uuid> removed;
  bool namedFails = false;  // the snapshot of a named version is not written
};

// One store on a fake database.
struct Rig {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::shared_ptr<FakeDatabase> database = std::make_shared<FakeDatabase>();
  std::shared_ptr<FakeAccess> access = std::make_shared<FakeAccess>(database);
  SyncRecordingHistory history;
  std::unique_ptr<FontStore> store;
  const FontFileCoding* documentCoding = &coding();

  fs::path library() const { return folder.path() / "KadrillFonts"; }
  // Opens the store; its construction task (adoption, then the first pass) runs at the next drive.
  FontStore& open() {
    store = std::make_unique<FontStore>(library(), true, scheduler, settings, *documentCoding);
    FontStoreInternals::sync(*store).setCloudAccess(access);
    store->setHistory(&history);
    return *store;
  }
  FontStore& openAndSettle() {
    open();
    driveUntilSettled(scheduler);
    return *store;
  }
  void refresh() {
    store->refresh();
    driveUntilSettled(scheduler);
  }
  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& document : store->fonts()) result.push_back(document.name);
    return result;
  }
  void putLocal(const PixelFontDocument& document) { writeFile(library() / (document.id.string() + ".json"), coding().encode(document)); }
};

using Outcome = std::pair<CloudSyncStatus, std::optional<std::string>>;

}  // namespace

// ---- the way to the sync folder

TEST(FontStoreSyncTest, TheFolderAccessTakesTheChosenFolderAsAccountAndTheContainerAsEntitlement) {
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FolderCloudAccess access(settings, "iCloud.lab.kadrill.test");
  EXPECT_TRUE(access.hasEntitlement());
  EXPECT_FALSE(access.identity());
  settings.setString(SettingsKey::cloudFolder, "");
  EXPECT_FALSE(access.identity());
  settings.setString(SettingsKey::cloudFolder, "/nowhere/sync");
  EXPECT_EQ(access.identity(), fs::path("/nowhere/sync"));
  // A folder that is not there: the account is there but unavailable for now.
  EXPECT_EQ(access.openDatabase()->accountStatus(), CloudAccountStatus::temporarilyUnavailable);
  EXPECT_FALSE(FolderCloudAccess(settings, "").hasEntitlement());
}

// ---- the pass

TEST(FontStoreSyncTest, EachOutcomeOfAPassSetsItsStatusAndSentence) {
  const std::string offline = "No connection to the sync folder. Saved on this device, and up on the next sync.";
  struct Case {
    std::string what;
    std::function<void(Rig&)> setUp;
    Outcome outcome;
  };
  const std::vector<Case> cases = {
      {"switch off",
       [](Rig& r) { r.settings.setBool(SettingsKey::cloudSyncEnabled, false); },
       {CloudSyncStatus::off, "Sync is turned off in Settings."}},
      {"no folder chosen", [](Rig& r) { r.access->folder.reset(); }, {CloudSyncStatus::off, "No sync folder — syncing is off."}},
      {"no entitlement",
       [](Rig& r) { r.access->entitlement = false; },
       {CloudSyncStatus::off, "This build has no sync folder entitlement — syncing is off."}},
      {"status fails",
       [](Rig& r) { r.database->statusError = CloudError::withCode(CloudErrorCode::networkUnavailable); },
       {CloudSyncStatus::unavailable, "The sync folder could not be reached: " + offline}},
      {"restricted",
       [](Rig& r) { r.database->status = CloudAccountStatus::restricted; },
       {CloudSyncStatus::off, "The sync folder is restricted on this device — syncing is off."}},
      {"no account",
       [](Rig& r) { r.database->status = CloudAccountStatus::noAccount; },
       {CloudSyncStatus::off, "No sync folder — syncing is off."}},
      {"temporarily unavailable",
       [](Rig& r) { r.database->status = CloudAccountStatus::temporarilyUnavailable; },
       {CloudSyncStatus::unavailable, "The sync folder is not available right now."}},
      {"undetermined",
       [](Rig& r) { r.database->status = CloudAccountStatus::couldNotDetermine; },
       {CloudSyncStatus::unavailable, "The sync folder is not available right now."}},
      {"zone refused",
       [](Rig& r) { r.database->zoneError = CloudError::withCode(CloudErrorCode::quotaExceeded); },
       {CloudSyncStatus::unavailable,
        "The sync folder rejected the sync area: Your sync folder storage is full. Free up space on the system's disk, then sync again."}},
      {"fetch fails",
       [](Rig& r) { r.database->fetchError = CloudError::withCode(CloudErrorCode::networkFailure); },
       {CloudSyncStatus::unavailable, "The sync folder could not be read: " + offline}},
      {"zone result fails",
       [](Rig& r) { r.database->zoneResultError = CloudError::withCode(CloudErrorCode::zoneNotFound); },
       {CloudSyncStatus::unavailable,
        "The sync folder could not be read: The sync area is gone from the sync folder. The next sync creates it again."}},
      {"all well", [](Rig&) {}, {CloudSyncStatus::available, std::nullopt}},
  };
  for (const Case& c : cases) {
    Rig rig;
    c.setUp(rig);
    FontStore& store = rig.openAndSettle();
    EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()), c.outcome) << c.what;
    // The pass's timeout went with it.
    rig.scheduler.advance(SyncEngine::refreshTimeoutSeconds + 1);
    EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()), c.outcome) << c.what;
  }
}

// The library's coding, which throws what no reader expects while set.
class UnforeseenFailureCoding final : public FontFileCoding {
 public:
  PixelFontDocument decode(std::string_view bytes, const std::string& name) const override {
    if (throws) throw test_support::UnforeseenFailure{};
    return coding().decode(bytes, name);
  }
  std::string encode(const PixelFontDocument& document) const override { return coding().encode(document); }
  std::optional<Salvage> salvage(std::string_view bytes, const std::string& name) const override { return coding().salvage(bytes, name); }
  bool isNewerFormat(std::string_view bytes) const override { return coding().isNewerFormat(bytes); }
  std::atomic<bool> throws = false;
};

// A pass whose reading of the folder's documents throws what no reader expects is a failed pass
// with its sentence; the program goes on, and the next pass takes the documents in.
TEST(FontStoreSyncTest, APassWhoseReadingThrowsIsAFailedPass) {
  Rig rig;
  UnforeseenFailureCoding failing;
  rig.documentCoding = &failing;
  const PixelFontDocument a = font("A", 1000);
  rig.database->putDocument(a.id.string(), coding().encode(a), Date{1000});
  failing.throws = true;
  FontStore& store = rig.openAndSettle();
  EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()),
            Outcome(CloudSyncStatus::unavailable, "The sync folder could not be read: The sync folder reported an unexpected problem."));
  EXPECT_TRUE(rig.names().empty());
  EXPECT_TRUE(rig.database->saved.empty());

  failing.throws = false;
  rig.refresh();
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::available);
  EXPECT_EQ(rig.names(), std::vector<std::string>{"A"});
}

TEST(FontStoreSyncTest, WithTheSwitchOffAPassAsksNothingAndLooksUpNoDatabase) {
  Rig rig;
  rig.settings.setBool(SettingsKey::cloudSyncEnabled, false);
  FontStore& store = rig.openAndSettle();
  EXPECT_FALSE(FontStoreInternals::sync(store).containerResolved());
  EXPECT_EQ(rig.database->statusCalls, 0);
}

TEST(FontStoreSyncTest, TheDatabaseIsLookedUpOnceSoAFolderChosenLaterIsNotSetUpUntilTheNextStart) {
  Rig rig;
  rig.access->folder.reset();
  FontStore& store = rig.openAndSettle();
  EXPECT_EQ(store.cloudSyncDiagnostic(), "No sync folder — syncing is off.");
  rig.access->folder = fs::path("/nonexistent/chosen-later");
  rig.refresh();
  EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()),
            Outcome(CloudSyncStatus::off, "The sync folder is not set up on this device."));
  EXPECT_EQ(rig.database->statusCalls, 0);
}

TEST(FontStoreSyncTest, AHungPassIsGivenUpAtThirtySecondsSoTheNextRefreshRunsAFreshOne) {
  Rig rig;
  FontStore& store = rig.open();
  rig.scheduler.advance(0);  // the adoption's lookup waits in the background
  ASSERT_TRUE(rig.scheduler.runNextBackgroundJob());
  rig.scheduler.advance(0);  // the pass began; the account status waits and never answers in time
  int firstWaiters = 0;
  store.refresh([&] { ++firstWaiters; });  // joins the hung pass
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::checking);
  rig.scheduler.advance(29);
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::checking);
  EXPECT_EQ(firstWaiters, 0);
  rig.scheduler.advance(1);
  EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()),
            Outcome(CloudSyncStatus::unavailable, "The sync folder is not responding."));
  EXPECT_FALSE(store.isRefreshing());
  EXPECT_EQ(firstWaiters, 1);

  // "Sync now": a second pass of its own, not a wait on the hung one.
  bool secondEnded = false;
  rig.database->putDocument("2B8E4C51-0F6A-4D7B-9C3E-5A1F2E8D6B40",
                            coding().encode(font("From elsewhere", 1700000500, Uuid::parse("2B8E4C51-0F6A-4D7B-9C3E-5A1F2E8D6B40"))),
                            Date{1700000500});
  store.refresh([&] { secondEnded = true; });
  rig.scheduler.advance(0);
  EXPECT_TRUE(store.isRefreshing());
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::checking);

  // The hung pass answers at last, with an answer that would end it off: nothing changes.
  rig.database->status = CloudAccountStatus::restricted;
  ASSERT_TRUE(rig.scheduler.runNextBackgroundJob());
  rig.scheduler.advance(0);
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::checking);
  EXPECT_TRUE(store.isRefreshing());
  EXPECT_EQ(firstWaiters, 1);

  rig.database->status = CloudAccountStatus::available;
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()), Outcome(CloudSyncStatus::available, std::nullopt));
  EXPECT_TRUE(secondEnded);
  EXPECT_FALSE(store.isRefreshing());
  ASSERT_EQ(store.fonts().size(), 1U);
  EXPECT_EQ(store.fonts()[0].name, "From elsewhere");
  EXPECT_EQ(rig.database->fetches, 1);  // only the live pass fetched and merged
}

TEST(FontStoreSyncTest, AGivenUpPassThatAnswersLateMergesAndSendsNothing) {
  Rig rig;
  FontStore& store = rig.openAndSettle();
  store.createFont("Local", 8, 11, 2);
  rig.scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(rig.scheduler);
  const std::size_t sentBefore = rig.database->saved.size();
  rig.database->putDocument("2B8E4C51-0F6A-4D7B-9C3E-5A1F2E8D6B40",
                            coding().encode(font("From elsewhere", 1700000500, Uuid::parse("2B8E4C51-0F6A-4D7B-9C3E-5A1F2E8D6B40"))),
                            Date{1700000500});
  store.refresh();
  rig.scheduler.advance(0);
  // The account status answers, the zone is ready, and the fetch hangs past the timeout.
  ASSERT_TRUE(rig.scheduler.runNextBackgroundJob());
  rig.scheduler.advance(0);
  ASSERT_EQ(rig.scheduler.waitingBackgroundJobs(), 1U);
  rig.scheduler.advance(SyncEngine::refreshTimeoutSeconds);
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::unavailable);
  EXPECT_FALSE(store.isRefreshing());
  driveUntilSettled(rig.scheduler);  // the late fetch
  EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()),
            Outcome(CloudSyncStatus::unavailable, "The sync folder is not responding."));
  ASSERT_EQ(store.fonts().size(), 1U);
  EXPECT_EQ(store.fonts()[0].name, "Local");
  EXPECT_EQ(rig.database->saved.size(), sentBefore);
}

TEST(FontStoreSyncTest, ThreeCallersOfRefreshShareOnePass) {
  Rig rig;
  FontStore& store = rig.openAndSettle();
  ASSERT_EQ(rig.database->statusCalls, 1);
  int done = 0;
  for (int i = 0; i < 3; ++i) store.refresh([&] { ++done; });
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(done, 3);
  EXPECT_EQ(rig.database->statusCalls, 2);
  EXPECT_EQ(rig.database->fetches, 2);
}

TEST(FontStoreSyncTest, TheZoneIsSavedOncePerStoreAndAgainAfterAFailure) {
  Rig rig;
  rig.database->zoneError = CloudError::withCode(CloudErrorCode::networkFailure);
  FontStore& store = rig.openAndSettle();
  EXPECT_FALSE(FontStoreInternals::sync(store).zoneReady());
  rig.database->zoneError.reset();
  rig.refresh();
  rig.refresh();
  FontStoreInternals::sync(store).pushFont(font("A", 1.7e9));
  driveUntilSettled(rig.scheduler);
  EXPECT_TRUE(FontStoreInternals::sync(store).zoneReady());
  EXPECT_EQ(rig.database->zoneSaves, 2);
  rig.openAndSettle();  // a new store saves it again
  EXPECT_EQ(rig.database->zoneSaves, 3);
}

TEST(FontStoreSyncTest, TurningTheSwitchOffDuringAPassEndsItOff) {
  Rig rig;
  FontStore& store = rig.open();
  rig.scheduler.advance(0);
  ASSERT_TRUE(rig.scheduler.runNextBackgroundJob());
  rig.scheduler.advance(0);  // the account status waits
  store.setSyncEnabled(false);
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(Outcome(store.cloudSyncStatus(), store.cloudSyncDiagnostic()), Outcome(CloudSyncStatus::off, std::nullopt));
}

// ---- the merge

TEST(FontStoreSyncTest, TombstonesDeleteFontsNotNewerThanTheDeletion) {
  Rig rig;
  const PixelFontDocument gone = font("Gone", 1000), kept = font("Kept", 2000);
  rig.putLocal(gone);
  rig.putLocal(kept);
  // A deletion of "Kept" waits to be told (the font came back since).
  writeFile(rig.library() / "deletions.json", "[{\"id\":\"" + kept.id.string() + "\",\"at\":\"2000-01-01T00:00:00Z\"}]");
  FontStore& store = rig.open();
  const Uuid unknown = Uuid::random();
  rig.database->putTombstone(gone.id, Date{1000});  // as new as the font: deleted
  rig.database->putTombstone(kept.id, Date{1999});  // older than the font: the font stays
  rig.database->putTombstone(unknown, Date{5});
  std::vector<CloudRecord> records;
  for (const auto& [name, record] : rig.database->stored) records.push_back(record);

  const auto dates = FontStoreInternals::sync(store).mergeCloudRecords(records);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"Kept"}));
  EXPECT_FALSE(fs::exists(rig.library() / (gone.id.string() + ".json")));
  EXPECT_EQ(rig.history.removed, std::vector<Uuid>{gone.id});
  EXPECT_EQ(dates, (std::map<Uuid, SyncEngine::FolderState>{{gone.id, {Date{1000}}}, {kept.id, {Date{1999}}}, {unknown, {Date{5}}}}));
  EXPECT_TRUE(store.pendingDeletions().empty());
  EXPECT_EQ(syncFileText(rig.library() / "deletions.json"), "[]");
}

// Another device's deletion removes the font's file as this device last read or wrote it; one
// another program wrote since, unseen, holds a change the deletion never saw: it stays, and the
// font comes back from it at the next look at the folder. Also when that program wrote in place,
// as many bytes, and put the modification time back (or a file system that answers stat from a
// cache shows the stamp of before): the bytes tell.
TEST(FontStoreSyncTest, ADeletionFromElsewhereLeavesAFileAnotherProgramChangedSince) {
  enum class Change { none, renamedOver, inPlaceUnderItsOldStamp };
  for (const Change change : {Change::none, Change::renamedOver, Change::inPlaceUnderItsOldStamp}) {
    SCOPED_TRACE(change == Change::none          ? "as last read"
                 : change == Change::renamedOver ? "renamed over"
                                                 : "in place, under its old stamp");
    Rig rig;
    PixelFontDocument gone = font("Gone", 1000);
    rig.putLocal(gone);
    FontStore& store = rig.openAndSettle();
    const fs::path file = rig.library() / (gone.id.string() + ".json");
    if (change == Change::renamedOver) {
      gone.name = "Kept";
      FileIO::writeAtomically(file, coding().encode(gone));
    } else if (change == Change::inPlaceUnderItsOldStamp) {
      ASSERT_TRUE(test_support::rewriteUnderItsStamp(file, "\"Gone\"", "\"Kept\""));
    }
    rig.database->putTombstone(gone.id, Date{1000});
    FontStoreInternals::sync(store).mergeCloudRecords({rig.database->stored.at(gone.id.string())});
    EXPECT_TRUE(store.fonts().empty());
    FontStoreInternals::saver(store).checkForOutsideChanges();
    driveUntilSettled(rig.scheduler);
    EXPECT_EQ(rig.names(), change == Change::none ? std::vector<std::string>{} : std::vector<std::string>{"Kept"});
    EXPECT_EQ(fs::exists(file), change != Change::none);
  }
}

// A font changed here since the state another device deleted is kept over the deletion and goes
// up again over it, whatever the deletion's date or count says of the order of the two: dated
// before the font, in its second, or after it, or counting past it. Where the deletion counts
// past it, the font goes up counted past the deletion (and dated no earlier), so that every
// device orders it after the deletion.
TEST(FontStoreSyncTest, AFontKeptOverADeletionGoesUpAgainWhateverTheDeletionsDateOrCount) {
  struct Case {
    const char* what;
    double deletedAt;                      // the font is dated 1000
    std::int64_t fontCount, deletedCount;  // the deletion names the state of this count (0: none)
  };
  const std::vector<Case> cases = {
      {"a deletion dated before the font", 950, 0, 0},
      {"a deletion dated in the font's second", 1000, 0, 0},
      {"a deletion dated after the font", 1100, 0, 0},
      {"a deletion counting past the font", 1100, 5, 5},
      {"a counted deletion of a font that no writer counted here", 1100, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    PixelFontDocument kept = font("Kept", 1000);
    kept.revision = c.fontCount;
    rig.putLocal(kept);
    rig.database->putTombstone(kept.id, Date{c.deletedAt});
    CloudRecord& tombstone = rig.database->stored[kept.id.string()];
    tombstone.fields[SyncEngine::basedOnField] = Date{900};  // the state it deleted, older than the font here
    if (c.deletedCount > 0) {
      tombstone.fields[SyncEngine::basedOnRevisionField] = DeletionsFile::countText(c.deletedCount);
      tombstone.fields[SyncEngine::basedOnFingerprintField] = DeletionsFile::fingerprintText(1);
    }
    FontStore& store = rig.openAndSettle();
    ASSERT_EQ(rig.names(), std::vector<std::string>{"Kept"});
    EXPECT_TRUE(store.pendingDeletions().empty());
    const CloudRecord& record = rig.database->stored.at(kept.id.string());
    EXPECT_FALSE(record.field<Date>("deletedAt"));
    ASSERT_TRUE(record.field<CloudAsset>("document"));
    PixelFontDocument sent = kept;
    if (c.deletedCount > 0) {
      sent.revision = c.deletedCount + 2;
      sent.modifiedAt = Date{c.deletedAt};
    }
    EXPECT_EQ(coding().decode(syncFileText(record.field<CloudAsset>("document")->fileURL), "f"), sent);
    EXPECT_EQ(*store.fontWithID(kept.id), sent);
  }
}

// ---- the one removal

// However a font leaves the list, every part hears of it: the save waiting for it is dropped (its
// file does not come back), a file of it that the first load reads only later does not bring it
// back, and its versions go. Each way is tried while the load is still reading a second file
// of the font.
TEST(FontStoreSyncTest, EveryWayAFontLeavesTheListTellsTheSaverTheLoaderAndTheHistory) {
  enum class Way { deletedByTheUser, deletedOnAnotherDevice };
  for (const Way way : {Way::deletedByTheUser, Way::deletedOnAnotherDevice}) {
    SCOPED_TRACE(way == Way::deletedByTheUser ? "deleted by the user" : "deleted on another device");
    Rig rig;
    const PixelFontDocument gone = font("Gone", 1000);
    // Two files of the font under other names than its own: whichever comes first stands for it.
    writeFile(rig.library() / "Gone a.json", coding().encode(gone));
    writeFile(rig.library() / "Gone b.json", coding().encode(gone));
    // Without sync use no pass runs meanwhile: a deletion merged from the folder is the test's own.
    rig.store = std::make_unique<FontStore>(rig.library(), false, rig.scheduler, rig.settings, coding(), nullptr,
                                            FontStore::LibraryLoad::inBackground);
    FontStore& store = *rig.store;
    store.setHistory(&rig.history);
    // The first file joins the list at once; the other is still to come.
    ASSERT_TRUE(rig.scheduler.runNextBackgroundJob());
    rig.scheduler.advance(0);
    ASSERT_TRUE(store.fontWithID(gone.id));
    ASSERT_TRUE(store.isLoading());
    FontStoreInternals::saver(store).scheduleSave(gone.id);
    ASSERT_TRUE(store.hasPendingSave(gone.id));

    if (way == Way::deletedByTheUser) {
      store.deleteFont(*store.fontWithID(gone.id));
    } else {
      rig.database->putTombstone(gone.id, Date{1000});
      std::vector<CloudRecord> records;
      for (const auto& [name, record] : rig.database->stored) records.push_back(record);
      FontStoreInternals::sync(store).mergeCloudRecords(records);
    }
    EXPECT_FALSE(store.fontWithID(gone.id));
    EXPECT_FALSE(store.hasPendingSave(gone.id));

    // The load ends, and the save's quiet moment passes.
    while (rig.scheduler.runNextBackgroundJob()) rig.scheduler.advance(0);
    rig.scheduler.advance(FontStore::saveDelaySeconds * 2);
    driveUntilSettled(rig.scheduler);
    EXPECT_FALSE(store.isLoading());
    EXPECT_TRUE(store.fonts().empty());
    EXPECT_FALSE(fs::exists(rig.library() / (gone.id.string() + ".json")));
    EXPECT_FALSE(fs::exists(rig.library() / "Gone a.json"));
    EXPECT_FALSE(fs::exists(rig.library() / "Gone b.json"));
    EXPECT_TRUE(store.unreadableFiles().empty());
    EXPECT_EQ(rig.history.removed, std::vector<Uuid>{gone.id});
  }
}

// A read of the folder that no longer finds a font's file takes the font out of the list the same
// way: the save waiting for it goes too, and its file is not written again. What it left on
// disk, its versions and the sync folder's copy stay: a later pass may bring it back.
TEST(FontStoreSyncTest, AFontWhoseFileIsGoneWhenTheFolderIsReadAnewLeavesWithItsWaitingSave) {
  Rig rig;
  const PixelFontDocument gone = font("Gone", 1000), stays = font("Stays", 900);
  rig.putLocal(gone);
  rig.putLocal(stays);
  FontStore& store = rig.openAndSettle();
  FontStoreInternals::saver(store).scheduleSave(gone.id);
  fs::remove(rig.library() / (gone.id.string() + ".json"));

  FontStoreInternals::loader(store).loadLibrary();
  EXPECT_EQ(rig.names(), std::vector<std::string>{"Stays"});
  EXPECT_FALSE(store.hasPendingSave(gone.id));
  rig.scheduler.advance(FontStore::saveDelaySeconds * 2);
  driveUntilSettled(rig.scheduler);
  EXPECT_FALSE(fs::exists(rig.library() / (gone.id.string() + ".json")));
  EXPECT_TRUE(rig.history.removed.empty());
}

TEST(FontStoreSyncTest, ANewerDocumentReplacesAPendingEditAndLeavesTheNamedVersion) {
  Rig rig;
  const PixelFontDocument local = font("Local", 1000);
  rig.putLocal(local);
  FontStore& store = rig.openAndSettle();
  PixelFontDocument edited = local;
  edited.name = "Edited here";
  edited.modifiedAt = Date{1500};
  store.update(edited);
  ASSERT_TRUE(store.hasPendingSave(local.id));

  PixelFontDocument remote = local;
  remote.name = "From elsewhere";
  remote.modifiedAt = Date{2000};
  rig.database->putDocument(local.id.string(), coding().encode(remote), Date{2000});
  const std::size_t uploaded = rig.database->saved.size();
  rig.refresh();

  ASSERT_EQ(rig.history.named.size(), 1u);
  EXPECT_EQ(rig.history.named[0].first.name, "Edited here");
  EXPECT_EQ(rig.history.named[0].second, "Before sync replaced it");
  EXPECT_FALSE(store.hasPendingSave(local.id));
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"From elsewhere"}));
  rig.scheduler.advance(1);
  EXPECT_EQ(coding().decode(syncFileText(rig.library() / (local.id.string() + ".json")), "f").name, "From elsewhere");
  EXPECT_EQ(rig.database->saved.size(), uploaded);  // equal dates: nothing sent up
}

// A newer copy replaces a local state only once that state is safe: kept as a version, or taken
// from the folder and left alone here. Without its version the font stays, and is not sent over
// the newer copy either; the next pass tries again.
TEST(FontStoreSyncTest, ANewerDocumentReplacesALocalStateOnlyOnceItIsKept) {
  Rig rig;
  const PixelFontDocument local = font("Made here", 1000);
  rig.putLocal(local);
  const fs::path file = rig.library() / (local.id.string() + ".json");
  const std::string localBytes = syncFileText(file);
  FontStore& store = rig.openAndSettle();
  const std::size_t uploaded = rig.database->saved.size();
  // Another device's state of the font, put in the folder.
  auto putRemote = [&](const std::string& name, double at) {
    PixelFontDocument remote = local;
    remote.name = name;
    remote.modifiedAt = Date{at};
    rig.database->putDocument(local.id.string(), coding().encode(remote), Date{at});
  };

  putRemote("From elsewhere", 2000);
  rig.history.namedFails = true;
  rig.refresh();
  rig.scheduler.advance(1);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"Made here"}));
  EXPECT_EQ(syncFileText(file), localBytes);
  EXPECT_EQ(rig.database->saved.size(), uploaded);

  rig.history.namedFails = false;
  rig.refresh();
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"From elsewhere"}));
  ASSERT_EQ(rig.history.named.size(), 1u);
  EXPECT_EQ(rig.history.named[0].first.name, "Made here");
  EXPECT_EQ(rig.history.named[0].second, "Before sync replaced it");

  // Taken from the folder and not changed here: it lives on where it came from, so no version is
  // needed, and none is asked for.
  putRemote("Newer from elsewhere", 3000);
  rig.history.namedFails = true;
  rig.refresh();
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"Newer from elsewhere"}));
  EXPECT_EQ(rig.history.named.size(), 1u);

  // Changed here after it was taken: kept again.
  rig.history.namedFails = false;
  PixelFontDocument edited = *store.fontWithID(local.id);
  edited.name = "Edited here";
  store.update(edited);
  rig.scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(rig.scheduler);
  putRemote("Latest from elsewhere", store.fontWithID(local.id)->modifiedAt.secondsSince1970 + 10);
  rig.refresh();
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"Latest from elsewhere"}));
  ASSERT_EQ(rig.history.named.size(), 2u);
  EXPECT_EQ(rig.history.named[1].first.name, "Edited here");
}

TEST(FontStoreSyncTest, MissingDocumentsAreAddedAndTheLibraryIsPutInOrderByDate) {
  Rig rig;
  rig.putLocal(font("Middle", 2000));
  FontStore& store = rig.openAndSettle();
  const PixelFontDocument newest = font("Newest", 3000), oldest = font("Oldest", 1000);
  rig.database->putDocument(newest.id.string(), coding().encode(newest), std::nullopt);
  rig.database->putDocument(oldest.id.string(), coding().encode(oldest), std::nullopt);
  rig.refresh();
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"Newest", "Middle", "Oldest"}));
  EXPECT_TRUE(fs::exists(rig.library() / (oldest.id.string() + ".json")));
  EXPECT_EQ(store.history(), &rig.history);
  EXPECT_TRUE(rig.history.named.empty());
}

// A local file that did not load (here a newer format) is set aside before a record of the same
// font is written under its name, so its contents are never lost.
TEST(FontStoreSyncTest, AnUnreadableLocalFileIsSetAsideBeforeARecordTakesItsName) {
  Rig rig;
  const PixelFontDocument font1 = font("Shared", 2000);
  std::string newer = coding().encode(font("Local newer", 1000));
  newer.replace(newer.find("\"formatVersion\":1"), 17, "\"formatVersion\":2");
  fs::create_directories(rig.library());
  const fs::path localFile = rig.library() / (font1.id.string() + ".json");
  writeFile(localFile, newer);
  FontStore& store = rig.open();
  ASSERT_EQ(store.unreadableFiles().size(), 1u);
  rig.database->putDocument(font1.id.string(), coding().encode(font1), std::nullopt);
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(rig.names(), std::vector<std::string>{"Shared"});
  EXPECT_EQ(syncFileText(rig.library() / (font1.id.string() + ".json.damaged")), newer);
  EXPECT_TRUE(store.unreadableFiles().empty());
}

TEST(FontStoreSyncTest, UndecodableRecordsLeaveTheLocalFontAndCountOnlyTheirDate) {
  Rig rig;
  const PixelFontDocument a = font("A", 1000), b = font("B", 900);
  rig.putLocal(a);
  rig.putLocal(b);
  FontStore& store = rig.open();
  rig.database->putDocument(a.id.string(), "{\"broken\"", Date{1000});  // as new as the local: not sent
  rig.database->putDocument(b.id.string(), "{\"broken\"", std::nullopt);
  CloudRecord notAFont{"Other", Uuid::random().string(), SyncEngine::zoneID(), {}};
  rig.database->stored[notAFont.recordName] = notAFont;
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(rig.names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(rig.database->savedNames(), std::vector<std::string>{b.id.string()});
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::available);
}

// A deletion made here and not yet told to the sync folder counts like a tombstone, also after a
// restart: a copy as old as the deletion or older does not bring the font back. Meanwhile the
// library says that the deletion did not reach the folder.
TEST(FontStoreSyncTest, APendingDeletionKeepsARecordNotNewerFromComingBackButNotANewerOne) {
  for (const bool restart : {false, true}) {
    for (const double recordDate : {1500.0, 2000.0, 2500.0}) {
      SCOPED_TRACE(testing::Message() << (restart ? "restarted, " : "") << "a record dated " << recordDate);
      Rig rig;
      const PixelFontDocument local = font("Deleted", 1000);
      rig.putLocal(local);
      FontStore* store = &rig.openAndSettle();
      rig.database->outcomeErrors.insert_or_assign(local.id.string(), CloudError::withCode(CloudErrorCode::networkFailure));
      {
        ScopedClock clock(Date{2000});
        store->deleteFont(local);
      }
      driveUntilSettled(rig.scheduler);
      if (restart) store = &rig.openAndSettle();
      ASSERT_EQ(store->pendingDeletions(), (Tombstones{{local.id, Date{2000}}}));
      ASSERT_EQ(store->pushFailures().count(local.id), 1u);
      EXPECT_EQ(store->pushFailures().at(local.id).name, "Deleted");
      EXPECT_EQ(
          store->pushFailures().at(local.id).message,
          "The deletion did not reach the sync folder. No connection to the sync folder. Saved on this device, and up on the next sync.");

      PixelFontDocument remote = local;
      remote.modifiedAt = Date{recordDate};
      rig.database->putDocument(local.id.string(), coding().encode(remote), Date{recordDate});
      rig.refresh();
      rig.refresh();
      if (recordDate <= 2000) {
        EXPECT_TRUE(store->fonts().empty());
        EXPECT_FALSE(fs::exists(rig.library() / (local.id.string() + ".json")));
        EXPECT_EQ(store->pendingDeletions().size(), 1u);
        EXPECT_EQ(store->pushFailures().count(local.id), 1u);
      } else {
        EXPECT_EQ(rig.names(), std::vector<std::string>{"Deleted"});
        EXPECT_TRUE(store->pendingDeletions().empty());
        EXPECT_TRUE(store->pushFailures().empty());
        EXPECT_EQ(DeletionsFile::decode(syncFileText(rig.library() / "deletions.json")), TombstoneList(std::in_place));
      }
    }
  }
}

// A deletion the sync folder does not take is shown in the library, with its font's name and
// why, whether the save fails or the record is refused; after a restart too. It goes when the
// deletion reaches the folder.
TEST(FontStoreSyncTest, ADeletionThatCannotReachTheSyncFolderIsShownUntilItDoes) {
  struct Case {
    const char* what;
    std::function<void(FakeDatabase&, const std::string& record)> fail;
    std::string sentence;
  };
  const std::vector<Case> cases = {
      {"the save fails",
       [](FakeDatabase& database, const std::string&) { database.modifyError = CloudError::withCode(CloudErrorCode::networkUnavailable); },
       "No connection to the sync folder. Saved on this device, and up on the next sync."},
      {"the record is refused",
       [](FakeDatabase& database, const std::string& record) {
         database.outcomeErrors.insert_or_assign(record, CloudError::withCode(CloudErrorCode::permissionFailure));
       },
       "The sync folder refused access. Check that the sync folder is switched on for this app."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    const PixelFontDocument doomed = font("Doomed", 1000), kept = font("Kept", 900);
    rig.putLocal(doomed);
    rig.putLocal(kept);
    FontStore* store = &rig.openAndSettle();
    c.fail(*rig.database, doomed.id.string());
    testing::internal::CaptureStdout();
    store->deleteFont(doomed);
    driveUntilSettled(rig.scheduler);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (const bool restarted : {false, true}) {
      if (restarted) store = &rig.openAndSettle();
      ASSERT_EQ(store->pushFailures().size(), 1u);
      EXPECT_EQ(store->pushFailures().begin()->first, doomed.id);
      EXPECT_EQ(store->pushFailures().begin()->second.name, "Doomed");
      EXPECT_EQ(store->pushFailures().begin()->second.message, "The deletion did not reach the sync folder. " + c.sentence);
    }
    rig.database->modifyError.reset();
    rig.database->outcomeErrors.clear();
    rig.refresh();
    EXPECT_TRUE(store->pushFailures().empty());
    EXPECT_TRUE(store->pendingDeletions().empty());
    ASSERT_EQ(rig.database->stored.count(doomed.id.string()), 1u);
    EXPECT_TRUE(rig.database->stored.at(doomed.id.string()).field<Date>("deletedAt"));
  }
}

TEST(FontStoreSyncTest, ARecordOfANewerFormatLeavesTheFontAloneAndIsNotOverwritten) {
  Rig rig;
  const PixelFontDocument local = font("Ours", 1000);
  rig.putLocal(local);
  const std::string ourFile = coding().encode(local);
  FontStore& store = rig.open();
  std::string newer = ourFile;
  newer.replace(newer.find("\"formatVersion\":1"), 17, "\"formatVersion\":2");
  newer.replace(newer.find("\"Ours\""), 6, "\"Theirs\"");
  rig.database->putDocument(local.id.string(), newer, std::nullopt);  // no date of its own
  const Uuid other = Uuid::random();
  rig.database->putDocument(other.string(), newer, Date{3000});
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(rig.names(), std::vector<std::string>{"Ours"});
  EXPECT_EQ(syncFileText(rig.library() / (local.id.string() + ".json")), ourFile);
  EXPECT_TRUE(rig.database->saved.empty());
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::available);
}

TEST(FontStoreSyncTest, ARecordWhoseDocumentNamesAnotherFontIsPassedOver) {
  Rig rig;
  const PixelFontDocument local = font("Local", 1000);
  rig.putLocal(local);
  rig.open();
  PixelFontDocument impostor = local;
  impostor.name = "Impostor";
  impostor.modifiedAt = Date{5000};
  const Uuid recordName = Uuid::random();
  rig.database->putDocument(recordName.string(), coding().encode(impostor), Date{5000});
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(rig.names(), std::vector<std::string>{"Local"});
  EXPECT_EQ(rig.database->savedNames(), std::vector<std::string>{local.id.string()});
}

// ---- uploads

TEST(FontStoreSyncTest, UploadsSendDeletionsInIdOrderThenFontsNewestFirstInTheRecordSchema) {
  Rig rig;
  const PixelFontDocument older = font("Older", 1000), newer = font("Newer", 2000), same = font("Same", 1500);
  for (const auto& document : {older, newer, same}) rig.putLocal(document);
  rig.database->putDocument(same.id.string(), coding().encode(same), Date{1500});
  const std::string first = "10000000-0000-4000-8000-000000000000", second = "A0000000-0000-4000-8000-000000000000";
  writeFile(rig.library() / "deletions.json",
            "[{\"id\":\"" + second + "\",\"at\":\"1970-01-01T00:20:34Z\"},{\"id\":\"" + first + "\",\"at\":\"1970-01-01T00:20:34Z\"}]");
  FontStore& store = rig.openAndSettle();
  EXPECT_EQ(rig.database->savedNames(), (std::vector<std::string>{first, second, newer.id.string(), older.id.string()}));
  EXPECT_TRUE(store.pendingDeletions().empty());
  EXPECT_EQ(DeletionsFile::decode(syncFileText(rig.library() / "deletions.json")), TombstoneList(std::in_place));

  const CloudRecord& tombstone = rig.database->saved[0];
  EXPECT_EQ(tombstone.recordType, "PixelFont");
  EXPECT_EQ(tombstone.zoneID.zoneName, "DedirAriza");
  EXPECT_EQ(tombstone.fields.size(), 4u);
  EXPECT_EQ(*tombstone.field<Date>("deletedAt"), Date{1234});
  // The state deleted is not known after a restart: the fields an earlier record held go.
  for (const char* field : {"basedOn", "basedOnRevision", "basedOnFingerprint"})
    EXPECT_TRUE(std::holds_alternative<std::monostate>(tombstone.fields.at(field))) << field;

  const CloudRecord& document = rig.database->saved[2];
  EXPECT_EQ(document.recordType, "PixelFont");
  EXPECT_EQ(document.zoneID, SyncEngine::zoneID());
  EXPECT_EQ(*document.field<Date>("modifiedAt"), Date{2000});
  EXPECT_TRUE(std::holds_alternative<std::monostate>(document.fields.at("deletedAt")));
  EXPECT_EQ(rig.database->sentDocuments[0], coding().encode(newer));
}

TEST(FontStoreSyncTest, AFailedUploadIsRecordedUntilTheNextSuccessAndNotForADeletedFont) {
  Rig rig;
  const PixelFontDocument a = font("A", 1000);
  rig.putLocal(a);
  rig.database->outcomeErrors.insert_or_assign(a.id.string(), CloudError::withCode(CloudErrorCode::quotaExceeded));
  FontStore& store = rig.openAndSettle();
  ASSERT_EQ(store.pushFailures().count(a.id), 1u);
  EXPECT_EQ(store.pushFailures().at(a.id).name, "A");
  EXPECT_EQ(store.pushFailures().at(a.id).message,
            "Your sync folder storage is full. Free up space on the system's disk, then sync again.");

  rig.database->outcomeErrors.clear();
  rig.database->omitOutcomes = true;  // no outcome counts as success for a font
  FontStoreInternals::sync(store).pushFont(a);
  driveUntilSettled(rig.scheduler);
  EXPECT_TRUE(store.pushFailures().empty());

  rig.database->modifyError = CloudError::withCode(CloudErrorCode::networkFailure);
  FontStoreInternals::sync(store).pushFont(font("Gone", 1, Uuid::random()));
  driveUntilSettled(rig.scheduler);
  EXPECT_TRUE(store.pushFailures().empty());
}

TEST(FontStoreSyncTest, UploadsOfOneFontGoOneAtATimeAndOnlyTheNewestWaitingStateFollows) {
  Rig rig;
  FontStore& store = rig.openAndSettle();
  const PixelFontDocument a = font("A", 1000), b = font("B", 2000, a.id), c = font("C", 3000, a.id), other = font("Other", 1000);
  std::vector<std::string> ended;
  for (const PixelFontDocument* document : {&a, &b, &c, &other})
    FontStoreInternals::sync(store).pushFont(*document, [&ended, name = document->name] { ended.push_back(name); });
  EXPECT_EQ(ended, std::vector<std::string>{"B"});       // C took its place, so it counts as sent
  EXPECT_EQ(rig.scheduler.waitingBackgroundJobs(), 2u);  // A's and Other's: one per font
  driveUntilSettled(rig.scheduler);
  EXPECT_EQ(ended, (std::vector<std::string>{"B", "A", "Other", "C"}));
  EXPECT_EQ(rig.database->sentDocuments, (std::vector<std::string>{coding().encode(a), coding().encode(other), coding().encode(c)}));
  EXPECT_EQ(*rig.database->stored.at(a.id.string()).field<Date>("modifiedAt"), Date{3000});
}

TEST(FontStoreSyncTest, AZoneThatCannotBeMadePrintsOneLineForAFontAndNothingForADeletion) {
  Rig rig;
  const PixelFontDocument a = font("A", 1000);
  rig.putLocal(a);
  rig.settings.setBool(SettingsKey::cloudSyncEnabled, false);
  FontStore& store = rig.openAndSettle();
  store.setSyncEnabled(true);  // … and the pass its task starts fails at the zone
  rig.database->zoneError = CloudError(CloudErrorCode::quotaExceeded, "full");
  store.deleteFont(font("x", 1, Uuid::random()));
  testing::internal::CaptureStdout();
  FontStoreInternals::sync(store).pushFont(a);
  driveUntilSettled(rig.scheduler);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "Kadrill Lab: ensureZoneExists() fehlgeschlagen: CKError 25 (full)\n");
  EXPECT_EQ(store.pushFailures().at(a.id).message,
            "Your sync folder storage is full. Free up space on the system's disk, then sync again.");
  EXPECT_EQ(store.pendingDeletions().size(), 1u);
  // The deletion that waits is shown too.
  const Uuid deleted = store.pendingDeletions().begin()->first;
  ASSERT_EQ(store.pushFailures().count(deleted), 1u);
  EXPECT_EQ(store.pushFailures().at(deleted).name, "x");
  EXPECT_EQ(
      store.pushFailures().at(deleted).message,
      "The deletion did not reach the sync folder. Your sync folder storage is full. Free up space on the system's disk, then sync again.");
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path()))
    EXPECT_NE(entry.path().filename().string().rfind(a.id.string() + "-", 0), 0u) << entry.path();
}

TEST(FontStoreSyncTest, WithTheSwitchOffUploadsDoNothing) {
  Rig rig;
  rig.settings.setBool(SettingsKey::cloudSyncEnabled, false);
  FontStore& store = rig.openAndSettle();
  store.createFont("New", 8, 11, 2);
  store.deleteFont(font("x", 1, Uuid::random()));
  driveUntilSettled(rig.scheduler);
  EXPECT_TRUE(rig.database->saved.empty());
  EXPECT_FALSE(FontStoreInternals::sync(store).containerResolved());
}

// ---- the legacy folder

TEST(FontStoreSyncTest, LegacyFontsAreMovedInAndTheReloadKeepsPendingAndUnsavedEdits) {
  Rig rig;
  const fs::path sync = rig.folder.path() / "sync";
  rig.access->folder = sync;
  const fs::path legacy = SyncEngine::legacyFolder(sync);
  EXPECT_EQ(legacy, sync / "Drive" / "Documents" / "TindleFonts");
  const PixelFontDocument adopted = font("Adopted", 1000), present = font("Present", 900), pending = font("Pending", 800);
  writeFile(legacy / "C.json", coding().encode(adopted));
  writeFile(legacy / "present.json", coding().encode(present));
  writeFile(legacy / "notes.txt", "x");
  writeFile(rig.library() / "present.json", coding().encode(present));
  rig.putLocal(pending);
  fs::create_symlink(rig.library() / "present.json", legacy / "link.json");
  // The adoption runs with the switch off too; off, nothing comes back from the sync folder.
  rig.settings.setBool(SettingsKey::cloudSyncEnabled, false);

  FontStore& store = rig.open();
  PixelFontDocument edited = pending;
  edited.name = "Pending edit";
  store.update(edited);  // its save waits 0.4 s
  FileIO::failNextWriteForTesting(FileIO::FailureStep::rename);
  const PixelFontDocument unsaved = store.createFont("Unsaved", 8, 11, 2);
  ASSERT_EQ(store.saveFailures().count(unsaved.id), 1u);
  driveUntilSettled(rig.scheduler);

  EXPECT_EQ(syncFileText(rig.library() / "C.json"), coding().encode(adopted));
  EXPECT_FALSE(fs::exists(legacy / "C.json"));
  EXPECT_TRUE(fs::exists(legacy / "present.json"));
  EXPECT_TRUE(fs::exists(legacy / "notes.txt"));
  EXPECT_FALSE(fs::exists(rig.library() / "link.json"));
  std::set<std::string> names;
  for (const auto& document : store.fonts()) names.insert(document.name);
  EXPECT_EQ(names, (std::set<std::string>{"Unsaved", "Adopted", "Present", "Pending edit"}));
  EXPECT_EQ(coding().decode(syncFileText(rig.library() / (pending.id.string() + ".json")), "f").name, "Pending edit");
}

// A legacy file over the size cap is read no more than a library file is: it stays where it is,
// and the fonts beside it are adopted.
TEST(FontStoreSyncTest, ALegacyFileOverTheSizeCapStaysInTheLegacyFolder) {
  Rig rig;
  const fs::path sync = rig.folder.path() / "sync";
  rig.access->folder = sync;
  const fs::path legacy = SyncEngine::legacyFolder(sync);
  const PixelFontDocument adopted = font("Adopted", 1000);
  writeFile(legacy / "A.json", coding().encode(adopted));
  writeFile(legacy / "Huge.json", "");
  fs::resize_file(legacy / "Huge.json", FileIO::maximumDocumentBytes + 1);
  rig.settings.setBool(SettingsKey::cloudSyncEnabled, false);
  FontStore& store = rig.openAndSettle();
  EXPECT_EQ(rig.names(), std::vector<std::string>{"Adopted"});
  EXPECT_FALSE(fs::exists(legacy / "A.json"));
  EXPECT_TRUE(fs::exists(legacy / "Huge.json"));
  EXPECT_FALSE(fs::exists(rig.library() / "Huge.json"));
  EXPECT_TRUE(store.unreadableFiles().empty());
}

// ---- two devices on one sync folder

namespace {

struct Device {
  Device(ManualScheduler& scheduler, const fs::path& sync, const fs::path& library) : scheduler(scheduler), library(library) {
    settings.setString(SettingsKey::cloudFolder, QString::fromStdString(sync.string()));
    start();
  }
  // Opens the device's library, as the application does when it starts; its first pass runs at
  // the next drive.
  void start() {
    store = std::make_unique<FontStore>(library, true, scheduler, settings);
    FontStoreInternals::sync(*store).setCloudAccess(std::make_shared<FolderCloudAccess>(settings, "iCloud.lab.kadrill.test"));
    store->setHistory(&history);
    QObject::connect(store.get(), &FontStore::syncNoticesPosted, [this](const std::vector<SyncNotice>& posted) {
      ++noticePosts;
      static const char* kinds[] = {"replaced", "brought back", "kept", "replaced, order unknown"};
      for (const auto& notice : posted) notices.push_back(std::string(kinds[static_cast<int>(notice.kind)]) + " " + notice.name);
    });
  }
  // Quits: the store goes, with the work it had started and not done.
  void quit() { store.reset(); }
  std::optional<PixelFontDocument> only() const {
    if (store->fonts().size() != 1) return std::nullopt;
    return store->fonts().front();
  }
  // What the passes told, one text per notice: its kind and the font's name.
  std::vector<std::string> heard() const { return notices; }
  std::vector<std::string> noteNames() const {
    std::vector<std::string> names;
    for (const auto& [document, note] : history.named) names.push_back(document.name);
    return names;
  }
  ManualScheduler& scheduler;
  fs::path library;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  SyncRecordingHistory history;
  std::unique_ptr<FontStore> store;
  double clockBehind = 0;  // seconds this device's clock runs behind the other's
  std::vector<std::string> notices;
  int noticePosts = 0;
};

}  // namespace

TEST(FontStoreSyncTest, TwoDevicesOnOneSyncFolderConverge) {
  test_support::TemporaryFolder folder;
  const fs::path sync = folder.path() / "sync";
  fs::create_directories(sync);
  ManualScheduler scheduler;
  double now = 1.7e9;
  ScopedClock clock([&] { return Date{now}; });
  Device a(scheduler, sync, folder.path() / "a"), b(scheduler, sync, folder.path() / "b");
  driveUntilSettled(scheduler);
  ASSERT_EQ(a.store->cloudSyncStatus(), CloudSyncStatus::available);
  ASSERT_EQ(b.store->cloudSyncStatus(), CloudSyncStatus::available);
  auto refreshBoth = [&] {
    for (Device* device : {&a, &b, &a}) {
      device->store->refresh();
      driveUntilSettled(scheduler);
    }
  };

  // Created on A.
  const PixelFontDocument created = a.store->createFont("Alpha", 8, 11, 2);
  driveUntilSettled(scheduler);
  refreshBoth();
  ASSERT_TRUE(b.only());
  EXPECT_EQ(*b.only(), created);

  // Edited on B.
  now += 10;
  PixelFontDocument edited = *b.only();
  edited.name = "Alpha from B";
  edited.modifiedAt = Date{now};
  b.store->update(edited);
  scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(scheduler);
  refreshBoth();
  EXPECT_EQ(a.only()->name, "Alpha from B");

  // Edited on both; the later edit is uploaded first, the earlier one over it.
  PixelFontDocument onA = *a.only(), onB = *b.only();
  onA.name = "Earlier on A";
  onA.modifiedAt = Date{now + 5};
  onB.name = "Later on B";
  onB.modifiedAt = Date{now + 6};
  now += 10;
  b.store->update(onB);
  scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(scheduler);
  a.store->update(onA);
  scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(scheduler);
  refreshBoth();
  EXPECT_EQ(a.only()->name, "Later on B");
  EXPECT_EQ(b.only()->name, "Later on B");

  // A pending edit on A meets a newer record from B.
  PixelFontDocument pendingOnA = *a.only(), newerOnB = *b.only();
  pendingOnA.name = "Pending on A";
  pendingOnA.modifiedAt = Date{now + 1};
  newerOnB.name = "Newer on B";
  newerOnB.modifiedAt = Date{now + 2};
  now += 10;
  b.store->update(newerOnB);
  scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(scheduler);
  a.store->update(pendingOnA);
  a.store->refresh();
  driveUntilSettled(scheduler);
  EXPECT_EQ(a.only()->name, "Newer on B");
  // Every state of A's that B's replaced and that B's was not made from, and that A had not
  // taken from the folder, is kept: A's earlier edit (sent, then sent over) and the pending edit.
  // A's own font, which B's edit was made from, was handed over. B took each state it replaced
  // from the folder unchanged, so it keeps none.
  std::vector<std::string> keptOnA;
  for (const auto& [document, note] : a.history.named) {
    EXPECT_EQ(note, "Before sync replaced it");
    keptOnA.push_back(document.name);
  }
  EXPECT_EQ(keptOnA, (std::vector<std::string>{"Earlier on A", "Pending on A"}));
  EXPECT_TRUE(b.history.named.empty());
  scheduler.advance(1);
  EXPECT_EQ(coding().decode(syncFileText(folder.path() / "a" / (created.id.string() + ".json")), "f").name, "Newer on B");

  // Deleted on B.
  now += 10;
  b.store->deleteFont(*b.only());
  driveUntilSettled(scheduler);
  EXPECT_TRUE(b.store->pendingDeletions().empty());
  refreshBoth();
  EXPECT_TRUE(a.store->fonts().empty());
  EXPECT_TRUE(b.store->fonts().empty());
  EXPECT_FALSE(fs::exists(folder.path() / "a" / (created.id.string() + ".json")));
}

TEST(FontStoreSyncTest, AnEditUnderItsOldDateReachesTheOtherDeviceAndAnUnchangedWriteSchedulesNothing) {
  test_support::TemporaryFolder folder;
  const fs::path sync = folder.path() / "sync";
  fs::create_directories(sync);
  ManualScheduler scheduler;
  double now = 1.7e9;
  ScopedClock clock([&] { return Date{now}; });
  Device a(scheduler, sync, folder.path() / "a"), b(scheduler, sync, folder.path() / "b");
  driveUntilSettled(scheduler);
  auto refreshBoth = [&] {
    for (Device* device : {&a, &b, &a}) {
      device->store->refresh();
      driveUntilSettled(scheduler);
    }
  };
  const PixelFontDocument created = a.store->createFont("Alpha", 8, 11, 2);
  driveUntilSettled(scheduler);
  refreshBoth();
  ASSERT_TRUE(b.only());

  // Renamed on A under the date it had: dated now, so B takes it, and B's next pass does not send
  // its older copy back over it.
  now += 10;
  PixelFontDocument renamed = *a.only();
  renamed.name = "Alpha renamed";
  a.store->update(renamed);
  EXPECT_EQ(a.only()->modifiedAt, Date{now});
  scheduler.advance(FontStore::saveDelaySeconds);
  driveUntilSettled(scheduler);
  refreshBoth();
  ASSERT_TRUE(b.only());
  EXPECT_EQ(b.only()->name, "Alpha renamed");
  EXPECT_EQ(a.only()->name, "Alpha renamed");
  EXPECT_EQ(coding().decode(syncFileText(folder.path() / "b" / (created.id.string() + ".json")), "f").name, "Alpha renamed");

  // Written unchanged on B, once under its own date and once under a later one: nothing waits.
  now += 10;
  ASSERT_EQ(scheduler.waitingTasks(), 0u);
  PixelFontDocument unchanged = *b.only();
  b.store->update(unchanged);
  unchanged.modifiedAt = Date{now};
  b.store->update(unchanged);
  EXPECT_EQ(scheduler.waitingTasks(), 0u);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 0u);
  EXPECT_FALSE(b.store->hasPendingSave(created.id));
  EXPECT_EQ(b.only()->modifiedAt, a.only()->modifiedAt);
}

namespace {

// Two devices on one sync folder and the clock they read, which the test moves.
struct TwoDevices {
  explicit TwoDevices(double start) : now(start) { driveUntilSettled(scheduler); }
  void refreshBoth() {
    for (Device* device : {&a, &b, &a}) {
      device->store->refresh();
      driveUntilSettled(scheduler);
    }
  }
  // Device A makes a font, and B takes it.
  void shareOneFont() {
    a.store->createFont("Alpha", 8, 11, 2);
    driveUntilSettled(scheduler);
    refreshBoth();
  }
  // Renames the device's only font and lets its save run.
  void rename(Device& device, const std::string& name) {
    PixelFontDocument edited = *device.only();
    edited.name = name;
    device.store->update(edited);
    scheduler.advance(FontStore::saveDelaySeconds);
    driveUntilSettled(scheduler);
  }

  // A and B rename their font in turns ("Alpha 1" …), ten seconds apart, both passing after each.
  void renameInTurns(int edits) {
    for (int edit = 1; edit <= edits; ++edit) {
      now += 10;
      rename(edit % 2 ? a : b, "Alpha " + std::to_string(edit));
      refreshBoth();
    }
  }

  // Runs the device's own action under its clock, which may run behind the other's.
  template <class Action>
  void on(Device& device, Action action) {
    ScopedClock own([this, &device] { return Date{now - device.clockBehind}; });
    action();
  }
  void save() {
    scheduler.advance(FontStore::saveDelaySeconds);
    driveUntilSettled(scheduler);
  }
  void pass(Device& device) {
    device.store->refresh();
    driveUntilSettled(scheduler);
  }
  // Starts the device's app again, then both devices pass `rounds` times, ten seconds apart.
  void startAndPass(Device& device, int rounds) {
    device.start();
    driveUntilSettled(scheduler);
    for (int round = 0; round < rounds; ++round) {
      now += 10;
      refreshBoth();
    }
  }
  // A font made on A, sent, and taken by B.
  Uuid shareNewFont() {
    const Uuid id = a.store->createFont("Alpha", 8, 11, 2).id;
    driveUntilSettled(scheduler);
    pass(b);
    return id;
  }
  fs::path recordFile(const Uuid& id) const { return sync / "DedirAriza" / (id.string() + ".json"); }
  fs::path documentFile(const Uuid& id) const { return sync / "DedirAriza" / (id.string() + ".document.asset"); }
  // The font's record as a program writes it that names no state it was made from.
  void stripBasedOn(const Uuid& id) const {
    auto root = nlohmann::json::parse(syncFileText(recordFile(id)));
    ASSERT_EQ(root["fields"].erase("basedOn"), 1u);
    writeFile(recordFile(id), root.dump());
  }

  test_support::TemporaryFolder folder;
  fs::path sync = folder.path() / "sync";
  bool syncMade = fs::create_directories(sync);
  ManualScheduler scheduler;
  double now;
  ScopedClock clock{[this] { return Date{now}; }};
  Device a{scheduler, sync, folder.path() / "a"};
  Device b{scheduler, sync, folder.path() / "b"};
};

}  // namespace

// Dates travel as whole seconds: an edit in the same second as the date the other device holds
// still reaches it, on either device, and a later second is taken as it is.
TEST(FontStoreSyncTest, EditsInTheSameSecondAsTheStoredDateReachTheOtherDevice) {
  const double start = 1.7e9;
  TwoDevices devices(start + 0.1);
  devices.shareOneFont();
  ASSERT_TRUE(devices.b.only());

  devices.now += 0.3;  // the same second
  devices.rename(devices.a, "First edit on A");
  EXPECT_EQ(devices.a.only()->modifiedAt, Date{start});  // never dated after the clock
  devices.refreshBoth();
  EXPECT_EQ(devices.b.only()->name, "First edit on A");
  devices.now += 0.3;  // still the same second
  devices.rename(devices.b, "Second edit on B");
  EXPECT_EQ(devices.b.only()->modifiedAt, Date{start});
  devices.refreshBoth();
  EXPECT_EQ(devices.a.only()->name, "Second edit on B");
  EXPECT_EQ(devices.b.only()->name, "Second edit on B");

  devices.now += 5;
  devices.rename(devices.a, "Later on A");
  EXPECT_EQ(devices.a.only()->modifiedAt, Date{start + 5});  // the whole second the files keep
  devices.refreshBoth();
  EXPECT_EQ(devices.b.only()->name, "Later on A");
}

// Both devices change the font within one second before either has seen the other's change: the
// dates cannot tell them apart, and the devices still end on one state, the other kept as a
// version, instead of sending theirs in turn for good.
TEST(FontStoreSyncTest, ChangesOnBothDevicesInOneSecondEndOnOneStateWithTheOtherKept) {
  const double start = 1.7e9;
  TwoDevices devices(start + 0.1);
  devices.shareOneFont();
  ASSERT_TRUE(devices.b.only());

  devices.now += 0.3;  // the same second
  devices.rename(devices.a, "Edited on A");
  devices.rename(devices.b, "Edited on B");
  for (int round = 0; round < 3; ++round) devices.refreshBoth();
  EXPECT_EQ(devices.a.only()->name, devices.b.only()->name);
  const std::vector<std::string> kept = devices.a.noteNames().empty() ? devices.b.noteNames() : devices.a.noteNames();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_NE(kept.front(), devices.a.only()->name);
  EXPECT_LE(devices.a.only()->modifiedAt, Date{devices.now});
}

// The application's scheduler: database calls on worker threads, their answers on the main thread.
TEST(FontStoreSyncTest, UnderTheEventLoopAPassEndsAndItsUploadReachesTheFolder) {
  test_support::application();
  test_support::TemporaryFolder folder;
  const fs::path sync = folder.path() / "sync";
  fs::create_directories(sync);
  QtScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  settings.setString(SettingsKey::cloudFolder, QString::fromStdString(sync.string()));
  FontStore store(folder.path() / "library", true, scheduler, settings);
  FontStoreInternals::sync(store).setCloudAccess(std::make_shared<FolderCloudAccess>(settings, "iCloud.lab.kadrill.test"));
  const PixelFontDocument created = store.createFont("Threads", 8, 11, 2);

  QEventLoop loop;
  bool ended = false;
  store.refresh([&] {
    ended = true;
    loop.quit();
  });
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // only against a hang
  loop.exec();
  ASSERT_TRUE(ended);
  EXPECT_EQ(store.cloudSyncStatus(), CloudSyncStatus::available);

  FolderCloudDatabase reader("iCloud.lab.kadrill.test", sync);
  const auto fetched = fetchZoneChanges(reader, SyncEngine::zoneID());
  ASSERT_EQ(fetched.records.size(), 1u);
  EXPECT_EQ(fetched.records[0].recordName, created.id.string());
}

// A deletion is dated after the state it deletes and names it, and it removes only a state the
// deleting device saw: a change made here that it never saw wins, stays, goes up again, and both
// devices hear of it. A clock two hours behind changes none of this.
TEST(FontStoreSyncTest, ADeletionRemovesOnlyWhatTheDeletingDeviceSawWhateverItsClock) {
  struct Case {
    const char* what;
    double bBehind;     // seconds B's clock runs behind A's
    bool bEditsUnseen;  // B changes the font, and A deletes it before its pass sees that
    bool deletedOnBoth;
    std::vector<std::string> heardOnA, heardOnB;
  };
  const std::vector<Case> cases = {
      {"B, two hours slow, deletes what A edited last", 7200, false, true, {}, {}},
      {"B deletes what A edited last", 0, false, true, {}, {}},
      {"A deletes while B's sent change is unseen", 0, true, false, {"brought back Edited on B"}, {"kept Edited on B"}},
      {"A deletes while B's change from a slow clock is unseen", 7200, true, false, {"brought back Edited on B"}, {"kept Edited on B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    devices.b.clockBehind = c.bBehind;
    const Uuid id = devices.a.store->createFont("Alpha", 8, 11, 2).id;
    driveUntilSettled(devices.scheduler);
    devices.refreshBoth();
    ASSERT_TRUE(devices.b.only());
    devices.now += 60;
    devices.rename(devices.a, "Edited on A");
    devices.refreshBoth();
    ASSERT_EQ(devices.b.only()->name, "Edited on A");

    devices.now += 60;
    if (c.bEditsUnseen) {
      devices.on(devices.b, [&] { devices.rename(devices.b, "Edited on B"); });
      devices.now += 60;
      devices.on(devices.a, [&] { devices.a.store->deleteFont(*devices.a.only()); });
    } else {
      const Date lastChange = devices.b.only()->modifiedAt;
      devices.on(devices.b, [&] { devices.b.store->deleteFont(*devices.b.only()); });
      ASSERT_EQ(devices.b.store->pendingDeletions().count(id), 1u);
      EXPECT_GE(devices.b.store->pendingDeletions().at(id), Date{lastChange.secondsSince1970 + 1});
    }
    driveUntilSettled(devices.scheduler);
    for (int round = 0; round < 2; ++round) {
      devices.now += 10;
      devices.refreshBoth();
    }
    for (Device* device : {&devices.a, &devices.b}) {
      if (c.deletedOnBoth) {
        EXPECT_FALSE(device->store->fontWithID(id));
      } else {
        ASSERT_TRUE(device->store->fontWithID(id));
        EXPECT_EQ(device->store->fontWithID(id)->name, "Edited on B");
      }
    }
    EXPECT_EQ(devices.a.heard(), c.heardOnA);
    EXPECT_EQ(devices.b.heard(), c.heardOnB);
    EXPECT_TRUE(devices.b.history.removed.empty() || c.deletedOnBoth);  // B's history of its change stays
  }
}

// A pass keeps a "Before sync replaced it" version, and says so, only when a state changed here
// is replaced: not when the other device's state was made from this one (a hand-over), and, for a
// record without the name of the state it was made from, as before: unless taken from the folder.
TEST(FontStoreSyncTest, APassKeepsAVersionAndSaysSoOnlyWhenItReplacesAChangeMadeHere) {
  struct Case {
    const char* what;
    bool aEditsToo;     // A changes the font too before its pass takes B's later change
    bool stripBasedOn;  // B's record is written as a program before the field wrote it
    std::vector<std::string> keptOnA, heardOnA;
  };
  const std::vector<Case> cases = {
      {"a plain hand-over", false, false, {}, {}},
      {"a real conflict", true, false, {"Edited on A"}, {"replaced, order unknown Edited on B"}},
      {"a hand-over without the field", false, true, {"Alpha"}, {"replaced Edited on B"}},
      {"a real conflict without the field", true, true, {"Edited on A"}, {"replaced, order unknown Edited on B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());

    devices.now += 10;
    devices.rename(devices.b, "Edited on B");
    if (c.stripBasedOn) {
      const fs::path record = devices.sync / "DedirAriza" / (id.string() + ".json");
      auto root = nlohmann::json::parse(syncFileText(record));
      ASSERT_EQ(root["fields"].erase("basedOn"), 1u);
      writeFile(record, root.dump());
    }
    if (c.aEditsToo) {
      devices.now -= 5;  // A's change is older: B's wins
      PixelFontDocument edited = *devices.a.only();
      edited.name = "Edited on A";
      edited.modifiedAt = Date{devices.now};
      devices.a.store->update(edited);
      devices.now += 5;
    }
    devices.pass(devices.a);
    ASSERT_EQ(devices.a.only()->name, "Edited on B");
    EXPECT_EQ(devices.a.noteNames(), c.keptOnA);
    EXPECT_EQ(devices.a.heard(), c.heardOnA);
    EXPECT_LE(devices.a.noticePosts, 1);
    EXPECT_TRUE(devices.b.history.named.empty());
  }
}

// A sync tool brings a record's files one by one: another device's document may sit beside this
// device's own record, sent again, which names this device's state as the one it was made from.
// The document is not of that record's save, so it is no hand-over: the state here is kept as a
// version and told, whichever record the document came with.
TEST(FontStoreSyncTest, ADocumentBesideAnotherSavesRecordReplacesAChangeOnlyWithAVersion) {
  struct Case {
    const char* what;
    bool besideOwnRecord;  // A's record, sent again, is back beside B's document
  };
  const std::vector<Case> cases = {
      {"B's document with its own record", false},
      {"B's document beside A's record sent again", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());
    devices.now += 10;
    devices.rename(devices.a, "Edited on A");
    FontStoreInternals::sync(*devices.a.store).pushFont(*devices.a.only());
    driveUntilSettled(devices.scheduler);
    const std::string recordOfA = syncFileText(devices.recordFile(id));
    devices.now += 10;
    devices.rename(devices.b, "Edited on B");
    if (c.besideOwnRecord) writeFile(devices.recordFile(id), recordOfA);

    devices.pass(devices.a);
    EXPECT_EQ(devices.a.only()->name, "Edited on B");
    EXPECT_EQ(devices.a.noteNames(), std::vector<std::string>{"Edited on A"});
    EXPECT_EQ(devices.a.heard(), std::vector<std::string>{"replaced, order unknown Edited on B"});
  }
}

// A device that finds in the sync folder its own change, sent before it quit, where its file holds
// the same without a count (an older build wrote it meanwhile) has not taken another device's
// state: the change lives nowhere else. When another device's later change takes the folder's
// place (a sync tool keeps one side of a conflict), the change here is kept as a version and told.
TEST(FontStoreSyncTest, AChangeSentFromHereIsNotTakenForAnotherDevicesStateWhenItComesBack) {
  struct Case {
    const char* what;
    bool withoutCount;  // B's file is written again without its count while B is closed
  };
  const std::vector<Case> cases = {
      {"B's file as B saved it", false},
      {"B's file without its count", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());
    devices.now += 10;
    devices.rename(devices.b, "Edited on B");
    devices.b.quit();
    if (c.withoutCount) {
      const fs::path file = devices.b.library / (id.string() + ".json");
      PixelFontDocument document = coding().decode(syncFileText(file), "font.json");
      document.revision = 0;
      writeFile(file, coding().encode(document));
    }
    devices.b.start();
    driveUntilSettled(devices.scheduler);
    ASSERT_EQ(devices.b.only()->name, "Edited on B");
    devices.now += 10;
    devices.rename(devices.a, "Edited on A");  // sent over B's record unseen
    devices.now += 10;
    devices.pass(devices.b);
    EXPECT_EQ(devices.b.only()->name, "Edited on A");
    EXPECT_EQ(devices.b.noteNames(), std::vector<std::string>{"Edited on B"});
    EXPECT_EQ(devices.b.heard(), std::vector<std::string>{"replaced, order unknown Edited on A"});
  }
}

// The sidebar says the next sync makes an emptied sync area again: it does, and fills it.
TEST(FontStoreSyncTest, AnEmptiedSyncFolderIsMadeAgainByTheNextPass) {
  TwoDevices devices(1.7e9);
  const PixelFontDocument created = devices.a.store->createFont("Alpha", 8, 11, 2);
  driveUntilSettled(devices.scheduler);
  devices.refreshBoth();
  fs::remove_all(devices.sync / "DedirAriza");
  devices.pass(devices.a);
  EXPECT_EQ(devices.a.store->cloudSyncStatus(), CloudSyncStatus::available);
  EXPECT_EQ(devices.a.store->cloudSyncDiagnostic(), std::nullopt);
  EXPECT_TRUE(fs::exists(devices.sync / "DedirAriza" / (created.id.string() + ".json")));

  // An upload that finds it gone makes it again on the next try.
  fs::remove_all(devices.sync / "DedirAriza");
  devices.now += 10;
  devices.rename(devices.b, "Renamed on B");
  EXPECT_EQ(devices.b.store->pushFailures().size(), 1u);
  devices.rename(devices.b, "Renamed on B again");
  EXPECT_TRUE(devices.b.store->pushFailures().empty());
  devices.pass(devices.a);
  EXPECT_EQ(devices.a.only()->name, "Renamed on B again");
}

// ---- what a device remembers across a restart

// A deletion made just before quitting, before any pass could send it, goes out after the next
// start naming the state it deleted: the other device's change, which the deleting device never
// saw, survives even when the deletion's date is later than the change (a clock an hour ahead),
// and both devices are told.
TEST(FontStoreSyncTest, AWaitingDeletionKeepsTheStateItDeletesAcrossARestart) {
  struct Case {
    const char* what;
    double aAhead;  // seconds A's clock runs ahead of B's
    std::vector<std::string> heardOnA, heardOnB;
  };
  const std::vector<Case> cases = {
      {"B's change is dated after the deletion", 0, {"brought back Edited on B"}, {}},
      {"A's clock runs an hour ahead", 3600, {"brought back Edited on B"}, {"kept Edited on B"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    devices.a.clockBehind = -c.aAhead;
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());

    devices.now += 60;
    devices.on(devices.a, [&] { devices.a.store->deleteFont(*devices.a.only()); });
    devices.a.quit();  // before the deletion could go
    ASSERT_EQ(syncFileText(devices.recordFile(id)).find("deletedAt"), std::string::npos);
    devices.now += 60;
    devices.rename(devices.b, "Edited on B");
    devices.now += 60;
    devices.startAndPass(devices.a, 2);
    for (Device* device : {&devices.a, &devices.b}) {
      ASSERT_TRUE(device->store->fontWithID(id));
      EXPECT_EQ(device->store->fontWithID(id)->name, "Edited on B");
    }
    EXPECT_TRUE(devices.b.history.removed.empty());  // B's history of its change stays
    EXPECT_EQ(devices.a.heard(), c.heardOnA);
    EXPECT_EQ(devices.b.heard(), c.heardOnB);
  }
}

// A deletion that names no state (from a program before that field), dated after a change made
// here by a clock that runs ahead, does not remove the change: this device knows, also after a
// restart, that the font changed since it last took or sent it.
TEST(FontStoreSyncTest, ADeletionWithoutItsStateRemovesNoChangeMadeHereBeforeOrAfterARestart) {
  for (const bool restart : {false, true}) {
    SCOPED_TRACE(restart ? "B restarted" : "B running");
    TwoDevices devices(1.7e9);
    devices.a.clockBehind = -3600;
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());

    devices.now += 60;
    devices.b.store->setSyncEnabled(false);  // B's change stays here for now
    devices.rename(devices.b, "Changed on B");
    if (restart) {
      devices.b.quit();
      devices.b.start();
      driveUntilSettled(devices.scheduler);
    }
    devices.now += 60;
    devices.on(devices.a, [&] { devices.a.store->deleteFont(*devices.a.only()); });
    driveUntilSettled(devices.scheduler);
    devices.stripBasedOn(id);
    ASSERT_GT(nlohmann::json::parse(syncFileText(devices.recordFile(id)))["fields"]["deletedAt"]["value"].get<double>(),
              devices.b.only()->modifiedAt.secondsSince1970);

    devices.b.store->setSyncEnabled(true);
    driveUntilSettled(devices.scheduler);
    ASSERT_TRUE(devices.b.store->fontWithID(id));
    EXPECT_EQ(devices.b.store->fontWithID(id)->name, "Changed on B");
    EXPECT_TRUE(devices.b.history.removed.empty());
    EXPECT_EQ(devices.b.heard(), std::vector<std::string>{"kept Changed on B"});
    devices.now += 10;
    devices.pass(devices.a);
    ASSERT_TRUE(devices.a.store->fontWithID(id));
    EXPECT_EQ(devices.a.store->fontWithID(id)->name, "Changed on B");
  }
}

// A state taken from the folder and left alone is still known after a restart: the next newer
// copy replaces it without a "Before sync replaced it" version, also from a program that names
// no state it was made from; a state changed here before the restart is kept as one.
TEST(FontStoreSyncTest, AStateTakenBeforeARestartIsReplacedWithoutAVersionUnlessChangedHere) {
  struct Case {
    const char* what;
    bool bChanges;
    std::vector<std::string> keptOnB, heardOnB;
  };
  const std::vector<Case> cases = {
      {"left alone on B", false, {}, {}},
      {"changed on B", true, {"Changed on B"}, {"replaced, order unknown Edited on A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());
    devices.b.store->setSyncEnabled(false);
    devices.now += 10;
    if (c.bChanges) devices.rename(devices.b, "Changed on B");
    devices.b.quit();
    devices.b.start();
    driveUntilSettled(devices.scheduler);

    devices.now += 10;
    devices.rename(devices.a, "Edited on A");
    devices.stripBasedOn(id);
    devices.b.store->setSyncEnabled(true);
    driveUntilSettled(devices.scheduler);
    ASSERT_EQ(devices.b.only()->name, "Edited on A");
    EXPECT_EQ(devices.b.noteNames(), c.keptOnB);
    EXPECT_EQ(devices.b.heard(), c.heardOnB);
  }
}

// A record's document cut short in the sync folder is sent again by a device that holds the state
// the record names whole; a device holding an older state sends nothing over it, and a new device
// takes the font once it is whole.
TEST(FontStoreSyncTest, ADocumentCutShortInTheSyncFolderIsRepairedFromAWholeCopy) {
  TwoDevices devices(1.7e9);
  const PixelFontDocument created = devices.a.store->createFont("Alpha", 8, 11, 2);
  driveUntilSettled(devices.scheduler);
  devices.refreshBoth();
  ASSERT_TRUE(devices.b.only());
  auto cutInHalf = [&] {
    const std::string whole = syncFileText(devices.documentFile(created.id));
    writeFile(devices.documentFile(created.id), whole.substr(0, whole.size() / 2));
    return whole;
  };
  const std::string whole = cutInHalf();
  Device fresh(devices.scheduler, devices.sync, devices.folder.path() / "c");
  driveUntilSettled(devices.scheduler);
  EXPECT_TRUE(fresh.store->fonts().empty());

  devices.now += 10;
  devices.pass(devices.b);  // holds the state the record names
  EXPECT_EQ(syncFileText(devices.documentFile(created.id)), whole);
  devices.pass(devices.a);
  fresh.store->refresh();
  driveUntilSettled(devices.scheduler);
  ASSERT_TRUE(fresh.only());
  EXPECT_EQ(*fresh.only(), created);

  // A's later state cut short: B, which holds only the earlier one, leaves the record alone.
  devices.now += 10;
  devices.rename(devices.a, "Edited on A");
  const Date edited = devices.a.only()->modifiedAt;
  const std::string editedWhole = cutInHalf();
  const std::string editedRecord = syncFileText(devices.recordFile(created.id));
  devices.now += 10;
  devices.pass(devices.b);
  EXPECT_EQ(syncFileText(devices.recordFile(created.id)), editedRecord);
  EXPECT_EQ(devices.b.only()->name, "Alpha");
  devices.pass(devices.a);
  EXPECT_EQ(syncFileText(devices.documentFile(created.id)), editedWhole);
  devices.pass(devices.b);
  EXPECT_EQ(devices.b.only()->name, "Edited on A");
  EXPECT_EQ(devices.b.only()->modifiedAt, edited);
  EXPECT_TRUE(devices.b.history.named.empty());
}

// A record the sync tool has only begun to write cannot be read: the folder may hold a newer state
// of the font there, or its deletion, so a pass sends nothing over it. Unreadable at the next pass
// too, it is damaged, and the font here is sent to take its place.
TEST(FontStoreSyncTest, APassSendsNothingOverARecordItCannotReadUntilItIsUnreadableTwice) {
  TwoDevices devices(1.7e9);
  const Uuid id = devices.shareNewFont();
  ASSERT_TRUE(devices.b.only());
  devices.now += 10;
  devices.a.store->deleteFont(*devices.a.only());
  devices.save();
  devices.pass(devices.a);
  const std::string deletion = syncFileText(devices.recordFile(id));
  ASSERT_NE(deletion.find("deletedAt"), std::string::npos);

  const std::string arriving = deletion.substr(0, deletion.size() / 2);
  writeFile(devices.recordFile(id), arriving);
  devices.now += 10;
  devices.pass(devices.b);
  EXPECT_EQ(syncFileText(devices.recordFile(id)), arriving);
  ASSERT_TRUE(devices.b.only());

  writeFile(devices.recordFile(id), deletion);  // the sync tool's write ends
  devices.now += 10;
  devices.pass(devices.b);
  EXPECT_FALSE(devices.b.only());
  EXPECT_EQ(syncFileText(devices.recordFile(id)), deletion);

  // A record that stays unreadable is damaged: the font of a device that holds it goes up again.
  const Uuid other = devices.shareNewFont();
  writeFile(devices.recordFile(other), "{\"recordType\": \"PixelF");
  devices.now += 10;
  devices.pass(devices.b);
  EXPECT_EQ(syncFileText(devices.recordFile(other)), "{\"recordType\": \"PixelF");
  devices.now += 10;
  devices.pass(devices.b);
  EXPECT_NE(syncFileText(devices.recordFile(other)).find("document"), std::string::npos);
}

// A deletion is dated by the moment it was made, in the sync folder and in the library's own list:
// never by the deleted font's last change, and never before the second after it, also where this
// device's clock runs behind the one that dated that change.
TEST(FontStoreSyncTest, ADeletionIsDatedWhenItWasMadeAndNeverBeforeTheSecondAfterTheLastChange) {
  struct Case {
    const char* what;
    const char* clock;      // this device's clock at the deletion
    const char* deletedAt;  // the deletion's date, everywhere
  };
  const char* lastChange = "2025-03-04T20:44:00Z";
  const std::vector<Case> cases = {
      {"deleted over half an hour after its last change", "2025-03-04T21:20:13Z", "2025-03-04T21:20:13Z"},
      {"deleted by a clock that runs behind the change", "2025-03-04T20:30:00Z", "2025-03-04T20:44:01Z"},
      {"deleted in the second of its last change", "2025-03-04T20:44:00.6Z", "2025-03-04T20:44:01Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Rig rig;
    ScopedClock clock([&] { return *ISO8601::parse(c.clock); });
    const PixelFontDocument doomed = font("Doomed", ISO8601::parse(lastChange)->secondsSince1970);
    rig.putLocal(doomed);
    FontStore& store = rig.openAndSettle();
    store.deleteFont(doomed);
    ASSERT_EQ(store.pendingDeletions().count(doomed.id), 1u);
    EXPECT_EQ(ISO8601::format(store.pendingDeletions().at(doomed.id)), c.deletedAt);
    driveUntilSettled(rig.scheduler);
    ASSERT_TRUE(store.pendingDeletions().empty());
    ASSERT_EQ(rig.database->stored.count(doomed.id.string()), 1u);
    const CloudRecord& record = rig.database->stored.at(doomed.id.string());
    ASSERT_TRUE(record.field<Date>("deletedAt"));
    EXPECT_EQ(ISO8601::format(*record.field<Date>("deletedAt")), c.deletedAt);
    ASSERT_TRUE(record.field<Date>(SyncEngine::basedOnField));
    EXPECT_EQ(ISO8601::format(*record.field<Date>(SyncEngine::basedOnField)), lastChange);  // the state it deleted
    // Once sent, the library's list keeps the deletion under its own date, beside the state it
    // removed.
    const nlohmann::json kept = nlohmann::json::parse(syncFileText(rig.library() / "deletions.json"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].value("deleted", ""), c.deletedAt);
    EXPECT_EQ(kept[0].value("deletedState", ""), lastChange);
  }
}

// Another writer changes a font in one device's library: the tool while the app is closed or
// beside it, an older build or another program that writes no count, a file put back by hand that
// counts fewer changes than the devices have made. Whatever its count and date, its change is
// later than every state that device had seen of the font: it stays, reaches the other device,
// and no "Before sync replaced it" version is kept and nothing is said of a newer copy. A file
// that holds what the folder holds is no change at all: nothing is kept, said or sent.
// A device whose memory of the folder is gone, and whose file a program that does not count wrote
// after the folder's copy changed elsewhere: later by its date alone, its state goes up counted
// past the folder's, and both devices end on it, the other's change kept there as a version. Sent
// without a count, it came after the folder's copy by date and before it by count: among three
// devices, each state then came after another, round in a circle, and the devices sent their
// states over each other for good.
TEST(FontStoreSyncTest, AStateLaterByItsDateAloneGoesUpCountedPastTheFolderCopy) {
  TwoDevices devices(1.7e9);
  const Uuid id = devices.shareNewFont();
  devices.renameInTurns(4);
  const PixelFontDocument shared = *devices.a.only();
  devices.a.quit();
  devices.now += 10;
  devices.rename(devices.b, "Changed on B");
  devices.pass(devices.b);
  const std::int64_t changedOnB = devices.b.only()->revision;
  ASSERT_GT(changedOnB, shared.revision);

  fs::remove(devices.a.library / FontStore::reservedFileName);
  devices.now += 10;
  PixelFontDocument written = shared;
  written.name = "Written without a count";
  written.revision = 0;
  written.modifiedAt = Date{devices.now};
  const fs::path file = devices.a.library / (id.string() + ".json");
  FileIO::writeAtomically(file, coding().encode(written));
  devices.startAndPass(devices.a, 3);

  ASSERT_TRUE(devices.a.only());
  ASSERT_TRUE(devices.b.only());
  EXPECT_EQ(devices.a.only()->name, "Written without a count");
  EXPECT_EQ(*devices.a.only(), *devices.b.only());
  EXPECT_GT(devices.a.only()->revision, changedOnB);
  EXPECT_EQ(coding().decode(syncFileText(file), "f"), *devices.a.only());
  EXPECT_EQ(devices.b.noteNames(), std::vector<std::string>{"Changed on B"});
}

// The same over a copy in the folder that a pass cannot read (cut short): the font here goes up in
// its place, and a state another writer made without a count is counted past what this device had
// seen. Sent uncounted under a clock that runs ahead, it read as later than every counted change
// the other device made meanwhile, and a deletion made of it on this device removed those changes
// there with no version.
TEST(FontStoreSyncTest, AStateWrittenWithoutACountGoesUpCountedOverACopyThatCannotBeRead) {
  TwoDevices devices(1.7e9);
  const Uuid id = devices.shareNewFont();
  devices.renameInTurns(2);
  const PixelFontDocument seen = *devices.b.only();
  const std::int64_t seenOnB = seen.revision;
  devices.b.quit();
  devices.now += 10;
  devices.rename(devices.a, "Edited on A");
  devices.rename(devices.a, "Edited on A again");
  devices.pass(devices.a);
  const std::string whole = syncFileText(devices.documentFile(id));
  writeFile(devices.documentFile(id), whole.substr(0, whole.size() / 2));

  PixelFontDocument written = seen;
  written.name = "Written without a count on B";
  written.revision = 0;
  written.modifiedAt = Date{devices.now + 900};  // B's clock runs ahead
  FileIO::writeAtomically(devices.b.library / (id.string() + ".json"), coding().encode(written));
  devices.b.start();
  driveUntilSettled(devices.scheduler);
  devices.pass(devices.b);
  ASSERT_TRUE(devices.b.only());
  EXPECT_EQ(devices.b.only()->revision, seenOnB + 1);
  EXPECT_EQ(coding().decode(syncFileText(devices.documentFile(id)), "f").revision, seenOnB + 1);

  devices.now += 10;
  devices.b.store->deleteFont(*devices.b.only());
  devices.save();
  devices.pass(devices.b);
  devices.pass(devices.a);
  ASSERT_TRUE(devices.a.only());
  EXPECT_EQ(devices.a.only()->name, "Edited on A again");
}

TEST(FontStoreSyncTest, AChangeAnotherWriterMakesHereIsLaterThanEveryStateSeenWhateverItsCount) {
  struct Case {
    const char* what;
    bool appRuns;                       // A's app runs while the file is written; else it is closed, then started
    std::optional<std::int64_t> count;  // the file's count; none: written without one
    double dated;                       // the file's date, in seconds after the state the devices share
    bool changed;                       // the file holds a change; else what the folder holds
    std::vector<std::string> keptOnA;   // versions A keeps (of the other program's change)
  };
  const std::vector<Case> cases = {
      {"written without a count while the app is closed", false, std::nullopt, 30, true, {}},
      {"written by hand with an old count while the app is closed", false, 3, 30, true, {}},
      {"written without a count by a clock an hour behind while the app is closed", false, std::nullopt, -3600, true, {}},
      {"written with its own count plus one while the app is closed", false, 4, 30, true, {}},
      {"changed by the tool in a file written without a count while the app is closed", false, 1, 30, true, {}},
      {"written without a count while the app runs", true, std::nullopt, 30, true, {}},
      // Counting fewer changes than the state here, it reads as an older state come back: the
      // state here is kept as a version of the other program's change first.
      {"written by hand with an old count while the app runs", true, 3, 30, true, {"Alpha 8"}},
      {"the folder's state written without a count while the app is closed", false, std::nullopt, 30, false, {}},
      {"the folder's state written without a count under an older date while the app is closed", false, std::nullopt, -60, false, {}},
      {"the folder's state written without a count while the app runs", true, std::nullopt, 30, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());
    devices.renameInTurns(8);
    const PixelFontDocument shared = *devices.a.only();
    ASSERT_EQ(*devices.b.only(), shared);
    ASSERT_GE(shared.revision, 8);

    devices.now += 60;
    PixelFontDocument written = shared;
    if (c.changed) written.name = "Changed elsewhere";
    written.revision = c.count.value_or(0);
    written.modifiedAt = Date{shared.modifiedAt.secondsSince1970 + c.dated};
    const fs::path file = devices.a.library / (id.string() + ".json");
    if (!c.appRuns) devices.a.quit();
    FileIO::writeAtomically(file, coding().encode(written));
    if (c.appRuns) {
      FontStoreInternals::saver(*devices.a.store).checkForOutsideChanges();
      devices.save();
    } else {
      devices.a.start();
      driveUntilSettled(devices.scheduler);
    }
    for (int round = 0; round < 2; ++round) {
      devices.now += 10;
      devices.refreshBoth();
    }

    const std::string name = c.changed ? "Changed elsewhere" : shared.name;
    ASSERT_TRUE(devices.a.only());
    ASSERT_TRUE(devices.b.only());
    EXPECT_EQ(devices.a.only()->name, name);
    EXPECT_EQ(devices.b.only()->name, name);
    EXPECT_EQ(*devices.a.only(), *devices.b.only());
    EXPECT_EQ(coding().decode(syncFileText(file), "f"), *devices.a.only());
    if (c.changed)
      EXPECT_GT(devices.a.only()->revision, shared.revision);
    else
      EXPECT_EQ(*devices.a.only(), shared);
    EXPECT_EQ(devices.a.noteNames(), c.keptOnA);
    for (const auto& [document, note] : devices.a.history.named) EXPECT_NE(note, "Before sync replaced it");
    EXPECT_TRUE(devices.b.history.named.empty());
    EXPECT_EQ(devices.a.heard(), std::vector<std::string>{});
    EXPECT_EQ(devices.b.heard(), std::vector<std::string>{});
  }
}

// A copy that replaces a state changed here is called newer only where it was made after that
// state: counted past it by a device that had taken it. A copy of this device's own past comes back
// as one counted higher (a file edited by hand with an old count, copied here while the app was
// closed, counted here only past what this device had seen): nothing tells which came last, and
// the words say so rather than call that past newer.
TEST(FontStoreSyncTest, APassCallsTheCopyThatReplacesAChangeNewerOnlyWhereItWasMadeAfterIt) {
  struct Case {
    const char* what;
    bool ownPastCopiedHere;  // else A sends its change, and B takes it and changes it twice
    bool baseDatedBefore;    // B's record names a state made from dated before A's change
    std::string heardOnA;
  };
  const std::vector<Case> cases = {
      {"a change sent from here, taken and changed on the other device", false, false, "replaced Twice on B"},
      {"a hand edit copied here, whose own past comes back counted higher", true, false, "replaced, order unknown Twice on B"},
      // As where each device counted one older build's file past what it had seen: B's count is
      // higher, but its state is not made from the one here.
      {"a copy counted higher, made from a state dated before the one here", false, true, "replaced, order unknown Twice on B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());
    // A sends a change that B takes, or A sleeps; then B changes the font twice.
    std::string keptOnA = "Sent from A";
    if (c.ownPastCopiedHere) {
      devices.a.quit();
    } else {
      devices.now += 10;
      devices.rename(devices.a, keptOnA);
      devices.pass(devices.a);
      devices.pass(devices.b);
      ASSERT_EQ(devices.b.only()->name, keptOnA);
    }
    for (const char* name : {"Once on B", "Twice on B"}) {
      devices.now += 10;
      devices.rename(devices.b, name);
      devices.pass(devices.b);
    }
    if (c.baseDatedBefore) {
      auto root = nlohmann::json::parse(syncFileText(devices.recordFile(id)));
      root["fields"]["basedOn"]["value"] = devices.a.only()->modifiedAt.secondsSince1970 - 5;
      writeFile(devices.recordFile(id), root.dump());
    }
    if (c.ownPastCopiedHere) {
      // B's file edited by hand, keeping a low count, and copied into A's library before A starts.
      PixelFontDocument byHand = *devices.b.only();
      byHand.name = keptOnA = "Twice on B, then by hand";
      byHand.revision = 1;
      devices.now += 10;
      FileIO::writeAtomically(devices.a.library / (id.string() + ".json"), coding().encode(byHand));
      devices.a.start();
      driveUntilSettled(devices.scheduler);
    }
    devices.now += 10;
    devices.pass(devices.a);
    ASSERT_EQ(devices.a.only()->name, "Twice on B");
    EXPECT_EQ(devices.a.noteNames(), std::vector<std::string>{keptOnA});
    EXPECT_EQ(devices.a.heard(), std::vector<std::string>{c.heardOnA});
  }
}

// A state another writer made here is counted past what this device had seen, but that writer may
// have written over a copy of another device's file: here an older build's change of B's later
// state, copied into A's library while A was closed. B's clock runs an hour ahead, so B's own
// past, sent again, is counted and dated past the state A sent: still it is no newer copy, and
// the words say that which came last cannot be told.
TEST(FontStoreSyncTest, AStateAnotherWriterMadeOverACopyIsNotSaidToBeReplacedByANewerCopy) {
  TwoDevices devices(1.7e9);
  const Uuid id = devices.shareNewFont();
  devices.renameInTurns(2);
  ASSERT_EQ(*devices.a.only(), *devices.b.only());
  devices.a.quit();
  devices.b.clockBehind = -3600;
  const std::string sharedRecord = syncFileText(devices.recordFile(id));
  const std::string sharedDocument = syncFileText(devices.documentFile(id));
  for (const char* name : {"Once on B", "Twice on B", "Thrice on B"}) {
    devices.now += 10;
    devices.on(devices.b, [&] { devices.rename(devices.b, name); });
    devices.pass(devices.b);
  }
  const std::string laterRecord = syncFileText(devices.recordFile(id));
  const std::string laterDocument = syncFileText(devices.documentFile(id));
  // A's file: B's, changed by an older build that keeps no count, under A's clock.
  PixelFontDocument written = *devices.b.only();
  written.name = "Thrice on B, then an older build";
  written.revision = 0;
  written.modifiedAt = Date{devices.now};
  FileIO::writeAtomically(devices.a.library / (id.string() + ".json"), coding().encode(written));
  // The sync tool brings B's writes only after A sent its state.
  writeFile(devices.recordFile(id), sharedRecord);
  writeFile(devices.documentFile(id), sharedDocument);
  devices.a.start();
  driveUntilSettled(devices.scheduler);
  devices.pass(devices.a);
  ASSERT_EQ(coding().decode(syncFileText(devices.documentFile(id)), "f").name, written.name);
  writeFile(devices.recordFile(id), laterRecord);
  writeFile(devices.documentFile(id), laterDocument);
  devices.now += 10;
  devices.pass(devices.a);
  ASSERT_EQ(devices.a.only()->name, "Thrice on B");
  EXPECT_EQ(devices.a.noteNames(), std::vector<std::string>{written.name});
  EXPECT_EQ(devices.a.heard(), std::vector<std::string>{"replaced, order unknown Thrice on B"});
}

// Another device's file copied over this device's while the app holds an edit not yet saved: the
// app merges the two, and the merge is later than both, so the next pass sends it rather than let
// the folder's copy of that file, counted higher than the edit here, replace it.
TEST(FontStoreSyncTest, AMergeWithACopyCountedHigherThanTheEditHereGoesUpOverThatCopy) {
  TwoDevices devices(1.7e9);
  const Uuid id = devices.shareNewFont();
  ASSERT_TRUE(devices.b.only());
  for (const char* name : {"Once on B", "Twice on B", "Thrice on B"}) {
    devices.now += 10;
    devices.rename(devices.b, name);
    devices.pass(devices.b);
  }
  devices.now += 10;
  PixelFontDocument edited = *devices.a.only();
  PixelGrid ink(8, 11);
  ink.setInk(true, 2, 3);
  edited.setGlyph(ink, "A");
  devices.a.store->update(edited);
  ASSERT_LT(devices.a.only()->revision, devices.b.only()->revision);
  FileIO::writeAtomically(devices.a.library / (id.string() + ".json"), syncFileText(devices.b.library / (id.string() + ".json")));
  FontStoreInternals::saver(*devices.a.store).checkForOutsideChanges();
  driveUntilSettled(devices.scheduler);
  devices.save();
  devices.now += 10;
  devices.refreshBoth();
  for (Device* device : {&devices.a, &devices.b}) {
    ASSERT_TRUE(device->only());
    EXPECT_EQ(device->only()->name, "Thrice on B");
    EXPECT_EQ(device->only()->glyphs.count("A"), 1u);
  }
  EXPECT_TRUE(devices.a.history.named.empty());
  EXPECT_EQ(devices.a.heard(), std::vector<std::string>{});
}

// A font deleted here whose file another program writes again (an older build that keeps no count,
// or a disk mounted again that still held it) is a change of the state this device deleted, which it
// saw: it joins the library counted past that state, on disk and in what it sends, whatever the
// writer counted. Left uncounted it was ordered by its date alone, after states counted since, and
// three devices each sent their own state over the others' for good.
TEST(FontStoreSyncTest, AFontWrittenAgainAfterItsDeletionHereIsCountedPastTheStateDeleted) {
  struct Case {
    const char* what;
    bool appRuns;  // B's app runs as the file comes back; else it is closed, then started
    std::optional<std::int64_t> count;  // the writer's count; none: written without one
  };
  const std::vector<Case> cases = {
      {"written without a count while the app runs", true, std::nullopt},
      {"written with an old count while the app runs", true, 2},
      {"written without a count while the app is closed", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    devices.renameInTurns(4);
    const PixelFontDocument shared = *devices.b.only();
    ASSERT_GE(shared.revision, 4);

    devices.now += 60;
    devices.b.store->deleteFont(shared);
    driveUntilSettled(devices.scheduler);
    devices.now += 60;
    PixelFontDocument written = shared;
    written.name = "Written again";
    written.revision = c.count.value_or(0);
    written.modifiedAt = Date{devices.now};
    const fs::path file = devices.b.library / (id.string() + ".json");
    if (!c.appRuns) devices.b.quit();
    FileIO::writeAtomically(file, coding().encode(written));
    if (c.appRuns) {
      FontStoreInternals::saver(*devices.b.store).checkForOutsideChanges();
    } else {
      devices.b.start();
    }
    driveUntilSettled(devices.scheduler);
    devices.pass(devices.b);

    ASSERT_TRUE(devices.b.only());
    EXPECT_EQ(devices.b.only()->name, "Written again");
    EXPECT_GT(devices.b.only()->revision, shared.revision);
    EXPECT_EQ(coding().decode(syncFileText(file), "f"), *devices.b.only());
    EXPECT_EQ(coding().decode(syncFileText(devices.documentFile(id)), "f"), *devices.b.only());
  }
}

// The same when the app was killed as it last sent its own state or took the other device's, at
// any of the file operations between the edit and the memory of it: the folder and the font's file
// may hold the new state while the memory still names the one before. Another program's change
// of the file made before the next start was made from that state, which this device had seen: it
// stays and reaches the other device, with no "Before sync replaced it" version.
TEST(FontStoreSyncTest, AChangeMadeAfterAKillAsAStateWasExchangedIsLaterThanThatState) {
  for (const bool sending : {true, false}) {
    for (long operations = 0; operations <= 8; ++operations) {
      SCOPED_TRACE(std::string(sending ? "A sending its edit" : "A taking B's edit") + ", killed after " + std::to_string(operations) +
                   " file operations");
      TwoDevices devices(1.7e9);
      const Uuid id = devices.shareNewFont();
      ASSERT_TRUE(devices.b.only());
      devices.renameInTurns(4);
      devices.now += 10;
      if (!sending) {
        devices.rename(devices.b, "Last from B");
        devices.pass(devices.b);
      }
      FileIO::stopOperationsAfterForTesting(operations);
      if (sending) {
        devices.rename(devices.a, "Last from A");
      } else {
        devices.pass(devices.a);
        devices.save();
      }
      FileIO::stopOperationsAfterForTesting(0);
      devices.a.quit();
      FileIO::stopOperationsAfterForTesting(-1);

      // An older build writes the file as it found it, with a new name, no count and the date of
      // a clock an hour behind.
      const fs::path file = devices.a.library / (id.string() + ".json");
      PixelFontDocument written = coding().decode(syncFileText(file), "f");
      // Killed before the file held the last state, the change is made beside it (B's state, which A
      // never kept): a conflict, not what this test is about.
      if (written.name == "Alpha 4") continue;
      written.name = "Changed elsewhere";
      written.revision = 0;
      written.modifiedAt = Date{devices.now - 3600};
      FileIO::writeAtomically(file, coding().encode(written));
      devices.startAndPass(devices.a, 2);

      ASSERT_TRUE(devices.a.only());
      ASSERT_TRUE(devices.b.only());
      EXPECT_EQ(devices.a.only()->name, "Changed elsewhere");
      EXPECT_EQ(*devices.a.only(), *devices.b.only());
      for (const auto& [document, note] : devices.a.history.named) EXPECT_NE(note, "Before sync replaced it");
      EXPECT_EQ(devices.a.heard(), std::vector<std::string>{});
    }
  }
}

// A device killed while it takes a font from the folder, after its file holds the font but before
// its memory of the folder took that state as its base, still knows the font as taken: another
// device's deletion of a later state removes it, rather than it being kept over the deletion as a
// change made here and coming back everywhere.
TEST(FontStoreSyncTest, AFontTakenJustBeforeAKillGoesWithAnotherDevicesDeletionOfALaterState) {
  for (long operations = 0; operations <= 8; ++operations) {
    SCOPED_TRACE("B killed after " + std::to_string(operations) + " file operations");
    TwoDevices devices(1.7e9);
    devices.b.quit();
    const Uuid id = devices.a.store->createFont("Alpha", 8, 11, 2).id;
    driveUntilSettled(devices.scheduler);
    FileIO::stopOperationsAfterForTesting(operations);
    devices.b.start();
    driveUntilSettled(devices.scheduler);
    FileIO::stopOperationsAfterForTesting(0);
    devices.b.quit();
    FileIO::stopOperationsAfterForTesting(-1);

    devices.now += 10;
    devices.rename(devices.a, "Changed on A");
    devices.pass(devices.a);
    devices.now += 10;
    devices.a.store->deleteFont(*devices.a.only());
    driveUntilSettled(devices.scheduler);
    devices.startAndPass(devices.b, 2);
    EXPECT_TRUE(devices.a.store->fonts().empty());
    EXPECT_TRUE(devices.b.store->fonts().empty());
    EXPECT_FALSE(fs::exists(devices.b.library / (id.string() + ".json")));
    EXPECT_EQ(devices.b.heard(), std::vector<std::string>{});
  }
}

// A state is sent once it is on disk here. One this device could not save (another program holds
// its file; the library's disk away or read-only), or whose save still waits, is not: the memory of
// what was sent lives beside the fonts, and a state sent without it came back after a restart as
// another device's and was replaced with no version. Once the save goes through, it is sent.
TEST(FontStoreSyncTest, AStateIsSentOnlyOnceItIsSavedHere) {
  for (const bool lockHeld : {true, false}) {
    SCOPED_TRACE(lockHeld ? "another program holds the file" : "a pass before the save's quiet moment");
    TwoDevices devices(1.7e9);
    const Uuid id = devices.shareNewFont();
    ASSERT_TRUE(devices.b.only());
    devices.now += 10;
    {
      std::optional<test_support::LockHolder> holder;
      if (lockHeld) {
        holder.emplace(devices.a.library / (id.string() + ".json"));
        devices.a.store->stopWaitingForLocks();  // the save gives up on the lock at once
        devices.rename(devices.a, "Edited on A");
        ASSERT_TRUE(devices.a.store->saveFailures().contains(id));
      } else {
        PixelFontDocument edited = *devices.a.only();
        edited.name = "Edited on A";
        devices.a.store->update(edited);
        ASSERT_TRUE(devices.a.store->hasPendingSave(id));
      }
      devices.pass(devices.a);
      devices.pass(devices.b);
      EXPECT_EQ(devices.b.only()->name, "Alpha") << "a state not saved on A was sent";
    }
    devices.scheduler.advance(FontStore::lockLookSeconds);
    devices.save();
    ASSERT_TRUE(devices.a.store->saveFailures().empty());
    devices.pass(devices.a);
    devices.pass(devices.b);
    EXPECT_EQ(devices.b.only()->name, "Edited on A");
  }
}

// Keeps the device's sync memory from being written, as a full or read-only disk would: a folder
// stands in its file's place. Removing the returned path lets it be written again.
namespace {
fs::path blockMemory(const Device& device) {
  const fs::path memory = device.library / FontStore::reservedFileName;
  fs::remove(memory);
  fs::create_directories(memory / "in the way");
  return memory;
}
}  // namespace

// Nor is a state sent while the memory beside the fonts cannot record it (a full or read-only disk;
// here a folder in the memory file's place), however many passes try: after a restart the
// folder's copy of a state the memory does not name reads as another device's. It goes once the
// memory can be written.
TEST(FontStoreSyncTest, AStateIsNotSentWhileTheMemoryCannotRecordItWhateverThePasses) {
  TwoDevices devices(1.7e9);
  devices.shareNewFont();
  ASSERT_TRUE(devices.b.only());
  const fs::path memory = blockMemory(devices.a);
  devices.now += 10;
  devices.rename(devices.a, "Edited on A");
  for (int pass = 0; pass < 3; ++pass) {
    devices.now += 10;
    devices.pass(devices.a);
    devices.pass(devices.b);
    EXPECT_EQ(devices.b.only()->name, "Alpha") << "sent at pass " << pass << " with no memory of it on disk";
  }
  fs::remove_all(memory);
  devices.now += 10;
  devices.pass(devices.a);
  devices.pass(devices.b);
  EXPECT_EQ(devices.b.only()->name, "Edited on A");
}

// Nor is another device's state taken here while the memory cannot record it: written to the
// font's file once the disk took it again, with the memory still naming the state before, a change
// made in the file after a kill was counted from that one and lost to the folder's copy. It is
// taken once the memory can be written.
TEST(FontStoreSyncTest, AFolderStateIsNotTakenWhileTheMemoryCannotRecordIt) {
  for (const bool shared : {false, true}) {
    SCOPED_TRACE(shared ? "a later state of a font both hold" : "a font new to this device");
    TwoDevices devices(1.7e9);
    if (shared) {
      devices.shareNewFont();
      ASSERT_TRUE(devices.b.only());
    }
    const fs::path memory = blockMemory(devices.b);
    devices.now += 10;
    if (shared)
      devices.rename(devices.a, "Edited on A");
    else
      devices.a.store->createFont("Edited on A", 8, 11, 2);
    driveUntilSettled(devices.scheduler);
    devices.pass(devices.a);
    for (int pass = 0; pass < 2; ++pass) {
      devices.pass(devices.b);
      EXPECT_TRUE(devices.b.store->fonts().size() == (shared ? 1u : 0u) && (!shared || devices.b.only()->name == "Alpha"))
          << "taken at pass " << pass << " with no memory of it on disk";
    }
    fs::remove_all(memory);
    devices.pass(devices.b);
    ASSERT_TRUE(devices.b.only());
    EXPECT_EQ(devices.b.only()->name, "Edited on A");
    EXPECT_TRUE(devices.b.history.named.empty());
  }
}

// The same for a change another program made to the file that this device takes in over a state
// whose save failed: its count, past the file's, goes to the file before the state goes out. Sent
// first and never written (a full disk, then a kill), that count came back after a restart as
// another device's state and was put over the edits made here since.
TEST(FontStoreSyncTest, AChangeTakenInIsSentOnlyOnceItsCountIsOnDiskHere) {
  TwoDevices devices(1.7e9);
  const Uuid id = devices.shareNewFont();
  devices.now += 10;
  const fs::path file = devices.a.library / (id.string() + ".json");
  PixelGrid ours(8, 11), theirs(8, 11);
  ours.setInk(true, 2, 3);
  theirs.setInk(true, 5, 3);
  std::optional<test_support::LockHolder> holder(file);
  devices.a.store->stopWaitingForLocks();
  PixelFontDocument edited = *devices.a.only();
  edited.setGlyph(ours, "B");
  devices.a.store->update(edited);
  devices.save();
  ASSERT_TRUE(devices.a.store->saveFailures().contains(id));
  // The other program draws B otherwise, counting one past the file, and keeps holding it.
  PixelFontDocument written = coding().decode(syncFileText(file), "f");
  written.setGlyph(theirs, "B");
  written.revision += 1;
  holder.reset();
  FileIO::writeAtomically(file, coding().encode(written));
  holder.emplace(file);
  FontStoreInternals::saver(*devices.a.store).checkForOutsideChanges();
  auto count = [](const fs::path& path) { return fs::exists(path) ? coding().decode(syncFileText(path), "f").revision : -1; };
  do {
    devices.scheduler.advance(0);
    EXPECT_LE(count(devices.documentFile(id)), count(file)) << "a count A's disk did not have was sent";
  } while (devices.scheduler.runNextBackgroundJob());
  devices.pass(devices.a);
  devices.pass(devices.b);
  EXPECT_LE(devices.b.only()->revision, count(file)) << "a count A's disk did not have was sent";
  // Once the file can be written, the state goes.
  holder.reset();
  devices.scheduler.advance(FontStore::lockLookSeconds);
  devices.save();
  devices.refreshBoth();
  EXPECT_EQ(coding().decode(syncFileText(file), "f"), *devices.a.only());
  EXPECT_EQ(devices.b.only()->glyphs.at("B"), theirs);
  EXPECT_EQ(*devices.b.only(), *devices.a.only());
}
