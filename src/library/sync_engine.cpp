// The sync engine: one pass (availability, zone, fetch, merge, uploads), the uploads of single
// fonts and deletions, and the adoption of the legacy folder. Every database call runs as
// background work; its answer comes back to the main thread, where all of the engine's state
// lives. Callbacks hold the store weakly: a store that goes ends them, and its engine with it.

#include "library/sync_engine.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <system_error>
#include <utility>

#include "library/font_loader.h"
#include "library/font_saver.h"
#include "library/library_file.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "library/version_history.h"
#include "platform/cloud_messages.h"
#include "platform/cloud_zone_fetch.h"
#include "platform/file_io.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

// A date another device takes as later than `last`: at least one whole second past it, since
// files and records keep whole seconds, and another device's clock may run ahead of this one.
Date atLeastOneSecondAfter(Date date, Date last) {
  const double lastSecond = std::floor(last.secondsSince1970);
  return date.secondsSince1970 > lastSecond ? date : Date{lastSecond + 1};
}

// No database to talk to: no folder chosen, or a build without a container.
class CloudUnavailable : public std::runtime_error {
 public:
  CloudUnavailable() : std::runtime_error("The sync folder is not available.") {}
};

std::string messageFor(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return cloudErrorMessage(failure);
  } catch (...) {
    return "The sync folder reported an unexpected problem.";
  }
}

std::string descriptionOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return describeCloudError(failure);
  } catch (...) {
    return "unknown error";
  }
}

// The sync area was removed from the folder (emptied, or put back from an old copy).
bool isZoneGone(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudError& failure) {
    return failure.code == CloudErrorCode::zoneNotFound || failure.code == CloudErrorCode::userDeletedZone;
  } catch (...) {
    return false;
  }
}

// What the sync memory keeps of a state taken from the folder: a fingerprint of every field, its
// date included. It is the same in every run of one build of the program; another build may give
// another, and then a state taken before is only kept as a version once more than needed.
std::uint64_t fingerprintOf(const PixelFontDocument& document) {
  Hasher hasher;
  document.hash(hasher);
  return hasher.finalize();
}

// One upload's asset file; it goes when the upload has been tried, and at the latest with the
// last callback that holds it (a store that goes mid-upload leaves nothing behind).
struct TemporaryAsset {
  explicit TemporaryAsset(fs::path file) : path(std::move(file)) {}
  ~TemporaryAsset() { remove(); }
  TemporaryAsset(const TemporaryAsset&) = delete;
  TemporaryAsset& operator=(const TemporaryAsset&) = delete;
  void remove() {
    std::error_code ignored;
    fs::remove(path, ignored);
  }
  fs::path path;
};

}  // namespace

// ---- the engine

SyncEngine::SyncEngine(FontList& list, FontSaver& saver, FontLoader& loader, Scheduler& scheduler, Settings& settings,
                       const FontFileCoding& coding, fs::path directory, bool usesCloud)
    : list_(list),
      saver_(saver),
      loader_(loader),
      scheduler_(scheduler),
      settings_(settings),
      coding_(coding),
      directory_(std::move(directory)),
      usesCloud_(usesCloud),
      cloudAccess_(std::make_shared<FolderCloudAccess>(settings, buildCloudContainerIdentifier())) {
  // Anything stored under the key that is not a Boolean counts as on; nothing is written back.
  syncEnabled_ = settings_.boolValue(SettingsKey::cloudSyncEnabled, true);
}

SyncEngine::~SyncEngine() {
  if (syncMemoryUnwritten_) saveDeletions();
}

void SyncEngine::fontRemoved(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& last) {
  takenFromFolder_.erase(id);
  folderSeconds_.erase(id);
  if (reason == FontRemoval::deletedElsewhere) {
    syncMemory_.forgetState(id);
    rememberSyncState();
    return;
  }
  if (reason != FontRemoval::deletedHere || !last || !usesCloud_) return;
  const PixelFontDocument& deleted = *last;
  // Other devices keep a font changed after its deletion: a clock behind the one that dated the
  // last change would date the deletion before it, and the font would come back everywhere.
  const Date deletedAt = atLeastOneSecondAfter(Clock::stamp(), deleted.modifiedAt);
  pendingDeletions_[id] = deletedAt;
  rememberDeletion(deleted, deletedAt);
  list_.changed(StoreState::pendingDeletions);
  saveDeletions();
  const auto self = lifetime_.guard();
  scheduler_.post([self, this, id] {
    if (!self) return;
    if (pushTombstone_)
      pushTombstone_(id);
    else
      pushTombstone(id);
  });
}

bool SyncEngine::dropPushFailure(const Uuid& id) { return pushFailures_.erase(id) != 0; }

void SyncEngine::startConstructionTask() {
  // The adoption runs whatever the switch says; the pass consults the switch itself.
  // Construction does not wait: the task runs once the event loop turns, after the
  // application has set the hooks.
  const auto self = lifetime_.guard();
  scheduler_.post([self, this] {
    if (!self) return;
    auto thenRefresh = [self, this] {
      if (self) refresh();
    };
    if (legacyAdoption_)
      legacyAdoption_(thenRefresh);
    else
      adoptLegacyFonts(thenRefresh);
  });
}

void SyncEngine::setCloudSyncStatus(CloudSyncStatus status) {
  if (status == cloudSyncStatus_) return;
  cloudSyncStatus_ = status;
  list_.changed(StoreState::cloudSyncStatus);
}

void SyncEngine::setCloudSyncDiagnostic(std::optional<std::string> diagnostic) {
  if (diagnostic == cloudSyncDiagnostic_) return;
  cloudSyncDiagnostic_ = std::move(diagnostic);
  list_.changed(StoreState::cloudSyncDiagnostic);
}

void SyncEngine::setPushFailure(const Uuid& id, std::optional<PushFailure> failure) {
  if (failure)
    pushFailures_[id] = std::move(*failure);
  else
    pushFailures_.erase(id);
  list_.changed(StoreState::pushFailures);
}

void SyncEngine::setSyncEnabled(bool enabled) {
  if (enabled == syncEnabled_) return;
  syncEnabled_ = enabled;
  list_.changed(StoreState::syncEnabled);
  settings_.setBool(SettingsKey::cloudSyncEnabled, enabled);
  if (enabled) {
    // The status stays as it is until the pass begins.
    const auto self = lifetime_.guard();
    scheduler_.post([self, this] {
      if (self) refresh();
    });
    return;
  }
  // A running pass goes on, tombstones stay and local saving is untouched.
  setCloudSyncStatus(CloudSyncStatus::off);
  setCloudSyncDiagnostic(std::nullopt);
  pushFailures_.clear();
  list_.changed(StoreState::pushFailures);
}

