// The sync engine alone, on stand-ins for the store's list, the saver and the loader: how what the
// sync folder holds meets the fonts here, and the fonts a read of the folder lost put back.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "../support/fake_font_list.h"
#include "../support/scratch_folder.h"
#include "../support/settled_work.h"
#include "library/document_file_coding.h"
#include "library/settings.h"
#include "library/sync_engine.h"
#include "library/sync_engine_shared.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// The saves the engine asks for, noted; none fails but those a test lists.
class MergeWrites final : public FontWrites {
 public:
  std::vector<std::string> written;  // the names of the states written
  std::map<Uuid, SaveFailure> failures;
  std::set<Uuid> unsaved;  // fonts whose file does not hold the state in the list

  void persistInBackground(const PixelFontDocument& document) override { written.push_back(document.name); }
  bool cancelPendingSave(const Uuid&) override { return false; }
  void flushPendingSaves() override {}
  const std::map<Uuid, SaveFailure>& saveFailures() const override { return failures; }
  bool hasPendingSave(const Uuid&) const override { return false; }
  bool fileHoldsListState(const Uuid& id) const override { return unsaved.count(id) == 0; }
  bool libraryFolderInPlace() override { return true; }
  void runOnWorker(WorkerJob work, std::function<void()> done) override {
    const std::atomic<bool> closing{false};
    work(closing);
    done();
  }
};

// A loader whose read of the folder a test plays.
class MergeLoad final : public LoadState {
 public:
  std::function<void()> read;
  bool isLoading() const override { return false; }
  void whenLoaded(std::function<void()> then) override { then(); }
  void loadLibrary() override {
    if (read) read();
  }
};

// The sync folder as a folder of its own, standing for the account.
class LegacyFolderAccess final : public CloudAccess {
 public:
  explicit LegacyFolderAccess(fs::path folder) : folder_(std::move(folder)) {}
  bool hasEntitlement() const override { return true; }
  std::optional<fs::path> identity() const override { return folder_; }
  std::shared_ptr<CloudDatabase> openDatabase() override { return nullptr; }

 private:
  fs::path folder_;
};

PixelFontDocument mergeFont(const std::string& name, double date, std::int64_t revision, Uuid id) {
  PixelFontDocument document(name, 8, 11, 2);
  document.id = id;
  document.modifiedAt = Date{date};
  document.revision = revision;
  return document;
}

struct MergeEngine {
  test_support::ScratchFolder folder{"kadrill-sync-merge"};
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  test_support::FakeFontList list;
  MergeWrites writes;
  MergeLoad load;
  SyncEngine sync{list, writes, load, scheduler, settings, DocumentFileCoding::shared(), folder / "library", true};

  MergeEngine() { fs::create_directories(folder / "library"); }

  // The folder's copy of the document, its file beside the records.
  CloudRecord copy(const PixelFontDocument& document) {
    const fs::path asset = folder / (document.id.string() + "-" + std::to_string(assets++) + ".json");
    std::ofstream(asset, std::ios::binary) << DocumentFileCoding::shared().encode(document);
    CloudRecord record{SyncEngine::recordType, document.id.string(), SyncEngine::zoneID(), {}};
    record.fields["modifiedAt"] = document.modifiedAt;
    record.fields["document"] = CloudAsset{asset};
    return record;
  }
  // The folder's deletion of the font, made from the state of that date and count (none: not said).
  static CloudRecord deletion(const Uuid& id, double deletedAt, std::optional<std::pair<double, std::int64_t>> basedOn = {},
                              std::optional<std::uint64_t> fingerprint = std::nullopt) {
    CloudRecord record{SyncEngine::recordType, id.string(), SyncEngine::zoneID(), {}};
    record.fields["deletedAt"] = Date{deletedAt};
    if (basedOn) {
      record.fields[SyncEngine::basedOnField] = Date{basedOn->first};
      record.fields[SyncEngine::basedOnRevisionField] = DeletionsFile::countText(basedOn->second);
    }
    if (fingerprint) record.fields[SyncEngine::basedOnFingerprintField] = DeletionsFile::fingerprintText(*fingerprint);
    return record;
  }
  int assets = 0;
  // The sync memory as a restart would read it.
  SyncMemory memoryOnDisk() const {
    Tombstones tombstones;
    SyncMemory memory;
    DeletionsFile::load(folder / "library", tombstones, memory, [] {});
    return memory;
  }
};

