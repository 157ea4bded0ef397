// The sync engine's merge: the records of the sync folder read and decoded off the main thread
// (only what changed since the last pass), then met with the fonts here: a newer copy replaces a
// font once its state is safe, a deletion removes one unless it holds a change made here, a font
// not here joins; then the pass sends what the folder lacks.

#include <algorithm>
#include <utility>

#include "library/sync_engine.h"
#include "library/sync_engine_shared.h"
#include "library/version_history.h"
#include "platform/file_io.h"

namespace kadrill {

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

void SyncEngine::mergeAndPush(std::uint64_t pass, CloudZoneFetchResult fetched, std::function<void()> end) {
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
      [records = std::move(fetched.records), coding = &coding_, previous = recordCache_] {
        Read read{{}, std::make_shared<RecordCache>()};
        read.records = readFetchedRecords(records, *coding, previous.get(), *read.cache);
        return read;
      },
      [self, this, pass, end, unreadNames = std::move(fetched.unreadRecordNames)](BackgroundResult<Read> read) {
        if (!isLivePass(pass)) return end();
        // A read that failed in a way of its own is a failed pass: nothing is merged or sent.
        if (!read) {
          setOutcome(CloudSyncStatus::unavailable, "The sync folder could not be read: " + messageFor(read.failure()));
          return end();
        }
        recordCache_ = std::move(read->cache);
        auto cloudStates = mergeFetchedRecords(read->records);
        // A record that could not be read is most often one the sync tool is still writing: the
        // folder may hold a newer state of that font, or its deletion, so nothing is sent over it
        // in this pass. Unreadable again in the next pass, it is damaged, and the font here is
        // sent to stand in its place.
        std::set<Uuid> unread;
        for (const std::string& name : unreadNames)
          if (const auto id = Uuid::parse(name); id && name.size() == 36) unread.insert(*id);
        std::set<Uuid> heldBack;
        for (const Uuid& id : unread)
          if (!unreadLastPass_.count(id)) heldBack.insert(id);
        unreadLastPass_ = std::move(unread);
        pushLocalChanges(std::move(cloudStates), std::move(heldBack), [self, this, pass, end] {
          if (self && isLivePass(pass)) setOutcome(CloudSyncStatus::available, std::nullopt);
          end();
        });
      });
}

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

std::map<Uuid, SyncEngine::FolderState> SyncEngine::mergeCloudRecords(const std::vector<CloudRecord>& records) {
  RecordCache next;
  const auto fetched = readFetchedRecords(records, coding_, recordCache_.get(), next);
  recordCache_ = std::make_shared<const RecordCache>(std::move(next));
  return mergeFetchedRecords(fetched);
}