void SyncEngine::refresh(std::function<void()> done) {
  if (loader_.isLoading()) {
    // A pass compares with the whole library: it starts once the first load is done.
    const auto self = lifetime_.guard();
    loader_.whenLoaded([self, this, done = std::move(done)]() mutable {
      if (self) refresh(std::move(done));
    });
    return;
  }
  if (done) refreshWaiters_.push_back(std::move(done));
  // Everything runs on the main thread, so between this test and the flag below no second
  // caller can start a pass of its own: every caller meanwhile joins this one.
  if (refreshing_) return;
  refreshing_ = true;
  const std::uint64_t pass = ++refreshPasses_;
  list_.changed(StoreState::refreshTask);
  const auto self = lifetime_.guard();
  // A pass that reports its end twice must not end a later pass.
  auto finished = [self, this, pass] {
    if (!self || !refreshing_ || refreshPasses_ != pass) return;
    refreshing_ = false;
    list_.changed(StoreState::refreshTask);
    std::vector<std::function<void()>> waiters;
    waiters.swap(refreshWaiters_);
    for (auto& waiter : waiters) waiter();
  };
  scheduler_.post([self, this, finished, pass] {
    // A pass left behind before it began (the sync folder changed) never begins.
    if (!self || refreshPasses_ != pass) return;
    if (syncPass_)
      syncPass_(finished);
    else
      performRefresh(finished);
  });
}

void SyncEngine::loadDeletions() {
  DeletionsFile::load(directory_, pendingDeletions_, syncMemory_, [this] { list_.changed(StoreState::pendingDeletions); });
}

void SyncEngine::saveDeletions() {
  DeletionsFile::save(directory_, pendingDeletions_, syncMemory_);
  syncMemoryUnwritten_ = false;
}

void SyncEngine::startUpload(const PixelFontDocument& document) {
  const auto self = lifetime_.guard();
  scheduler_.post([self, this, document] {
    if (!self) return;
    if (upload_)
      upload_(document);
    else
      pushFont(document);
  });
}

// ---- shared pieces

const CloudZoneID& SyncEngine::zoneID() {
  static const CloudZoneID zone{"DedirAriza"};
  return zone;
}

fs::path SyncEngine::legacyFolder(const fs::path& syncFolder) { return syncFolder / "Drive" / "Documents" / "TindleFonts"; }

std::shared_ptr<CloudDatabase> SyncEngine::container() {
  if (!containerResolved_) {
    containerResolved_ = true;
    if (usesCloud_ && cloudAccess_->identity() && cloudAccess_->hasEntitlement()) resolvedContainer_ = cloudAccess_->openDatabase();
  }
  return resolvedContainer_;
}

void SyncEngine::syncFolderChanged() {
  containerResolved_ = false;
  resolvedContainer_.reset();
  zoneReady_ = false;
  ++syncFolderChanges_;
  // A pass under way was asked of the old folder: it is left behind (its later answers are
  // dropped), and whoever waited for it hears when the fresh pass ends.
  const bool passUnderWay = refreshing_;
  livePass_ = 0;
  refreshing_ = false;
  if ((usesCloud_ && syncEnabled_) || passUnderWay) refresh();
}

void SyncEngine::sortFontsByDate() {
  list_.arrange([](std::vector<PixelFontDocument>& fonts) {
    std::stable_sort(fonts.begin(), fonts.end(),
                     [](const PixelFontDocument& a, const PixelFontDocument& b) { return a.modifiedAt > b.modifiedAt; });
    return true;
  });
}

// ---- one pass

void SyncEngine::setOutcome(CloudSyncStatus status, std::optional<std::string> diagnostic) {
  // The status first, then the diagnostic.
  setCloudSyncStatus(status);
  setCloudSyncDiagnostic(std::move(diagnostic));
}

void SyncEngine::refreshTimedOut() {
  if (cloudSyncStatus_ == CloudSyncStatus::checking) setOutcome(CloudSyncStatus::unavailable, "The sync folder is not responding.");
}

void SyncEngine::performRefresh(std::function<void()> done) {
  const std::uint64_t pass = ++passSerial_;
  livePass_ = pass;
  setCloudSyncStatus(CloudSyncStatus::checking);
  const auto self = lifetime_.guard();
  Scheduler* scheduler = &scheduler_;
  // Whichever comes first, the pass's end or its timeout, reports the end; the other finds the
  // pass no longer live and does nothing.
  auto reportEnd = std::make_shared<std::function<void()>>(std::move(done));
  auto finish = [reportEnd] {
    if (auto report = std::exchange(*reportEnd, {})) report();
  };
  // A pass that never answers would keep every later refresh joined to it, so the retry the
  // screens offer would do nothing: at the timeout the store gives the pass up instead.
  const Scheduler::TimerId timeout = scheduler_.postAfter(refreshTimeoutSeconds, [self, this, pass, finish] {
    if (!self || !isLivePass(pass)) return;
    refreshTimedOut();
    livePass_ = 0;
    finish();
  });
  auto end = [self, this, scheduler, timeout, pass, finish] {
    scheduler->cancel(timeout);
    if (self && !isLivePass(pass)) return;  // given up: its outcome no longer counts
    if (self) livePass_ = 0;
    // The switch may have gone off while the pass waited: what the pass found out then no
    // longer counts, and the screens keep showing off.
    if (self && !syncEnabled_ && cloudSyncStatus_ != CloudSyncStatus::off) setOutcome(CloudSyncStatus::off, std::nullopt);
    finish();
  };
  checkAvailability(pass, std::move(end));
}