constexpr double mergeDay = 1.7e9;

// Each case: the font here (if any), what the folder holds of it, and what the list holds after
// the merge, the states written here, and the notices.
TEST(SyncMergeTest, WhatTheFolderHoldsMeetsTheFontsHere) {
  const Uuid id = Uuid::random();
  struct Case {
    const char* what;
    std::optional<PixelFontDocument> here;
    std::function<CloudRecord(MergeEngine&)> folder;
    std::vector<std::string> after;
    std::vector<std::string> written;
    std::vector<SyncNotice::Kind> notices;
  };
  const std::vector<Case> cases{
      {"a later copy replaces the font", mergeFont("A", mergeDay, 1, id), [&](MergeEngine& e) { return e.copy(mergeFont("A later", mergeDay + 60, 2, id)); },
       {"A later"}, {"A later"}, {}},
      {"an earlier copy leaves it", mergeFont("A", mergeDay + 60, 2, id), [&](MergeEngine& e) { return e.copy(mergeFont("A earlier", mergeDay, 1, id)); },
       {"A"}, {}, {}},
      {"a font not here joins", std::nullopt, [&](MergeEngine& e) { return e.copy(mergeFont("New", mergeDay, 1, id)); }, {"New"}, {"New"}, {}},
      {"a later deletion removes the font", mergeFont("A", mergeDay, 1, id), [&](MergeEngine&) { return MergeEngine::deletion(id, mergeDay + 60); }, {}, {}, {}},
      {"a deletion of an earlier state keeps a later one", mergeFont("A", mergeDay + 120, 3, id),
       [&](MergeEngine&) { return MergeEngine::deletion(id, mergeDay + 60, std::make_pair(mergeDay, std::int64_t{2})); }, {"A"}, {},
       {SyncNotice::Kind::keptOverDeletion}},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    if (each.here) engine.list.list.push_back(*each.here);
    engine.sync.mergeCloudRecords({each.folder(engine)});
    EXPECT_EQ(engine.list.names(), each.after) << each.what;
    EXPECT_EQ(engine.writes.written, each.written) << each.what;
    std::vector<SyncNotice::Kind> notices;
    for (const SyncNotice& notice : engine.list.notices) notices.push_back(notice.kind);
    EXPECT_EQ(notices, each.notices) << each.what;
  }
}

// A record whose document file is not there (a sync tool that brought the removal of the file of
// a deletion before the record's own change, or an upload's record before its file) stands for a
// state of its date: a pass sends a later state here over it, never one of that date or earlier.
TEST(SyncMergeTest, ARecordWithoutItsDocumentStandsForAStateOfItsDate) {
  const Uuid id = Uuid::random();
  struct Case {
    const char* what;
    double here;  // the date of the state here; the record's is mergeDay
    bool sent;
  };
  const std::vector<Case> cases{{"an earlier state", mergeDay - 60, false}, {"the state of its date", mergeDay, false}, {"a later state", mergeDay + 60, true}};
  for (const Case& each : cases) {
    MergeEngine engine;
    engine.list.list.push_back(mergeFont("Here", each.here, 0, id));
    CloudRecord record = engine.copy(mergeFont("Here", mergeDay, 0, id));
    fs::remove(std::get<CloudAsset>(record.fields["document"]).fileURL);
    const auto states = engine.sync.mergeCloudRecords({record});
    const auto state = states.find(id);
    const bool sent = state == states.end() || engine.sync.localStateComparedWith(engine.list.list[0], state->second) == SyncEngine::StateOrder::later;
    EXPECT_EQ(sent, each.sent) << each.what;
    EXPECT_EQ(engine.list.names(), std::vector<std::string>{"Here"}) << each.what;
  }
}

