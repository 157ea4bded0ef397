#pragma once
// The application's one font library: every font of the library folder in memory, the files that
// failed to load, the tombstones of deleted fonts, the state of the sync mirror and the user's
// sync switch. Every change reaches the views through a signal, sent only when the value really
// changed (fields without equality signal on every store).
//
// Confined to the main thread. The store is the face the screens use; its work is done by its
// parts, each on the store's list: the loader reads the folder (FontLoader), the saver writes
// each font's file and takes in what other programs write there (FontSaver), and the sync engine
// mirrors the library in the sync folder (SyncEngine). Each edit is saved 0.4 s after the last
// commit of its font, to the font's own file <id>.json, atomically; the saves of one font land
// in the order they were made, and of several waiting only the newest is written.

#include <QObject>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/deletions_file.h"
#include "library/document_file_coding.h"
#include "library/font_list.h"
#include "library/font_store_values.h"
#include "library/version_history.h"
#include "model/document_difference.h"
#include "model/pixel_font_document.h"
#include "platform/uuid.h"
#include "runtime/scheduler.h"

namespace kadrill {

class FontLoader;
class SaveWorker;
class FontSaver;
class SyncEngine;
class Settings;
struct FontStoreInternals;

class FontStore : public QObject {
  Q_OBJECT

 public:
  // A replacement that did not go ahead because the version of the state before it could not be
  // written; the library is as it was.
  class SafetyVersionError : public std::runtime_error {
   public:
    SafetyVersionError() : std::runtime_error("The current state could not be saved, so nothing was replaced.") {}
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
  CloudSyncStatus cloudSyncStatus() const;
  const std::optional<std::string>& cloudSyncDiagnostic() const;
  const std::map<Uuid, PushFailure>& pushFailures() const;
  const std::map<Uuid, SaveFailure>& saveFailures() const;
  const Tombstones& pendingDeletions() const;
  bool syncEnabled() const;
  // A different value is stored as the user default and switches syncing on (a refresh) or off.
  void setSyncEnabled(bool enabled);
  const std::vector<UnreadableFile>& unreadableFiles() const { return unreadableFiles_; }

  const std::filesystem::path& directory() const { return directory_; }
  bool usesCloud() const { return usesCloud_; }

  // Starts a synchronisation pass, or joins the one running; `done` runs when that pass ends.
  // A pass never keeps the store alive: if the store goes, the pass ends and `done` is dropped.
  void refresh(std::function<void()> done = {});
  // A pass is running.
  bool isRefreshing() const;

  // ---- loading
  // The first load runs in the background: the fonts that have come are listed (later modifiedAt
  // first), the others come, a batch at a time, with fontsChanged, and the files that fail join
  // unreadableFiles. loadingChanged when the last has come.
  bool isLoading() const;
  // Runs `then` on the main thread once the first load is done: at once when it is.
  void whenLoaded(std::function<void()> then);

  // ---- library operations
  std::optional<PixelFontDocument> fontWithID(const Uuid& id) const;
  // Commits an edited font: records a version of the state before, replaces it and schedules its
  // save (and so its upload). A changed font whose date is not later than the stored one is dated
  // now; a commit that changes nothing but the date is dropped.
  void update(const PixelFontDocument& edited);
  FontBinding binding(const Uuid& id);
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
  // The same, but a save that meets another program's lock fails at once instead of waiting for
  // it on this thread (the saves under way stop waiting too); returns whether one did.
  bool flushPendingSavesWithoutWaiting();
  // Quitting while another program holds a font's file: the fonts whose last state is not on disk
  // yet, those of them whose file another program holds locked now, their saves started on the
  // save worker (where they wait for that program), and no save waiting any more (the user quits
  // without it).
  std::vector<Uuid> unsavedFonts() const;
  std::vector<Uuid> unsavedFontsLockedByOthers() const;
  void saveUnsavedInBackground();
  void stopWaitingForLocks();

