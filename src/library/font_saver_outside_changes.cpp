// The library saver and the other programs that change its files: the tool and the MCP server are
// made to be used beside the app, on the same library folder. A changed font file is merged with
// the font glyph by glyph, so that edits on both sides survive; a change on both sides of one
// glyph keeps this side's state as a version; new files in the folder join the library.

#include <sys/stat.h>

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <algorithm>

#include "library/font_saver.h"
#include "library/font_store.h"
#include "library/library_file.h"
#include "library/save_failure_message.h"
#include "library/version_summary.h"
#include "platform/date_text.h"
#include "platform/file_io.h"
#include "platform/unicode.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

// The glyph under the key in both tables of `from` goes to `to` as it is there (or goes, where
// `from` has none).
void copyGlyph(const PixelFontDocument& from, PixelFontDocument& to, const std::string& key) {
  for (auto table : {&PixelFontDocument::glyphs, &PixelFontDocument::italicGlyphs}) {
    const auto found = (from.*table).find(key);
    if (found == (from.*table).end())
      (to.*table).erase(key);
    else
      (to.*table).insert_or_assign(key, found->second);
  }
}

bool sameGlyph(const PixelFontDocument& a, const PixelFontDocument& b, const std::string& key) {
  for (auto table : {&PixelFontDocument::glyphs, &PixelFontDocument::italicGlyphs}) {
    const auto x = (a.*table).find(key);
    const auto y = (b.*table).find(key);
    const bool inA = x != (a.*table).end(), inB = y != (b.*table).end();
    if (inA != inB || (inA && !(x->second == y->second))) return false;
  }
  return true;
}

// Every setting of `settings` with the glyph tables of `glyphs`.
PixelFontDocument withGlyphsOf(const PixelFontDocument& settings, const PixelFontDocument& glyphs) {
  PixelFontDocument result = settings;
  result.glyphs = glyphs.glyphs;
  result.italicGlyphs = glyphs.italicGlyphs;
  return result;
}

// Moves the file read aside as damaged, when it is still the thing read; gives the name it took.
std::optional<std::string> setAsideAsRead(const fs::path& path, const std::optional<FileStamp>& read, std::string& why) {
  if (FileStamp::of(path) != read) {
    why = "it changed again meanwhile";
    return std::nullopt;
  }
  if (!FileIO::moveAsideAsDamaged(path, &why)) return std::nullopt;
  // The first free name was taken: the one that now holds what was read.
  for (int counter = 1; counter <= 99; ++counter) {
    fs::path aside = path;
    aside += counter == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(counter);
    const std::optional<FileStamp> moved = FileStamp::of(aside);
    if (moved && read && moved->device == read->device && moved->inode == read->inode) return aside.filename().string();
  }
  return path.filename().string() + ".damaged";
}

// The note of the version that keeps this side's state before another program's change is taken
// in: what that program changed (from `before`, the state the file held before it) and when it
// dated its change, so that the versions of several changes read apart.
std::string outsideChangeNote(const PixelFontDocument& before, const PixelFontDocument& theirs) {
  std::string note = FontStore::beforeOutsideChangeNote;
  if (const std::string time = DateText::mediumTime(theirs.modifiedAt); !time.empty()) note += " at " + time;
  if (const std::vector<std::string> items = VersionSummary::changes(before, theirs); !items.empty())
    note += ": " + VersionSummary::joined(items);
  return note;
}

bool holdsKey(const std::vector<std::string>& sortedKeys, const std::string& key) {
  return std::binary_search(sortedKeys.begin(), sortedKeys.end(), key, Unicode::CanonicalLess());
}

}  // namespace

// What taking a file's state in gives.
struct FontSaver::OutsideMerge {
  PixelFontDocument merged;  // the font afterwards
  PixelFontDocument base;    // the file's state, sharing the font's storage where it can
  // Both sides changed a glyph, or the settings, each in its own way: the file's state wins
  // there, and this side's is kept as a version first.
  std::vector<std::string> conflictingKeys;
  bool conflictingSettings = false;
  bool conflict() const { return conflictingSettings || !conflictingKeys.empty(); }
};

// ---- what the store knows of its files

std::optional<FileStamp> FontSaver::expectedStampOfOwnFile(const Uuid& id) const {
  const std::string own = fileFor(id).filename().string();
  if (const auto known = knownFiles_.find(id); known != knownFiles_.end() && known->second.name == own) return known->second.stamp;
  // The font lives in a file of another name, or in no file yet: its own file is written only
  // where nothing is, unless the store read what is there (an older copy of it, at loading).
  if (const auto seen = seenFiles_.find(own); seen != seenFiles_.end()) return seen->second;
  return std::nullopt;
}

std::optional<std::uint64_t> FontSaver::expectedHashOfOwnFile(const Uuid& id) const {
  const auto known = knownFiles_.find(id);
  if (known == knownFiles_.end() || known->second.name != fileFor(id).filename().string()) return std::nullopt;
  return known->second.bytesHash;
}