void SyncEngine::checkAvailability(std::uint64_t pass, std::function<void()> end) {
  if (!syncEnabled_) {
    setOutcome(CloudSyncStatus::off, "Sync is turned off in Settings.");
    end();
    return;
  }
  auto database = container();
  if (!database) {
    std::string diagnostic;
    if (!cloudAccess_->identity())
      diagnostic = "No sync folder — syncing is off.";
    else if (cloudAccess_->hasEntitlement())
      diagnostic = "The sync folder is not set up on this device.";
    else
      diagnostic = "This build has no sync folder entitlement — syncing is off.";
    setOutcome(CloudSyncStatus::off, std::move(diagnostic));
    end();
    return;
  }
  const auto self = lifetime_.guard();
  scheduler_.runInBackground(
      lifetime_, [database] { return database->accountStatus(); },
      [self, this, pass, end = std::move(end)](BackgroundResult<CloudAccountStatus> status) {
        if (!self || !isLivePass(pass)) return end();
        if (status.failure()) {
          setOutcome(CloudSyncStatus::unavailable, "The sync folder could not be reached: " + messageFor(status.failure()));
          return end();
        }
        switch (*status) {
          case CloudAccountStatus::available:
            // The pass writes the library's files: never into the folder under its disk's mount
            // point while the disk is away.
            if (!saver_.libraryFolderInPlace()) {
              setOutcome(CloudSyncStatus::unavailable, folderGoneSyncDiagnostic);
              break;
            }
            return continuePass(pass, end);
          case CloudAccountStatus::restricted:
            setOutcome(CloudSyncStatus::off, "The sync folder is restricted on this device — syncing is off.");
            break;
          case CloudAccountStatus::noAccount:
            setOutcome(CloudSyncStatus::off, "No sync folder — syncing is off.");
            break;
          default:
            setOutcome(CloudSyncStatus::unavailable, "The sync folder is not available right now.");
            break;
        }
        end();
      });
}

void SyncEngine::continuePass(std::uint64_t pass, std::function<void()> end, bool zoneRemade) {
  const auto self = lifetime_.guard();
  ensureZoneExists([self, this, pass, end, zoneRemade](std::exception_ptr error) {
    if (!self || !isLivePass(pass)) return end();
    if (error) {
      setOutcome(CloudSyncStatus::unavailable, "The sync folder rejected the sync area: " + messageFor(error));
      return end();
    }
    fetchAllCloudRecords([self, this, pass, end, zoneRemade](std::vector<CloudRecord> records, std::exception_ptr error) {
      if (!self || !isLivePass(pass)) return end();
      if (error && isZoneGone(error) && !zoneRemade) {
        // The sync area is gone from the folder: this pass makes it again, as the sentence for
        // the error promises, and the uploads then fill it.
        zoneReady_ = false;
        return continuePass(pass, end, true);
      }
      if (error) {
        setOutcome(CloudSyncStatus::unavailable, "The sync folder could not be read: " + messageFor(error));
        return end();
      }
      mergeAndPush(pass, std::move(records), end);
    });
  });
}

// What one record of the sync area holds, as the merge reads it.
struct SyncEngine::FetchedRecord {
  enum class Content : std::uint8_t {
    tombstone,
    noDocument,   // no asset, or its file could not be read
    newerFormat,  // a newer program's document, not decoded
    undecodable,
    damaged,    // does not decode, and its file is not what its record says
    otherFont,  // a document that names another font
    document,
  };
  Uuid id;
  std::string name;
  Content content = Content::noDocument;
  std::optional<Date> deletedAt;
  std::optional<Date> recordDate;  // the record's own modifiedAt
  std::optional<FolderState> basedOn;
  std::shared_ptr<const PixelFontDocument> document;
  std::uint64_t fingerprint = 0;  // of the document
};

void SyncEngine::mergeAndPush(std::uint64_t pass, std::vector<CloudRecord> records, std::function<void()> end) {
  // The documents are read and decoded in the background, and only those whose bytes changed
  // since the last pass: a quiet pass costs the main thread next to nothing, whatever the size
  // of the fonts in the folder.
  struct Read {
    std::vector<FetchedRecord> records;
    std::shared_ptr<RecordCache> cache;
  };
  const auto self = lifetime_.guard();
  scheduler_.runInBackground(
      lifetime_,
      [records = std::move(records), coding = &coding_, previous = recordCache_] {
        Read read{{}, std::make_shared<RecordCache>()};
        read.records = readFetchedRecords(records, *coding, previous.get(), *read.cache);
        return read;
      },
      [self, this, pass, end](BackgroundResult<Read> read) {
        if (!isLivePass(pass)) return end();
        // A read that failed in a way of its own is a failed pass: nothing is merged or sent.
        if (!read) {
          setOutcome(CloudSyncStatus::unavailable, "The sync folder could not be read: " + messageFor(read.failure()));
          return end();
        }
        recordCache_ = std::move(read->cache);
        auto cloudStates = mergeFetchedRecords(read->records);
        pushLocalChanges(std::move(cloudStates), [self, this, pass, end] {
          if (self && isLivePass(pass)) setOutcome(CloudSyncStatus::available, std::nullopt);
          end();
        });
      });
}

void SyncEngine::ensureZoneExists(std::function<void(std::exception_ptr)> done) {
  if (zoneReady_) return done(nullptr);
  auto database = container();
  if (!database) return done(std::make_exception_ptr(CloudUnavailable()));
  zoneWaiters_.push_back(std::move(done));
  if (zoneWaiters_.size() > 1) return;  // a save is under way; its answer serves every caller
  const auto self = lifetime_.guard();
  scheduler_.runInBackground(
      lifetime_,
      [database] {
        database->saveZone(zoneID());
        return true;
      },
      [self, this, folderChanges = syncFolderChanges_](BackgroundResult<bool> saved) {
        if (!self) return;
        std::vector<std::function<void(std::exception_ptr)>> waiters;
        waiters.swap(zoneWaiters_);
        if (syncFolderChanges_ != folderChanges) {
          // An answer about a folder no longer chosen: every caller asks the chosen one.
          for (auto& waiter : waiters) ensureZoneExists(std::move(waiter));
          return;
        }
        if (!saved.failure()) zoneReady_ = true;
        for (auto& waiter : waiters) waiter(saved.failure());
      });
}

void SyncEngine::fetchAllCloudRecords(std::function<void(std::vector<CloudRecord>, std::exception_ptr)> done) {
  auto database = container();
  if (!database) return done({}, std::make_exception_ptr(CloudUnavailable()));
  scheduler_.runInBackground(
      lifetime_, [database] { return fetchZoneChanges(*database, zoneID()).records; },
      [done = std::move(done)](BackgroundResult<std::vector<CloudRecord>> fetched) {
        if (fetched.failure()) return done({}, fetched.failure());
        done(std::move(*fetched), nullptr);
      });
}

// ---- the merge

struct SyncEngine::RecordCache {
  struct Entry {
    std::size_t size = 0;
    std::size_t hash = 0;
    FetchedRecord::Content content = FetchedRecord::Content::noDocument;
    std::shared_ptr<const PixelFontDocument> document;
    std::uint64_t fingerprint = 0;
  };
  std::map<std::string, Entry> documents;  // by record name
};

