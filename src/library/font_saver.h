#pragma once
// The library store's saving: each font's file written once its edits have been quiet for a
// moment, on the save worker, in the order the saves were made; the saves that failed and their
// retries; and the changes other programs make to the files (the tool and the MCP server work
// beside the app), merged glyph by glyph with the fonts. Every write of a font file goes through
// writeFontFile. Part of the store: it works on the store's list (FontList) on the main thread,
// and goes with it.
//
// A font's file is compared with what the saver last read or wrote there: the folder's watcher
// has this run when the folder changes, and every save writes only over the state the saver has
// seen (under the lock every writer of a font file takes). A changed file is read and merged by
// glyph with the font: what only the other program changed is taken, what only this side changed
// stays (and is saved over the file), and where both changed one glyph (or the font's settings)
// the file's state wins and this side's state is kept first as a version, and the store says so
// (outsideChangeTaken). A file that no longer holds the font (damaged, another font's, not a file)
// is set aside as a damaged one is, and the store says so (outsideFileSetAside); the font is
// written anew. One that does not read as a font is judged only once it has been quiet (another
// program may still be writing it). New files in the folder join the library.

#include <QObject>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/document_file_coding.h"
#include "library/font_list.h"
#include "library/font_store_values.h"
#include "library/save_worker.h"
#include "library/store_ports.h"
#include "model/document_difference.h"
#include "model/pixel_font_document.h"
#include "platform/file_io.h"
#include "platform/uuid.h"
#include "runtime/debouncer.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"

namespace kadrill {

class FontSaver final : public KnownFiles, public FontWrites {
 public:
  // What the saver asks of the store's other parts, which are made after it: the upload of a
  // font's state, and whether the first load is still under way.
  struct Neighbours {
    std::function<void(const PixelFontDocument&)> startUpload;
    std::function<bool()> isLoading;
  };
  // The list, the scheduler and the coding must outlive the saver.
  FontSaver(FontList& list, Scheduler& scheduler, const FontFileCoding& coding, std::filesystem::path directory, Neighbours neighbours);
  ~FontSaver();
  FontSaver(const FontSaver&) = delete;
  FontSaver& operator=(const FontSaver&) = delete;

  // The one way the library writes a font file, for the store's saves and the sync pass alike:
  // under the file's lock, through a temporary of its own, named only while the path holds what
  // `expected` says (the stamp the saver last read or wrote; none: no file may be there).
  // Returns the stamp of the file written; throws FileChangedError when another program's state
  // is there instead, FileError when the write fails.
  // A lock wait ends at once when `stopWaiting` is set (also while it waits).
  // `expectedHash`: the hash of the bytes the saver last read or wrote there, when it knows it.
  static FileStamp writeFontFile(const std::filesystem::path& path, std::string_view bytes, const std::optional<FileStamp>& expected,
                                 const std::atomic<bool>* stopWaiting = nullptr, std::optional<std::uint64_t> expectedHash = std::nullopt);

  // Where the files are encoded and written (inline unless one is given). A save under way with
  // the old worker lands first.
  void setSaveWorker(std::unique_ptr<SaveWorker> worker);
  // Runs work on the save worker (see FontWrites).
  void runOnWorker(WorkerJob work, std::function<void()> done) override;