  // ---- changes by other programs (the tool and the MCP server work beside the app)
  // A font's file that another program changed is merged by glyph with the font (the saver tells
  // how); where both sides changed one glyph or the settings, this side's state is kept first as
  // a version whose note begins with this, and says what the other program changed and when.
  static inline const std::string beforeOutsideChangeNote{"Before another program changed it"};
  // How long a save waits for another program that holds a font file's lock.
  static constexpr double lockPatienceSeconds = 10;
  // After a failed save, the fonts whose save failed are written again after this many seconds
  // (twice as long after each try that fails again, up to 16 times as long), and whenever the
  // folder changes (the cause may have gone: space freed, a folder in the file's place removed),
  // until they are on disk.
  static constexpr double saveRetrySeconds = 5;
  // A save that failed on another program's lock is tried again as soon as the lock is free,
  // which is looked at this often.
  static constexpr double lockLookSeconds = 0.5;

 signals:
  void fontsChanged(const kadrill::FontChange& change);
  void historyChanged();
  void pendingPersistsChanged();
  void cloudSyncStatusChanged();
  void cloudSyncDiagnosticChanged();
  void pushFailuresChanged();
  void saveFailuresChanged();
  // Once per save whose outcome is in (written or failed): unsavedFonts may list fewer fonts.
  void saveEnded();
  void pendingDeletionsChanged();
  void syncEnabledChanged();
  void refreshTaskChanged();
  void unreadableFilesChanged();
  void loadingChanged();
  // Once per pass that replaced a state changed here, brought back a font deleted here or kept a
  // font another device deleted.
  void syncNoticesPosted(const std::vector<kadrill::SyncNotice>& notices);
  // Another program changed what the store had changed too (a glyph, or the font's settings):
  // the state here is kept as a version and the file's state is the font's now.
  void outsideChangeTaken(const kadrill::Uuid& id, const std::string& fontName);
  // Another program put something in the place of the font's file that does not hold the font;
  // it was set aside under `asideName`, and the font is written anew.
  void outsideFileSetAside(const kadrill::Uuid& id, const std::string& fontName, const std::string& asideName);

 private:
  // The list as the parts see it.
  class List;

  // The parts are the store's own: no screen reaches one past the store (a font removed by a
  // part's hand would skip what the one removal does). Only the tests' way in drives one directly
  // (a save, a look at the folder, a pass).
  friend struct FontStoreInternals;
  FontLoader& loader() const { return *loader_; }
  FontSaver& saver() const { return *saver_; }
  SyncEngine& syncEngine() const { return *sync_; }

  void setFonts(std::vector<PixelFontDocument> fonts);
  void setUnreadableFiles(std::vector<UnreadableFile> files);
  std::optional<std::size_t> indexOf(const Uuid& id) const;
  void insertAtFront(const PixelFontDocument& document);
  PixelFontDocument replaceWithProjectFile(std::size_t index, const PixelFontDocument& incoming, const PixelFontDocument& existing);
  void replaceFont(std::size_t index, const PixelFontDocument& document);
  // The same when the caller has compared the two states already.
  void replaceFont(std::size_t index, const PixelFontDocument& document, const FontChange& change);
  // Sends fontsChanged, or while the parts change the list together, once they are done.
  void tellFontsChanged(const FontChange& change);
  // The one way a font leaves the list (see FontList::remove), and what the parts forget then.
  void removeFont(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& document);
  void settleBeforeRemoval(const Uuid& id);
  void forgetFont(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& last);

  std::filesystem::path directory_;
  bool usesCloud_;
  Scheduler& scheduler_;
  Settings& settings_;
  const FontFileCoding& coding_;

  std::vector<PixelFontDocument> fonts_;
  VersionHistory* history_ = nullptr;
  std::vector<UnreadableFile> unreadableFiles_;
  // The batches of changes under way (FontList::changeTogether), and whether they changed the list.
  int changingTogether_ = 0;
  bool changedTogether_ = false;

  std::unique_ptr<List> list_;
  // Goes first when the store goes: a save under way ends whole before anything else goes.
  std::unique_ptr<FontSaver> saver_;
  std::unique_ptr<FontLoader> loader_;
  std::unique_ptr<SyncEngine> sync_;
};

}  // namespace kadrill
