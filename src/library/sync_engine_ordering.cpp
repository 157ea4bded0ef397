// The order of a font's states across devices, and this device's memory of what it took from the
// sync folder or sent there (the sync memory, kept with the tombstones).

#include <algorithm>

#include "library/deletions_file.h"
#include "library/sync_engine.h"
#include "library/sync_engine_shared.h"

namespace kadrill {

std::uint64_t fingerprintOf(const PixelFontDocument& document) {
  Hasher hasher;
  document.hash(hasher);
  return hasher.finalize();
}

void SyncEngine::noteFolderState(const PixelFontDocument& state) {
  statesExchanged_[state.id].insert(fingerprintOf(state));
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
    if (DeletionsFile::save(directory_, pendingDeletions_, memoryOnDisk(), false)) syncMemoryUnwritten_ = false;
  });
}

bool SyncEngine::knownBeforeWritten(const PixelFontDocument& state, std::uint64_t fingerprint, bool taking) {
  const SyncMemory::Exchanged exchanged{state.modifiedAt, state.revision, fingerprint, taking};
  // Known already, and nothing of the memory waits to be written: the memory on disk has it.
  const auto known = syncMemory_.exchanged.find(state.id);
  if (known != syncMemory_.exchanged.end() && known->second == exchanged && !syncMemoryUnwritten_) return true;
  const std::optional<SyncMemory::Exchanged> before =
      known != syncMemory_.exchanged.end() ? std::optional(known->second) : std::nullopt;
  syncMemory_.exchanged.insert_or_assign(state.id, exchanged);
  if (!DeletionsFile::save(directory_, pendingDeletions_, memoryOnDisk(), false)) {
    // Neither sent nor taken, then: the memory forgets it again (a pass would take the folder's
    // copy of it for one this device had moved on from, and send an older state over it), and
    // what else it holds waits to be written, so that a later try writes rather than trusts it.
    if (before)
      syncMemory_.exchanged.insert_or_assign(state.id, *before);
    else
      syncMemory_.exchanged.erase(state.id);
    syncMemoryUnwritten_ = true;
    return false;
  }
  syncMemoryUnwritten_ = false;
  return true;
}

void SyncEngine::holdMemoryUntilSaved(const Uuid& id) {
  if (unsavedTakes_.count(id) == 0) {
    FontMemory before;
    if (auto base = syncMemory_.bases.find(id); base != syncMemory_.bases.end()) before.base = base->second;
    if (auto revision = syncMemory_.baseRevisions.find(id); revision != syncMemory_.baseRevisions.end()) before.revision = revision->second;
    if (auto known = syncMemory_.baseFingerprints.find(id); known != syncMemory_.baseFingerprints.end()) before.fingerprint = known->second;
    if (auto taken = syncMemory_.taken.find(id); taken != syncMemory_.taken.end()) before.taken = taken->second;
    unsavedTakes_.emplace(id, before);
  }
  // Once the save asked for before is done, the memory is written again with what it holds.
  const auto self = lifetime_.guard();
  writes_.runOnWorker([](const std::atomic<bool>&) {},
                      [self, this] {
                        if (self) rememberSyncState();
                      });
}

void SyncEngine::savesWritten() {
  if (unsavedTakes_.empty()) return;
  if (DeletionsFile::save(directory_, pendingDeletions_, memoryOnDisk(), false)) syncMemoryUnwritten_ = false;
}

SyncMemory SyncEngine::memoryOnDisk(bool savesKnown) {
  SyncMemory memory = syncMemory_;
  for (auto held = unsavedTakes_.begin(); held != unsavedTakes_.end();) {
    // The file holds the state here, which is the one taken or one made from it since.
    if (savesKnown && writes_.fileHoldsListState(held->first)) {
      held = unsavedTakes_.erase(held);
      continue;
    }
    const Uuid& id = held->first;
    const FontMemory& before = held->second;
    memory.forgetState(id);
    // A state exchanged is known before the file holds it.
    if (auto exchanged = syncMemory_.exchanged.find(id); exchanged != syncMemory_.exchanged.end())
      memory.exchanged.insert_or_assign(id, exchanged->second);
    if (before.base) memory.bases.insert_or_assign(id, *before.base);
    if (before.revision) memory.baseRevisions.insert_or_assign(id, *before.revision);
    if (before.fingerprint) memory.baseFingerprints.insert_or_assign(id, *before.fingerprint);
    if (before.taken) memory.taken.insert_or_assign(id, *before.taken);
    ++held;
  }
  return memory;
}

}  // namespace kadrill