  // ---- saving
  // The fonts with a save waiting for its quiet moment.
  std::vector<Uuid> pendingPersists() const { return pendingSaves_.pendingKeys(); }
  bool hasPendingSave(const Uuid& id) const override { return pendingSaves_.isPending(id); }
  bool fileHoldsListState(const Uuid& id) const override {
    const auto index = list_.indexOf(id);
    return index && fileHoldsFont(list_.fonts()[*index]);
  }
  const std::map<Uuid, SaveFailure>& saveFailures() const override { return saveFailures_; }
  // Writes the document's file now, after the save of the font under way; records or clears its
  // save failure. A state of the font waiting to be written after that save is dropped.
  void persist(const PixelFontDocument& document);
  // Writes the document's file on the save worker, after the font's save under way if there is
  // one; its outcome is recorded on the main thread.
  void persistInBackground(const PixelFontDocument& document) override;
  // (Re)starts the font's debounced save.
  void scheduleSave(const Uuid& id);
  // Drops the font's save waiting for its quiet moment; whether there was one.
  bool cancelPendingSave(const Uuid& id) override;
  // Waits for the font's save under way and records its outcome; drops the state waiting behind
  // it and returns whether there was one.
  bool settleSave(const Uuid& id);
  // Writes every pending save now (at quit and when the main window goes): waits for the saves
  // under way and writes on this thread what is waiting, so that every edit is on disk on return.
  void flushPendingSaves() override;
  // The same, with no save waiting for another program's lock; whether a save met one.
  bool flushPendingSavesWithoutWaiting();
  // The fonts whose last state is not on disk yet: a save waiting or under way, one that failed,
  // another program's change still being taken in.
  std::vector<Uuid> unsavedFonts() const;
  // Of those, the ones whose file another program holds locked right now.
  std::vector<Uuid> unsavedFontsLockedByOthers() const;
  // Writes every unsaved font on the save worker, where a save waits for another program's lock
  // (off the main thread, with a thread save worker).
  void saveUnsavedInBackground();
  // From now on no save waits for another program's lock: one that finds it held fails at once
  // (quitting without waiting for that program).
  void stopWaitingForLocks() { stopWaiting_->store(true); }
  // The font left the list: what the saver knew of it goes, and with Files::remove every file that
  // held it (or it would come back at the next start). With Files::removeUnchanged, all but a file
  // another program changed since the saver last read or wrote it: that change was made after
  // the state removed, and the file joins the library again at the next look.
  enum class Files : std::uint8_t { keep, remove, removeUnchanged };
  void forgetFont(const Uuid& id, Files files);
  // Forgets the font's save failure; whether it had one.
  bool dropSaveFailure(const Uuid& id);
  // A font brought back from a file of another name: that file is one of the font's copies, which
  // a deletion removes.
  void noteCopyOf(const Uuid& id, const std::string& name) override;

  // ---- changes by other programs
  // Records the library folder as it is now (its identity, and whether it is a disk of its own)
  // and watches it.
  void watchFolder();
  // Whether the library folder's path names the folder the saver writes in: a stat of the path
  // compared with the folder recorded, made before every save and every sync pass and at every
  // look at the folder. A folder put in the place of another is the library from now on (its
  // files are compared with what the saver knows). But where the library was a disk of its own
  // (a mount point) and the path names a folder that is not, the disk is away: the folder under
  // its mount point is not the library, nothing is written or read there, and the saves fail
  // with folderGoneSaveFailure until the disk is back.
  bool libraryFolderInPlace() override;
  void checkForOutsideChanges();
  // Whether the unreadable file of that name is still what was judged; one written again since is
  // read again instead (it may be whole now) and not to be set aside for what it held then.
  bool unreadableFileAsJudged(const std::string& name);
  // A write in place is looked at once its file has been quiet this long.
  static constexpr double writeInPlaceQuietSeconds = 0.25;
  // A font's file that does not read as a font may be one another program is still writing, in
  // pieces: it is read again once it has been quiet this long (its size and modification time
  // unchanged), and only then set aside.
  static constexpr double unfinishedFileQuietSeconds = 2;
  // ---- the files it knows (see KnownFiles)
  void knowFile(const Uuid& id, std::string name, std::optional<FileStamp> stamp, std::optional<PixelFontDocument> content,
                std::optional<std::uint64_t> bytesHash) override;
  void resetKnownFiles(std::map<Uuid, std::set<std::string>> otherFilesHolding,
                       std::map<std::string, std::optional<FileStamp>> seenFiles) override;
  void noteSeenFile(const std::string& name, std::optional<FileStamp> stamp) override;
  std::optional<std::pair<std::string, std::optional<FileStamp>>> knownFileOf(const Uuid& id) const override;
  // The state the font's file held when the saver last read or wrote it, when known.
  std::optional<PixelFontDocument> knownContentOf(const Uuid& id) const;