std::vector<SyncEngine::FetchedRecord> SyncEngine::readFetchedRecords(const std::vector<CloudRecord>& records, const FontFileCoding& coding,
                                                                      const RecordCache* previous, RecordCache& next) {
  using Content = FetchedRecord::Content;
  std::vector<FetchedRecord> fetched;
  fetched.reserve(records.size());
  for (const CloudRecord& record : records) {
    if (record.recordType != recordType) continue;
    const auto id = Uuid::parse(record.recordName);
    if (!id || record.recordName.size() != 36) continue;
    FetchedRecord item;
    item.id = *id;
    item.name = record.recordName;
    if (const Date* basedOn = record.field<Date>(basedOnField)) {
      item.basedOn = FolderState{*basedOn, std::nullopt, std::nullopt};
      if (const std::string* revision = record.field<std::string>(basedOnRevisionField))
        item.basedOn->revision = DeletionsFile::countFromText(*revision);
      if (const std::string* fingerprint = record.field<std::string>(basedOnFingerprintField))
        item.basedOn->fingerprint = DeletionsFile::fingerprintFromText(*fingerprint);
    }
    if (const Date* deletedAt = record.field<Date>("deletedAt")) {
      item.content = Content::tombstone;
      item.deletedAt = *deletedAt;
      fetched.push_back(std::move(item));
      continue;
    }
    if (const Date* recordDate = record.field<Date>("modifiedAt")) item.recordDate = *recordDate;
    const CloudAsset* asset = record.field<CloudAsset>("document");
    std::string bytes;
    try {
      if (!asset || asset->fileURL.empty()) throw std::runtime_error("no document");
      bytes = FileIO::readFile(asset->fileURL);
    } catch (const std::exception&) {
      fetched.push_back(std::move(item));  // noDocument
      continue;
    }
    RecordCache::Entry entry{bytes.size(), std::hash<std::string_view>()(bytes), Content::noDocument, nullptr, 0};
    const RecordCache::Entry* known = nullptr;
    if (previous) {
      auto found = previous->documents.find(record.recordName);
      if (found != previous->documents.end() && found->second.size == entry.size && found->second.hash == entry.hash)
        known = &found->second;
    }
    if (known) {
      entry = *known;
    } else if (coding.isNewerFormat(bytes)) {
      entry.content = Content::newerFormat;
    } else {
      try {
        auto decoded = std::make_shared<const PixelFontDocument>(coding.decode(bytes, record.recordName + ".json"));
        entry.content = decoded->id == *id ? Content::document : Content::otherFont;
        if (entry.content == Content::document) {
          entry.fingerprint = fingerprintOf(*decoded);
          entry.document = std::move(decoded);
        }
      } catch (const std::exception&) {
        entry.content = Content::undecodable;
      }
    }
    item.content = entry.content;
    // A file cut short does not decode; whether it is damaged or a document that never decoded,
    // the record's own account of the file tells.
    if (item.content == Content::undecodable && asset->damaged) item.content = Content::damaged;
    // A whole document left from another save than the record's (a sync tool that brought the
    // one file and not yet the other) is a state of the font, but not the one the record says it
    // was made from: taken for a hand-over from that state, it would replace a change made here
    // without a version.
    if (item.content == Content::document && asset->damaged) item.basedOn.reset();
    item.document = entry.document;
    item.fingerprint = entry.fingerprint;
    next.documents.insert_or_assign(record.recordName, std::move(entry));
    fetched.push_back(std::move(item));
  }
  return fetched;
}

bool SyncEngine::replacingLosesNothing(const PixelFontDocument& local, const std::optional<FolderState>& basedOn) const {
  // The other device made its state from this one: a hand-over, not a conflict.
  if (basedOn && localStateComparedWith(local, *basedOn) == StateOrder::same) return true;
  // A state this device took from the folder and did not change lives on where it came from.
  // Any other may be lost: an edit not yet sent, and also one sent already, since a sync engine
  // that met two devices' edits keeps one device's files and only renames the other's aside,
  // where nobody reads them.
  if (auto taken = takenFromFolder_.find(local.id); taken != takenFromFolder_.end())
    return DocumentDifference::between(taken->second, local).empty();
  // Taken in an earlier run: its fingerprint tells.
  auto taken = syncMemory_.taken.find(local.id);
  return taken != syncMemory_.taken.end() && taken->second == fingerprintOf(local);
}

bool SyncEngine::deletionRemoves(const PixelFontDocument& local, Date deletedAt, const std::optional<FolderState>& basedOn) const {
  // Changed here since this device last took or sent it: the deleting device never saw the
  // change, and a change wins over a deletion.
  if (auto base = syncMemory_.bases.find(local.id); base != syncMemory_.bases.end() && base->second != local.modifiedAt) return false;
  if (auto base = syncMemory_.baseFingerprints.find(local.id);
      base != syncMemory_.baseFingerprints.end() && base->second != fingerprintOf(local))
    return false;
  // The deletion names the state it removed: a later state here is one the deleting device
  // never saw (it may have been sent, then lost to the deletion in the sync engine's conflict),
  // and so is one made beside it from the same state.
  if (basedOn && basedOn->fingerprint && basedOn->revision.value_or(0) > 0 && local.revision > 0)
    return *basedOn->fingerprint == fingerprintOf(local) || local.revision < *basedOn->revision;
  const StateOrder order = localStateComparedWith(local, basedOn ? *basedOn : FolderState{deletedAt, std::nullopt, std::nullopt});
  return order == StateOrder::earlier || order == StateOrder::same;
}

void SyncEngine::notify(SyncNotice::Kind kind, const PixelFontDocument& font) { notices_.push_back(SyncNotice{kind, font.id, font.name}); }

void SyncEngine::rememberSyncState() {
  syncMemoryUnwritten_ = true;
  if (syncMemoryWritePosted_) return;
  syncMemoryWritePosted_ = true;
  // Once the work under way is done: a pass changes it for many fonts at once. A power cut may
  // lose this write (what it forgets makes the next pass keep a state it could have replaced, never
  // drop one), so it does not wait for the disk; a change of the tombstones writes it for good.
  const auto self = lifetime_.guard();
  scheduler_.post([self, this] {
    if (!self) return;
    syncMemoryWritePosted_ = false;
    if (!syncMemoryUnwritten_) return;
    if (DeletionsFile::save(directory_, pendingDeletions_, syncMemory_, false)) syncMemoryUnwritten_ = false;
  });
}

