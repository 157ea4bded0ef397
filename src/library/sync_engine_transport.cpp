// The sync engine's transport: the database and its zone, the fetch of the records, the uploads
// of the fonts (one at a time per font, the newest state waiting) and of a pass's changes, and
// what the folder's failures say.

#include <iostream>
#include <system_error>
#include <utility>

#include "library/font_saver.h"
#include "library/save_failure_message.h"
#include "library/sync_engine.h"
#include "library/sync_engine_shared.h"
#include "platform/cloud_messages.h"
#include "platform/cloud_zone_fetch.h"
#include "platform/file_io.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

// No database to talk to: no folder chosen, or a build without a container.
class CloudUnavailable : public std::runtime_error {
 public:
  CloudUnavailable() : std::runtime_error("The sync folder is not available.") {}
};

std::string descriptionOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return describeCloudError(failure);
  } catch (...) {
    return "unknown error";
  }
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

std::string messageFor(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& failure) {
    return cloudErrorMessage(failure);
  } catch (...) {
    return "The sync folder reported an unexpected problem.";
  }
}

bool isZoneGone(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudError& failure) {
    return failure.code == CloudErrorCode::zoneNotFound || failure.code == CloudErrorCode::userDeletedZone;
  } catch (...) {
    return false;
  }
}

// ---- the folder

const CloudZoneID& SyncEngine::zoneID() {
  static const CloudZoneID zone{"DedirAriza"};
  return zone;
}

std::shared_ptr<CloudDatabase> SyncEngine::container() {
  if (!containerResolved_) {
    containerResolved_ = true;
    if (usesCloud_ && cloudAccess_->identity() && cloudAccess_->hasEntitlement()) resolvedContainer_ = cloudAccess_->openDatabase();
  }
  return resolvedContainer_;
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

void SyncEngine::fetchAllCloudRecords(std::function<void(CloudZoneFetchResult, std::exception_ptr)> done) {
  auto database = container();
  if (!database) return done({}, std::make_exception_ptr(CloudUnavailable()));
  scheduler_.runInBackground(
      lifetime_, [database] { return fetchZoneChanges(*database, zoneID()); },
      [done = std::move(done)](BackgroundResult<CloudZoneFetchResult> fetched) {
        if (fetched.failure()) return done({}, fetched.failure());
        done(std::move(*fetched), nullptr);
      });
}

// ---- uploads

void SyncEngine::startUpload(const PixelFontDocument& document) {
  const auto self = lifetime_.guard();
  scheduler_.post([self, this, document] {
    if (!self) return;
    // Counted past a deletion made here before it goes (its file written first, on the worker
    // the upload waits for).
    PixelFontDocument sent = document;
    if (const auto index = list_.indexOf(document.id); index && syncMemory_.deleted.count(document.id) != 0) {
      const std::int64_t before = list_.fonts()[*index].revision;
      countPastDeletionSeen(*index);
      if (list_.fonts()[*index].revision != before) sent = list_.fonts()[*index];
    }
    if (upload_)
      upload_(sent);
    else
      pushFont(sent);
  });
}

struct SyncEngine::PushQueue {
  std::vector<Uuid> tombstones;
  std::size_t nextTombstone = 0;
  bool fontsTaken = false;
  std::vector<PixelFontDocument> fonts;
  std::size_t nextFont = 0;
  std::map<Uuid, FolderState> cloudStates;
  std::set<Uuid> heldBack;
  std::function<void()> done;
  std::uint64_t pass = 0;  // the pass that sends them; 0: no pass
};

void SyncEngine::pushLocalChanges(std::map<Uuid, FolderState> cloudStates, std::set<Uuid> heldBack, std::function<void()> done) {
  auto queue = std::make_shared<PushQueue>();
  for (const auto& [id, at] : pendingDeletions_) queue->tombstones.push_back(id);
  std::sort(queue->tombstones.begin(), queue->tombstones.end(), [](const Uuid& a, const Uuid& b) { return a.string() < b.string(); });
  queue->cloudStates = std::move(cloudStates);
  queue->heldBack = std::move(heldBack);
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
    if (queue->heldBack.count(font.id)) continue;
    auto cloud = queue->cloudStates.find(font.id);
    if (cloud != queue->cloudStates.end() && localStateComparedWith(font, cloud->second) != StateOrder::later) continue;
    // Sent over a copy the merge could not read (damaged, or gone) as well: a state another writer
    // made here without a count is counted past what this device had seen first, as the merge
    // counts it where the copy reads, else a device holding a counted state would order it by its
    // date alone.
    if (const auto index = list_.indexOf(font.id);
        index && list_.fonts()[*index].revision == font.revision && list_.fonts()[*index].modifiedAt == font.modifiedAt) {
      countPastWhatWasSeen(*index);
      return pushFont(list_.fonts()[*index], next);
    }
    return pushFont(font, next);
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
  writes_.runOnWorker(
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
        // A state is sent once it is on disk here. One this device could not save (its
        // library's disk away or read-only), or whose save still waits for its quiet moment, is
        // not sent yet: the memory of what was sent is kept beside the fonts, so a state sent
        // without it would come back after a restart as another device's, and be replaced without
        // a version. It goes when its save has gone through (the save starts its upload), or with
        // the first pass after that. The list's state waiting behind a save still under way, or
        // held back until another program's change is taken in, has neither a failure nor a
        // waiting save: whether its file holds it tells.
        const auto index = list_.indexOf(document.id);
        const bool listStateNotOnDisk = index && list_.fonts()[*index].revision == document.revision &&
                                        list_.fonts()[*index].modifiedAt == document.modifiedAt && !writes_.fileHoldsListState(document.id);
        if (writes_.saveFailures().count(document.id) != 0 || writes_.hasPendingSave(document.id) || listStateNotOnDisk) {
          asset->remove();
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
          // Not sent while the memory beside the fonts cannot say so (the library's disk read-only
          // or full): after a restart the folder's copy of it would read as another device's state.
          if (!knownBeforeWritten(document, *fingerprint, false)) return finish();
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

}  // namespace kadrill