 private:
  struct SaveJob;
  // Removes every file that held the font (its own and any it was loaded from), but the one
  // another program changed since when `keepChanged`.
  void removeFilesOf(const Uuid& id, bool keepChanged);
  // The hash of the file's bytes, when it reads.
  static std::optional<std::uint64_t> bytesHashOf(const std::filesystem::path& path);
  void startSave(const PixelFontDocument& document);
  void finishSave(const std::shared_ptr<SaveJob>& job);
  // `lockHeld`: the save failed because another program held the file's lock.
  void recordSaveOutcome(const PixelFontDocument& document, const std::optional<std::string>& failure, bool lockHeld = false);
  // Records the font's save failure, or clears it (none), and tells the store only when that
  // changes what it holds: every clean save would otherwise redraw what shows the failures.
  void setSaveFailure(const Uuid& id, std::optional<SaveFailure> failure);
  // Looks at the locks of the fonts whose save another program's lock stopped, and at the library
  // folder while it is gone, and writes them again once a lock is free or the folder is back.
  void scheduleLockRetry();
  std::filesystem::path fileFor(const Uuid& id) const;
  // Writes the font's current state and starts its upload; nothing when the font is gone.
  void persistAndPush(const Uuid& id);
  // The stamp a save of the font's own file <id>.json expects there.
  std::optional<FileStamp> expectedStampOfOwnFile(const Uuid& id) const;
  // The hash of the bytes the saver read or wrote in the font's own file, while that is what it expects.
  std::optional<std::uint64_t> expectedHashOfOwnFile(const Uuid& id) const;
  // The font's file no longer holds it (gone, a folder in its place, set aside): it is written
  // anew under its own name, over nothing but what the saver saw there.
  void lostFileOf(const Uuid& id, const std::optional<FileStamp>& whatIsThere);
  // Whether the font's file holds its state as it is in memory.
  bool fileHoldsFont(const PixelFontDocument& font) const;
  // The font's file (of that name) that is not as the saver knows it, if one is.
  std::optional<std::string> changedFileOf(const Uuid& id) const;
  // Reads the font's changed file of that name in the background and takes it in.
  void takeOutsideChange(const Uuid& id, const std::string& name);
  // A font's file as read after another program changed it.
  struct OutsideState {
    enum class Kind : std::uint8_t {
      gone,    // nothing there
      folder,  // a folder in the file's place: the font's save waits until it is gone
      other,   // no longer this font (damaged, another font's, not a regular file)
      font,
    };
    Kind kind = Kind::gone;
    std::string name;                           // the file read
    std::optional<FileStamp> stamp;             // taken before the read
    std::optional<std::uint64_t> bytesHash;     // the hash of the bytes read
    std::optional<PixelFontDocument> document;  // for a font
    std::string failure;                        // for another thing: why it is not this font
    bool mayBeUnfinished = false;               // a regular file that did not read as a font
    // What the other program changed: the difference from the state the saver knew there, when
    // it knew one, and which state of its knowledge that was.
    std::optional<DocumentDifference> changed;
    std::uint64_t generation = 0;
  };
  // A merge that waits for the version of the state here.
  struct WaitingMerge {
    OutsideState state;  // the newest state read
    bool versionUnderWay = false;
  };
  static OutsideState readOutsideState(const FontFileCoding& coding, const std::filesystem::path& file, const Uuid& id,
                                       std::optional<PixelFontDocument> base, std::uint64_t generation);
  // How the file's state is taken in. Returns false when it could not be (its version was not
  // written): the font stays as it is.
  enum class VersionWrite { inBackground, now };
  bool adoptOutsideState(const Uuid& id, OutsideState state, VersionWrite write);
  struct OutsideMerge;
  // The state the file held before the other program's change, when the saver knows it and the
  // change was made over it; none: nothing tells which side changed what.
  const PixelFontDocument* commonGround(const Uuid& id, const OutsideState& state) const;
  OutsideMerge mergeOutsideState(const PixelFontDocument& ours, const OutsideState& state) const;
  void applyOutsideMerge(const Uuid& id, const OutsideState& state, const OutsideMerge& merge);
  // Looks again at the font's file after a read of it ended.
  void lookAgain(const Uuid& id);
  // Whether a file read that is not the font is to be judged now: it has been quiet since the
  // read before. Otherwise it is read again once it has been quiet (and the font is not saved
  // over it meanwhile).
  bool quietSinceRead(const Uuid& id, const OutsideState& state);
  // A background read of the font's changed file failed in a way of its own.
  void outsideReadFailed(const Uuid& id, const std::string& reason);
  void postOutsideCheck(double after);
  // Whether the library folder's path names another folder than the one watched (or none).
  bool folderReplaced() const;
  // Watches every library file of the folder as it is now.
  void watchFiles();
  // Lists the folder for library files the saver does not know or that changed: new fonts join,
  // new damaged files are listed, files gone are forgotten.
  void scanFolder();
  void takeNewFile(const std::string& name);
  // Whether a new file read that is not a font is to be judged now: it has stayed as read for a
  // quiet moment. Otherwise it is read again once it has (the rest of a write in pieces may come).
  bool newFileQuietSinceRead(const std::string& name, const std::optional<FileStamp>& stamp, std::uint64_t bytesHash);
  // The fonts whose save failed are written again.
  void retryFailedSaves();
  void scheduleSaveRetry();

  FontList& list_;
  Scheduler& scheduler_;
  const FontFileCoding& coding_;
  const std::filesystem::path directory_;
  Neighbours neighbours_;
  Debouncer<Uuid> pendingSaves_;
  std::map<Uuid, SaveFailure> saveFailures_;