void SyncEngine::rememberDeletion(const PixelFontDocument& deleted, Date at) {
  takenFromFolder_.erase(deleted.id);
  syncMemory_.forgetState(deleted.id);
  syncMemory_.deleted.insert_or_assign(deleted.id,
                                       SyncMemory::Deleted{deleted.modifiedAt, deleted.name, deleted.revision, fingerprintOf(deleted), at});
  rememberSyncState();
}

void SyncEngine::countPastWhatWasSeen(std::size_t index) {
  const PixelFontDocument& local = list_.fonts()[index];
  const auto base = syncMemory_.baseFingerprints.find(local.id);
  const auto counted = syncMemory_.baseRevisions.find(local.id);
  const auto date = syncMemory_.bases.find(local.id);
  if (base == syncMemory_.baseFingerprints.end() || counted == syncMemory_.baseRevisions.end() || date == syncMemory_.bases.end()) return;
  if (local.revision > counted->second || base->second == fingerprintOf(local)) return;
  // Counted one past that state, and dated by its writer unless that date is before it.
  PixelFontDocument lifted = local;
  lifted.stampAsChangeOf(counted->second, date->second, local.modifiedAt);
  list_.replace(index, lifted);
  saver_.persistInBackground(lifted);
}

void SyncEngine::rememberBase(const Uuid& id, Date date, std::int64_t revision, std::uint64_t fingerprint) {
  const bool same = syncMemory_.bases.count(id) != 0 && syncMemory_.bases[id] == date && syncMemory_.baseFingerprints.count(id) != 0 &&
                    syncMemory_.baseFingerprints[id] == fingerprint;
  if (same) return;
  syncMemory_.bases.insert_or_assign(id, date);
  if (revision > 0)
    syncMemory_.baseRevisions.insert_or_assign(id, revision);
  else
    syncMemory_.baseRevisions.erase(id);
  syncMemory_.baseFingerprints.insert_or_assign(id, fingerprint);
  rememberSyncState();
}

void SyncEngine::recordDeletionFailure(const Uuid& id, const std::string& message) {
  // Only while the deletion still waits: a font that came back meanwhile is no deletion.
  if (pendingDeletions_.count(id) == 0 || list_.indexOf(id)) return;
  auto deleted = syncMemory_.deleted.find(id);
  const std::string name = deleted != syncMemory_.deleted.end() && !deleted->second.name.empty() ? deleted->second.name : "Deleted font";
  setPushFailure(id, PushFailure{name, "The deletion did not reach the sync folder. " + message});
}

std::map<Uuid, SyncEngine::FolderState> SyncEngine::mergeCloudRecords(const std::vector<CloudRecord>& records) {
  RecordCache next;
  const auto fetched = readFetchedRecords(records, coding_, recordCache_.get(), next);
  recordCache_ = std::make_shared<const RecordCache>(std::move(next));
  return mergeFetchedRecords(fetched);
}

std::map<Uuid, SyncEngine::FolderState> SyncEngine::mergeFetchedRecords(const std::vector<FetchedRecord>& records) {
  using Content = FetchedRecord::Content;
  std::map<Uuid, FolderState> cloudDates;
  bool changed = false;
  notices_.clear();
  // The state the folder holds of a font, as this device knows it now.
  auto setBase = [this](const FetchedRecord& record) {
    rememberBase(record.id, record.document->modifiedAt, record.document->revision, record.fingerprint);
  };
  auto take = [this, &setBase](const FetchedRecord& record) {
    takenFromFolder_.insert_or_assign(record.id, *record.document);
    noteFolderState(*record.document);
    syncMemory_.taken.insert_or_assign(record.id, record.fingerprint);
    setBase(record);
  };
  for (const FetchedRecord& record : records) {
    const Uuid& id = record.id;
    auto index = list_.indexOf(id);

    if (record.content == Content::tombstone) {
      const Date deletedAt = *record.deletedAt;
      // A deletion counts one past the state it removed.
      std::optional<std::int64_t> deletion;
      if (record.basedOn && record.basedOn->revision.value_or(0) > 0) deletion = *record.basedOn->revision + 1;
      cloudDates[id] = FolderState{deletedAt, deletion, std::nullopt};
      if (!index) continue;
      if (deletionRemoves(list_.fonts()[*index], deletedAt, record.basedOn)) {
        list_.remove(id, FontRemoval::deletedElsewhere);
        changed = true;
        continue;
      }
      if (pendingDeletions_.erase(id) != 0) {
        list_.changed(StoreState::pendingDeletions);
        saveDeletions();
      }
      // The font stays and goes up again over the deletion, whatever the dates and counts say.
      if (localStateComparedWith(list_.fonts()[*index], cloudDates[id]) != StateOrder::later) cloudDates.erase(id);
      if (auto told = toldKeptOverDeletion_.find(id); told == toldKeptOverDeletion_.end() || told->second != deletedAt) {
        toldKeptOverDeletion_.insert_or_assign(id, deletedAt);
        notify(SyncNotice::Kind::keptOverDeletion, list_.fonts()[*index]);
      }
      continue;
    }

    // A newer program's font: decoding it would drop what this program does not know, and the
    // upload would then send the poorer copy over it. The local font stays as it is, and is not
    // sent up either unless it is changed here later.
    if (record.content == Content::newerFormat) {
      if (record.recordDate)
        cloudDates[id] = FolderState{*record.recordDate, std::nullopt, std::nullopt};
      else if (index)
        cloudDates[id] = FolderState{list_.fonts()[*index].modifiedAt, std::nullopt, std::nullopt};
      continue;
    }
    if (record.content == Content::undecodable && record.recordDate)
      cloudDates[id] = FolderState{*record.recordDate, std::nullopt, std::nullopt};
    // Cut short, or left from another save: a device that holds the state the record names whole,
    // or a later one, sends it again; an older state is not sent over it.
    if (record.content == Content::damaged && record.recordDate && !(index && list_.fonts()[*index].modifiedAt >= *record.recordDate))
      cloudDates[id] = FolderState{*record.recordDate, std::nullopt, std::nullopt};
    // A document that names another font would replace that font without its date being looked
    // at; the record is not trusted, and the local font is sent up over it.
    if (record.content != Content::document) continue;
    const PixelFontDocument& decoded = *record.document;
    cloudDates[id] = FolderState{decoded.modifiedAt, decoded.revision, std::nullopt};

    if (!index) {
      // Deleted here, and the sync folder not told yet: the deletion wins over any state that is
      // not newer than it, as a tombstone would.
      if (auto pending = pendingDeletions_.find(id); pending != pendingDeletions_.end()) {
        if (decoded.modifiedAt <= pending->second) continue;
        pendingDeletions_.erase(pending);
        list_.changed(StoreState::pendingDeletions);
        saveDeletions();
        if (pushFailures_.count(id) != 0) setPushFailure(id, std::nullopt);  // the deletion's trouble
      }
      // A local file of this name that did not load (a newer format, say) would be written over:
      // it is set aside first, and the record waits while it cannot be.
      if (!list_.setAsideUnreadableFileNamed(record.name + ".json")) continue;
      list_.insert(list_.fonts().size(), decoded);
      changed = true;
      saver_.persistInBackground(decoded);
      take(record);
      if (syncMemory_.deleted.erase(id) != 0) notify(SyncNotice::Kind::broughtBack, decoded);
      continue;
    }
    // The folder holds what is here, under another date or count (a file written without a
    // count): no change, so nothing is kept or said, and the folder's state is taken as it is.
    if (DocumentDifference::between(decoded, list_.fonts()[*index]).empty() &&
        !(decoded.revision > 0 && list_.fonts()[*index].revision > decoded.revision)) {
      const PixelFontDocument& local = list_.fonts()[*index];
      if (local.modifiedAt == decoded.modifiedAt && local.revision == decoded.revision) {
        setBase(record);  // the folder holds this state
        continue;
      }
      // Taken from the folder only when the state here was: the folder may hold this device's
      // own change, sent before, which lives nowhere else.
      const bool wasTaken = replacingLosesNothing(local, std::nullopt);
      saver_.cancelPendingSave(id);
      list_.replace(*index, decoded);
      changed = true;
      saver_.persistInBackground(decoded);
      if (wasTaken) {
        take(record);
      } else {
        noteFolderState(decoded);
        setBase(record);
      }
      continue;
    }
    countPastWhatWasSeen(*index);
    const PixelFontDocument& local = list_.fonts()[*index];
    const StateOrder order = localStateComparedWith(local, cloudDates[id], &decoded);
    // Later here: sent up. Of one second and not changed here: another device's edit, taken.
    if (order == StateOrder::later) continue;
    // Last writer wins, but a state changed here is kept as a version first; without that version
    // the font stays as it is (and is not sent up either: the folder's copy is newer), and the
    // next pass tries again.
    const bool keep = list_.history() && !replacingLosesNothing(local, record.basedOn);
    if (keep && !list_.history()->saveNamedVersion(local, "Before sync replaced it")) continue;
    if (keep) notify(SyncNotice::Kind::replacedChange, decoded);
    saver_.cancelPendingSave(id);
    list_.replace(*index, decoded);
    changed = true;
    saver_.persistInBackground(decoded);
    take(record);
  }
  // Put in order of date; a pass that changed nothing tells nobody (the order stands as well).
  const bool ordered = std::is_sorted(list_.fonts().begin(), list_.fonts().end(),
                                      [](const PixelFontDocument& a, const PixelFontDocument& b) { return a.modifiedAt > b.modifiedAt; });
  if (changed || !ordered) sortFontsByDate();
  if (!notices_.empty()) list_.postSyncNotices(std::exchange(notices_, {}));
  return cloudDates;
}

