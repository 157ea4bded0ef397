#pragma once
// The application's one font library: every font of the library folder in memory, the files that
// failed to load, the tombstones of deleted fonts, the state of the
// sync mirror and the user's sync switch. Every change reaches the views through a signal, sent
// only when the value really changed (fields without equality signal on every store).
//
// Confined to the main thread. Each edit is saved 0.4 s after the last commit of its font, to
// the font's own file <id>.json, atomically. The save worker encodes and writes; the saves of one
// font land in the order they were made, and of several waiting only the newest is written.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "library/cloud_access.h"
#include "library/deletions_file.h"
#include "library/document_file_coding.h"
#include "library/font_file_coding.h"
#include "library/save_worker.h"
#include "library/version_history.h"
#include "model/document_difference.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "platform/cloud_database.h"
#include "platform/date.h"
#include "platform/file_io.h"
#include "platform/uuid.h"
#include "runtime/debouncer.h"
#include "runtime/scheduler.h"

namespace kadrill {

class FontLoader;
class FontSaver;
class Settings;

// What one change of the library touched, as the store's fontsChanged tells it, so that a view
// redraws what changed rather than all it shows.
struct FontChange {
  // The one font that changed in place; none when the list itself may have changed (fonts read,
  // added, removed, reordered or merged), and then everything counts as changed.
  std::optional<Uuid> font;
  // The keys whose upright or italic grid changed in that font, in the glyph tables' order.
  std::vector<std::string> glyphKeys;
  // Something of that font beside its glyph tables and its date changed: a setting, its name,
  // spacing, kerning, the character sets…
  bool settings = true;

  static FontChange everything() { return {}; }
  static FontChange of(const Uuid& id, const DocumentDifference& difference) {
    return FontChange{id, difference.glyphKeys, difference.otherFields};
  }
  // Whether the font may have changed at all.
  bool concerns(const Uuid& id) const { return !font || *font == id; }
  // Whether, of that font, only glyphs (and its date) changed.
  bool onlyGlyphsOf(const Uuid& id) const { return font && *font == id && !settings; }
  friend bool operator==(const FontChange&, const FontChange&) = default;
};

enum class CloudSyncStatus : std::uint8_t { checking, off, unavailable, available };
std::string_view cloudSyncStatusName(CloudSyncStatus status);

class FontStore : public QObject {
  Q_OBJECT

 public:
  struct UnreadableFile {
    std::string name;    // the file's name, extension included
    std::string reason;  // why it could not be read or decoded
    const std::string& id() const { return name; }
    friend bool operator==(const UnreadableFile&, const UnreadableFile&) = default;
  };
  struct SaveFailure {
    std::string name;  // the font's name when the save failed
    std::string message;
  };
  struct PushFailure {
    std::string name;
    std::string message;
  };
  // A two-way binding to one font, holding the store weakly.
  struct Binding {
    std::function<PixelFontDocument()> get;
    std::function<void(const PixelFontDocument&)> set;
  };

  // A replacement that did not go ahead because the version of the state before it could not be
  // written; the library is as it was.
  class SafetyVersionError : public std::runtime_error {
   public:
    SafetyVersionError() : std::runtime_error("The current state could not be saved, so nothing was replaced.") {}
  };

  // What a pass did to a font that the user did not see coming. A pass tells them together.
  struct SyncNotice {
    enum class Kind : std::uint8_t {
      replacedChange,    // a state changed here was replaced; it is kept as a version
      broughtBack,       // a font deleted here came back, changed on another device
      keptOverDeletion,  // a font another device deleted stays, changed here
    };
    Kind kind;
    Uuid id;
    std::string name;
    friend bool operator==(const SyncNotice&, const SyncNotice&) = default;
  };

  static constexpr double saveDelaySeconds = 0.4;
  static inline const std::string reservedFileName{DeletionsFile::fileName};

  // How construction reads the library's fonts: all of them before it returns, or in the
  // background, so that a window can show at once and the fonts appear as they are decoded.
  enum class LibraryLoad { atOnce, inBackground };

