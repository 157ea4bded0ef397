#include "library/font_store.h"

#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <stdexcept>
#include <system_error>

#include "library/library_location.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "platform/memory_advice.h"
#include "platform/unicode.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

// A date another device takes as later than `last`: at least one whole second past it, since
// files and records keep whole seconds, and another device's clock may run ahead of this one.
Date atLeastOneSecondAfter(Date date, Date last) {
  const double lastSecond = std::floor(last.secondsSince1970);
  return date.secondsSince1970 > lastSecond ? date : Date{lastSecond + 1};
}

}  // namespace

std::string_view cloudSyncStatusName(CloudSyncStatus status) {
  switch (status) {
    case CloudSyncStatus::checking:
      return "checking";
    case CloudSyncStatus::off:
      return "off";
    case CloudSyncStatus::unavailable:
      return "unavailable";
    case CloudSyncStatus::available:
      return "available";
  }
  return "checking";
}

FontStore::FontStore(fs::path directory, bool usesCloud, Scheduler& scheduler, Settings& settings, const FontFileCoding& coding,
                     QObject* parent, LibraryLoad load)
    : QObject(parent),
      directory_(std::move(directory)),
      usesCloud_(usesCloud),
      scheduler_(scheduler),
      settings_(settings),
      coding_(coding),
      pendingSaves_(scheduler, saveDelaySeconds),
      cloudAccess_(std::make_shared<FolderCloudAccess>(settings, buildCloudContainerIdentifier())) {
  // Anything stored under the key that is not a Boolean counts as on; nothing is written back.
  syncEnabled_ = settings_.boolValue(SettingsKey::cloudSyncEnabled, true);
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    if (key == SettingsKey::cloudFolder) syncFolderChanged();
  });
  std::error_code ignored;
  fs::create_directories(directory_, ignored);
  watchFolder();
  if (load == LibraryLoad::inBackground) {
    loadDeletions();
    // The construction task starts when the last font has come: the adoption and the first
    // pass compare with the whole library.
    loadLibraryInBackground();
    return;
  }
  loadLibrary();
  loadDeletions();
  if (usesCloud_) startConstructionTask();
}

void FontStore::startConstructionTask() {
  // The adoption runs whatever the switch says; the pass consults the switch itself.
  // Construction does not wait: the task runs once the event loop turns, after the
  // application has set the hooks.
  QPointer<FontStore> self(this);
  scheduler_.post([self] {
    if (!self) return;
    auto thenRefresh = [self] {
      if (self) self->refresh();
    };
    if (self->legacyAdoption_)
      self->legacyAdoption_(thenRefresh);
    else
      self->adoptLegacyFonts(thenRefresh);
  });
}

FontStore::~FontStore() {
  // A save under way ends whole (its file is written or left as it was); the outcomes not yet
  // delivered go with the worker.
  closing_->store(true);
  saveWorker_.reset();
}

void FontStore::setSaveWorker(std::unique_ptr<SaveWorker> worker) {
  std::vector<Uuid> underWay;
  for (const auto& [id, slot] : saving_) underWay.push_back(id);
  for (const Uuid& id : underWay) {
    if (!settleSave(id)) continue;
    if (auto font = fontWithID(id)) persist(*font);
  }
  saveWorker_ = std::move(worker);
}

std::unique_ptr<FontStore> FontStore::makeDefault(Scheduler& scheduler, Settings& settings, const FontFileCoding& coding) {
  auto directory = LibraryLocation::defaultDirectory();
  if (!directory) throw std::runtime_error("There is no Documents folder for this user, so the font library has no place to live.");
  auto store = std::make_unique<FontStore>(*directory, true, scheduler, settings, coding, nullptr, LibraryLoad::inBackground);
  store->setSaveWorker(std::make_unique<ThreadSaveWorker>());
  return store;
}

std::string FontStore::saveFailureMessage(const std::exception& error) { return kadrill::saveFailureMessage(error); }

// ---- observed state

void FontStore::setFonts(std::vector<PixelFontDocument> fonts) {
  if (fonts == fonts_) {
    fonts_ = std::move(fonts);
    return;
  }
  fonts_ = std::move(fonts);
  emit fontsChanged(FontChange::everything());
}

void FontStore::setUnreadableFiles(std::vector<UnreadableFile> files) {
  if (files == unreadableFiles_) return;
  unreadableFiles_ = std::move(files);
  emit unreadableFilesChanged();
}