std::map<Uuid, SyncEngine::FolderState> SyncEngine::mergeFetchedRecords(const std::vector<FetchedRecord>& records) {
  using Content = FetchedRecord::Content;
  std::map<Uuid, FolderState> cloudDates;
  notices_.clear();
  // The state the folder holds of a font, as this device knows it now.
  auto setBase = [this](const FetchedRecord& record) {
    rememberBase(record.id, record.document->modifiedAt, record.document->revision, record.fingerprint);
  };
  auto take = [this, &setBase](const FetchedRecord& record) {
    holdMemoryUntilSaved(record.id);
    takenFromFolder_.insert_or_assign(record.id, *record.document);
    fromAnotherWriter_.erase(record.id);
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
        continue;
      }
      if (pendingDeletions_.erase(id) != 0) {
        list_.changed(StoreState::pendingDeletions);
        saveDeletions();
      }
      // The font stays and goes up again over the deletion, counted past it: sent with a lower
      // count or none, it would be ordered before the deletion on one device and after it on
      // another, and the devices would send their states over each other for good.
      if (deletion && list_.fonts()[*index].revision < *deletion) countPast(*index, *deletion, deletedAt);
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
    // A record whose document is not there (yet) stands for a state of its date all the same: a
    // sync tool brings a record and its document file one at a time, and a deletion under way may
    // have removed the file before its record came. Taken for a folder that lacks the font, the
    // record would get this device's state of that date sent over it, which undoes the deletion
    // (or an older state over another device's newer upload).
    if ((record.content == Content::undecodable || record.content == Content::noDocument) && record.recordDate)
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
      } else if (auto deleted = syncMemory_.deleted.find(id);
                 deleted != syncMemory_.deleted.end() && deleted->second.at && deleted->second.fingerprint == record.fingerprint) {
        // The very state deleted here, in the folder again over the deletion sent: a device that
        // never heard of the deletion sent it again unchanged, and the sync tool let the later
        // write win. Nobody changed it since, so the deletion stands, and goes again with this pass.
        pendingDeletions_[id] = *deleted->second.at;
        list_.changed(StoreState::pendingDeletions);
        saveDeletions();
        continue;
      }
      // A local file of this name that did not load (a newer format, say) would be written over:
      // it is set aside first, and the record waits while it cannot be.
      if (!list_.setAsideUnreadableFileNamed(record.name + ".json")) continue;
      // Taken only once the memory beside the fonts records it (see below).
      if (!knownBeforeWritten(decoded, record.fingerprint, true)) continue;
      list_.insert(list_.fonts().size(), decoded);
      writes_.persistInBackground(decoded);
      take(record);
      // Back as it was deleted (the folder's copy of it came again over the deletion sent): no
      // other device changed it, and saying so would be untrue.
      if (auto deleted = syncMemory_.deleted.find(id); deleted != syncMemory_.deleted.end()) {
        const bool asDeleted = deleted->second.fingerprint == record.fingerprint;
        syncMemory_.deleted.erase(deleted);
        if (!asDeleted) notify(SyncNotice::Kind::broughtBack, decoded);
      }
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
      if (!knownBeforeWritten(decoded, record.fingerprint, wasTaken)) continue;
      writes_.cancelPendingSave(id);
      list_.replace(*index, decoded);
      writes_.persistInBackground(decoded);
      if (wasTaken) {
        take(record);
      } else {
        holdMemoryUntilSaved(id);
        noteFolderState(decoded);
        setBase(record);
      }
      continue;
    }
    countPastWhatWasSeen(*index);
    countPastOwnCopy(*index, decoded, record.fingerprint);
    const PixelFontDocument& local = list_.fonts()[*index];
    const StateOrder order = localStateComparedWith(local, cloudDates[id], &decoded);
    // Later here: sent up. Of one second and not changed here: another device's edit, taken.
    if (order == StateOrder::later) {
      // Later by its date alone (a file another program wrote without a count): counted past the
      // folder's copy before it goes, else each device that holds a higher count would take it
      // for the earlier state, send its own over it, and the devices would never agree.
      if (decoded.revision > 0 && local.revision <= decoded.revision) countPast(*index, decoded.revision, decoded.modifiedAt);
      continue;
    }
    // Last writer wins, but a state changed here is kept as a version first; without that version
    // the font stays as it is (and is not sent up either: the folder's copy is newer), and the
    // next pass tries again.
    const bool keep = list_.history() && !replacingLosesNothing(local, record.basedOn);
    // Not taken while the memory beside the fonts cannot record it (the library's disk read-only
    // or full): the file written once the disk takes it again, with the memory still naming the
    // state before, a change made in the file after a kill would be counted from that one and lose
    // to the folder's copy of this very state. The next pass takes it.
    if (!knownBeforeWritten(decoded, record.fingerprint, true)) continue;
    if (keep && !list_.history()->saveNamedVersion(local, "Before sync replaced it")) continue;
    if (keep)
      notify(copyMadeAfter(local, decoded, record.basedOn) ? SyncNotice::Kind::replacedChange : SyncNotice::Kind::replacedUnordered,
             decoded);
    writes_.cancelPendingSave(id);
    list_.replace(*index, decoded);
    writes_.persistInBackground(decoded);
    take(record);
  }
  // Put in order of date; an order that stands tells nobody.
  sortFontsByDate();
  if (!notices_.empty()) list_.postSyncNotices(std::exchange(notices_, {}));
  return cloudDates;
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
  return takenInAnEarlierRun(local);
}