  // Creates the folder if needed, loads the library and the tombstone list. The scheduler, the
  // settings and the coding must outlive the store.
  FontStore(std::filesystem::path directory, bool usesCloud, Scheduler& scheduler, Settings& settings,
            const FontFileCoding& coding = DocumentFileCoding::shared(), QObject* parent = nullptr, LibraryLoad load = LibraryLoad::atOnce);
  ~FontStore() override;

  // Where the store's files are encoded and written (inline unless one is given). A save under
  // way with the old worker lands first.
  void setSaveWorker(std::unique_ptr<SaveWorker> worker);

  // The store on the library folder in the user's Documents, with sync use allowed, reading the
  // library in the background and saving on a thread of its own. Throws std::runtime_error when
  // the system names no Documents folder.
  static std::unique_ptr<FontStore> makeDefault(Scheduler& scheduler, Settings& settings,
                                                const FontFileCoding& coding = DocumentFileCoding::shared());
  // The sentence for a failed save (encoding or file error).
  static std::string saveFailureMessage(const std::exception& error);

  // ---- observed state
  const std::vector<PixelFontDocument>& fonts() const { return fonts_; }
  // Where the store runs its work; screens of its fonts run their background work there too.
  Scheduler& scheduler() const { return scheduler_; }
  VersionHistory* history() const { return history_; }
  void setHistory(VersionHistory* history);
  // The fonts with a save waiting for its quiet moment.
  std::vector<Uuid> pendingPersists() const;
  bool hasPendingSave(const Uuid& id) const;
  CloudSyncStatus cloudSyncStatus() const { return cloudSyncStatus_; }
  void setCloudSyncStatus(CloudSyncStatus status);
  const std::optional<std::string>& cloudSyncDiagnostic() const { return cloudSyncDiagnostic_; }
  void setCloudSyncDiagnostic(std::optional<std::string> diagnostic);
  const std::map<Uuid, PushFailure>& pushFailures() const { return pushFailures_; }
  void setPushFailure(const Uuid& id, std::optional<PushFailure> failure);
  const std::map<Uuid, SaveFailure>& saveFailures() const;
  const Tombstones& pendingDeletions() const { return pendingDeletions_; }
  bool syncEnabled() const { return syncEnabled_; }
  // A different value is stored as the user default and switches syncing on (a refresh) or off.
  void setSyncEnabled(bool enabled);
  const std::vector<UnreadableFile>& unreadableFiles() const { return unreadableFiles_; }

  const std::filesystem::path& directory() const { return directory_; }
  bool usesCloud() const { return usesCloud_; }

  // ---- the sync mirror's hooks. Uploads run as main-thread tasks that the store starts and
  // nobody awaits. Unset hooks run the store's own sync with the folder (pushFont, pushTombstone,
  // performRefresh, adoptLegacyFonts); tests set them to watch or stand in for it.
  void setUploadHandler(std::function<void(const PixelFontDocument&)> upload) { upload_ = std::move(upload); }
  void setTombstoneHandler(std::function<void(const Uuid&)> pushTombstone) { pushTombstone_ = std::move(pushTombstone); }
  // Work that may wait: it runs on the main thread and calls `finished` there once, when done.
  using AsyncStep = std::function<void(std::function<void()> finished)>;
  // One synchronisation pass.
  void setSyncPass(AsyncStep pass) { syncPass_ = std::move(pass); }
  // The adoption of fonts from the legacy folder, which the construction task runs before its refresh.
  void setLegacyAdoption(AsyncStep adoption) { legacyAdoption_ = std::move(adoption); }

  // ---- the sync folder
  static constexpr double refreshTimeoutSeconds = 30;
  static inline const std::string recordType{"PixelFont"};
  // The record field that names the state an upload or a deletion was made from, by its
  // modifiedAt; records without it are read as before it existed.
  static inline const std::string basedOnField{"basedOn"};
  // The one record zone every record lives in.
  static const CloudZoneID& zoneID();
  // The legacy folder inside the sync folder.
  static std::filesystem::path legacyFolder(const std::filesystem::path& syncFolder);