void FontSaver::knowFile(const Uuid& id, std::string name, std::optional<FileStamp> stamp, std::optional<PixelFontDocument> content,
                         std::optional<std::uint64_t> bytesHash) {
  KnownFile& known = knownFiles_[id];
  known.bytesHash = bytesHash;
  seenFiles_.erase(name);
  known.name = std::move(name);
  known.stamp = std::move(stamp);
  known.current = content.has_value();
  known.content = std::move(content);
  known.inFolderBefore = false;
  known.generation = ++knownGeneration_;
}

void FontSaver::lostFileOf(const Uuid& id, const std::optional<FileStamp>& whatIsThere) {
  KnownFile& known = knownFiles_[id];
  const std::string own = fileFor(id).filename().string();
  known.stamp = whatIsThere;
  if (known.name != own) {
    // Its file of another name went: from now on it lives in its own, written over nothing but
    // an older copy the store read there.
    known.name = own;
    const auto seen = seenFiles_.find(own);
    known.stamp = seen == seenFiles_.end() ? std::nullopt : seen->second;
    if (seen != seenFiles_.end()) seenFiles_.erase(seen);
  }
  known.current = false;
  known.inFolderBefore = false;
  known.bytesHash.reset();
  known.generation = ++knownGeneration_;
}

bool FontSaver::fileHoldsFont(const PixelFontDocument& font) const {
  const auto known = knownFiles_.find(font.id);
  return known != knownFiles_.end() && known->second.current && !known->second.inFolderBefore && known->second.content &&
         known->second.content->modifiedAt == font.modifiedAt && known->second.content->revision == font.revision &&
         DocumentDifference::between(*known->second.content, font).empty();
}

// ---- the folder's watcher

std::optional<FontSaver::FolderIdentity> FontSaver::folderNow() const {
  const std::optional<FileStamp> folder = FileStamp::of(directory_, SymbolicLinks::follow);
  if (!folder) return std::nullopt;
  return FolderIdentity{folder->device, folder->inode, FileIO::isMountRoot(directory_)};
}

bool FontSaver::libraryFolderInPlace() {
  const std::optional<FolderIdentity> now = folderNow();
  if (!now) return false;
  if (!libraryFolder_ || (now->device == libraryFolder_->device && now->inode == libraryFolder_->inode)) {
    if (!libraryFolder_) libraryFolder_ = now;
    diskAway_ = false;
    return true;
  }
  // The library's disk unmounted: the path names the folder it was mounted on, which holds
  // nothing of the library (or older files, hidden while the disk is there). Edits saved there
  // would vanish under the disk when it comes back, and its older files would be taken for
  // another program's changes.
  if (libraryFolder_->mountRoot && !now->mountRoot) {
    diskAway_ = true;
    return false;
  }
  // Another folder in its place (moved away and another put there, another disk mounted): the
  // library from now on, its files compared with what the saver knows. A file there that holds
  // other bytes was not written over a state the saver knew in the folder before: taken for a
  // change over it, it would undo unseen what this side saved there since. One that holds the
  // same bytes (the folder copied to the other disk) is the state known, and no change at all.
  libraryFolder_ = now;
  diskAway_ = false;
  for (auto& [id, known] : knownFiles_) {
    known.inFolderBefore = true;
    known.generation = ++knownGeneration_;
  }
  postOutsideCheck(0);
  return true;
}

void FontSaver::watchFolder() {
  libraryFolder_ = folderNow();
  // Only with an application object: its event loop delivers the watcher's news.
  if (!QCoreApplication::instance()) return;
  auto* watcher = new QFileSystemWatcher();
  watcher_.reset(watcher);
  // Watched: the folder, whose entries change when another program's save renames its file in,
  // or makes or removes one; the folder's parent, for the folder itself moved away and another
  // put in its place (the folder's own watch follows the one moved); and each of its files, for a
  // write in place (a shell's `>`, an editor that writes over its file), which changes no entry.
  const QString folder = QString::fromStdString(directory_.string());
  const QString parent = QString::fromStdString(directory_.parent_path().string());
  watcher->addPath(folder);
  if (!parent.isEmpty() && parent != folder) watcher->addPath(parent);
  watchedFolder_ = FileStamp::of(directory_, SymbolicLinks::follow);
  watchFiles();
  QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, [this, parent](const QString& path) {
    // Of the parent's changes, only the folder's own count: the rest are about other things there.
    if (path == parent && !folderReplaced()) return;
    postOutsideCheck(0);
  });
  // A write in place comes in pieces (emptied, then written): it is looked at once it is quiet.
  QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, [this] { postOutsideCheck(writeInPlaceQuietSeconds); });
}

void FontSaver::postOutsideCheck(double after) {
  // Changes that come together are looked at once, after them; a look at once does not wait for
  // one that waits for a write in place to be quiet.
  bool& posted = after > 0 ? quietCheckPosted_ : outsideCheckPosted_;
  if (posted || outsideCheckPosted_) return;
  posted = true;
  const auto self = lifetime_.guard();
  scheduler_.postAfter(after, [self, this, &posted] {
    if (!self) return;
    posted = false;
    checkForOutsideChanges();
  });
}