void FontStore::setHistory(VersionHistory* history) {
  history_ = history;
  emit historyChanged();
}

void FontStore::setGlyphClipboard(std::optional<PixelGrid> grid) {
  if (grid == glyphClipboard_) return;
  glyphClipboard_ = std::move(grid);
  emit glyphClipboardChanged();
}

void FontStore::setAreaClipboard(std::optional<AreaClip> clip) {
  areaClipboard_ = std::move(clip);
  emit areaClipboardChanged();
}

void FontStore::setCloudSyncStatus(CloudSyncStatus status) {
  if (status == cloudSyncStatus_) return;
  cloudSyncStatus_ = status;
  emit cloudSyncStatusChanged();
}

void FontStore::setCloudSyncDiagnostic(std::optional<std::string> diagnostic) {
  if (diagnostic == cloudSyncDiagnostic_) return;
  cloudSyncDiagnostic_ = std::move(diagnostic);
  emit cloudSyncDiagnosticChanged();
}

void FontStore::setPushFailure(const Uuid& id, std::optional<PushFailure> failure) {
  if (failure)
    pushFailures_[id] = std::move(*failure);
  else
    pushFailures_.erase(id);
  emit pushFailuresChanged();
}

void FontStore::setSyncEnabled(bool enabled) {
  if (enabled == syncEnabled_) return;
  syncEnabled_ = enabled;
  emit syncEnabledChanged();
  settings_.setBool(SettingsKey::cloudSyncEnabled, enabled);
  if (enabled) {
    // The status stays as it is until the pass begins.
    QPointer<FontStore> self(this);
    scheduler_.post([self] {
      if (self) self->refresh();
    });
    return;
  }
  // A running pass goes on, tombstones stay and local saving is untouched.
  setCloudSyncStatus(CloudSyncStatus::off);
  setCloudSyncDiagnostic(std::nullopt);
  pushFailures_.clear();
  emit pushFailuresChanged();
}

void FontStore::refresh(std::function<void()> done) {
  if (loading_) {
    // A pass compares with the whole library: it starts once the first load is done.
    QPointer<FontStore> self(this);
    whenLoaded([self, done = std::move(done)]() mutable {
      if (self) self->refresh(std::move(done));
    });
    return;
  }
  if (done) refreshWaiters_.push_back(std::move(done));
  // Everything runs on the main thread, so between this test and the flag below no second
  // caller can start a pass of its own: every caller meanwhile joins this one.
  if (refreshing_) return;
  refreshing_ = true;
  const std::uint64_t pass = ++refreshPasses_;
  emit refreshTaskChanged();
  QPointer<FontStore> self(this);
  // A pass that reports its end twice must not end a later pass.
  auto finished = [self, pass] {
    if (!self || !self->refreshing_ || self->refreshPasses_ != pass) return;
    self->refreshing_ = false;
    emit self->refreshTaskChanged();
    std::vector<std::function<void()>> waiters;
    waiters.swap(self->refreshWaiters_);
    for (auto& waiter : waiters) waiter();
  };
  scheduler_.post([self, finished, pass] {
    // A pass left behind before it began (the sync folder changed) never begins.
    if (!self || self->refreshPasses_ != pass) return;
    if (self->syncPass_)
      self->syncPass_(finished);
    else
      self->performRefresh(finished);
  });
}

// ---- loading

std::string FontStore::readLibraryFile(const fs::path& path) {
  return FileIO::readRegularFile(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse);
}

void FontStore::readLibraryFileInPieces(const fs::path& path, const std::function<bool(std::string_view)>& take) {
  FileIO::readRegularFileInPieces(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse, take);
}