  // Replaces the way to the sync folder (by default the user default "cloudFolder" and the
  // build's container); only before the first pass or upload.
  void setCloudAccess(std::shared_ptr<CloudAccess> access) { cloudAccess_ = std::move(access); }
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
  // Every record of the zone, fetched in the background; `done` gets them or the error.
  void fetchAllCloudRecords(std::function<void(std::vector<CloudRecord>, std::exception_ptr)> done);
  // Applies fetched records to the library; returns the date the sync folder holds per font. A
  // newer copy replaces the local font only once its state is safe (kept as a version unless
  // replacingLosesNothing); a deletion removes it unless it holds a change made here.
  std::map<Uuid, Date> mergeCloudRecords(const std::vector<CloudRecord>& records);
  // One fetched record, its document read and decoded off the main thread.
  struct FetchedRecord;
  // What the last pass read of each document record, so that the next decodes only what changed.
  struct RecordCache;
  // Reads and decodes the records' documents (any thread): a document whose bytes the cache holds
  // is taken from it; `next` gets what this read found.
  static std::vector<FetchedRecord> readFetchedRecords(const std::vector<CloudRecord>& records, const FontFileCoding& coding,
                                                       const RecordCache* previous, RecordCache& next);
  std::map<Uuid, Date> mergeFetchedRecords(const std::vector<FetchedRecord>& records);
  // Sends every pending deletion, then every font the sync folder lacks or holds older.
  void pushLocalChanges(std::map<Uuid, Date> cloudDates, std::function<void()> done);
  void pushFont(PixelFontDocument document, std::function<void()> done = {});
  void pushTombstone(Uuid id, std::function<void()> done = {});
  // Where one upload's asset goes: a fresh name in the temporary folder (nothing is written).
  static std::filesystem::path writeTemporaryAsset(const Uuid& id);
  void recordPushFailure(const PixelFontDocument& document, const std::string& message);
  // Moves the font files of the legacy folder into the library folder and reloads it.
  void adoptLegacyFonts(std::function<void()> done);

  // Starts a synchronisation pass, or joins the one running; `done` runs when that pass ends.
  // A pass never keeps the store alive: if the store goes, the pass ends and `done` is dropped.
  void refresh(std::function<void()> done = {});
  // A pass is running.
  bool isRefreshing() const { return refreshing_; }

  // ---- loading
  // The first load runs in the background: the fonts that have come are listed (later modifiedAt
  // first), the others come, a batch at a time, with fontsChanged, and the files that fail join
  // unreadableFiles. loadingChanged when the last has come.
  bool isLoading() const;
  // Runs `then` on the main thread once the first load is done: at once when it is.
  void whenLoaded(std::function<void()> then);
  void loadDeletions();
  void saveDeletions();

  // ---- library operations
  std::optional<PixelFontDocument> fontWithID(const Uuid& id) const;
  // Commits an edited font: records a version of the state before, replaces it and schedules its
  // save (and so its upload). A changed font whose date is not later than the stored one is dated
  // now; a commit that changes nothing but the date is dropped.
  void update(const PixelFontDocument& edited);
  Binding binding(const Uuid& id);
  PixelFontDocument addImportedFont(const PixelFontDocument& document);
  std::string uniqueName(const std::string& name) const;
  PixelFontDocument createFont(const std::string& name, std::int64_t gridWidth, std::int64_t gridHeight, std::int64_t descenderRows);
  void addExampleFonts(const std::vector<PixelFontDocument>& examples);
  void duplicateFont(const PixelFontDocument& document);
  // Puts the file's document in the place of the library's font with existing's id, keeping that
  // id and createdAt, dated now, saved at once. With a version store attached the state before is
  // saved as a version first; when that fails, SafetyVersionError and nothing changes. When the
  // font is gone, the document is imported as a new font.
  PixelFontDocument replaceFromProjectFile(const PixelFontDocument& incoming, const PixelFontDocument& existing);
  // What a replacement in the background reports on the main thread: the stored document, or
  // nothing and the sentence of the SafetyVersionError.
  using ProjectFileReplaced = std::function<void(std::optional<PixelFontDocument> stored, std::string failure)>;
  // The same with the version of the state before written in the background; the font is
  // replaced when that version is on disk (an edit that lands meanwhile is saved as a version
  // too, first). `done` never runs once the store is gone.
  void replaceFromProjectFileInBackground(const PixelFontDocument& incoming, const PixelFontDocument& existing, ProjectFileReplaced done);
  static inline const std::string beforeReplacingNote{"Before replacing from file"};
  void deleteFont(const PixelFontDocument& document);
  std::optional<PixelFontDocument> recoverUnreadableFile(const UnreadableFile& file);
  // Returns why the file stayed, or nothing when it was moved.
  std::optional<std::string> moveDamagedFileAside(const UnreadableFile& file);
  // Sets aside the unreadable file of this name, if one is listed; false when it is listed and
  // still in place.
  bool setAsideUnreadableFileNamed(const std::string& name);
  // Writes every pending save now (at quit and when the main window goes): waits for the saves
  // under way and writes on this thread what is waiting, so that every edit is on disk on return.
  void flushPendingSaves();