bool FontSaver::folderReplaced() const {
  const std::optional<FileStamp> folder = FileStamp::of(directory_, SymbolicLinks::follow);
  if (!folder || !watchedFolder_) return folder.has_value() != watchedFolder_.has_value();
  return folder->device != watchedFolder_->device || folder->inode != watchedFolder_->inode;
}

void FontSaver::watchFiles() {
  auto* watcher = qobject_cast<QFileSystemWatcher*>(watcher_.get());
  if (!watcher) return;
  // A file replaced by a rename is another file under the same name: its watch is made anew.
  std::map<std::string, std::uint64_t> present;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_, error)) {
    if (entry.path().extension() != ".json") continue;
    const std::optional<FileStamp> stamp = FileStamp::of(entry.path());
    struct stat info {};
    if (!stamp || ::lstat(entry.path().c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
    present[entry.path().string()] = stamp->inode;
  }
  QStringList gone, added;
  for (const auto& [path, inode] : watchedFiles_) {
    const auto now = present.find(path);
    if (now == present.end() || now->second != inode) gone.push_back(QString::fromStdString(path));
  }
  if (!gone.isEmpty()) watcher->removePaths(gone);
  for (const QString& path : gone) watchedFiles_.erase(path.toStdString());
  for (const auto& [path, inode] : present) {
    if (watchedFiles_.contains(path)) continue;
    watchedFiles_[path] = inode;
    added.push_back(QString::fromStdString(path));
  }
  if (!added.isEmpty()) watcher->addPaths(added);
}

void FontSaver::checkForOutsideChanges() {
  // Nothing to compare while the library folder is gone or its disk away: the saves fail, and
  // the folder is looked for until it is back.
  if (!libraryFolderInPlace()) {
    folderGone_ = true;
    scheduleLockRetry();
    return;
  }
  // A library folder replaced as a whole (moved away, another put in its place) leaves the
  // watcher on the old one: the new one is watched instead.
  if (auto* watcher = qobject_cast<QFileSystemWatcher*>(watcher_.get())) {
    const std::optional<FileStamp> folder = FileStamp::of(directory_, SymbolicLinks::follow);
    const bool sameFolder = folder && watchedFolder_ && folder->device == watchedFolder_->device && folder->inode == watchedFolder_->inode;
    if (folder && (!sameFolder || !watcher->directories().contains(QString::fromStdString(directory_.string())))) {
      const QString path = QString::fromStdString(directory_.string());
      watcher->removePath(path);
      watcher->addPath(path);
      watchedFolder_ = folder;
    }
    // A parent on a disk unmounted and mounted again lost its watch with it.
    const QString parent = QString::fromStdString(directory_.parent_path().string());
    if (folder && !parent.isEmpty() && !watcher->directories().contains(parent)) watcher->addPath(parent);
    watchFiles();
  }
  std::vector<Uuid> changed;
  for (const PixelFontDocument& font : list_.fonts()) {
    const Uuid& id = font.id;
    // A read under way looks again once it has ended; a save under way looks once it has ended;
    // a file that may be half written is looked at once it has been quiet.
    if (quietLookPosted(id)) continue;
    if (outsideReads_.contains(id) || waitingMerges_.contains(id)) {
      lookAgain_.insert(id);
      continue;
    }
    if (const auto slot = saving_.find(id); slot != saving_.end() && slot->second.underWay) continue;
    if (changedFileOf(id)) changed.push_back(id);
  }
  for (const Uuid& id : changed) takeOutsideChange(id, *changedFileOf(id));
  if (!neighbours_.isLoading()) scanFolder();
  retryFailedSaves();
}

// ---- reading a changed file

std::optional<std::string> FontSaver::changedFileOf(const Uuid& id) const {
  const std::string own = fileFor(id).filename().string();
  const auto known = knownFiles_.find(id);
  // After another folder came in the library's place, each file is read again, whatever its stamp:
  // one read there before the new folder was noticed has the stamp known, and only its bytes tell
  // that it holds the state known.
  if (known != knownFiles_.end() && (known->second.inFolderBefore || FileStamp::of(directory_ / known->second.name) != known->second.stamp))
    return known->second.name;
  // A font that lives in a file of another name, or in none yet: its own file is written only
  // over what the store saw there.
  if ((known == knownFiles_.end() || known->second.name != own) && FileStamp::of(fileFor(id)) != expectedStampOfOwnFile(id)) return own;
  return std::nullopt;
}

void FontSaver::takeOutsideChange(const Uuid& id, const std::string& name) {
  // A file another program may still be writing is read again once it has been quiet.
  if (quietLookPosted(id)) return;
  if (outsideReads_.contains(id) || waitingMerges_.contains(id)) {
    lookAgain_.insert(id);
    return;
  }
  outsideReads_.insert(id);
  const auto known = knownFiles_.find(id);
  const fs::path file = directory_ / name;
  std::optional<PixelFontDocument> base;
  std::uint64_t generation = 0;
  if (known != knownFiles_.end()) {
    base = known->second.content;
    generation = known->second.generation;
  }
  const FontFileCoding* coding = &coding_;
  scheduler_.runInBackground(
      lifetime_, [coding, file, id, base = std::move(base), generation] { return readOutsideState(*coding, file, id, base, generation); },
      [this, id](BackgroundResult<OutsideState> state) {
        outsideReads_.erase(id);
        if (!state) return outsideReadFailed(id, state.failureText(unreadableFileText));
        if (list_.fontWithID(id)) adoptOutsideState(id, std::move(*state), VersionWrite::inBackground);
        lookAgain(id);
      });
}

void FontSaver::outsideReadFailed(const Uuid& id, const std::string& reason) {
  // Nothing is taken in, and the font is not written over the other program's file: its save
  // fails, is told, and is tried again later, when the file is read anew. Looking again now would
  // only fail again at once.
  lookAgain_.erase(id);
  const std::optional<PixelFontDocument> font = list_.fontWithID(id);
  if (!font) return;
  recordSaveOutcome(*font, "Another program changed the font's file, and it could not be read: " + reason);
}

FontSaver::OutsideState FontSaver::readOutsideState(const FontFileCoding& coding, const fs::path& file, const Uuid& id,
                                                    std::optional<PixelFontDocument> base, std::uint64_t generation) {
  OutsideState state;
  state.name = file.filename().string();
  state.generation = generation;
  struct stat info {};
  if (::lstat(file.c_str(), &info) != 0) return state;  // gone
  state.stamp = FileStamp::of(info);
  if (S_ISDIR(info.st_mode)) {
    state.kind = OutsideState::Kind::folder;
    return state;
  }
  try {
    const std::string bytes = readLibraryFile(file);
    state.bytesHash = FileIO::contentHash(bytes);
    PixelFontDocument document = coding.decode(bytes, state.name);
    if (document.id != id) {
      state.kind = OutsideState::Kind::other;
      state.failure = "It holds another font.";
      return state;
    }
    // The comparison walks every glyph of a large font: here, off the main thread.
    if (base) state.changed = DocumentDifference::between(*base, document);
    state.document = std::move(document);
    state.kind = OutsideState::Kind::font;
  } catch (const std::exception& failure) {
    state.kind = OutsideState::Kind::other;
    state.failure = failure.what();
    state.mayBeUnfinished = S_ISREG(info.st_mode);
  }
  return state;
}

void FontSaver::lookAgain(const Uuid& id) {
  if (outsideReads_.contains(id) || waitingMerges_.contains(id) || quietLookPosted(id)) return;
  const bool asked = lookAgain_.erase(id) > 0;
  const auto known = knownFiles_.find(id);
  const std::optional<PixelFontDocument> font = list_.fontWithID(id);
  if (!font || known == knownFiles_.end()) return;
  // A change that landed while the previous one was read is read in turn.
  if (const std::optional<std::string> changed = changedFileOf(id); changed || asked) {
    takeOutsideChange(id, changed ? *changed : known->second.name);
    return;
  }
  // What is left of this side's state after the merge goes to disk (saves wait while the file
  // is read), unless a save is waiting for its quiet moment anyway.
  if (!pendingSaves_.isPending(id) && !fileHoldsFont(*font)) persistInBackground(*font);
}

bool FontSaver::quietLookPosted(const Uuid& id) const {
  const auto waiting = quietWaits_.find(id);
  return waiting != quietWaits_.end() && waiting->second.lookPosted;
}

bool FontSaver::quietSinceRead(const Uuid& id, const OutsideState& state) {
  const auto waiting = quietWaits_.find(id);
  if (!state.mayBeUnfinished) {
    if (waiting != quietWaits_.end()) quietWaits_.erase(waiting);
    return true;
  }
  // Half a file, written in pieces a moment apart (a shell's `>`, a program that writes as it
  // goes), is not set aside at once: the rest of the write would land in the file set aside, and
  // the font would keep its older state.
  // Quiet means the same stamp and the same bytes: a folder whose stat answers from a cache gives
  // the stamp of before the write for a while, and another write in place may have begun since.
  if (waiting != quietWaits_.end() && waiting->second.quiet && waiting->second.name == state.name && waiting->second.stamp == state.stamp &&
      waiting->second.bytesHash == state.bytesHash) {
    quietWaits_.erase(waiting);
    return true;
  }
  const bool posted = quietLookPosted(id);
  quietWaits_.insert_or_assign(id, QuietWait{state.name, state.stamp, state.bytesHash, false, true});
  if (posted) return false;
  const auto self = lifetime_.guard();
  scheduler_.postAfter(unfinishedFileQuietSeconds, [self, this, id] {
    if (!self) return;
    const auto wait = quietWaits_.find(id);
    if (wait == quietWaits_.end()) return;
    if (!list_.fontWithID(id)) {
      quietWaits_.erase(wait);
      return;
    }
    // Read again: whole by now, or judged as it is when it stayed as it was read.
    wait->second.lookPosted = false;
    wait->second.quiet = FileStamp::of(directory_ / wait->second.name) == wait->second.stamp;
    takeOutsideChange(id, wait->second.name);
  });
  return false;
}

// ---- taking a changed file in

const PixelFontDocument* FontSaver::commonGround(const Uuid& id, const OutsideState& state) const {
  const auto known = knownFiles_.find(id);
  if (known == knownFiles_.end() || !known->second.content || known->second.inFolderBefore || !state.changed || !state.document)
    return nullptr;
  // A state that counts fewer changes than the one the file held was not made over it: an older
  // copy come back (a disk mounted again, a backup put in place) or a change made elsewhere at the
  // same time. Taken for a change over the state known, it would undo this side's later edits
  // unseen. A program that keeps no count (an older build) is told by its date instead: a state
  // dated after the one the file held was written over it.
  const PixelFontDocument& held = *known->second.content;
  if (state.document->revision < held.revision && (state.document->revision > 0 || state.document->modifiedAt <= held.modifiedAt))
    return nullptr;
  return &held;
}

FontSaver::OutsideMerge FontSaver::mergeOutsideState(const PixelFontDocument& ours, const OutsideState& state) const {
  const PixelFontDocument& theirs = *state.document;
  const PixelFontDocument* base = commonGround(ours.id, state);
  // Without the state the file held before, nothing tells which side changed what: whatever
  // differs counts as changed on both.
  const DocumentDifference theirsChanged = base ? *state.changed : DocumentDifference::between(ours, theirs);
  const DocumentDifference oursChanged = base ? DocumentDifference::between(*base, ours) : theirsChanged;

  OutsideMerge merge{theirsChanged.otherFields ? withGlyphsOf(theirs, ours) : ours,
                     base ? (theirsChanged.otherFields ? withGlyphsOf(theirs, *base) : *base) : theirs,
                     {},
                     false};
  for (const std::string& key : theirsChanged.glyphKeys) {
    copyGlyph(theirs, merge.merged, key);
    if (base) copyGlyph(theirs, merge.base, key);
    if (holdsKey(oursChanged.glyphKeys, key) && !sameGlyph(ours, theirs, key)) merge.conflictingKeys.push_back(key);
  }
  merge.conflictingSettings = theirsChanged.otherFields && oursChanged.otherFields && !equalBesideGlyphs(ours, theirs);
  merge.base.modifiedAt = theirs.modifiedAt;
  merge.base.revision = theirs.revision;
  // A merged state that holds changes of this side is newer than both, and counted and dated so.
  // So is a change taken in that counts no further than the state here (a program that drops the
  // count, a file put back by hand): counted from its own state, it would be ordered before what
  // this device had, and the next sync pass would put that back over it.
  const bool takenIn = !DocumentDifference::between(ours, merge.merged).empty();
  if (!DocumentDifference::between(merge.base, merge.merged).empty() || (takenIn && theirs.revision <= ours.revision)) {
    merge.merged.revision = ours.revision;
    merge.merged.stampAsChangeOf(theirs.revision, std::max(ours.modifiedAt, theirs.modifiedAt), Clock::now());
  } else {
    merge.merged.modifiedAt = theirs.modifiedAt;
    merge.merged.revision = theirs.revision;
  }
  return merge;
}

bool FontSaver::adoptOutsideState(const Uuid& id, OutsideState state, VersionWrite write) {
  const auto index = list_.indexOf(id);
  if (!index) return false;
  KnownFile& known = knownFiles_[id];
  const std::string own = fileFor(id).filename().string();
  if (known.name.empty()) known.name = own;
  // A file that still holds what the store knows: its own save, or a change already taken. Where
  // the stamp may come from a cache, the bytes tell.
  if (state.name == known.name && state.stamp == known.stamp && !known.inFolderBefore &&
      (!known.bytesHash || !state.bytesHash || *known.bytesHash == *state.bytesHash))
    return true;
  // The folder's file copied to the disk now in its place: what the store knows, under a new stamp.
  if (known.inFolderBefore && state.name == known.name && known.bytesHash && state.bytesHash && *known.bytesHash == *state.bytesHash) {
    known.stamp = state.stamp;
    known.inFolderBefore = false;
    known.generation = ++knownGeneration_;
    return true;
  }
  if (!quietSinceRead(id, state)) {
    if (write == VersionWrite::inBackground) return true;
    // Written now (at quit): not over a file another program is still writing, and the user
    // hears why.
    setSaveFailure(id, SaveFailure{list_.fonts()[*index].name, unfinishedWriteSaveFailure});
    scheduleSaveRetry();
    return false;
  }
  if (state.name != known.name && state.kind != OutsideState::Kind::font) {
    // The font lives in a file of another name, and something else came under its own name.
    if (state.kind == OutsideState::Kind::other) {
      std::string why;
      if (const std::optional<std::string> aside = setAsideAsRead(directory_ / state.name, state.stamp, why)) {
        list_.outsideFileSetAside(id, list_.fonts()[*index].name, *aside);
        state.stamp.reset();
      }
    }
    // What is there now is what its save expects (a folder fails it, and it is tried again).
    if (state.stamp)
      seenFiles_[state.name] = state.stamp;
    else
      seenFiles_.erase(state.name);
    return true;
  }
  switch (state.kind) {
    case OutsideState::Kind::gone:
    case OutsideState::Kind::folder:
      // The font lives on here and is written anew where it was, once the name is free (a
      // folder in its place fails the save, which is tried again later). A program that saves
      // by deleting and writing anew writes the file again meanwhile: that save finds it and
      // takes it in.
      lostFileOf(id, state.stamp);
      return true;
    case OutsideState::Kind::other: {
      // Not this font any more: set aside as a damaged file is, never written over, and the user
      // is told. When it cannot be moved, the font is not saved over it either.
      std::string why;
      const std::optional<std::string> aside = setAsideAsRead(directory_ / state.name, state.stamp, why);
      if (!aside) {
        setSaveFailure(id, SaveFailure{list_.fonts()[*index].name,
                                       "Another program put a file that is not this font in its place, and it could "
                                       "not be set aside: " +
                                           why});
        scheduleSaveRetry();
        return false;
      }
      lostFileOf(id, std::nullopt);
      list_.outsideFileSetAside(id, list_.fonts()[*index].name, *aside);
      return true;
    }
    case OutsideState::Kind::font:
      break;
  }
  // The store's knowledge changed while the file was read (a save of its own ended): the
  // comparison was made with an older state, so the file is read again.
  if (state.changed && state.generation != known.generation) {
    lookAgain_.insert(id);
    return true;
  }
  const PixelFontDocument ours = list_.fonts()[*index];
  const OutsideMerge merge = mergeOutsideState(ours, state);
  if (!merge.conflict() || !list_.history()) {
    applyOutsideMerge(id, state, merge);
    return true;
  }
  // Both sides changed the same thing: this side's state is kept as a version before the file's
  // state takes its place there. When the version cannot be written, nothing is taken and
  // nothing written: the file stays the other program's and the font this one's, and the save
  // failure says why (the next try reads the file again).
  auto versionFailed = [this, id, name = ours.name] {
    setSaveFailure(id, SaveFailure{name, "Another program changed this font, and its state here could not be kept as a version."});
    scheduleSaveRetry();
    return false;
  };
  // The merge's common ground, when there is one, tells what the other program changed.
  const PixelFontDocument* ground = commonGround(id, state);
  const std::string note = outsideChangeNote(ground ? *ground : ours, *state.document);
  if (write == VersionWrite::now) {
    waitingMerges_.erase(id);
    if (!list_.history()->saveNamedVersion(ours, note)) return versionFailed();
    applyOutsideMerge(id, state, merge);
    list_.outsideChangeTaken(id, list_.fonts()[*list_.indexOf(id)].name);
    return true;
  }
  // Written off the main thread (a version of a large font takes a good part of a second). The
  // changes that come meanwhile wait for it: one version stands for the whole burst, and the
  // merge is made with the newest state on both sides once it is on disk.
  WaitingMerge& waiting = waitingMerges_[id];
  waiting.state = std::move(state);
  if (waiting.versionUnderWay) return true;
  waiting.versionUnderWay = true;
  const auto self = lifetime_.guard();
  list_.history()->saveNamedVersionInBackground(
      ours, note, [self, this, id, ours, versionFailed](std::optional<FontVersion> version, std::string) {
        if (!self) return;
        const auto found = waitingMerges_.find(id);
        if (found == waitingMerges_.end()) return;  // deleted, or taken in at quit
        OutsideState newest = std::move(found->second.state);
        waitingMerges_.erase(found);
        if (!list_.fontWithID(id)) return;
        if (!version) {
          versionFailed();
          return;
        }
        const auto index = list_.indexOf(id);
        const OutsideMerge merge = mergeOutsideState(list_.fonts()[*index], newest);
        // What was kept covers the state now, unless a glyph in conflict was changed here since.
        bool covered = !merge.conflictingSettings || equalBesideGlyphs(list_.fonts()[*index], ours);
        for (const std::string& key : merge.conflictingKeys) covered = covered && sameGlyph(list_.fonts()[*index], ours, key);
        if (!covered || (newest.changed && newest.generation != knownFiles_[id].generation)) {
          lookAgain_.insert(id);
        } else {
          applyOutsideMerge(id, newest, merge);
          list_.outsideChangeTaken(id, list_.fonts()[*index].name);
        }
        lookAgain(id);
      });
  return true;
}

void FontSaver::applyOutsideMerge(const Uuid& id, const OutsideState& state, const OutsideMerge& merge) {
  const auto index = list_.indexOf(id);
  if (!index) return;
  const PixelFontDocument held = list_.fonts()[*index];
  // The other program's change is an edit like any other for the automatic versions.
  if (list_.history() && !merge.conflict()) list_.history()->recordAutomaticVersion(held);
  // From now on a save expects the file as read. A font that came under its own name while it
  // lived in a file of another name lives there now; the other stays a copy of it.
  if (const KnownFile& known = knownFiles_[id]; !known.name.empty() && known.name != state.name) {
    otherFilesHolding_[id].insert(known.name);
    seenFiles_[known.name] = known.stamp;
  }
  knowFile(id, state.name, state.stamp, merge.base, state.bytesHash);
  setSaveFailure(id, std::nullopt);
  const DocumentDifference difference = DocumentDifference::between(held, merge.merged);
  if (!difference.empty() || held.modifiedAt != merge.merged.modifiedAt || held.revision != merge.merged.revision)
    list_.replace(*index, merge.merged, FontChange::of(id, difference));
  if (!DocumentDifference::between(merge.base, merge.merged).empty()) {
    // This side's changes that the file lacks go to disk; a save already waiting does it. (A
    // count past the file's alone is written once the file is looked at again, at once.)
    if (!pendingSaves_.isPending(id)) scheduleSave(id);
  } else {
    cancelPendingSave(id);
  }
  // Sent once its file holds it: the upload waits for what this side still writes there.
  if (!difference.empty()) neighbours_.startUpload(merge.merged);
}

// ---- files the store did not know

void FontSaver::scanFolder() {
  // The files of the library's fonts (their own, and the one of another name each lives in) are
  // looked at font by font; this is about all the others.
  std::set<std::string> fontFiles;
  for (const PixelFontDocument& font : list_.fonts()) {
    fontFiles.insert(fileFor(font.id).filename().string());
    if (const auto known = knownFiles_.find(font.id); known != knownFiles_.end()) fontFiles.insert(known->second.name);
  }
  for (auto left = leftBehind_.begin(); left != leftBehind_.end();) {
    const fs::path path = directory_ / left->first;
    const std::optional<FileStamp> stamp = FileStamp::of(path);
    // Its bytes tell, where they were read: a stat answered from a cache, or a write in place that
    // put the time back, shows the stamp left over another program's write (the same bytes under
    // another stamp are the folder's files copied to another disk put in its place).
    const bool asLeft = stamp && (left->second.bytesHash ? bytesHashOf(path) == left->second.bytesHash : stamp == left->second.stamp);
    std::error_code error;
    if (!fontFiles.contains(left->first) && asLeft && !fs::remove(path, error) && error) {
      seenFiles_[left->first] = stamp;
      ++left;
      continue;
    }
    // Removed, or written since: a written one is a new file to the library, whatever its stamp says.
    if (!asLeft || !fs::exists(path)) seenFiles_.erase(left->first);
    left = leftBehind_.erase(left);
  }
  std::set<std::string> listed;
  std::error_code error;
  fs::directory_iterator listing(directory_, error);
  if (error) return;
  for (const fs::directory_entry& entry : listing) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".json" || name == FontStore::reservedFileName || fontFiles.contains(name)) continue;
    listed.insert(name);
    const auto seen = seenFiles_.find(name);
    if (seen != seenFiles_.end() && seen->second == FileStamp::of(entry.path())) continue;
    takeNewFile(name);
  }
  // Files gone meanwhile are forgotten, and an unreadable one leaves the list.
  std::vector<std::string> gone;
  for (const auto& [name, stamp] : seenFiles_)
    if (!listed.contains(name) && !fontFiles.contains(name)) gone.push_back(name);
  if (gone.empty()) return;
  std::vector<UnreadableFile> remaining;
  for (const UnreadableFile& entry : list_.unreadableFiles())
    if (std::find(gone.begin(), gone.end(), entry.name) == gone.end()) remaining.push_back(entry);
  for (const std::string& name : gone) {
    seenFiles_.erase(name);
    for (auto& [id, names] : otherFilesHolding_) names.erase(name);
  }
  list_.setUnreadableFiles(std::move(remaining));
}