  // Every file other than <id>.json that held the id at loading (older duplicates included);
  // deleting the font removes them all.
  std::map<Uuid, std::set<std::string>> otherFilesHolding_;
  // Per font, the file it lives in (<id>.json, or the file of another name it was loaded from
  // until its first save) as the saver last read or wrote it.
  struct KnownFile {
    std::string name;
    std::optional<FileStamp> stamp;  // what the path held then; none: nothing
    // The font that file last held (copies share glyphs): the common ground of a merge with the
    // next state another program puts there.
    std::optional<PixelFontDocument> content;
    std::optional<std::uint64_t> bytesHash;  // the hash of the bytes read or written there, when known
    bool current = false;                    // the file of that stamp holds that content
    // Known in the folder before another took its place (another disk mounted there): the file
    // of this name there holds that content only if it holds the same bytes.
    bool inFolderBefore = false;
    std::uint64_t generation = 0;  // grows with every change of what the saver knows
  };
  std::map<Uuid, KnownFile> knownFiles_;
  std::uint64_t knownGeneration_ = 0;
  // The other library files the store has looked at (a font's older duplicates, unreadable files),
  // as they were then.
  std::map<std::string, std::optional<FileStamp>> seenFiles_;
  // Files of deleted fonts that could not be removed then (a read-only disk), as they were (their
  // stamp, and the hash of their bytes when they read): each goes at a later look while it still
  // holds those bytes, and joins the library once another program has written it.
  struct LeftBehind {
    std::optional<FileStamp> stamp;
    std::optional<std::uint64_t> bytesHash;
  };
  std::map<std::string, LeftBehind> leftBehind_;
  std::set<std::string> newFileReads_;
  // Fonts whose changed file is being read, those whose file changed again meanwhile, and those
  // whose merge waits for the version of their state here.
  std::set<Uuid> outsideReads_;
  std::set<Uuid> lookAgain_;
  std::map<Uuid, WaitingMerge> waitingMerges_;
  // Fonts whose file did not read as the font, read again once it has been quiet: the file's
  // name and stamp as read, whether it had been quiet since the read before, and whether that
  // look is still to come (nothing else reads the file meanwhile).
  struct QuietWait {
    std::string name;
    std::optional<FileStamp> stamp;
    std::optional<std::uint64_t> bytesHash;  // of the bytes read: a stat cache may answer an older stamp
    bool quiet = false;
    bool lookPosted = false;
  };
  bool quietLookPosted(const Uuid& id) const;
  std::map<Uuid, QuietWait> quietWaits_;
  // The same for new files that did not read as a font, by name.
  std::map<std::string, QuietWait> newFileWaits_;
  // The library folder as recorded: its identity, and whether it was the root of a disk of its
  // own; and whether that disk is away now.
  struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool mountRoot = false;
  };
  std::optional<FolderIdentity> folderNow() const;
  std::optional<FolderIdentity> libraryFolder_;
  bool diskAway_ = false;
  std::unique_ptr<QObject> watcher_;
  std::optional<FileStamp> watchedFolder_;
  // The library files watched for writes in place, by path, with the file (inode) watched.
  std::map<std::string, std::uint64_t> watchedFiles_;
  bool outsideCheckPosted_ = false;
  bool quietCheckPosted_ = false;
  std::optional<Scheduler::TimerId> saveRetry_;
  // The fonts whose last save failed on another program's lock, and the next look at their locks.
  std::set<Uuid> lockedOut_;
  std::optional<Scheduler::TimerId> lockRetry_;
  // A save failed while the library folder was gone; it is looked for until it is back.
  bool folderGone_ = false;
  double saveRetryDelay_;
  // Set when no save is to wait for another program's lock any more, read by the save under way.
  std::shared_ptr<std::atomic<bool>> stopWaiting_ = std::make_shared<std::atomic<bool>>(false);

  // Per font, the save under way on the worker and the newest state waiting for it to end.
  struct SaveSlot {
    std::shared_ptr<SaveJob> underWay;
    std::optional<PixelFontDocument> next;
  };
  std::map<Uuid, SaveSlot> saving_;
  // Set when the store goes: the worker then skips the uploads' encodings still waiting, since
  // quitting waits for saves only.
  std::shared_ptr<std::atomic<bool>> closing_ = std::make_shared<std::atomic<bool>>(false);
  // The owner of the background reads: their answers are dropped once the saver is gone.
  LifetimeToken<FontSaver> lifetime_{*this};
  // Goes first when the saver goes: a save under way ends whole before anything else goes.
  std::unique_ptr<SaveWorker> saveWorker_ = std::make_unique<InlineSaveWorker>();
};

}  // namespace kadrill