// A font deleted here whose deletion reached the folder, and whose copy then came again (a device
// that never heard of the deletion sent its copy again, and the sync tool let the later write
// win): as it was deleted, nobody changed it, so the deletion stands and waits to go again;
// changed elsewhere, the font is back, and said to have come back changed.
TEST(SyncMergeTest, AFontDeletedHereThatComesBackChangedIsBackAndToldAndAsDeletedStaysDeleted) {
  const Uuid id = Uuid::random();
  const PixelFontDocument deleted = mergeFont("Deleted", mergeDay, 2, id);
  struct Case {
    const char* what;
    PixelFontDocument back;
    std::vector<std::string> names;
    std::vector<SyncNotice::Kind> notices;
  };
  const std::vector<Case> cases{
      {"as deleted", deleted, {}, {}},
      {"changed elsewhere", mergeFont("Changed", mergeDay + 60, 3, id), {"Changed"}, {SyncNotice::Kind::broughtBack}},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    SyncMemory memory;
    memory.deleted[id] = SyncMemory::Deleted{deleted.modifiedAt, deleted.name, deleted.revision, fingerprintOf(deleted), Date{mergeDay + 30}};
    DeletionsFile::save(engine.folder / "library", {}, memory);
    engine.sync.loadDeletions();
    engine.sync.mergeCloudRecords({engine.copy(each.back)});
    EXPECT_EQ(engine.list.names(), each.names) << each.what;
    std::vector<SyncNotice::Kind> notices;
    for (const SyncNotice& notice : engine.list.notices) notices.push_back(notice.kind);
    EXPECT_EQ(notices, each.notices) << each.what;
    std::map<Uuid, Date> waiting;
    if (each.names.empty()) waiting[id] = Date{mergeDay + 30};
    EXPECT_EQ(engine.sync.pendingDeletions(), waiting) << each.what;
  }
}

// A copy of a state this device took from the folder comes again after the font here, holding
// another of no higher count (another program's file brought an older count back, and it was
// edited since), was sent: the device moved on from that copy, so its state is counted past it
// and sent again, not replaced by it. A copy it never had of that count is another device's, and is taken.
TEST(SyncMergeTest, ACopyThisDeviceMovedOnFromDoesNotReplaceTheStateHere) {
  const Uuid id = Uuid::random();
  const PixelFontDocument had = mergeFont("Had", mergeDay, 4, id);
  struct Case {
    const char* what;
    PixelFontDocument copy;
    bool deletedBetween;  // deleted here, then back from its file
    std::string after;
    std::int64_t count;
  };
  const std::vector<Case> cases{
      {"the copy taken before", had, false, "Edited", 5},
      {"the copy taken before the font was deleted here", had, true, "Edited", 5},
      {"a copy never had", mergeFont("Other", mergeDay, 4, id), false, "Other", 4},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    engine.sync.mergeCloudRecords({engine.copy(had)});
    if (each.deletedBetween) engine.sync.fontRemoved(id, FontRemoval::deletedHere, had);
    const PixelFontDocument edited = mergeFont("Edited", mergeDay + 60, 3, id);
    engine.list.list[0] = edited;
    engine.sync.mergeCloudRecords({engine.copy(edited)});  // sent, and found in the folder
    engine.sync.mergeCloudRecords({engine.copy(each.copy)});
    ASSERT_EQ(engine.list.names(), std::vector<std::string>{each.after}) << each.what;
    EXPECT_EQ(engine.list.list[0].revision, each.count) << each.what;
  }
}