void FontStore::loadLibrary() {
  struct Loaded {
    PixelFontDocument document;
    std::string fileName;
    std::optional<LibraryFileStamp> stamp;
  };
  std::vector<Loaded> loaded;
  std::vector<UnreadableFile> unreadable;

  std::error_code error;
  fs::directory_iterator listing(directory_, error);
  if (!error) {
    for (const fs::directory_entry& entry : listing) {
      const fs::path& path = entry.path();
      const std::string fileName = path.filename().string();
      if (path.extension() != ".json" || fileName == reservedFileName) continue;
      // Anything named *.json is tried: a folder, a FIFO, a link or an oversized file is listed as
      // unreadable with the reason, without being opened or read.
      try {
        // Taken first: a change after it shows as a change later, never as the state read.
        std::optional<LibraryFileStamp> stamp = LibraryFileStamp::of(path);
        loaded.push_back({coding_.decodeLibraryFile(path, fileName), fileName, stamp});
      } catch (const std::exception& failure) {
        unreadable.push_back({fileName, failure.what()});
      }
    }
  }

  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const Loaded& a, const Loaded& b) { return a.document.modifiedAt > b.document.modifiedAt; });

  // Two files holding one id would both come back at every start; the newest stands for the
  // font, and the store remembers the others so that a deletion removes them too.
  std::vector<PixelFontDocument> fonts;
  std::map<Uuid, std::string> sources;
  std::map<Uuid, std::set<std::string>> others;
  std::map<Uuid, LibraryFileStamp> stamps;
  for (Loaded& font : loaded) {
    const Uuid id = font.document.id;
    const bool first = sources.count(id) == 0;
    if (font.fileName != id.string() + ".json") others[id].insert(font.fileName);
    if (!first) continue;
    if (font.stamp && font.fileName == id.string() + ".json") stamps.emplace(id, *font.stamp);
    sources.emplace(id, font.fileName);
    fonts.push_back(std::move(font.document));
  }
  sourceFile_ = std::move(sources);
  otherFilesHolding_ = std::move(others);
  fileStamps_ = std::move(stamps);

  std::stable_sort(unreadable.begin(), unreadable.end(),
                   [](const UnreadableFile& a, const UnreadableFile& b) { return Unicode::canonicalCompare(a.name, b.name) < 0; });
  setFonts(std::move(fonts));
  setUnreadableFiles(std::move(unreadable));
}

void FontStore::loadLibraryInBackground() {
  // The listing is cheap and stays here; reading and decoding, which take a good part of a second
  // for a large font, run in the background, one file per job.
  std::error_code error;
  fs::directory_iterator listing(directory_, error);
  std::size_t order = 0;
  if (!error) {
    for (const fs::directory_entry& entry : listing) {
      const fs::path& path = entry.path();
      if (path.extension() != ".json" || path.filename().string() == reservedFileName) continue;
      // What cannot be sized (a folder, a file gone meanwhile) is refused by the job itself.
      std::error_code unsized;
      const std::uintmax_t bytes = entry.is_regular_file(unsized) ? entry.file_size(unsized) : 0;
      filesWaiting_.push_back({order++, path, unsized ? 0 : bytes});
    }
  }
  loading_ = true;
  filesToLoad_ = filesWaiting_.size();
  if (filesWaiting_.empty()) return finishLoading();
  startWaitingLoads();
}

void FontStore::startWaitingLoads() {
  QPointer<FontStore> self(this);
  const FontFileCoding* coding = &coding_;
  while (!filesWaiting_.empty() &&
         (bytesDecoding_ == 0 || bytesDecoding_ + filesWaiting_.front().bytes <= bytesDecodedAtOnce)) {
    FileToLoad next = std::move(filesWaiting_.front());
    filesWaiting_.pop_front();
    bytesDecoding_ += next.bytes;
    scheduler_.runInBackground(
        [coding, order = next.order, path = next.path] {
          LoadedFile file;
          file.order = order;
          file.fileName = path.filename().string();
          // As loadLibrary(): a folder, a FIFO, a link or an oversized file is refused unopened.
          try {
            file.stamp = LibraryFileStamp::of(path);
            file.document = coding->decodeLibraryFile(path, file.fileName);
          } catch (const std::exception& failure) {
            file.failure = failure.what();
          }
          return file;
        },
        [self, bytes = next.bytes](LoadedFile file) {
          if (!self) return;
          self->bytesDecoding_ -= bytes;
          self->loadedFiles_.push_back(std::move(file));
          self->startWaitingLoads();
          // The files that come close together join the list at once, with one change.
          if (self->takePosted_) return;
          self->takePosted_ = true;
          self->scheduler_.post([self] {
            if (self) self->takeLoadedFiles();
          });
        });
  }
}

