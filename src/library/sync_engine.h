#pragma once
// The library store's mirror in the sync folder: passes (availability, zone, fetch, merge,
// uploads), the uploads of single fonts and deletions, tombstones, what this device last took from
// the folder or sent there, the adoption of the legacy folder, the notices of a pass, and the
// user's sync switch. Every database call runs as background work; its answer comes back to the
// main thread, where all of the engine's state lives. Part of the store: it works on the store's
// list (FontList), asks the saver for writes (FontWrites) and waits on the loader (LoadState), and
// goes with the store; callbacks hold the engine weakly, so a store that goes ends them.
//
// Its states, and what moves them:
// - The switch: on or off (`syncEnabled_`, the user default). Off leaves a running pass to end
//   and tombstones waiting; on starts a pass.
// - Passes: none, or one running (`refreshing_`, numbered by `refreshPasses_`), which every
//   refresh asked meanwhile joins (`refreshWaiters_`). performRefresh numbers its own work
//   (`passSerial_`); the one still counted is `livePass_` (0: none): a pass given up at its
//   timeout or left behind by a change of the sync folder is no longer live, and what it reports
//   later is dropped.
// - The status the screens show: checking (a pass began), then off, unavailable or available,
//   with a diagnostic sentence.
// - The database: not looked up, looked up (`containerResolved_`, maybe none), looked up anew
//   after each change of the sync folder (`syncFolderChanges_` counts them).
// - The zone: not known to exist, being saved (callers wait in `zoneWaiters_`), ready
//   (`zoneReady_`); gone again when the folder says so.
// - Per font upload: none, one under way, one under way with the newest state waiting behind it
//   (`uploading_`). A failed upload or deletion is a push failure until one succeeds.
// - Deletions: waiting to be sent (`pendingDeletions_`, on disk with the sync memory), sent.
// - What this device last took from the folder or sent there: `syncMemory_` (on disk, written once
//   the work under way is done), `takenFromFolder_`, `fromAnotherWriter_` and `folderSeconds_` (this
//   run only).

#include <atomic>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/cloud_access.h"
#include "library/deletions_file.h"
#include "library/document_file_coding.h"
#include "library/font_list.h"
#include "library/font_store_values.h"
#include "library/store_ports.h"
#include "model/pixel_font_document.h"
#include "platform/cloud_database.h"
#include "platform/cloud_zone_fetch.h"
#include "platform/date.h"
#include "platform/uuid.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"

namespace kadrill {

class Settings;

class SyncEngine {
 public:
  // All but the folder's path must outlive the engine.
  SyncEngine(FontList& list, FontWrites& writes, LoadState& loading, Scheduler& scheduler, Settings& settings, const FontFileCoding& coding,
             std::filesystem::path directory, bool usesCloud);
  ~SyncEngine();
  SyncEngine(const SyncEngine&) = delete;
  SyncEngine& operator=(const SyncEngine&) = delete;

  static constexpr double refreshTimeoutSeconds = 30;
  static inline const std::string recordType{"PixelFont"};
  // The record field that names the state an upload or a deletion was made from, by its
  // modifiedAt; records without it are read as before it existed.
  static inline const std::string basedOnField{"basedOn"};
  // The same state by its count and its fingerprint (text fields), so that the state is known
  // whatever its date; a record without them names it by its date alone.
  static inline const std::string basedOnRevisionField{"basedOnRevision"};
  static inline const std::string basedOnFingerprintField{"basedOnFingerprint"};
  // The one record zone every record lives in.
  static const CloudZoneID& zoneID();
  // The legacy folder inside the sync folder.
  static std::filesystem::path legacyFolder(const std::filesystem::path& syncFolder);

  // ---- observed state (the store tells of its changes)
  CloudSyncStatus cloudSyncStatus() const { return cloudSyncStatus_; }
  void setCloudSyncStatus(CloudSyncStatus status);
  const std::optional<std::string>& cloudSyncDiagnostic() const { return cloudSyncDiagnostic_; }
  void setCloudSyncDiagnostic(std::optional<std::string> diagnostic);
  const std::map<Uuid, PushFailure>& pushFailures() const { return pushFailures_; }
  void setPushFailure(const Uuid& id, std::optional<PushFailure> failure);
  const Tombstones& pendingDeletions() const { return pendingDeletions_; }
  bool syncEnabled() const { return syncEnabled_; }
  // A different value is stored as the user default and switches syncing on (a refresh) or off.
  void setSyncEnabled(bool enabled);