void FontSaver::takeNewFile(const std::string& name) {
  if (!newFileReads_.insert(name).second) return;
  struct Read {
    std::optional<FileStamp> stamp;
    std::optional<PixelFontDocument> document;
    std::uint64_t bytesHash = 0;
    std::string failure;
    bool notAFont = false;
  };
  const FontFileCoding* coding = &coding_;
  scheduler_.runInBackground(
      lifetime_,
      [coding, path = directory_ / name, name] {
        Read read;
        read.stamp = FileStamp::of(path);
        if (!read.stamp) return read;
        try {
          const std::string bytes = readLibraryFile(path);
          read.bytesHash = FileIO::contentHash(bytes);
          read.document = coding->decode(bytes, name);
        } catch (const std::exception& failure) {
          read.failure = failure.what();
          read.notAFont = dynamic_cast<const NotAFontError*>(&failure) != nullptr;
        }
        return read;
      },
      [this, name](BackgroundResult<Read> result) {
        newFileReads_.erase(name);
        // Whatever escaped the reading lists the file as one that does not load; it is not noted
        // as seen, so that a later change reads it again.
        Read read = result ? std::move(*result) : Read{};
        if (!result) {
          read.failure = result.failureText(unreadableFileText);
        } else if (!read.stamp) {
          newFileWaits_.erase(name);
          return;  // gone again
        }
        for (const PixelFontDocument& font : list_.fonts()) {
          const auto known = knownFiles_.find(font.id);
          if (fileFor(font.id).filename() == name || (known != knownFiles_.end() && known->second.name == name)) {
            newFileWaits_.erase(name);
            return;
          }
        }
        if (read.stamp) seenFiles_[name] = read.stamp;
        // Half a font, the rest of it still to be written, is not listed as damaged (where the
        // sync would set it aside, and the rest of the write land in the file set aside).
        if (result && !read.document && !read.notAFont && !newFileQuietSinceRead(name, read.stamp, read.bytesHash)) return;
        newFileWaits_.erase(name);
        std::vector<UnreadableFile> unreadable;
        for (const UnreadableFile& entry : list_.unreadableFiles())
          if (entry.name != name) unreadable.push_back(entry);
        if (!read.document) {
          // Listed as a file that does not load, as at the next start.
          unreadable.push_back({name, read.failure, {}, read.notAFont});
          sortByName(unreadable);
          list_.setUnreadableFiles(std::move(unreadable));
          return;
        }
        const Uuid id = read.document->id;
        if (name != id.string() + ".json") otherFilesHolding_[id].insert(name);
        // Another copy of a font the library holds: shown as one, never taken for the font, and
        // noted, so that deleting the font removes it.
        if (const auto index = list_.indexOf(id)) {
          const auto known = knownFiles_.find(id);
          const std::string lives = known != knownFiles_.end() && !known->second.name.empty() ? known->second.name : id.string() + ".json";
          unreadable.push_back({name, copyOfFontText(list_.fonts()[*index].name, lives), list_.fonts()[*index].name});
          sortByName(unreadable);
          list_.setUnreadableFiles(std::move(unreadable));
          return;
        }
        list_.setUnreadableFiles(std::move(unreadable));
        // A font the library did not hold joins it where its date puts it, and goes up to the sync
        // folder now, as a font made here does, not at the next pass.
        knowFile(id, name, read.stamp, *read.document, read.bytesHash);
        const std::vector<PixelFontDocument>& fonts = list_.fonts();
        const auto position = std::find_if(fonts.begin(), fonts.end(),
                                           [&](const PixelFontDocument& font) { return font.modifiedAt < read.document->modifiedAt; });
        const PixelFontDocument joined = std::move(*read.document);
        list_.insert(static_cast<std::size_t>(position - fonts.begin()), joined);
        neighbours_.startUpload(joined);
      });
}

