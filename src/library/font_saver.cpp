#include "library/font_saver.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "library/font_store.h"
#include "library/library_file.h"
#include "library/save_failure_message.h"
#include "platform/file_io.h"
#include "platform/memory_advice.h"

namespace kadrill {
namespace fs = std::filesystem;

FontSaver::FontSaver(FontList& list, Scheduler& scheduler, const FontFileCoding& coding, fs::path directory, Neighbours neighbours)
    : list_(list),
      scheduler_(scheduler),
      coding_(coding),
      directory_(std::move(directory)),
      neighbours_(std::move(neighbours)),
      pendingSaves_(scheduler, FontStore::saveDelaySeconds),
      saveRetryDelay_(FontStore::saveRetrySeconds) {}

FontSaver::~FontSaver() {
  // A save under way ends whole (its file is written or left as it was); the outcomes not yet
  // delivered go with the worker.
  closing_->store(true);
  saveWorker_.reset();
}

void FontSaver::runOnWorker(WorkerJob work, std::function<void()> done) {
  saveWorker_->run([work = std::move(work), closing = closing_] { work(*closing); }, std::move(done));
}

void FontSaver::setSaveWorker(std::unique_ptr<SaveWorker> worker) {
  std::vector<Uuid> underWay;
  for (const auto& [id, slot] : saving_) underWay.push_back(id);
  for (const Uuid& id : underWay) {
    if (!settleSave(id)) continue;
    if (auto font = list_.fontWithID(id)) persist(*font);
  }
  saveWorker_ = std::move(worker);
}

std::optional<std::uint64_t> FontSaver::bytesHashOf(const fs::path& path) {
  try {
    return FileIO::contentHash(readLibraryFile(path));
  } catch (const FileError&) {
    return std::nullopt;
  }
}

void FontSaver::removeFilesOf(const Uuid& id, bool keepChanged) {
  // While the library's disk is away, the folder under its mount point is not the library: the
  // files go once the disk is back.
  const bool away = !libraryFolderInPlace();
  std::optional<std::string> changed = keepChanged && !away ? changedFileOf(id) : std::nullopt;
  const auto known = knownFiles_.find(id);
  // A stat answered from a cache (FUSE, a network folder), or a write in place that put the file's
  // time back, shows the stamp the saver knows over another program's change: before a file goes
  // for good, its bytes tell. (One read, of one font's file, only when a deletion removes it.)
  if (keepChanged && !away && !changed && known != knownFiles_.end() && known->second.bytesHash) {
    const std::optional<std::uint64_t> now = bytesHashOf(directory_ / known->second.name);
    if (now && *now != *known->second.bytesHash) changed = known->second.name;
  }
  // A file that stays would bring the deleted font back at the next look at the folder.
  const auto remove = [&](const std::string& name) {
    const auto seen = seenFiles_.find(name);
    LeftBehind left{seen == seenFiles_.end() ? std::nullopt : seen->second, std::nullopt};
    if (known != knownFiles_.end() && known->second.name == name) left = LeftBehind{known->second.stamp, known->second.bytesHash};
    seenFiles_.erase(name);
    if (name == changed) return;
    if (!away) {
      std::error_code error;
      if (fs::remove(directory_ / name, error) || !error) return;
      left = LeftBehind{FileStamp::of(directory_ / name), bytesHashOf(directory_ / name)};
    }
    if (!left.stamp) return;
    leftBehind_[name] = left;
    seenFiles_[name] = left.stamp;
  };
  remove(fileFor(id).filename().string());
  if (auto others = otherFilesHolding_.find(id); others != otherFilesHolding_.end()) {
    for (const std::string& name : others->second) remove(name);
    // The copies listed as such go from the list with their files.
    std::vector<UnreadableFile> remaining;
    for (const UnreadableFile& entry : list_.unreadableFiles())
      if (!others->second.contains(entry.name)) remaining.push_back(entry);
    otherFilesHolding_.erase(others);
    list_.setUnreadableFiles(std::move(remaining));
  }
}

std::vector<Uuid> FontSaver::unsavedFonts() const {
  std::set<Uuid> ids;
  for (const Uuid& id : pendingSaves_.pendingKeys()) ids.insert(id);
  for (const auto& [id, slot] : saving_) ids.insert(id);
  for (const auto& [id, failure] : saveFailures_) ids.insert(id);
  for (const Uuid& id : outsideReads_) ids.insert(id);
  for (const auto& [id, wait] : quietWaits_) ids.insert(id);
  for (const auto& [id, merge] : waitingMerges_) ids.insert(id);
  std::vector<Uuid> unsaved;
  for (const Uuid& id : ids)
    if (list_.indexOf(id)) unsaved.push_back(id);
  return unsaved;
}

std::vector<Uuid> FontSaver::unsavedFontsLockedByOthers() const {
  std::vector<Uuid> locked;
  for (const Uuid& id : unsavedFonts())
    if (FileIO::FileLock::heldByAnother(fileFor(id))) locked.push_back(id);
  return locked;
}

void FontSaver::saveUnsavedInBackground() {
  for (const Uuid& id : unsavedFonts()) {
    // A change of another program's being taken in writes what is left of this side's after it.
    if (outsideReads_.contains(id) || waitingMerges_.contains(id) || quietLookPosted(id)) continue;
    const bool pending = cancelPendingSave(id);
    const std::optional<PixelFontDocument> font = list_.fontWithID(id);
    persistInBackground(*font);
    if (pending) neighbours_.startUpload(*font);
  }
}

void FontSaver::flushPendingSaves() {
  // A font whose save failed, or whose file another program changed and whose merge is not done
  // yet, is written now too: at quit this is the last chance.
  for (const Uuid& id : unsavedFonts()) {
    const bool pending = cancelPendingSave(id);
    settleSave(id);
    if (auto font = list_.fontWithID(id)) {
      persist(*font);
      // A waiting state's upload started when its save was asked for.
      if (pending) neighbours_.startUpload(*font);
    }
  }
}

bool FontSaver::flushPendingSavesWithoutWaiting() {
  const bool stopped = stopWaiting_->exchange(true);
  flushPendingSaves();
  stopWaiting_->store(stopped);
  return std::any_of(lockedOut_.begin(), lockedOut_.end(), [this](const Uuid& id) { return saveFailures_.contains(id); });
}

// ---- saving

fs::path FontSaver::fileFor(const Uuid& id) const { return directory_ / (id.string() + ".json"); }

FileStamp FontSaver::writeFontFile(const fs::path& path, std::string_view bytes, const std::optional<FileStamp>& expected,
                                   const std::atomic<bool>* stopWaiting, std::optional<std::uint64_t> expectedHash) {
  FileIO::WriteOptions options;
  options.expected = ExpectedFile{expected, expectedHash};
  options.lockPatienceSeconds = FontStore::lockPatienceSeconds;
  options.stopWaitingForLock = stopWaiting;
  return *FileIO::writeAtomically(path, bytes, options);
}

namespace {

struct LibraryFileWrite {
  std::optional<std::string> failure;  // why it failed
  bool changedOutside = false;         // nothing written: the file is not as the store knew it
  std::string changedFile;             // which: the file the font lives in, or its own
  std::optional<FileStamp> written;    // the file as written
  std::uint64_t writtenHash = 0;       // the hash of its bytes
  bool sourceRemoved = false;          // the file the font was loaded from went
  bool lockHeld = false;               // it failed because another program held the file's lock
};

// The file a font was loaded from under another name, which its first save replaces.
struct SourceFile {
  fs::path path;
  std::optional<FileStamp> stamp;          // as read
  std::optional<std::uint64_t> bytesHash;  // of the bytes read, when known
};

// Removes the file the font was loaded from, only while it is still as it was read: an edit
// another program made there since is never lost with it. Under the file's lock.
bool removeUnchanged(const SourceFile& source, const std::atomic<bool>* stopWaiting) {
  try {
    const FileIO::FileLock lock = FileIO::FileLock::lockExisting(source.path, FontStore::lockPatienceSeconds, stopWaiting);
    if (FileStamp::of(source.path) != source.stamp) return false;
    // The stamp may come from a cache: the bytes tell.
    if (source.bytesHash && FileIO::contentHash(readLibraryFile(source.path)) != *source.bytesHash) return false;
    std::error_code ignored;
    return fs::remove(source.path, ignored);
  } catch (const FileError&) {
    return false;
  }
}

// Encodes and writes one library file, unless the file is no longer the one the store last read
// or wrote (`expected`; none: no file at all): another program's state is never written over
// unseen. A font that still lives in a file of another name is written only while that file is
// as read, and the file goes once the font's own is written. Touches no store state, so it runs
// on the save worker.
LibraryFileWrite writeLibraryFile(const FontFileCoding& coding, const PixelFontDocument& document, const fs::path& target,
                                  const std::optional<FileStamp>& expected, std::optional<std::uint64_t> expectedHash,
                                  const std::optional<SourceFile>& source, const std::atomic<bool>* stopWaiting) {
  LibraryFileWrite outcome;
  try {
    if (source && FileStamp::of(source->path) != source->stamp) {
      outcome.changedOutside = true;
      outcome.changedFile = source->path.filename().string();
      return outcome;
    }
    const std::string bytes = coding.encode(document);
    outcome.writtenHash = FileIO::contentHash(bytes);
    outcome.written = FontSaver::writeFontFile(target, bytes, expected, stopWaiting, expectedHash);
    if (source) outcome.sourceRemoved = removeUnchanged(*source, stopWaiting);
  } catch (const FileChangedError&) {
    outcome.changedOutside = true;
    outcome.changedFile = target.filename().string();
  } catch (const std::exception& failure) {
    outcome.failure = saveFailureMessage(failure);
    const auto* file = dynamic_cast<const FileError*>(&failure);
    outcome.lockHeld = file && file->code == EWOULDBLOCK;
  }
  return outcome;
}

}  // namespace

// One save handed to the worker. The worker reads the document and target and sets the outcome;
// the main thread reads the outcome only once the job has run.
struct FontSaver::SaveJob {
  PixelFontDocument document;
  fs::path target;
  std::optional<FileStamp> expected;
  std::optional<std::uint64_t> expectedHash;
  std::optional<SourceFile> source;
  std::shared_ptr<const std::atomic<bool>> stopWaiting;
  LibraryFileWrite outcome;
  SaveWorker::JobId id = 0;
  bool recorded = false;  // its outcome has reached the store
};

namespace {

std::optional<SourceFile> sourceFileOf(const fs::path& directory, const Uuid& id, const std::string& knownName,
                                       const std::optional<FileStamp>& stamp, std::optional<std::uint64_t> bytesHash) {
  if (knownName.empty() || knownName == id.string() + ".json") return std::nullopt;
  return SourceFile{directory / knownName, stamp, bytesHash};
}

}  // namespace

void FontSaver::persist(const PixelFontDocument& document) {
  const Uuid id = document.id;
  // The save under way lands first, and any older state waiting behind it never does.
  settleSave(id);
  if (!libraryFolderInPlace()) return recordSaveOutcome(document, folderGoneSaveFailure);
  PixelFontDocument state = document;
  // Another program may write the file again and again meanwhile; each round takes its state in
  // and writes this one's over it. At quit nothing waits for a later round.
  for (int round = 0; round < 8; ++round) {
    const auto known = knownFiles_.find(id);
    const std::optional<SourceFile> source =
        known == knownFiles_.end() ? std::nullopt
                                   : sourceFileOf(directory_, id, known->second.name, known->second.stamp, known->second.bytesHash);
    const LibraryFileWrite outcome =
        writeLibraryFile(coding_, state, fileFor(id), expectedStampOfOwnFile(id), expectedHashOfOwnFile(id), source, stopWaiting_.get());
    if (!outcome.changedOutside) {
      if (outcome.written) {
        if (outcome.sourceRemoved) otherFilesHolding_[id].erase(source->path.filename().string());
        knowFile(id, fileFor(id).filename().string(), outcome.written, state, outcome.writtenHash);
        // A merge's save waiting for its quiet moment would write this state once more.
        if (const auto font = list_.fontWithID(id); font && fileHoldsFont(*font)) cancelPendingSave(id);
      }
      recordSaveOutcome(state, outcome.failure, outcome.lockHeld);
      return;
    }
    // The file holds another program's state: it is read now and merged with this one.
    const KnownFile& base = knownFiles_[id];
    OutsideState read = readOutsideState(coding_, directory_ / outcome.changedFile, id, base.content, base.generation);
    if (!adoptOutsideState(id, std::move(read), VersionWrite::now)) return;
    const std::optional<PixelFontDocument> font = list_.fontWithID(id);
    if (!font) return;
    if (fileHoldsFont(*font)) {
      cancelPendingSave(id);
      return;  // the file holds the font's state now
    }
    state = *font;
  }
}

void FontSaver::persistInBackground(const PixelFontDocument& document) {
  // A font whose file another program changed is written once that state is taken in: the merge
  // writes what is left of this side's.
  if (outsideReads_.contains(document.id) || waitingMerges_.contains(document.id) || quietLookPosted(document.id)) return;
  auto slot = saving_.find(document.id);
  if (slot == saving_.end()) return startSave(document);
  // Written when the save under way ends, unless a newer state takes its place first.
  slot->second.next = document;
}

void FontSaver::startSave(const PixelFontDocument& document) {
  const Uuid id = document.id;
  if (!libraryFolderInPlace()) {
    // Nothing under way for it now: a state waiting behind a save that ended goes with this one.
    if (const auto slot = saving_.find(id); slot != saving_.end() && !slot->second.underWay) saving_.erase(slot);
    return recordSaveOutcome(document, folderGoneSaveFailure);
  }
  const auto known = knownFiles_.find(id);
  auto job = std::make_shared<SaveJob>(
      SaveJob{document,
              fileFor(id),
              expectedStampOfOwnFile(id),
              expectedHashOfOwnFile(id),
              known == knownFiles_.end() ? std::nullopt
                                         : sourceFileOf(directory_, id, known->second.name, known->second.stamp, known->second.bytesHash),
              stopWaiting_,
              {},
              0,
              false});
  saving_[id].underWay = job;
  const FontFileCoding* coding = &coding_;
  // The worker finishes its jobs before it goes, and it goes first when the saver goes: `this` is
  // alive whenever `done` runs.
  const SaveWorker::JobId jobId = saveWorker_->run(
      [job, coding] {
        job->outcome =
            writeLibraryFile(*coding, job->document, job->target, job->expected, job->expectedHash, job->source, job->stopWaiting.get());
        // The file's text of a large font is tens of megabytes, made and freed on this
        // thread: handed back, it does not stay with the app for good.
        if (job->outcome.written) MemoryAdvice::releaseFreedMemoryAfter(static_cast<std::size_t>(job->outcome.written->size));
      },
      [this, job] { finishSave(job); });
  job->id = jobId;
}

void FontSaver::finishSave(const std::shared_ptr<SaveJob>& job) {
  if (job->recorded) return;  // already settled
  job->recorded = true;
  const Uuid id = job->document.id;
  auto slot = saving_.find(id);
  const bool current = slot != saving_.end() && slot->second.underWay == job;
  // The slot stays while the outcome is told: a state saved meanwhile waits in it, behind none.
  if (current) slot->second.underWay.reset();
  if (job->outcome.changedOutside) {
    // Nothing was written: the file holds another program's state. It is read and merged; what
    // is left of this side's state after the merge is written then.
    if (current) saving_.erase(slot);
    if (!list_.fontWithID(id)) return;
    takeOutsideChange(id, job->outcome.changedFile);
    return;
  }
  if (job->outcome.written && list_.fontWithID(id)) {
    if (job->outcome.sourceRemoved && job->source) otherFilesHolding_[id].erase(job->source->path.filename().string());
    knowFile(id, job->target.filename().string(), job->outcome.written, job->document, job->outcome.writtenHash);
  }
  recordSaveOutcome(job->document, job->outcome.failure, job->outcome.lockHeld);
  if (current) {
    slot = saving_.find(id);
    if (slot != saving_.end() && !slot->second.underWay) {
      if (!slot->second.next) {
        saving_.erase(slot);
      } else {
        PixelFontDocument next = std::move(*slot->second.next);
        slot->second.next.reset();
        startSave(next);
      }
    }
  }
  // Another program's write that came right behind this one, while the folder's news of it
  // found this save still under way.
  if (list_.fontWithID(id) && !saving_.contains(id)) {
    if (const std::optional<std::string> changed = changedFileOf(id)) takeOutsideChange(id, *changed);
  }
}

bool FontSaver::settleSave(const Uuid& id) {
  auto slot = saving_.find(id);
  if (slot == saving_.end()) return false;
  const bool waiting = slot->second.next.has_value();
  slot->second.next.reset();
  std::shared_ptr<SaveJob> job = slot->second.underWay;
  if (!job) {
    saving_.erase(slot);
    return waiting;
  }
  saveWorker_->waitFor(job->id);
  finishSave(job);  // ends the slot: nothing waits behind the job now
  return waiting;
}

void FontSaver::recordSaveOutcome(const PixelFontDocument& document, const std::optional<std::string>& failure, bool lockHeld) {
  if (failure) {
    // A library folder that went (a disk unmounted, a share gone) is looked for as often as a
    // lock: the saves are written again as soon as it is back, not at the next retry.
    const bool folderGone = diskAway_ || !FileStamp::of(directory_, SymbolicLinks::follow);
    folderGone_ = folderGone_ || folderGone;
    setSaveFailure(document.id, SaveFailure{document.name, folderGone ? folderGoneSaveFailure : lockHeld ? lockHeldSaveFailure : *failure});
    scheduleSaveRetry();
    if (lockHeld)
      lockedOut_.insert(document.id);
    else
      lockedOut_.erase(document.id);
    if (lockHeld || folderGone_) scheduleLockRetry();
    list_.changed(StoreState::saveEnded);
    return;
  }
  lockedOut_.erase(document.id);
  setSaveFailure(document.id, std::nullopt);
  if (saveFailures_.empty()) saveRetryDelay_ = FontStore::saveRetrySeconds;

  const std::string targetName = fileFor(document.id).filename().string();
  std::vector<UnreadableFile> remaining;
  for (const UnreadableFile& entry : list_.unreadableFiles())
    if (entry.name != targetName) remaining.push_back(entry);
  list_.setUnreadableFiles(std::move(remaining));
  list_.changed(StoreState::saveEnded);
}

void FontSaver::setSaveFailure(const Uuid& id, std::optional<SaveFailure> failure) {
  const auto held = saveFailures_.find(id);
  if (!failure) {
    if (held == saveFailures_.end()) return;
    saveFailures_.erase(held);
  } else if (held == saveFailures_.end()) {
    saveFailures_.emplace(id, std::move(*failure));
  } else if (held->second != *failure) {
    held->second = std::move(*failure);
  } else {
    return;
  }
  list_.changed(StoreState::saveFailures);
}

void FontSaver::scheduleLockRetry() {
  if (lockRetry_) return;
  // The program that held the lock tells nobody when it lets go: the lock is looked at now and
  // then, and the save is tried again as soon as it is free.
  const auto self = lifetime_.guard();
  lockRetry_ = scheduler_.postAfter(FontStore::lockLookSeconds, [self, this] {
    if (!self) return;
    lockRetry_.reset();
    bool free = false;
    for (auto id = lockedOut_.begin(); id != lockedOut_.end();) {
      if (!saveFailures_.contains(*id) || !list_.indexOf(*id)) {
        id = lockedOut_.erase(id);
        continue;
      }
      free = free || !FileIO::FileLock::heldByAnother(fileFor(*id));
      ++id;
    }
    if (folderGone_ && libraryFolderInPlace()) {
      // Back: watched again, its files compared with what the saver knows, the saves written.
      folderGone_ = false;
      checkForOutsideChanges();
    } else if (free) {
      retryFailedSaves();
    }
    if (!lockedOut_.empty() || folderGone_) scheduleLockRetry();
  });
}

bool FontSaver::cancelPendingSave(const Uuid& id) {
  if (!pendingSaves_.cancel(id)) return false;
  list_.changed(StoreState::pendingPersists);
  return true;
}

void FontSaver::scheduleSave(const Uuid& id) {
  pendingSaves_.schedule(id, [this, id] {
    // The debouncer has dropped the entry; the saver is alive, since its debouncer is.
    list_.changed(StoreState::pendingPersists);
    persistAndPush(id);
  });
  list_.changed(StoreState::pendingPersists);
}

void FontSaver::persistAndPush(const Uuid& id) {
  auto font = list_.fontWithID(id);
  if (!font) return;
  persistInBackground(*font);
  neighbours_.startUpload(*font);
}

void FontSaver::forgetFont(const Uuid& id, Files files) {
  if (files != Files::keep) removeFilesOf(id, files == Files::removeUnchanged);
  lockedOut_.erase(id);
  knownFiles_.erase(id);
  outsideReads_.erase(id);
  lookAgain_.erase(id);
  waitingMerges_.erase(id);
  quietWaits_.erase(id);
}

bool FontSaver::dropSaveFailure(const Uuid& id) { return saveFailures_.erase(id) != 0; }

void FontSaver::noteCopyOf(const Uuid& id, const std::string& name) { otherFilesHolding_[id].insert(name); }

void FontSaver::resetKnownFiles(std::map<Uuid, std::set<std::string>> otherFilesHolding,
                                std::map<std::string, std::optional<FileStamp>> seenFiles) {
  knownFiles_.clear();
  otherFilesHolding_ = std::move(otherFilesHolding);
  seenFiles_ = std::move(seenFiles);
}

void FontSaver::noteSeenFile(const std::string& name, std::optional<FileStamp> stamp) { seenFiles_[name] = std::move(stamp); }

std::optional<std::pair<std::string, std::optional<FileStamp>>> FontSaver::knownFileOf(const Uuid& id) const {
  const auto known = knownFiles_.find(id);
  if (known == knownFiles_.end()) return std::nullopt;
  return std::pair{known->second.name, known->second.stamp};
}

std::optional<PixelFontDocument> FontSaver::knownContentOf(const Uuid& id) const {
  const auto known = knownFiles_.find(id);
  return known == knownFiles_.end() ? std::nullopt : known->second.content;
}

}  // namespace kadrill