  // ---- the hooks. Uploads run as main-thread tasks that the engine starts and nobody awaits.
  // Unset hooks run the engine's own sync with the folder (pushFont, pushTombstone,
  // performRefresh, adoptLegacyFonts); tests set them to watch or stand in for it.
  void setUploadHandler(std::function<void(const PixelFontDocument&)> upload) { upload_ = std::move(upload); }
  void setTombstoneHandler(std::function<void(const Uuid&)> pushTombstone) { pushTombstone_ = std::move(pushTombstone); }
  // Work that may wait: it runs on the main thread and calls `finished` there once, when done.
  using AsyncStep = std::function<void(std::function<void()> finished)>;
  // One synchronisation pass.
  void setSyncPass(AsyncStep pass) { syncPass_ = std::move(pass); }
  // The adoption of fonts from the legacy folder, which the construction task runs before its refresh.
  void setLegacyAdoption(AsyncStep adoption) { legacyAdoption_ = std::move(adoption); }
  // Replaces the way to the sync folder (by default the user default "cloudFolder" and the
  // build's container); only before the first pass or upload.
  void setCloudAccess(std::shared_ptr<CloudAccess> access) { cloudAccess_ = std::move(access); }

  // ---- the store's work
  // The adoption of the legacy folder, then a pass; once the event loop turns.
  void startConstructionTask();
  // Starts a synchronisation pass, or joins the one running; `done` runs when that pass ends.
  // A pass never keeps the store alive: if the store goes, the pass ends and `done` is dropped.
  void refresh(std::function<void()> done = {});
  // A pass is running.
  bool isRefreshing() const { return refreshing_; }
  // Starts the upload of a state of a font, once the event loop turns.
  void startUpload(const PixelFontDocument& document);
  // A font left the list: what the engine knows of it goes. One deleted here (`last`: the state
  // deleted) under sync leaves its deletion waiting to be sent, dated by the moment of the
  // deletion but never before the second after its last change, naming the state deleted; one
  // gone from disk is left to the next pass.
  void fontRemoved(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& last);
  void loadDeletions();
  void saveDeletions();
  // The saves asked for are written (at quit, say): the sync memory goes to disk now, naming the
  // states taken from the folder whose files hold them since.
  void savesWritten();
  // Forgets the font's push failure; whether it had one.
  bool dropPushFailure(const Uuid& id);

  // ---- the sync folder
  bool zoneReady() const { return zoneReady_; }
  bool containerResolved() const { return containerResolved_; }
  // The database, looked up once per store and again after each change of the sync folder.
  std::shared_ptr<CloudDatabase> container();
  // The user chose another sync folder (or none): the database is looked up anew, and a pass
  // starts when sync is on. A pass still under way was asked of the old folder: it is left
  // behind, its later answers are dropped, and whoever waited for it waits for the fresh pass.
  void syncFolderChanged();