bool FontSaver::newFileQuietSinceRead(const std::string& name, const std::optional<FileStamp>& stamp, std::uint64_t bytesHash) {
  const auto waiting = newFileWaits_.find(name);
  if (waiting != newFileWaits_.end() && waiting->second.quiet && waiting->second.stamp == stamp && waiting->second.bytesHash == bytesHash)
    return true;
  const bool posted = waiting != newFileWaits_.end() && waiting->second.lookPosted;
  newFileWaits_.insert_or_assign(name, QuietWait{name, stamp, bytesHash, false, true});
  if (posted) return false;
  const auto self = lifetime_.guard();
  scheduler_.postAfter(unfinishedFileQuietSeconds, [self, this, name] {
    if (!self) return;
    const auto wait = newFileWaits_.find(name);
    if (wait == newFileWaits_.end()) return;
    wait->second.lookPosted = false;
    wait->second.quiet = FileStamp::of(directory_ / name) == wait->second.stamp;
    takeNewFile(name);
  });
  return false;
}

bool FontSaver::unreadableFileAsJudged(const std::string& name) {
  const auto seen = seenFiles_.find(name);
  if (seen != seenFiles_.end() && seen->second && seen->second == FileStamp::of(directory_ / name)) return true;
  takeNewFile(name);
  return false;
}