// A deletion that names the state here goes through whatever this device remembers of the folder;
// one that names a state of a higher count removes a state taken from the folder, and keeps one
// made here (the deleting device may never have had it) unless the state named holds just what
// is here.
TEST(SyncMergeTest, ADeletionRemovesTheStateItNamesAndOfAnEarlierCountOnlyOneTakenFromTheFolder) {
  const Uuid id = Uuid::random();
  struct Case {
    const char* what;
    std::optional<PixelFontDocument> taken;  // the state this device last took from the folder
    PixelFontDocument named;                 // the state the deletion names
    std::vector<std::string> after;
  };
  const PixelFontDocument here = mergeFont("Here", mergeDay + 30, 3, id);
  const PixelFontDocument countedPast = mergeFont("Later", mergeDay + 60, 4, id);
  PixelFontDocument hereCountedPast = here;  // what is here, under a later count and date
  hereCountedPast.revision = 4;
  hereCountedPast.modifiedAt = Date{mergeDay + 60};
  const std::vector<Case> cases{
      {"taken from the folder", here, countedPast, {}},
      {"made here", std::nullopt, countedPast, {"Here"}},
      {"named, this device remembering an older state", mergeFont("Older", mergeDay, 2, id), here, {}},
      {"made here, the state named holding just what is here", std::nullopt, hereCountedPast, {}},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    engine.list.list.push_back(mergeFont("Before", mergeDay - 30, 1, id));
    if (each.taken) engine.sync.mergeCloudRecords({engine.copy(*each.taken)});
    engine.list.list[0] = here;
    const auto named = std::make_pair(each.named.modifiedAt.secondsSince1970, each.named.revision);
    engine.sync.mergeCloudRecords({MergeEngine::deletion(id, mergeDay + 90, named, fingerprintOf(each.named))});
    EXPECT_EQ(engine.list.names(), each.after) << each.what;
  }
}