  // ---- changes by other programs (the tool and the MCP server work beside the app)
  // A font's file that another program changed is merged by glyph with the font (the saver tells
  // how); where both sides changed one glyph or the settings, this side's state is kept first as
  // a version with this note.
  static inline const std::string beforeOutsideChangeNote{"Before another program changed it"};
  // How long a save waits for another program that holds a font file's lock.
  static constexpr double lockPatienceSeconds = 10;
  // After a failed save, the fonts whose save failed are written again after this many seconds
  // (twice as long after each try that fails again, up to 16 times as long), and whenever the
  // folder changes (the cause may have gone: space freed, a folder in the file's place removed),
  // until they are on disk.
  static constexpr double saveRetrySeconds = 5;

  // How the local state of a font stands to a state of the sync folder dated `date` (a copy
  // there, or the state another device's copy or deletion was made from): by their dates, and
  // within one second (dates keep whole seconds, and an edit is never dated after the clock) by
  // what this device knows of that second: a local state that differs from a state of that date
  // it took from the folder or sent there is a later one, made here since. Given the folder's copy
  // of that second, a copy this device never saw (another device changed the font in that second
  // too) counts as the later one. Without it, a date of a second in which this device exchanged
  // several states is `unsure`: it may name the local state or an earlier one.
  enum class StateOrder { earlier, same, unsure, later };
  StateOrder localStateComparedWith(const PixelFontDocument& local, Date date, const PixelFontDocument* folderCopy = nullptr) const;
  // Notes a state this device took from the sync folder or sent there.
  void noteFolderState(const PixelFontDocument& state);

 signals:
  void fontsChanged(const kadrill::FontChange& change);
  void historyChanged();
  void pendingPersistsChanged();
  void cloudSyncStatusChanged();
  void cloudSyncDiagnosticChanged();
  void pushFailuresChanged();
  void saveFailuresChanged();
  void pendingDeletionsChanged();
  void syncEnabledChanged();
  void refreshTaskChanged();
  void unreadableFilesChanged();
  void loadingChanged();
  // Once per pass that replaced a state changed here, brought back a font deleted here or kept a
  // font another device deleted.
  void syncNoticesPosted(const std::vector<kadrill::FontStore::SyncNotice>& notices);
  // Another program changed what the store had changed too (a glyph, or the font's settings):
  // the state here is kept as a version and the file's state is the font's now.
  void outsideChangeTaken(const kadrill::Uuid& id, const std::string& fontName);
  // Another program put something in the place of the font's file that does not hold the font;
  // it was set aside under `asideName`, and the font is written anew.
  void outsideFileSetAside(const kadrill::Uuid& id, const std::string& fontName, const std::string& asideName);

 private:
  friend class FontLoader;
  friend class FontSaver;
  // The tests' way to the store's parts.
  friend struct FontStoreInternals;