void FontStore::takeLoadedFiles() {
  takePosted_ = false;
  std::vector<LoadedFile> files;
  files.swap(loadedFiles_);
  // Where loadLibrary() would put a font: later modifiedAt first, then in listing order; a font
  // made meanwhile (no listing place) goes before the loaded ones of its date.
  auto comesAfter = [this](std::size_t index, const PixelFontDocument& document, std::size_t order) {
    const PixelFontDocument& held = fonts_[index];
    if (held.modifiedAt != document.modifiedAt) return held.modifiedAt < document.modifiedAt;
    const auto place = listingOrder_.find(held.id);
    return place != listingOrder_.end() && place->second > order;
  };
  bool fontsMoved = false;
  std::vector<UnreadableFile> unreadable = unreadableFiles_;
  for (LoadedFile& file : files) {
    if (filesToLoad_ > 0) --filesToLoad_;
    if (!file.document) {
      unreadable.push_back({file.fileName, file.failure});
      continue;
    }
    const Uuid id = file.document->id;
    if (deletedWhileLoading_.contains(id)) {
      std::error_code ignored;
      fs::remove(directory_ / file.fileName, ignored);
      continue;
    }
    // Two files holding one id: the one loadLibrary() would take first stands for the font, and
    // the store remembers the others so that a deletion removes them too.
    if (file.fileName != id.string() + ".json") otherFilesHolding_[id].insert(file.fileName);
    if (const auto index = indexOf(id)) {
      if (!comesAfter(*index, *file.document, file.order)) continue;
      fonts_.erase(fonts_.begin() + static_cast<std::ptrdiff_t>(*index));
    }
    std::size_t position = 0;
    while (position < fonts_.size() && !comesAfter(position, *file.document, file.order)) ++position;
    fonts_.insert(fonts_.begin() + static_cast<std::ptrdiff_t>(position), std::move(*file.document));
    sourceFile_[id] = file.fileName;
    if (file.stamp && file.fileName == id.string() + ".json")
      fileStamps_[id] = *file.stamp;
    else
      fileStamps_.erase(id);
    listingOrder_[id] = file.order;
    fontsMoved = true;
  }
  std::stable_sort(unreadable.begin(), unreadable.end(),
                   [](const UnreadableFile& a, const UnreadableFile& b) { return Unicode::canonicalCompare(a.name, b.name) < 0; });
  setUnreadableFiles(std::move(unreadable));
  if (fontsMoved) emit fontsChanged(FontChange::everything());
  if (loading_ && filesToLoad_ == 0) finishLoading();
}

void FontStore::finishLoading() {
  loading_ = false;
  listingOrder_.clear();
  deletedWhileLoading_.clear();
  emit loadingChanged();
  // The construction task goes first, as after a load at once: a pass asked for meanwhile joins
  // the one it starts after the adoption.
  if (usesCloud_) startConstructionTask();
  std::vector<std::function<void()>> waiters;
  waiters.swap(loadWaiters_);
  for (auto& waiter : waiters) waiter();
}

void FontStore::whenLoaded(std::function<void()> then) {
  if (!loading_) return then();
  loadWaiters_.push_back(std::move(then));
}

void FontStore::loadDeletions() {
  DeletionsFile::load(directory_, pendingDeletions_, [this] { emit pendingDeletionsChanged(); });
}

void FontStore::saveDeletions() { DeletionsFile::save(directory_, pendingDeletions_); }

// ---- library operations

std::optional<std::size_t> FontStore::indexOf(const Uuid& id) const {
  for (std::size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].id == id) return i;
  return std::nullopt;
}

std::optional<PixelFontDocument> FontStore::fontWithID(const Uuid& id) const {
  auto index = indexOf(id);
  if (!index) return std::nullopt;
  return fonts_[*index];
}

void FontStore::update(const PixelFontDocument& edited) {
  auto index = indexOf(edited.id);
  if (!index) return;
  const PixelFontDocument& stored = fonts_[*index];
  // A commit that changes nothing is no edit: no version, no save, no upload. The comparison
  // passes over what the two states share, so it costs what the edit changed.
  const DocumentDifference difference = DocumentDifference::between(stored, edited);
  if (difference.empty()) return;
  PixelFontDocument committed = edited;
  // Many edits leave the date alone (settings, stroke width, palette, tracking, …). Under its old
  // date the edit would lose to the copy other devices keep, and their next upload would send that
  // copy back over it; so a changed font is dated now unless the edit already brings a later date.
  // Files and records keep whole seconds: a finer date would make the font look newer than its own
  // copy in the sync folder, and every pass would send it again.
  committed.modifiedAt = ISO8601::kept(edited.modifiedAt > stored.modifiedAt ? edited.modifiedAt : Clock::now());
  // Another device keeps its copy unless ours is later: an edit in the same second as the stored
  // date goes one second past it.
  committed.modifiedAt = atLeastOneSecondAfter(committed.modifiedAt, stored.modifiedAt);
  if (history_) history_->recordAutomaticVersion(stored);
  replaceFont(*index, committed, FontChange::of(edited.id, difference));
  scheduleSave(edited.id);
}