  // Each of these calls `done` on the main thread once it has ended, unless the store is gone.
  // One synchronisation pass: availability, zone, fetch, merge, uploads; status and diagnostic.
  void performRefresh(std::function<void()> done);
  // Makes sure the zone exists, saving it at most once per store; `done` gets the error or null.
  void ensureZoneExists(std::function<void(std::exception_ptr)> done);
  // Every record of the zone, fetched in the background; `done` gets them (and the names of those
  // that could not be read) or the error.
  void fetchAllCloudRecords(std::function<void(CloudZoneFetchResult, std::exception_ptr)> done);
  // A state of a font in the sync folder as this device knows it: a copy there, a deletion, or
  // the state another device's copy or deletion was made from. Its date; its count (0: a state
  // not counted; none: not known, and the state is ordered by its date alone); its fingerprint,
  // when the state is named by it.
  struct FolderState {
    Date date;
    std::optional<std::int64_t> revision = std::nullopt;
    std::optional<std::uint64_t> fingerprint = std::nullopt;
    friend bool operator==(const FolderState&, const FolderState&) = default;
  };
  // Applies fetched records to the library; returns the state the sync folder holds per font. A
  // newer copy replaces the local font only once its state is safe (kept as a version unless
  // replacingLosesNothing); a copy that holds what the local font holds is taken as it is, with
  // no version and no notice; a deletion removes it unless it holds a change made here. A local
  // state another writer changed since this device last took or sent it is first counted past
  // that state (countPastWhatWasSeen).
  std::map<Uuid, FolderState> mergeCloudRecords(const std::vector<CloudRecord>& records);
  // Sends every pending deletion, then every font the sync folder lacks or holds older, except the
  // fonts in `heldBack`.
  void pushLocalChanges(std::map<Uuid, FolderState> cloudStates, std::set<Uuid> heldBack, std::function<void()> done);
  void pushFont(PixelFontDocument document, std::function<void()> done = {});
  void pushTombstone(Uuid id, std::function<void()> done = {});
  // Where one upload's asset goes: a fresh name in the temporary folder (nothing is written).
  static std::filesystem::path writeTemporaryAsset(const Uuid& id);
  void recordPushFailure(const PixelFontDocument& document, const std::string& message);
  // Moves the font files of the legacy folder into the library folder and reloads it.
  void adoptLegacyFonts(std::function<void()> done);

  // How the local state of a font stands to a state of the sync folder (a copy there, or the
  // state another device's copy or deletion was made from). A state named by its fingerprint is
  // the local one when the fingerprints agree. Where both are counted, by their counts: every
  // change counts one past the state it changed, whatever the clocks of the devices say; of one
  // count, the folder's copy is the same state when it holds what the local one holds; else the
  // two were made side by side from one state, and the one of the later date counts as the later
  // one, and of one date the folder's copy (both devices end on it, the other state kept as a
  // version); of one date without the folder's copy, `unsure`.
  // Where one is not counted (written before counts were kept, or by a program that drops them):
  // by their dates, a counted state being the later one within its second; and where neither is,
  // within one second (dates keep whole seconds) by what this device knows of that second in this
  // run: a local state that differs from a state of that date it took from the folder or sent
  // there is a later one, made here since. Given the folder's copy of that second, a copy this
  // device never saw counts as the later one. Without it, a date of a second in which this device
  // exchanged several states is `unsure`: it may name the local state or an earlier one.
  enum class StateOrder { earlier, same, unsure, later };
  StateOrder localStateComparedWith(const PixelFontDocument& local, const FolderState& state,
                                    const PixelFontDocument* folderCopy = nullptr) const;
  StateOrder localStateComparedWith(const PixelFontDocument& local, Date date, const PixelFontDocument* folderCopy = nullptr) const {
    return localStateComparedWith(local, FolderState{date, std::nullopt, std::nullopt}, folderCopy);
  }
  // Notes a state this device took from the sync folder or sent there.
  void noteFolderState(const PixelFontDocument& state);