// ---- failed saves

void FontSaver::scheduleSaveRetry() {
  if (saveRetry_) return;
  const auto self = lifetime_.guard();
  saveRetry_ = scheduler_.postAfter(saveRetryDelay_, [self, this] {
    if (!self) return;
    saveRetry_.reset();
    // A cause that stays (a folder in the file's place) is not tried every few seconds for good.
    saveRetryDelay_ = std::min(saveRetryDelay_ * 2, FontStore::saveRetrySeconds * 16);
    retryFailedSaves();
  });
}

void FontSaver::retryFailedSaves() {
  // The folder under the mount point of a disk that is away holds no change of the library's
  // files (its older files would be taken for one); the saves go when the disk is back.
  if (!libraryFolderInPlace()) return;
  std::vector<Uuid> failed;
  for (const auto& [id, failure] : saveFailures_) failed.push_back(id);
  for (const Uuid& id : failed) {
    if (saving_.contains(id) || pendingSaves_.isPending(id) || quietLookPosted(id)) continue;
    if (const auto font = list_.fontWithID(id)) {
      // A font whose file another program changed reads it first; the others are written again.
      if (const std::optional<std::string> changed = changedFileOf(id))
        takeOutsideChange(id, *changed);
      else
        persistInBackground(*font);
    }
  }
}

}  // namespace kadrill