// ---- uploads

struct SyncEngine::PushQueue {
  std::vector<Uuid> tombstones;
  std::size_t nextTombstone = 0;
  bool fontsTaken = false;
  std::vector<PixelFontDocument> fonts;
  std::size_t nextFont = 0;
  std::map<Uuid, FolderState> cloudStates;
  std::function<void()> done;
  std::uint64_t pass = 0;  // the pass that sends them; 0: no pass
};

void SyncEngine::pushLocalChanges(std::map<Uuid, FolderState> cloudStates, std::function<void()> done) {
  auto queue = std::make_shared<PushQueue>();
  for (const auto& [id, at] : pendingDeletions_) queue->tombstones.push_back(id);
  std::sort(queue->tombstones.begin(), queue->tombstones.end(), [](const Uuid& a, const Uuid& b) { return a.string() < b.string(); });
  queue->cloudStates = std::move(cloudStates);
  queue->done = std::move(done);
  queue->pass = livePass_;
  pushNext(std::move(queue));
}

void SyncEngine::pushNext(std::shared_ptr<PushQueue> queue) {
  // A pass given up at its timeout sends nothing more; the next pass sends what is still missing.
  if (queue->pass != 0 && !isLivePass(queue->pass)) return;
  const auto self = lifetime_.guard();
  // Through the scheduler: an upload that ends at once (the switch off, say) must not deepen the
  // stack by one call per font.
  auto next = [self, this, queue] {
    if (!self) return;
    scheduler_.post([self, this, queue] {
      if (self) pushNext(queue);
    });
  };
  if (queue->nextTombstone < queue->tombstones.size()) return pushTombstone(queue->tombstones[queue->nextTombstone++], next);
  if (!queue->fontsTaken) {
    queue->fontsTaken = true;
    queue->fonts = list_.fonts();
  }
  while (queue->nextFont < queue->fonts.size()) {
    const PixelFontDocument& font = queue->fonts[queue->nextFont++];
    auto cloud = queue->cloudStates.find(font.id);
    if (cloud == queue->cloudStates.end() || localStateComparedWith(font, cloud->second) == StateOrder::later) return pushFont(font, next);
  }
  if (queue->done) queue->done();
}

fs::path SyncEngine::writeTemporaryAsset(const Uuid& id) {
  return fs::temp_directory_path() / (id.string() + "-" + Uuid::random().string() + ".json");
}

void SyncEngine::recordPushFailure(const PixelFontDocument& document, const std::string& message) {
  if (!list_.fontWithID(document.id)) return;
  setPushFailure(document.id, PushFailure{document.name, message});
}