FontStore::Binding FontStore::binding(const Uuid& id) {
  QPointer<FontStore> self(this);
  Binding binding;
  binding.get = [self, id]() -> PixelFontDocument {
    if (self) {
      if (auto font = self->fontWithID(id)) return *font;
    }
    return PixelFontDocument("?", 8, 11, 2);
  };
  binding.set = [self](const PixelFontDocument& value) {
    if (self) self->update(value);
  };
  return binding;
}

void FontStore::insertAtFront(const PixelFontDocument& document) {
  fonts_.insert(fonts_.begin(), document);
  emit fontsChanged(FontChange::everything());
}

void FontStore::replaceFont(std::size_t index, const PixelFontDocument& document) {
  // Only the replaced element can differ, so only it is compared.
  const PixelFontDocument& before = fonts_[index];
  const DocumentDifference difference = DocumentDifference::between(before, document);
  if (difference.empty() && before.modifiedAt == document.modifiedAt) {
    fonts_[index] = document;
    return;
  }
  const FontChange change = before.id == document.id ? FontChange::of(document.id, difference) : FontChange::everything();
  replaceFont(index, document, change);
}

void FontStore::replaceFont(std::size_t index, const PixelFontDocument& document, const FontChange& change) {
  fonts_[index] = document;
  emit fontsChanged(change);
}

PixelFontDocument FontStore::addImportedFont(const PixelFontDocument& document) {
  PixelFontDocument copy = document;
  copy.id = Uuid::random();
  copy.name = uniqueName(document.name.empty() ? std::string("Import") : document.name);
  copy.createdAt = Clock::stamp();
  copy.modifiedAt = copy.createdAt;
  insertAtFront(copy);
  persistInBackground(copy);
  startUpload(copy);
  return copy;
}

std::string FontStore::uniqueName(const std::string& name) const {
  auto taken = [this](const std::string& candidate) {
    return std::any_of(fonts_.begin(), fonts_.end(),
                       [&](const PixelFontDocument& font) { return Unicode::canonicallyEqual(font.name, candidate); });
  };
  if (!taken(name)) return name;
  for (std::uint64_t number = 2;; ++number) {
    std::string candidate = name + " " + std::to_string(number);
    if (!taken(candidate)) return candidate;
  }
}

PixelFontDocument FontStore::createFont(const std::string& name, std::int64_t gridWidth, std::int64_t gridHeight,
                                        std::int64_t descenderRows) {
  PixelFontDocument document(name, gridWidth, gridHeight, descenderRows);
  insertAtFront(document);
  persistInBackground(document);
  startUpload(document);
  return document;
}

void FontStore::addExampleFonts(const std::vector<PixelFontDocument>& examples) {
  for (const PixelFontDocument& example : examples) addImportedFont(example);
}

void FontStore::duplicateFont(const PixelFontDocument& document) {
  PixelFontDocument copy = document;
  copy.id = Uuid::random();
  copy.name = document.name + " Kopie";
  copy.createdAt = Clock::stamp();
  copy.modifiedAt = copy.createdAt;
  insertAtFront(copy);
  persistInBackground(copy);
  startUpload(copy);
}

PixelFontDocument FontStore::replaceFromProjectFile(const PixelFontDocument& incoming, const PixelFontDocument& existing) {
  auto index = indexOf(existing.id);
  if (!index) return addImportedFont(incoming);
  if (history_ && !history_->saveNamedVersion(fonts_[*index], beforeReplacingNote)) throw SafetyVersionError();
  return replaceWithProjectFile(*index, incoming, existing);
}