// A state no writer counted, dated before the state a deletion names: one taken from the folder
// goes with the deletion; one this device knows nothing of in the folder (its memory could not be
// written) may be a later change by a writer whose clock is wrong, and stays.
TEST(SyncMergeTest, ADeletionRemovesAStateNotCountedOnlyWhenThisDeviceKnowsItFromTheFolder) {
  const Uuid id = Uuid::random();
  const PixelFontDocument uncounted = mergeFont("Uncounted", mergeDay - 600, 0, id);
  const PixelFontDocument deleted = mergeFont("Deleted", mergeDay, 2, id);
  struct Case {
    const char* what;
    bool taken;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases{
      {"taken from the folder", true, {}},
      {"nothing known of the folder", false, {"Uncounted"}},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    if (each.taken)
      engine.sync.mergeCloudRecords({engine.copy(uncounted)});
    else
      engine.list.list.push_back(uncounted);
    engine.sync.mergeCloudRecords({MergeEngine::deletion(id, mergeDay + 90, std::make_pair(mergeDay, std::int64_t{2}), fingerprintOf(deleted))});
    EXPECT_EQ(engine.list.names(), each.after) << each.what;
  }
}

// A deletion here names the state deleted by a count past the state this device last knew in the
// folder when another writer changed it since without counting: a device holding its own change
// of that count keeps it, whatever the clocks that dated the two.
TEST(SyncMergeTest, ADeletionCountsAStateNotCountedPastWhatThisDeviceKnewOfTheFolder) {
  const Uuid id = Uuid::random();
  const PixelFontDocument known = mergeFont("Known", mergeDay, 2, id);
  const PixelFontDocument uncounted = mergeFont("Uncounted", mergeDay + 600, 0, id);
  struct Case {
    const char* what;
    std::optional<PixelFontDocument> deletedBefore;  // deleted here first, then back from the disk
    PixelFontDocument deleted;
    std::int64_t named;
  };
  const std::vector<Case> cases{
      {"the state taken", std::nullopt, known, 2},
      {"a counted change of it", std::nullopt, mergeFont("Counted", mergeDay + 60, 3, id), 3},
      {"a change not counted", std::nullopt, uncounted, 3},
      {"a change not counted, back after the state taken was deleted", known, uncounted, 3},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    engine.sync.mergeCloudRecords({engine.copy(known)});
    if (each.deletedBefore) {
      engine.list.list.clear();
      engine.sync.fontRemoved(id, FontRemoval::deletedHere, *each.deletedBefore);
    }
    engine.list.list.clear();
    engine.sync.fontRemoved(id, FontRemoval::deletedHere, each.deleted);
    const SyncMemory memory = engine.memoryOnDisk();
    ASSERT_EQ(memory.deleted.count(id), 1u) << each.what;
    EXPECT_EQ(memory.deleted.at(id).revision, each.named) << each.what;
  }
}

// The sync memory on disk names as the folder's state only a state whose file is written here: a
// device killed before its merge is saved would else send its older file up as made from the
// folder's state, and the other device's change in that state would be replaced without a version.
TEST(SyncMergeTest, TheMemoryOnDiskNamesATakenStateOnlyOnceItsFileIsWritten) {
  const Uuid id = Uuid::random();
  const PixelFontDocument before = mergeFont("Before", mergeDay, 1, id);
  const PixelFontDocument later = mergeFont("Later", mergeDay + 60, 2, id);
  struct Case {
    const char* what;
    bool here;         // the font was here, taken from the folder before
    bool written;      // the later state's file is written
    bool flushedLate;  // it is written only when the saves are flushed (at quit), and the memory with them
    std::optional<std::uint64_t> named;
  };
  const std::vector<Case> cases{
      {"a later state not written yet", true, false, false, fingerprintOf(before)},
      {"a later state written", true, true, false, fingerprintOf(later)},
      {"a new font not written yet", false, false, false, std::nullopt},
      {"a new font written", false, true, false, fingerprintOf(later)},
      {"a later state written at quit", true, false, true, fingerprintOf(later)},
  };
  for (const Case& each : cases) {
    MergeEngine engine;
    if (each.here) {
      engine.list.list.push_back(mergeFont("Made here", mergeDay - 60, 1, id));
      engine.sync.mergeCloudRecords({engine.copy(before)});
      engine.sync.saveDeletions();
    }
    if (!each.written) engine.writes.unsaved.insert(id);
    engine.sync.mergeCloudRecords({engine.copy(later)});
    ASSERT_EQ(engine.list.names(), std::vector<std::string>{"Later"}) << each.what;
    engine.sync.saveDeletions();
    if (each.flushedLate) {
      engine.writes.unsaved.clear();
      engine.sync.savesWritten();
    }
    const SyncMemory memory = engine.memoryOnDisk();
    const auto named = memory.baseFingerprints.find(id);
    EXPECT_EQ(named == memory.baseFingerprints.end() ? std::nullopt : std::optional<std::uint64_t>(named->second), each.named) << each.what;
  }
}

// The fonts of the legacy folder join the library by a read of the folder anew; a font whose last
// save failed comes back from memory, and the list tells of it as of any change.
TEST(SyncMergeTest, AFontNotOnDiskIsPutBackAfterTheLegacyFolderIsReadIn) {
  MergeEngine engine;
  const fs::path legacy = SyncEngine::legacyFolder(engine.folder / "sync");
  fs::create_directories(legacy);
  const PixelFontDocument old = mergeFont("Old", mergeDay, 1, Uuid::random());
  std::ofstream(legacy / (old.id.string() + ".json"), std::ios::binary) << DocumentFileCoding::shared().encode(old);
  const PixelFontDocument onDisk = mergeFont("Unsaved", mergeDay, 1, Uuid::random());
  PixelFontDocument edited = onDisk;
  edited.name = "Unsaved edited";
  edited.modifiedAt = Date{mergeDay + 60};
  engine.list.list = {edited};
  engine.writes.failures[edited.id] = SaveFailure{edited.name, "full disk"};
  engine.load.read = [&] { engine.list.reset({old, onDisk}); };
  engine.sync.setCloudAccess(std::make_shared<LegacyFolderAccess>(engine.folder / "sync"));

  bool done = false;
  engine.sync.adoptLegacyFonts([&] { done = true; });
  test_support::driveUntilSettled(engine.scheduler);

  ASSERT_TRUE(done);
  EXPECT_TRUE(fs::exists(engine.folder / "library" / (old.id.string() + ".json")));
  EXPECT_EQ(engine.list.names(), (std::vector<std::string>{"Unsaved edited", "Old"}));
  EXPECT_EQ(engine.list.replaced, std::vector<Uuid>{edited.id});
}

}  // namespace