bool SyncEngine::takenInAnEarlierRun(const PixelFontDocument& local) const {
  // Its fingerprint tells, also where a kill came after the memory recorded the take and the file
  // held it, but before the memory took it as its base.
  const std::uint64_t fingerprint = fingerprintOf(local);
  if (auto taken = syncMemory_.taken.find(local.id); taken != syncMemory_.taken.end() && taken->second == fingerprint) return true;
  const auto exchanged = syncMemory_.exchanged.find(local.id);
  return exchanged != syncMemory_.exchanged.end() && exchanged->second.taken && exchanged->second.fingerprint == fingerprint;
}

bool SyncEngine::copyMadeAfter(const PixelFontDocument& local, const PixelFontDocument& copy,
                               const std::optional<FolderState>& basedOn) const {
  // Counted after it, by a device that had seen the folder past the state here (of its count, the
  // state it had seen was this one, a hand-over, or one made beside it; a record that does not
  // name the count it was made from is taken at its own count; one sent again names itself, which
  // tells nothing), and the state here had been in the folder for it to see. Anything less and
  // the copy may as well be a change made beside this one, or this state's own past: a state that
  // never left this device (an edit made offline, a file another program wrote, copied by hand
  // from elsewhere) is in no other device's history; one of the copy's count is ordered by its
  // date alone.
  if (copy.revision <= local.revision || fromAnotherWriter_.count(local.id) != 0) return false;
  if (basedOn && basedOn->revision && (*basedOn->revision <= local.revision || *basedOn->revision >= copy.revision)) return false;
  // Every writer dates a change no earlier than the state it changes: a copy, or the state it was
  // made from, dated before the state here does not descend from it, whatever its count (two
  // devices that each counted one outside writer's file past what they had seen count it apart).
  if (copy.modifiedAt < local.modifiedAt || (basedOn && basedOn->date < local.modifiedAt)) return false;
  const std::uint64_t fingerprint = fingerprintOf(local);
  if (exchangedHere(local.id, fingerprint)) return true;
  const auto base = syncMemory_.baseFingerprints.find(local.id);
  return base != syncMemory_.baseFingerprints.end() && base->second == fingerprint;
}

bool SyncEngine::exchangedHere(const Uuid& id, std::uint64_t fingerprint) const {
  if (const auto exchanged = statesExchanged_.find(id); exchanged != statesExchanged_.end() && exchanged->second.count(fingerprint) != 0)
    return true;
  const auto known = syncMemory_.exchanged.find(id);
  return known != syncMemory_.exchanged.end() && known->second.fingerprint == fingerprint;
}

bool SyncEngine::deletionRemoves(const PixelFontDocument& local, Date deletedAt, const std::optional<FolderState>& basedOn) const {
  // The very state the deletion removed, or one that holds just what it held under another count
  // and date (this device's own older copy of it, which the deleting device counted past when its
  // own save failed and it took its file back, say): nothing here is unknown to the deleting
  // device, whatever this device remembers of what it last took or sent (a memory it could not
  // write is older).
  if (basedOn && basedOn->fingerprint && *basedOn->fingerprint == fingerprintOf(local)) return true;
  if (basedOn && basedOn->fingerprint) {
    PixelFontDocument asDeleted = local;
    asDeleted.revision = basedOn->revision.value_or(0);
    asDeleted.modifiedAt = basedOn->date;
    if (*basedOn->fingerprint == fingerprintOf(asDeleted)) return true;
  }
  // Changed here since this device last took or sent it: the deleting device never saw the
  // change, and a change wins over a deletion.
  if (auto base = syncMemory_.bases.find(local.id); base != syncMemory_.bases.end() && base->second != local.modifiedAt) return false;
  if (auto base = syncMemory_.baseFingerprints.find(local.id);
      base != syncMemory_.baseFingerprints.end() && base->second != fingerprintOf(local))
    return false;
  // The deletion names the state it removed: a later state here is one the deleting device
  // never saw (it may have been sent, then lost to the deletion in the sync engine's conflict),
  // and so is one made beside it from the same state. Of an earlier count, a state this device
  // took from the folder is one the deleting device could have had; one made here and sent may
  // have lost to another device's state in the sync engine's conflict and reached nobody, and a
  // count alone does not tell it from a state the deleted one was made from.
  // Nothing known here of the font's state in the folder (a memory that could not be written): a
  // state no writer counted may be a change made after the deleted one by a writer whose clock is
  // wrong, and its date does not tell; it is kept, as a counted one is.
  if (basedOn && basedOn->fingerprint && basedOn->revision.value_or(0) > 0 && local.revision == 0 &&
      syncMemory_.bases.count(local.id) == 0 && !takenInAnEarlierRun(local))
    return false;
  if (basedOn && basedOn->fingerprint && basedOn->revision.value_or(0) > 0 && local.revision > 0)
    return *basedOn->fingerprint == fingerprintOf(local) ||
           (local.revision < *basedOn->revision && replacingLosesNothing(local, std::nullopt));
  const StateOrder order = localStateComparedWith(local, basedOn ? *basedOn : FolderState{deletedAt, std::nullopt, std::nullopt});
  return order == StateOrder::earlier || order == StateOrder::same;
}