  void startConstructionTask();
  void setFonts(std::vector<PixelFontDocument> fonts);
  void setUnreadableFiles(std::vector<UnreadableFile> files);
  // In the order the list shows: by name.
  static void sortByName(std::vector<UnreadableFile>& files);
  std::optional<std::size_t> indexOf(const Uuid& id) const;
  void insertAtFront(const PixelFontDocument& document);
  PixelFontDocument replaceWithProjectFile(std::size_t index, const PixelFontDocument& incoming, const PixelFontDocument& existing);
  void replaceFont(std::size_t index, const PixelFontDocument& document);
  // The same when the caller has compared the two states already.
  void replaceFont(std::size_t index, const PixelFontDocument& document, const FontChange& change);
  void startUpload(const PixelFontDocument& document);
  void sortFontsByDate();
  void refreshTimedOut();
  void setOutcome(CloudSyncStatus status, std::optional<std::string> diagnostic);
  // Whether the pass of this number is still the one the store waits for: a pass abandoned at
  // its timeout, or left behind by a change of the sync folder, is not, and whatever it reports
  // later is dropped.
  bool isLivePass(std::uint64_t pass) const { return pass != 0 && livePass_ == pass; }
  void checkAvailability(std::uint64_t pass, std::function<void()> end);
  void continuePass(std::uint64_t pass, std::function<void()> end, bool zoneRemade = false);
  void mergeAndPush(std::uint64_t pass, std::vector<CloudRecord> records, std::function<void()> end);
  void removeMergedFont(std::size_t index);
  // Whether the folder's newer copy, made from the state `basedOn` names, may replace the local
  // font without a "Before sync replaced it" version: nothing of the local state would be lost.
  bool replacingLosesNothing(const PixelFontDocument& local, const std::optional<Date>& basedOn) const;
  // Whether another device's deletion, dated `deletedAt` and made from the state `basedOn`
  // names, removes the local font: not when it holds a change the deleting device never saw.
  bool deletionRemoves(const PixelFontDocument& local, Date deletedAt, const std::optional<Date>& basedOn) const;
  void notify(SyncNotice::Kind kind, const PixelFontDocument& font);
  // The sync memory changed: it is written with the tombstones once the current work is done
  // (a change of the tombstones writes it at once), and when the store goes.
  void rememberSyncState();
  // A font deleted here: its state leaves the sync memory, and the deletion enters it.
  void rememberDeletion(const Uuid& id, Date lastChange, const std::string& name);
  // Tells the user that the deletion of the font did not reach the sync folder.
  void recordDeletionFailure(const Uuid& id, const std::string& message);
  void copyLegacyFonts(const std::filesystem::path& legacy, std::function<void()> done);
  struct PushQueue;
  void pushNext(std::shared_ptr<PushQueue> queue);
  // The font's upload has ended: the state waiting for it, if any, goes next.
  void uploadEnded(const Uuid& id);

  std::filesystem::path directory_;
  bool usesCloud_;
  Scheduler& scheduler_;
  Settings& settings_;
  const FontFileCoding& coding_;

  std::vector<PixelFontDocument> fonts_;
  VersionHistory* history_ = nullptr;
  CloudSyncStatus cloudSyncStatus_ = CloudSyncStatus::checking;
  std::optional<std::string> cloudSyncDiagnostic_;
  std::map<Uuid, PushFailure> pushFailures_;
  Tombstones pendingDeletions_;
  bool syncEnabled_ = true;
  std::vector<UnreadableFile> unreadableFiles_;

  // Per font, the state this device last took from the sync folder in this run (copies share
  // their glyphs); its fingerprint is in syncMemory_.
  std::map<Uuid, PixelFontDocument> takenFromFolder_;
  // What this device last took from the sync folder or sent to it, kept with the tombstones: per
  // font the date of that state (a state of another date was changed here since) and the
  // fingerprint of the state taken; fonts deleted here with the date of the state deleted, which
  // their tombstones name.
  SyncMemory syncMemory_;
  bool syncMemoryWritePosted_ = false;
  bool syncMemoryUnwritten_ = false;
  // Per font, the states of one second (the last) that this device took from the sync folder or
  // sent there in this run: dates keep whole seconds, so several may share it.
  struct FolderSecond {
    Date date;
    std::vector<PixelFontDocument> states;
  };
  std::map<Uuid, FolderSecond> folderSeconds_;
  // Tombstones a font stood against already, by font: a pass tells of each once.
  std::map<Uuid, Date> toldKeptOverDeletion_;
  // What the pass under way has to tell.
  std::vector<SyncNotice> notices_;
  std::shared_ptr<const RecordCache> recordCache_;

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

  // Goes first when the store goes: a save under way ends whole before anything else goes.
  std::unique_ptr<FontSaver> saver_;
  std::unique_ptr<FontLoader> loader_;
};

}  // namespace kadrill