void FontStore::replaceFromProjectFileInBackground(const PixelFontDocument& incoming, const PixelFontDocument& existing,
                                                   ProjectFileReplaced done) {
  auto index = indexOf(existing.id);
  if (!index || !history_) {
    done(replaceFromProjectFile(incoming, existing), std::string());
    return;
  }
  const PixelFontDocument before = fonts_[*index];
  QPointer<FontStore> self(this);
  history_->saveNamedVersionInBackground(
      before, beforeReplacingNote,
      [self, incoming, existing, before, done = std::move(done)](std::optional<FontVersion> saved, std::string) mutable {
        if (!self) return;
        const auto now = self->indexOf(existing.id);
        // Deleted meanwhile: the file comes in as a new font, as it does when the font was gone.
        if (!now) return done(self->addImportedFont(incoming), std::string());
        if (!saved) return done(std::nullopt, SafetyVersionError().what());
        // An edit that landed while the version was written is not in it; replacing would lose it.
        if (!DocumentDifference::between(before, self->fonts_[*now]).empty())
          return self->replaceFromProjectFileInBackground(incoming, existing, std::move(done));
        done(self->replaceWithProjectFile(*now, incoming, existing), std::string());
      });
}

PixelFontDocument FontStore::replaceWithProjectFile(std::size_t index, const PixelFontDocument& incoming,
                                                    const PixelFontDocument& existing) {
  PixelFontDocument replacement = incoming;
  replacement.id = existing.id;
  replacement.createdAt = existing.createdAt;
  replacement.modifiedAt = Clock::stamp();
  replaceFont(index, replacement);
  cancelPendingSave(replacement.id);
  persistInBackground(replacement);
  startUpload(replacement);
  return replacement;
}

void FontStore::deleteFont(const PixelFontDocument& document) {
  const Uuid id = document.id;
  const Date lastChange = indexOf(id) ? fonts_[*indexOf(id)].modifiedAt : document.modifiedAt;
  cancelPendingSave(id);
  // A save under way would bring the font's file back after its removal below.
  settleSave(id);
  const auto removed = std::erase_if(fonts_, [&](const PixelFontDocument& font) { return font.id == id; });
  if (removed > 0) emit fontsChanged(FontChange::everything());
  saveFailures_.erase(id);
  emit saveFailuresChanged();
  pushFailures_.erase(id);
  emit pushFailuresChanged();
  if (history_) history_->removeVersions(id);

  // Every file that held the font goes, or the font would come back at the next start.
  removeFilesOf(id);
  fileStamps_.erase(id);
  overwrittenUnsaved_.erase(id);
  if (loading_) deletedWhileLoading_.insert(id);
  takenFromFolder_.erase(id);

  if (usesCloud_) {
    // Other devices keep a font changed after its deletion: a clock behind the one that dated the
    // last change would date the deletion before it, and the font would come back everywhere.
    pendingDeletions_[id] = atLeastOneSecondAfter(Clock::stamp(), lastChange);
    deletedHere_.insert_or_assign(id, lastChange);
    emit pendingDeletionsChanged();
    saveDeletions();
    QPointer<FontStore> self(this);
    scheduler_.post([self, id] {
      if (!self) return;
      if (self->pushTombstone_)
        self->pushTombstone_(id);
      else
        self->pushTombstone(id);
    });
  }
}

std::optional<PixelFontDocument> FontStore::recoverUnreadableFile(const UnreadableFile& file) {
  std::string bytes;
  try {
    bytes = readLibraryFile(directory_ / file.name);
  } catch (const FileError&) {
    return std::nullopt;
  }
  auto salvage = coding_.salvage(bytes, file.name);
  if (!salvage || salvage->recoveredGlyphs <= 0) return std::nullopt;
  // The salvage keeps its glyphs as they were drawn; the font enters the library as its file will
  // read back, fitted to one grid size, so the screens show now what they will show after a restart.
  salvage->document.normalizeAfterDecode();
  PixelFontDocument added = addImportedFont(salvage->document);
  settleSave(added.id);
  // Its file was not written: the damaged one stays where it is, in the list.
  if (saveFailures_.count(added.id) != 0) return added;
  moveDamagedFileAside(file);
  return added;
}

std::optional<std::string> FontStore::moveDamagedFileAside(const UnreadableFile& file) {
  // A.json → A.json.damaged (or -2 … -99); an earlier set-aside file is never replaced, and when
  // every name is taken the file stays, in the list.
  std::string why;
  if (!FileIO::moveAsideAsDamaged(directory_ / file.name, &why)) {
    // A file gone from the disk has nothing left to move: it leaves the list instead of failing
    // for ever.
    std::error_code missing;
    const fs::file_status status = fs::symlink_status(directory_ / file.name, missing);
    if (!(missing == std::errc::no_such_file_or_directory || status.type() == fs::file_type::not_found)) return why;
  }
  std::vector<UnreadableFile> remaining;
  for (const UnreadableFile& entry : unreadableFiles_)
    if (!(entry == file)) remaining.push_back(entry);
  setUnreadableFiles(std::move(remaining));
  return std::nullopt;
}