 private:
  // One fetched record, its document read and decoded off the main thread.
  struct FetchedRecord;
  // What the last pass read of each document record, so that the next decodes only what changed.
  struct RecordCache;
  // Reads and decodes the records' documents (any thread): a document whose bytes the cache holds
  // is taken from it; `next` gets what this read found.
  static std::vector<FetchedRecord> readFetchedRecords(const std::vector<CloudRecord>& records, const FontFileCoding& coding,
                                                       const RecordCache* previous, RecordCache& next);
  std::map<Uuid, FolderState> mergeFetchedRecords(const std::vector<FetchedRecord>& records);
  void sortFontsByDate();
  void refreshTimedOut();
  void setOutcome(CloudSyncStatus status, std::optional<std::string> diagnostic);
  // Whether the pass of this number is still the one the engine waits for: a pass abandoned at
  // its timeout, or left behind by a change of the sync folder, is not, and whatever it reports
  // later is dropped.
  bool isLivePass(std::uint64_t pass) const { return pass != 0 && livePass_ == pass; }
  void checkAvailability(std::uint64_t pass, std::function<void()> end);
  void continuePass(std::uint64_t pass, std::function<void()> end, bool zoneRemade = false);
  void mergeAndPush(std::uint64_t pass, CloudZoneFetchResult fetched, std::function<void()> end);
  // Whether the folder's newer copy, made from the state `basedOn` names, may replace the local
  // font without a "Before sync replaced it" version: nothing of the local state would be lost.
  bool replacingLosesNothing(const PixelFontDocument& local, const std::optional<FolderState>& basedOn) const;
  // Whether the sync memory names the local state as one taken from the folder, unchanged since.
  bool takenInAnEarlierRun(const PixelFontDocument& local) const;
  // Whether the folder's `copy`, made from the state `basedOn` names, is known to come after the
  // local state it replaces, so that the user may be told it is newer.
  bool copyMadeAfter(const PixelFontDocument& local, const PixelFontDocument& copy, const std::optional<FolderState>& basedOn) const;
  // Whether this device sent the font's state of this fingerprint to the folder or took it from
  // there: in this run, or last before it.
  bool exchangedHere(const Uuid& id, std::uint64_t fingerprint) const;
  // Whether another device's deletion, dated `deletedAt` and made from the state `basedOn`
  // names, removes the local font: not when it holds a change the deleting device never saw.
  bool deletionRemoves(const PixelFontDocument& local, Date deletedAt, const std::optional<FolderState>& basedOn) const;
  void notify(SyncNotice::Kind kind, const PixelFontDocument& font);
  // The sync memory changed: it is written with the tombstones once the current work is done
  // (a change of the tombstones writes it at once), and when the store goes.
  void rememberSyncState();
  // Writes the sync memory with the state (by its fingerprint) as the one last exchanged, before
  // the folder or the font's file is written with it (SyncMemory::exchanged); whether the memory
  // on disk knows it. `taking`: the state is taken from the folder, not sent there.
  bool knownBeforeWritten(const PixelFontDocument& state, std::uint64_t fingerprint, bool taking);
  // The font's state taken from the folder replaces the one here, and is written in the background:
  // until its file holds it (or a state made from it), the sync memory on disk keeps what it said
  // before, so that after a kill it never names a state this device does not hold as the one its
  // file was made from.
  void holdMemoryUntilSaved(const Uuid& id);
  // The sync memory as it may be written: for each font held so, what it said before.
  // `savesKnown`: the saver is still there to tell which files are written since.
  SyncMemory memoryOnDisk(bool savesKnown = true);
  // A state of the font at `index` that another writer made here since the state this device
  // last took from the folder or sent there (the tool while the app was closed, an older build, a
  // file put in place by hand) may count from its own older state or from none: it is a change
  // of that state all the same, so it is counted one past it, here and on disk.
  void countPastWhatWasSeen(std::size_t index);
  // A font deleted here is here again in another state (another program's file, or one a disk
  // mounted again brings back): this device saw the state it deleted, so the one here now is a
  // change of it, whatever count its writer gave it, and is counted one past it, here and on disk.
  // Left uncounted, it would be ordered by its date alone against the states counted since.
  void countPastDeletionSeen(std::size_t index);
  // The folder's copy `copy` is a state this device took or sent in this run, and the font at
  // `index` holds another of no higher count: the device moved on from that copy here (an edit,
  // or another writer's file that brought an older count back), so the state here is counted one
  // past it rather than be taken for an earlier one.
  void countPastOwnCopy(std::size_t index, const PixelFontDocument& copy, std::uint64_t fingerprint);
  // The font at `index` counted one past a state of count `revision` and date `date`, here and
  // on disk.
  void countPast(std::size_t index, std::int64_t revision, Date date);
  // A font deleted here at `at`: its state leaves the sync memory, and the deletion enters it.
  void rememberDeletion(const PixelFontDocument& deleted, Date at);
  // The folder holds this state of the font (taken, sent, or found there): the sync memory notes
  // its date, count and fingerprint.
  void rememberBase(const Uuid& id, Date date, std::int64_t revision, std::uint64_t fingerprint);
  // Tells the user that the deletion of the font did not reach the sync folder.
  void recordDeletionFailure(const Uuid& id, const std::string& message);
  void copyLegacyFonts(const std::filesystem::path& legacy, std::function<void()> done);
  struct PushQueue;
  void pushNext(std::shared_ptr<PushQueue> queue);
  // The font's upload has ended: the state waiting for it, if any, goes next.
  void uploadEnded(const Uuid& id);

