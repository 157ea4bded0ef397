// The sync engine's deletions: a font deleted here waits as a tombstone until its deletion is in
// the sync folder, naming the state deleted; the tombstones are kept on disk with the sync memory.

#include <cmath>
#include <utility>

#include "library/sync_engine.h"
#include "library/sync_engine_shared.h"
#include "platform/cloud_messages.h"

namespace kadrill {

namespace {

// A date another device takes as later than `last`: at least one whole second past it, since
// files and records keep whole seconds, and another device's clock may run ahead of this one.
Date atLeastOneSecondAfter(Date date, Date last) {
  const double lastSecond = std::floor(last.secondsSince1970);
  return date.secondsSince1970 > lastSecond ? date : Date{lastSecond + 1};
}

}  // namespace

void SyncEngine::fontRemoved(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& last) {
  takenFromFolder_.erase(id);
  fromAnotherWriter_.erase(id);
  folderSeconds_.erase(id);
  unsavedTakes_.erase(id);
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

void SyncEngine::loadDeletions() {
  DeletionsFile::load(directory_, pendingDeletions_, syncMemory_, [this] { list_.changed(StoreState::pendingDeletions); });
}

void SyncEngine::saveDeletions() {
  DeletionsFile::save(directory_, pendingDeletions_, memoryOnDisk());
  syncMemoryUnwritten_ = false;
}

void SyncEngine::rememberDeletion(const PixelFontDocument& deleted, Date at) {
  // A state another writer made here since the state this device last took from the folder, sent
  // there or deleted (an older build that keeps no count, say) is a change of that state all the
  // same, as a pass would count it: the deletion names it one past that count, so that a device
  // holding a change of its own of that count keeps it rather than order the two by their dates.
  const std::uint64_t fingerprint = fingerprintOf(deleted);
  // (A state no writer counted, sent since, names no count: the one deleted before still does.)
  std::optional<std::int64_t> seen;
  if (const auto counted = syncMemory_.baseRevisions.find(deleted.id); counted != syncMemory_.baseRevisions.end()) {
    const auto base = syncMemory_.baseFingerprints.find(deleted.id);
    if (base == syncMemory_.baseFingerprints.end() || base->second != fingerprint) seen = counted->second;
  } else if (const auto before = syncMemory_.deleted.find(deleted.id);
             before != syncMemory_.deleted.end() && before->second.revision > 0 && before->second.fingerprint != fingerprint) {
    seen = before->second.revision;
  }
  const std::int64_t revision = seen && deleted.revision <= *seen ? *seen + 1 : deleted.revision;
  takenFromFolder_.erase(deleted.id);
  syncMemory_.forgetState(deleted.id);
  syncMemory_.deleted.insert_or_assign(deleted.id, SyncMemory::Deleted{deleted.modifiedAt, deleted.name, revision, fingerprint, at});
  rememberSyncState();
}

void SyncEngine::recordDeletionFailure(const Uuid& id, const std::string& message) {
  // Only while the deletion still waits: a font that came back meanwhile is no deletion.
  if (pendingDeletions_.count(id) == 0 || list_.indexOf(id)) return;
  auto deleted = syncMemory_.deleted.find(id);
  const std::string name = deleted != syncMemory_.deleted.end() && !deleted->second.name.empty() ? deleted->second.name : "Deleted font";
  setPushFailure(id, PushFailure{name, "The deletion did not reach the sync folder. " + message});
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

}  // namespace kadrill