void SyncEngine::pushFont(PixelFontDocument document, std::function<void()> done) {
  auto finish = [&done] {
    if (done) done();
  };
  if (!syncEnabled_) return finish();
  auto database = usesCloud_ ? container() : nullptr;
  if (!database) return finish();
  // One upload of a font at a time, so that an older state never lands after a newer one; of the
  // states waiting, the newest goes, and the ones it replaces count as sent.
  if (auto slot = uploading_.find(document.id); slot != uploading_.end()) {
    std::function<void()> replaced = slot->second ? std::move(slot->second->done) : std::function<void()>();
    slot->second = WaitingUpload{std::move(document), std::move(done)};
    if (replaced) replaced();
    return;
  }
  uploading_.emplace(document.id, std::nullopt);
  const auto self = lifetime_.guard();
  std::function<void()> ended = [self, this, id = document.id, done = std::move(done)] {
    if (self) uploadEnded(id);
    if (done) done();
  };

  // The asset is encoded and written on the save worker, after the font's saves asked for before.
  auto asset = std::make_shared<TemporaryAsset>(writeTemporaryAsset(document.id));
  auto failure = std::make_shared<std::optional<std::string>>();
  auto fingerprint = std::make_shared<std::uint64_t>(0);
  const FontFileCoding* coding = &coding_;
  saver_.runOnWorker(
      [coding, document, asset, failure, fingerprint](const std::atomic<bool>& closing) {
        if (closing.load()) return;  // nobody would send it: the store is going
        try {
          FileIO::writeAtomically(asset->path, coding->encode(document));
          *fingerprint = fingerprintOf(document);
        } catch (const std::exception& problem) {
          *failure = saveFailureMessage(problem);
        }
      },
      [this, self, database, asset, failure, fingerprint, document, done = std::move(ended)] {
        if (*failure) {
          asset->remove();
          recordPushFailure(document, **failure);
          if (done) done();
          return;
        }
        ensureZoneExists([self, this, database, asset, document, fingerprint, done](std::exception_ptr error) {
          auto finish = [&] {
            asset->remove();
            if (done) done();
          };
          if (!self) return finish();
          if (error) {
            std::cout << "Kadrill Lab: ensureZoneExists() fehlgeschlagen: " << descriptionOf(error) << std::endl;
            recordPushFailure(document, messageFor(error));
            return finish();
          }
          CloudRecord record;
          record.recordType = recordType;
          record.recordName = document.id.string();
          record.zoneID = zoneID();
          record.fields["modifiedAt"] = document.modifiedAt;
          record.fields["document"] = CloudAsset{asset->path};
          record.fields["deletedAt"] = std::monostate{};
          // The state this one was made from, so that a device holding it takes this one as a
          // hand-over and keeps no version of what it replaces; of the same second as this state,
          // the device holding it tells the two apart by their content. Unknown (a new font):
          // none, and the field of an earlier upload goes.
          // By its count and fingerprint too, so that the state is known whatever its date.
          auto base = syncMemory_.bases.find(document.id);
          record.fields[basedOnField] = std::monostate{};
          record.fields[basedOnRevisionField] = std::monostate{};
          record.fields[basedOnFingerprintField] = std::monostate{};
          if (base != syncMemory_.bases.end() && base->second <= document.modifiedAt) {
            record.fields[basedOnField] = base->second;
            if (auto revision = syncMemory_.baseRevisions.find(document.id); revision != syncMemory_.baseRevisions.end())
              record.fields[basedOnRevisionField] = DeletionsFile::countText(revision->second);
            if (auto known = syncMemory_.baseFingerprints.find(document.id); known != syncMemory_.baseFingerprints.end())
              record.fields[basedOnFingerprintField] = DeletionsFile::fingerprintText(known->second);
          }
          using Outcomes = std::map<std::string, CloudRecordOutcome>;
          scheduler_.runInBackground(
              lifetime_, [database, record] { return database->modifyRecords({record}, CloudSavePolicy::allKeys, true); },
              [self, this, asset, document, fingerprint, done, name = record.recordName](BackgroundResult<Outcomes> saved) {
                asset->remove();
                if (self) {
                  if (saved.failure()) {
                    if (isZoneGone(saved.failure())) zoneReady_ = false;  // the next upload or pass makes it again
                    recordPushFailure(document, messageFor(saved.failure()));
                  } else if (auto outcome = saved->find(name);
                             outcome != saved->end() && std::holds_alternative<CloudError>(outcome->second)) {
                    recordPushFailure(document, cloudErrorMessage(std::get<CloudError>(outcome->second)));
                  } else {
                    if (list_.fontWithID(document.id)) {
                      rememberBase(document.id, document.modifiedAt, document.revision, *fingerprint);
                      noteFolderState(document);
                    }
                    if (pushFailures_.count(document.id) != 0) setPushFailure(document.id, std::nullopt);
                  }
                }
                if (done) done();
              });
        });
      });
}

void SyncEngine::uploadEnded(const Uuid& id) {
  auto slot = uploading_.find(id);
  if (slot == uploading_.end()) return;
  std::optional<WaitingUpload> next = std::move(slot->second);
  uploading_.erase(slot);
  if (next) pushFont(std::move(next->document), std::move(next->done));
}

void SyncEngine::pushTombstone(Uuid id, std::function<void()> done) {
  auto finish = [&done] {
    if (done) done();
  };
  if (!syncEnabled_) return finish();
  auto database = usesCloud_ ? container() : nullptr;
  if (!database) return finish();
  auto pending = pendingDeletions_.find(id);
  if (pending == pendingDeletions_.end()) return finish();
  const Date deletedAt = pending->second;

  const auto self = lifetime_.guard();
  ensureZoneExists([self, this, database, id, deletedAt, done](std::exception_ptr error) {
    if (self && error) recordDeletionFailure(id, messageFor(error));
    if (!self || error) {
      if (done) done();
      return;
    }
    CloudRecord record;
    record.recordType = recordType;
    record.recordName = id.string();
    record.zoneID = zoneID();
    record.fields["deletedAt"] = deletedAt;
    // The state deleted, so that a device holding a later one keeps it: a change the deleting
    // device never saw wins over the deletion.
    // (A field the record held before is removed when the state is not known here.)
    record.fields[basedOnField] = std::monostate{};
    record.fields[basedOnRevisionField] = std::monostate{};
    record.fields[basedOnFingerprintField] = std::monostate{};
    if (auto deleted = syncMemory_.deleted.find(id); deleted != syncMemory_.deleted.end()) {
      record.fields[basedOnField] = deleted->second.basedOn;
      if (deleted->second.revision > 0) record.fields[basedOnRevisionField] = DeletionsFile::countText(deleted->second.revision);
      if (deleted->second.fingerprint)
        record.fields[basedOnFingerprintField] = DeletionsFile::fingerprintText(*deleted->second.fingerprint);
    }
    using Outcomes = std::map<std::string, CloudRecordOutcome>;
    scheduler_.runInBackground(
        lifetime_, [database, record] { return database->modifyRecords({record}, CloudSavePolicy::allKeys, true); },
        [self, this, id, done, name = record.recordName](BackgroundResult<Outcomes> saved) {
          if (self && saved.failure() && isZoneGone(saved.failure())) zoneReady_ = false;
          if (self && saved.failure()) recordDeletionFailure(id, messageFor(saved.failure()));
          if (self && !saved.failure()) {
            auto outcome = saved->find(name);
            if (outcome != saved->end() && std::holds_alternative<CloudError>(outcome->second))
              recordDeletionFailure(id, cloudErrorMessage(std::get<CloudError>(outcome->second)));
            if (outcome != saved->end() && std::holds_alternative<CloudRecord>(outcome->second)) {
              if (pendingDeletions_.erase(id) != 0) {
                list_.changed(StoreState::pendingDeletions);
                saveDeletions();
              }
              if (pushFailures_.count(id) != 0 && !list_.fontWithID(id)) setPushFailure(id, std::nullopt);
            }
          }
          if (done) done();
        });
  });
}