  FontList& list_;
  FontWrites& writes_;
  LoadState& loading_;
  Scheduler& scheduler_;
  Settings& settings_;
  const FontFileCoding& coding_;
  const std::filesystem::path directory_;
  const bool usesCloud_;
  CloudSyncStatus cloudSyncStatus_ = CloudSyncStatus::checking;
  std::optional<std::string> cloudSyncDiagnostic_;
  std::map<Uuid, PushFailure> pushFailures_;
  Tombstones pendingDeletions_;
  bool syncEnabled_ = true;

  // Per font, the state this device last took from the sync folder in this run (copies share
  // their glyphs); its fingerprint is in syncMemory_.
  std::map<Uuid, PixelFontDocument> takenFromFolder_;
  // Fonts whose state here holds another writer's change that this run counted past what this
  // device had seen, until a state is taken from the folder: that writer may have written over a
  // copy of any device's file, so no count tells what the state was made from.
  std::set<Uuid> fromAnotherWriter_;
  // What this device last took from the sync folder or sent to it, kept with the tombstones: per
  // font the date, count and fingerprint of that state (another state was changed here since) and
  // the fingerprint of the state taken; fonts deleted here with the state deleted, which their
  // tombstones name.
  SyncMemory syncMemory_;
  // Per font whose taken state is not on disk yet, what the sync memory said of it before (none:
  // nothing).
  struct FontMemory {
    std::optional<Date> base;
    std::optional<std::int64_t> revision;
    std::optional<std::uint64_t> fingerprint;
    std::optional<std::uint64_t> taken;
  };
  std::map<Uuid, FontMemory> unsavedTakes_;
  bool syncMemoryWritePosted_ = false;
  bool syncMemoryUnwritten_ = false;
  // Per font, the states of one second (the last) that this device took from the sync folder or
  // sent there in this run: dates keep whole seconds, so several may share it.
  struct FolderSecond {
    Date date;
    std::vector<PixelFontDocument> states;
  };
  std::map<Uuid, FolderSecond> folderSeconds_;
  // Per font, the fingerprints of every state this device took from the sync folder or sent there
  // in this run: a copy of one of them that comes again is none newer than what the font here
  // moved on to since, also when the font was deleted here and came back from its file.
  std::map<Uuid, std::set<std::uint64_t>> statesExchanged_;
  // Tombstones a font stood against already, by font: a pass tells of each once.
  std::map<Uuid, Date> toldKeptOverDeletion_;
  // What the pass under way has to tell.
  std::vector<SyncNotice> notices_;
  std::shared_ptr<const RecordCache> recordCache_;
  // The fonts whose record in the sync folder could not be read in the last pass.
  std::set<Uuid> unreadLastPass_;

  std::function<void(const PixelFontDocument&)> upload_;
  std::function<void(const Uuid&)> pushTombstone_;
  AsyncStep syncPass_;
  AsyncStep legacyAdoption_;
  bool refreshing_ = false;
  std::uint64_t refreshPasses_ = 0;
  std::vector<std::function<void()>> refreshWaiters_;
  std::uint64_t passSerial_ = 0;  // counts the passes performRefresh began
  std::uint64_t livePass_ = 0;    // the pass under way and not abandoned; 0: none
  // Counts the changes of the sync folder; a zone save notes the count it began at.
  std::uint64_t syncFolderChanges_ = 0;

  std::shared_ptr<CloudAccess> cloudAccess_;
  bool zoneReady_ = false;
  bool containerResolved_ = false;
  std::shared_ptr<CloudDatabase> resolvedContainer_;
  // Callers waiting for the zone save under way; a second caller joins it.
  std::vector<std::function<void(std::exception_ptr)>> zoneWaiters_;

  // Per font with an upload under way, the newest state waiting for it to end.
  struct WaitingUpload {
    PixelFontDocument document;
    std::function<void()> done;
  };
  std::map<Uuid, std::optional<WaitingUpload>> uploading_;

  // The owner of the background calls: their answers are dropped once the engine is gone.
  LifetimeToken<SyncEngine> lifetime_{*this};
};

}  // namespace kadrill