void SyncEngine::countPastWhatWasSeen(std::size_t index) {
  const Uuid id = list_.fonts()[index].id;
  const std::int64_t before = list_.fonts()[index].revision;
  const auto base = syncMemory_.baseFingerprints.find(id);
  const auto counted = syncMemory_.baseRevisions.find(id);
  const auto date = syncMemory_.bases.find(id);
  const std::uint64_t fingerprint = fingerprintOf(list_.fonts()[index]);
  if (base != syncMemory_.baseFingerprints.end() && base->second == fingerprint) return;
  if (base != syncMemory_.baseFingerprints.end() && counted != syncMemory_.baseRevisions.end() && date != syncMemory_.bases.end() &&
      list_.fonts()[index].revision <= counted->second)
    countPast(index, counted->second, date->second);
  // A later state this device sent or took, which a kill kept from becoming the base, was seen
  // here as well: a change made in the file since was made from it, or from an earlier one.
  const auto exchanged = syncMemory_.exchanged.find(id);
  if (exchanged != syncMemory_.exchanged.end() && exchanged->second.fingerprint != fingerprint && exchanged->second.revision > 0 &&
      list_.fonts()[index].revision <= exchanged->second.revision)
    countPast(index, exchanged->second.revision, exchanged->second.date);
  countPastDeletionSeen(index);
  if (list_.fonts()[index].revision != before) fromAnotherWriter_.insert(id);
}

void SyncEngine::countPastDeletionSeen(std::size_t index) {
  const PixelFontDocument& font = list_.fonts()[index];
  const auto deleted = syncMemory_.deleted.find(font.id);
  if (deleted == syncMemory_.deleted.end() || deleted->second.revision <= 0 || font.revision > deleted->second.revision) return;
  if (deleted->second.fingerprint && *deleted->second.fingerprint == fingerprintOf(font)) return;
  countPast(index, deleted->second.revision, deleted->second.basedOn);
}

void SyncEngine::countPastOwnCopy(std::size_t index, const PixelFontDocument& copy, std::uint64_t fingerprint) {
  const PixelFontDocument& local = list_.fonts()[index];
  if (!exchangedHere(local.id, fingerprint)) return;
  if (copy.revision <= 0 || local.revision > copy.revision || fingerprintOf(local) == fingerprint) return;
  fromAnotherWriter_.insert(local.id);
  countPast(index, copy.revision, copy.modifiedAt);
}

void SyncEngine::countPast(std::size_t index, std::int64_t revision, Date date) {
  // Dated by its writer unless that date is before the state it counts past.
  PixelFontDocument lifted = list_.fonts()[index];
  lifted.stampAsChangeOf(revision, date, lifted.modifiedAt);
  list_.replace(index, lifted);
  writes_.persistInBackground(lifted);
}

void SyncEngine::notify(SyncNotice::Kind kind, const PixelFontDocument& font) { notices_.push_back(SyncNotice{kind, font.id, font.name}); }

void SyncEngine::sortFontsByDate() {
  list_.arrange([](const PixelFontDocument& a, const PixelFontDocument& b) { return a.modifiedAt > b.modifiedAt; });
}

}  // namespace kadrill