// ---- the legacy folder

void SyncEngine::adoptLegacyFonts(std::function<void()> done) {
  auto identity = usesCloud_ && cloudAccess_->hasEntitlement() ? cloudAccess_->identity() : std::nullopt;
  if (!identity) return done();
  const auto self = lifetime_.guard();
  // Where the container lies is asked off the main thread: the folder may sit on a slow disk.
  scheduler_.runInBackground(
      lifetime_,
      [folder = *identity]() -> std::optional<fs::path> {
        std::error_code error;
        if (!fs::is_directory(folder, error)) return std::nullopt;
        return legacyFolder(folder);
      },
      [self, this, done = std::move(done)](BackgroundResult<std::optional<fs::path>> location) {
        if (!self) return;
        if (location.failure() || !*location) return done();
        copyLegacyFonts(**location, done);
      });
}

void SyncEngine::copyLegacyFonts(const fs::path& legacy, std::function<void()> done) {
  std::vector<fs::path> entries;
  std::error_code error;
  fs::directory_iterator listing(legacy, error);
  if (!error) {
    for (; listing != fs::directory_iterator(); listing.increment(error)) {
      if (error) break;
      entries.push_back(listing->path());
    }
  }
  if (entries.empty()) return done();

  for (const fs::path& entry : entries) {
    if (entry.extension() != ".json") continue;
    // Only plain files: a link in a shared folder could point anywhere on this computer.
    std::error_code statusError;
    if (!fs::is_regular_file(fs::symlink_status(entry, statusError))) continue;
    const fs::path destination = directory_ / entry.filename();
    std::error_code existsError;
    if (fs::exists(fs::symlink_status(destination, existsError))) continue;
    std::string bytes;
    try {
      // The guarded read of the library's own files: a regular file, no link, at most 64 MiB.
      bytes = readLibraryFile(entry);
      // Never over a file that came meanwhile.
      FontSaver::writeFontFile(destination, bytes, std::nullopt);
    } catch (const std::exception&) {
      continue;  // the legacy file stays, the only copy, and is tried again at the next start
    }
    std::error_code ignored;
    fs::remove(entry, ignored);
  }

  // The reload replaces the library with the folder's contents: edits still waiting for their
  // save are written first, and fonts whose last save failed keep their state from memory.
  saver_.flushPendingSaves();
  std::vector<PixelFontDocument> unsaved;
  for (const PixelFontDocument& font : list_.fonts())
    if (saver_.saveFailures().count(font.id) != 0) unsaved.push_back(font);
  loader_.loadLibrary();
  if (!unsaved.empty()) {
    list_.arrange([&unsaved](std::vector<PixelFontDocument>& fonts) {
      for (const PixelFontDocument& font : unsaved) {
        auto held = std::find_if(fonts.begin(), fonts.end(), [&](const PixelFontDocument& each) { return each.id == font.id; });
        if (held != fonts.end())
          *held = font;
        else
          fonts.push_back(font);
      }
      return false;  // told once they are in order
    });
    sortFontsByDate();
  }
  done();
}

// ---- the order of states across devices

void SyncEngine::noteFolderState(const PixelFontDocument& state) {
  FolderSecond& second = folderSeconds_[state.id];
  if (second.date != state.modifiedAt) second = FolderSecond{state.modifiedAt, {}};
  for (const PixelFontDocument& known : second.states)
    if (DocumentDifference::between(known, state).empty()) return;
  second.states.push_back(state);
}

SyncEngine::StateOrder SyncEngine::localStateComparedWith(const PixelFontDocument& local, const FolderState& state,
                                                          const PixelFontDocument* folderCopy) const {
  if (state.fingerprint && *state.fingerprint == fingerprintOf(local)) return StateOrder::same;
  if (local.revision > 0 && state.revision.value_or(0) > 0) {
    if (local.revision != *state.revision) return local.revision > *state.revision ? StateOrder::later : StateOrder::earlier;
    if (folderCopy && DocumentDifference::between(*folderCopy, local).empty()) return StateOrder::same;
    // Made side by side from one state: the later date goes on, and of one date the folder's copy.
    if (local.modifiedAt != state.date) return local.modifiedAt > state.date ? StateOrder::later : StateOrder::earlier;
    return folderCopy ? StateOrder::earlier : StateOrder::unsure;
  }
  const Date date = state.date;
  if (local.modifiedAt > date) return StateOrder::later;
  if (local.modifiedAt < date) return StateOrder::earlier;
  // Within one second a counted state came after one that is not: it was made by a writer that
  // counts, from the state it changed.
  if (state.revision && local.revision != *state.revision)
    return local.revision > *state.revision ? StateOrder::later : StateOrder::earlier;
  // Several states may share one second. What this device took from the folder or sent there in
  // that second tells them apart.
  const auto second = folderSeconds_.find(local.id);
  if (second == folderSeconds_.end() || second->second.date != date) return StateOrder::same;  // nothing known of that second
  const auto isOneOf = [&](const PixelFontDocument& state) {
    return std::any_of(second->second.states.begin(), second->second.states.end(),
                       [&](const PixelFontDocument& known) { return DocumentDifference::between(known, state).empty(); });
  };
  // A copy in the folder that this device never saw came from another device after it: it is
  // the later state, also when this side changed the font in that second too (both devices then
  // end on it, this side's state kept as a version, rather than send theirs in turn).
  if (folderCopy && !isOneOf(*folderCopy) && !DocumentDifference::between(*folderCopy, local).empty()) return StateOrder::earlier;
  // A local state that is none of those was made here since.
  if (!isOneOf(local)) return StateOrder::later;
  if (folderCopy) return DocumentDifference::between(*folderCopy, local).empty() ? StateOrder::same : StateOrder::later;
  return second->second.states.size() == 1 ? StateOrder::same : StateOrder::unsure;
}

}  // namespace kadrill