void FontStore::removeFilesOf(const Uuid& id) {
  std::error_code ignored;
  fs::remove(fileFor(id), ignored);
  if (auto others = otherFilesHolding_.find(id); others != otherFilesHolding_.end()) {
    for (const std::string& name : others->second) fs::remove(directory_ / name, ignored);
    otherFilesHolding_.erase(others);
  }
  sourceFile_.erase(id);
}

bool FontStore::setAsideUnreadableFileNamed(const std::string& name) {
  for (const UnreadableFile& entry : unreadableFiles_) {
    if (entry.name != name) continue;
    const UnreadableFile file = entry;
    moveDamagedFileAside(file);
    return !std::filesystem::exists(directory_ / name);
  }
  return true;
}

void FontStore::flushPendingSaves() {
  std::set<Uuid> ids;
  for (const Uuid& id : pendingSaves_.pendingKeys()) ids.insert(id);
  for (const auto& [id, slot] : saving_) ids.insert(id);
  for (const Uuid& id : ids) {
    const bool pending = cancelPendingSave(id);
    const bool waiting = settleSave(id);
    if (!pending && !waiting) continue;
    if (auto font = fontWithID(id)) {
      persist(*font);
      // A waiting state's upload started when its save was asked for.
      if (pending) startUpload(*font);
    }
  }
}

// ---- saving

fs::path FontStore::fileFor(const Uuid& id) const { return directory_ / (id.string() + ".json"); }

namespace {

struct LibraryFileWrite {
  std::optional<std::string> failure;       // why it failed
  bool changedOutside = false;              // nothing written: the file is not as the store knew it
  std::optional<LibraryFileStamp> written;  // the file as written
};

// Encodes and writes one library file, unless the file is no longer the one the store last read
// or wrote (`expected`, when it knows one): another program's state is never written over unseen.
// Touches no store state, so it runs on the save worker.
LibraryFileWrite writeLibraryFile(const FontFileCoding& coding, const PixelFontDocument& document, const fs::path& target,
                                  const std::optional<LibraryFileStamp>& expected) {
  LibraryFileWrite outcome;
  try {
    // Looked at once the new file is complete, right before it takes the name: the moment
    // another program's write could slip in between is as short as it can be.
    FileIO::WriteOptions options;
    if (expected) options.beforeNaming = [&] { return LibraryFileStamp::of(target) == expected; };
    FileIO::writeAtomically(target, coding.encode(document), options);
    outcome.written = LibraryFileStamp::of(target);
  } catch (const FileError& failure) {
    if (failure.code == ECANCELED)
      outcome.changedOutside = true;
    else
      outcome.failure = saveFailureMessage(failure);
  } catch (const std::exception& failure) {
    outcome.failure = saveFailureMessage(failure);
  }
  return outcome;
}

}  // namespace

// One save handed to the worker. The worker reads the document and target and sets the failure;
// the main thread reads the failure only once the job has run.
struct FontStore::SaveJob {
  PixelFontDocument document;
  fs::path target;
  std::optional<LibraryFileStamp> expected;
  LibraryFileWrite outcome;
  SaveWorker::JobId id = 0;
  bool recorded = false;  // its outcome has reached the store
};

void FontStore::persist(const PixelFontDocument& document) {
  // The save under way lands first, and any older state waiting behind it never does.
  settleSave(document.id);
  const LibraryFileWrite outcome = writeLibraryFile(coding_, document, fileFor(document.id), knownStamp(document.id));
  if (outcome.changedOutside) {
    overwrittenUnsaved_.insert(document.id);
    takeOutsideChange(document.id);
    return;
  }
  if (outcome.written) fileStamps_[document.id] = *outcome.written;
  recordSaveOutcome(document, outcome.failure);
}

void FontStore::persistInBackground(const PixelFontDocument& document) {
  auto slot = saving_.find(document.id);
  if (slot == saving_.end()) return startSave(document);
  // Written when the save under way ends, unless a newer state takes its place first.
  slot->second.next = document;
}

void FontStore::startSave(const PixelFontDocument& document) {
  auto job = std::make_shared<SaveJob>(SaveJob{document, fileFor(document.id), knownStamp(document.id), {}, 0, false});
  saving_[document.id].underWay = job;
  const FontFileCoding* coding = &coding_;
  // The worker finishes its jobs before it goes, and it goes before the store: `this` is alive
  // whenever `done` runs.
  const SaveWorker::JobId id = saveWorker_->run(
      [job, coding] {
        job->outcome = writeLibraryFile(*coding, job->document, job->target, job->expected);
        // The file's text of a large font is tens of megabytes, made and freed on this
        // thread: handed back, it does not stay with the app for good.
        if (job->outcome.written) MemoryAdvice::releaseFreedMemoryAfter(static_cast<std::size_t>(job->outcome.written->size));
      },
      [this, job] { finishSave(job); });
  job->id = id;
}

void FontStore::finishSave(const std::shared_ptr<SaveJob>& job) {
  if (job->recorded) return;  // already settled
  job->recorded = true;
  const Uuid id = job->document.id;
  auto slot = saving_.find(id);
  const bool current = slot != saving_.end() && slot->second.underWay == job;
  // The slot stays while the outcome is told: a state saved meanwhile waits in it, behind none.
  if (current) slot->second.underWay.reset();
  if (job->outcome.changedOutside) {
    // Nothing was written: the file holds another program's state. It is taken in, this state
    // kept as a version first; the state waiting behind this save is the font's own, kept too.
    if (current) saving_.erase(slot);
    if (job->expected != knownStamp(id)) {
      // The store took the file's new state while this save ran: the font's own newest state,
      // made on top of it, is written as usual.
      if (auto font = fontWithID(id)) persistInBackground(*font);
      return;
    }
    overwrittenUnsaved_.insert(id);
    takeOutsideChange(id);
    return;
  }
  if (job->outcome.written) {
    fileStamps_[id] = *job->outcome.written;
    // Another program's write that came right behind this one, while the folder's news of it
    // found this save still under way.
    if (LibraryFileStamp::of(job->target) != job->outcome.written) takeOutsideChange(id);
  }
  recordSaveOutcome(job->document, job->outcome.failure);
  if (!current) return;
  slot = saving_.find(id);
  if (slot == saving_.end() || slot->second.underWay) return;  // settled, or started anew, meanwhile
  if (!slot->second.next) {
    saving_.erase(slot);
    return;
  }
  PixelFontDocument next = std::move(*slot->second.next);
  slot->second.next.reset();
  startSave(next);
}

bool FontStore::settleSave(const Uuid& id) {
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

void FontStore::recordSaveOutcome(const PixelFontDocument& document, const std::optional<std::string>& failure) {
  if (failure) {
    saveFailures_[document.id] = SaveFailure{document.name, *failure};
    emit saveFailuresChanged();
    return;
  }
  saveFailures_.erase(document.id);
  emit saveFailuresChanged();

  const std::string targetName = fileFor(document.id).filename().string();
  std::vector<UnreadableFile> remaining;
  for (const UnreadableFile& entry : unreadableFiles_)
    if (entry.name != targetName) remaining.push_back(entry);
  setUnreadableFiles(std::move(remaining));

  // The font now lives in its own file; the one it was loaded from goes.
  if (auto source = sourceFile_.find(document.id); source != sourceFile_.end()) {
    if (source->second != targetName) {
      std::error_code ignored;
      fs::remove(directory_ / source->second, ignored);
      if (auto others = otherFilesHolding_.find(document.id); others != otherFilesHolding_.end()) others->second.erase(source->second);
    }
    sourceFile_.erase(source);
  }
}

bool FontStore::cancelPendingSave(const Uuid& id) {
  if (!pendingSaves_.cancel(id)) return false;
  emit pendingPersistsChanged();
  return true;
}

void FontStore::scheduleSave(const Uuid& id) {
  pendingSaves_.schedule(id, [this, id] {
    // The debouncer has dropped the entry; the store is alive, since its debouncer is.
    emit pendingPersistsChanged();
    persistAndPush(id);
  });
  emit pendingPersistsChanged();
}

void FontStore::persistAndPush(const Uuid& id) {
  auto font = fontWithID(id);
  if (!font) return;
  persistInBackground(*font);
  startUpload(*font);
}

void FontStore::startUpload(const PixelFontDocument& document) {
  QPointer<FontStore> self(this);
  scheduler_.post([self, document] {
    if (!self) return;
    if (self->upload_)
      self->upload_(document);
    else
      self->pushFont(document);
  });
}

}  // namespace kadrill
