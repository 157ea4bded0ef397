#include "library/font_store.h"

#include <QPointer>
#include <algorithm>
#include <cerrno>
#include <set>
#include <stdexcept>
#include <system_error>

#include "library/font_loader.h"
#include "library/font_saver.h"
#include "library/library_file.h"
#include "library/library_location.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "library/sync_engine.h"
#include "platform/file_io.h"
#include "platform/unicode.h"

namespace kadrill {
namespace fs = std::filesystem;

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

// The store's list as its parts see it: each change goes through the store, which sends the
// signals.
class FontStore::List final : public FontList {
 public:
  explicit List(FontStore& store) : store_(store) {}

  const std::vector<PixelFontDocument>& fonts() const override { return store_.fonts_; }
  void insert(std::size_t position, PixelFontDocument document) override {
    store_.fonts_.insert(store_.fonts_.begin() + static_cast<std::ptrdiff_t>(position), std::move(document));
    store_.tellFontsChanged(FontChange::everything());
  }
  void replace(std::size_t index, const PixelFontDocument& document, const FontChange& change) override {
    store_.replaceFont(index, document, change);
  }
  void replace(std::size_t index, const PixelFontDocument& document) override { store_.replaceFont(index, document); }
  void remove(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& document) override {
    store_.removeFont(id, reason, document);
  }
  void reset(std::vector<PixelFontDocument> fonts) override { store_.setFonts(std::move(fonts)); }
  void move(std::size_t from, std::size_t to) override {
    if (from == to) return;
    std::vector<PixelFontDocument>& fonts = store_.fonts_;
    const auto first = fonts.begin();
    if (from < to)
      std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                  first + static_cast<std::ptrdiff_t>(to) + 1);
    else
      std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                  first + static_cast<std::ptrdiff_t>(from) + 1);
    store_.tellFontsChanged(FontChange::everything());
  }
  void arrange(const std::function<bool(const PixelFontDocument&, const PixelFontDocument&)>& comesBefore) override {
    std::vector<PixelFontDocument>& fonts = store_.fonts_;
    if (std::is_sorted(fonts.begin(), fonts.end(), comesBefore)) return;
    std::stable_sort(fonts.begin(), fonts.end(), comesBefore);
    store_.tellFontsChanged(FontChange::everything());
  }
  void changeTogether(const std::function<void()>& changes) override {
    // Nested batches tell once, when the outermost ends; one that throws tells what it made.
    struct Batch {
      explicit Batch(FontStore& store) : store_(store) { ++store_.changingTogether_; }
      ~Batch() {
        if (--store_.changingTogether_ == 0 && std::exchange(store_.changedTogether_, false))
          emit store_.fontsChanged(FontChange::everything());
      }
      Batch(const Batch&) = delete;
      Batch& operator=(const Batch&) = delete;
      FontStore& store_;
    } batch(store_);
    changes();
  }

  const std::vector<UnreadableFile>& unreadableFiles() const override { return store_.unreadableFiles_; }
  void setUnreadableFiles(std::vector<UnreadableFile> files) override { store_.setUnreadableFiles(std::move(files)); }
  bool setAsideUnreadableFileNamed(const std::string& name) override { return store_.setAsideUnreadableFileNamed(name); }
  VersionHistory* history() const override { return store_.history_; }

  void changed(StoreState state) override {
    switch (state) {
      case StoreState::pendingPersists:
        return emit store_.pendingPersistsChanged();
      case StoreState::saveFailures:
        return emit store_.saveFailuresChanged();
      case StoreState::saveEnded:
        return emit store_.saveEnded();
      case StoreState::pushFailures:
        return emit store_.pushFailuresChanged();
      case StoreState::pendingDeletions:
        return emit store_.pendingDeletionsChanged();
      case StoreState::cloudSyncStatus:
        return emit store_.cloudSyncStatusChanged();
      case StoreState::cloudSyncDiagnostic:
        return emit store_.cloudSyncDiagnosticChanged();
      case StoreState::syncEnabled:
        return emit store_.syncEnabledChanged();
      case StoreState::refreshTask:
        return emit store_.refreshTaskChanged();
      case StoreState::loading:
        return emit store_.loadingChanged();
    }
  }
  void postSyncNotices(std::vector<SyncNotice> notices) override { emit store_.syncNoticesPosted(notices); }
  void outsideChangeTaken(const Uuid& id, const std::string& fontName) override { emit store_.outsideChangeTaken(id, fontName); }
  void outsideFileSetAside(const Uuid& id, const std::string& fontName, const std::string& asideName) override {
    emit store_.outsideFileSetAside(id, fontName, asideName);
  }

 private:
  FontStore& store_;
};

FontStore::FontStore(fs::path directory, bool usesCloud, Scheduler& scheduler, Settings& settings, const FontFileCoding& coding,
                     QObject* parent, LibraryLoad load)
    : QObject(parent),
      directory_(std::move(directory)),
      usesCloud_(usesCloud),
      scheduler_(scheduler),
      settings_(settings),
      coding_(coding),
      list_(std::make_unique<List>(*this)),
      // The saver is made before the parts it asks for uploads and the state of the load.
      saver_(std::make_unique<FontSaver>(*list_, scheduler_, coding_, directory_,
                                         FontSaver::Neighbours{[this](const PixelFontDocument& font) { sync_->startUpload(font); },
                                                               [this] { return loader_->isLoading(); }})),
      loader_(std::make_unique<FontLoader>(*list_, *saver_, scheduler_, coding_, directory_)),
      sync_(std::make_unique<SyncEngine>(*list_, *saver_, *loader_, scheduler_, settings_, coding_, directory_, usesCloud_)) {
  connect(&settings_, &Settings::changed, this, [this](const QString& key) {
    if (key == SettingsKey::cloudFolder) sync_->syncFolderChanged();
  });
  std::error_code ignored;
  fs::create_directories(directory_, ignored);
  saver_->watchFolder();
  if (load == LibraryLoad::inBackground) {
    sync_->loadDeletions();
    loader_->loadInBackground();
    // The construction task starts when the last font has come, before anything else waiting for
    // the load: the adoption and the first pass compare with the whole library, and a pass asked
    // for meanwhile joins the one it starts after the adoption.
    if (usesCloud_) loader_->whenLoaded([this] { sync_->startConstructionTask(); });
    return;
  }
  loader_->loadLibrary();
  sync_->loadDeletions();
  if (usesCloud_) sync_->startConstructionTask();
}

FontStore::~FontStore() {
  // A save under way ends whole (its file is written or left as it was); the outcomes not yet
  // delivered go with the worker.
  saver_.reset();
}

std::unique_ptr<FontStore> FontStore::makeDefault(Scheduler& scheduler, Settings& settings, const FontFileCoding& coding) {
  auto directory = LibraryLocation::defaultDirectory();
  if (!directory) throw std::runtime_error("There is no Documents folder for this user, so the font library has no place to live.");
  auto store = std::make_unique<FontStore>(*directory, true, scheduler, settings, coding, nullptr, LibraryLoad::inBackground);
  store->setSaveWorker(std::make_unique<ThreadSaveWorker>());
  return store;
}

std::string FontStore::saveFailureMessage(const std::exception& error) { return kadrill::saveFailureMessage(error); }

void FontStore::setSaveWorker(std::unique_ptr<SaveWorker> worker) { saver_->setSaveWorker(std::move(worker)); }

std::vector<Uuid> FontStore::pendingPersists() const { return saver_->pendingPersists(); }

bool FontStore::hasPendingSave(const Uuid& id) const { return saver_->hasPendingSave(id); }

const std::map<Uuid, SaveFailure>& FontStore::saveFailures() const { return saver_->saveFailures(); }

std::vector<Uuid> FontStore::unsavedFonts() const { return saver_->unsavedFonts(); }
std::vector<Uuid> FontStore::unsavedFontsLockedByOthers() const { return saver_->unsavedFontsLockedByOthers(); }
void FontStore::saveUnsavedInBackground() { saver_->saveUnsavedInBackground(); }
void FontStore::stopWaitingForLocks() { saver_->stopWaitingForLocks(); }

void FontStore::flushPendingSaves() {
  saver_->flushPendingSaves();
  sync_->savesWritten();
}
bool FontStore::flushPendingSavesWithoutWaiting() {
  const bool lockedOut = saver_->flushPendingSavesWithoutWaiting();
  sync_->savesWritten();
  return lockedOut;
}

CloudSyncStatus FontStore::cloudSyncStatus() const { return sync_->cloudSyncStatus(); }

const std::optional<std::string>& FontStore::cloudSyncDiagnostic() const { return sync_->cloudSyncDiagnostic(); }

const std::map<Uuid, PushFailure>& FontStore::pushFailures() const { return sync_->pushFailures(); }

const Tombstones& FontStore::pendingDeletions() const { return sync_->pendingDeletions(); }

bool FontStore::syncEnabled() const { return sync_->syncEnabled(); }

void FontStore::setSyncEnabled(bool enabled) { sync_->setSyncEnabled(enabled); }

void FontStore::refresh(std::function<void()> done) { sync_->refresh(std::move(done)); }

bool FontStore::isRefreshing() const { return sync_->isRefreshing(); }

// ---- observed state

void FontStore::setFonts(std::vector<PixelFontDocument> fonts) {
  if (fonts == fonts_) {
    fonts_ = std::move(fonts);
    return;
  }
  // The fonts the read did not find leave the list as gone from disk.
  std::set<Uuid> found;
  for (const PixelFontDocument& font : fonts) found.insert(font.id);
  std::vector<Uuid> gone;
  for (const PixelFontDocument& font : fonts_)
    if (!found.contains(font.id)) gone.push_back(font.id);
  for (const Uuid& id : gone) settleBeforeRemoval(id);
  fonts_ = std::move(fonts);
  tellFontsChanged(FontChange::everything());
  for (const Uuid& id : gone) forgetFont(id, FontRemoval::goneFromDisk, std::nullopt);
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

// ---- loading

bool FontStore::isLoading() const { return loader_->isLoading(); }

void FontStore::whenLoaded(std::function<void()> then) { loader_->whenLoaded(std::move(then)); }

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
  // The edit counts one past the state it changes, so that every device orders it after that
  // state whatever the clocks say (several edits in one second, a restart between them, a clock
  // behind the one that dated the state changed). Many edits leave the date alone (settings,
  // stroke width, palette, tracking, …): a changed font is dated now unless the edit already brings
  // a later date, and never before the state it changes (devices that order by date alone read
  // it as later too). Files and records keep whole seconds: a finer date would make the font look
  // newer than its own copy in the sync folder, and every pass would send it again.
  committed.stampAsChangeOf(stored, edited.modifiedAt > stored.modifiedAt ? edited.modifiedAt : Clock::now());
  if (history_) history_->recordAutomaticVersion(stored);
  replaceFont(*index, committed, FontChange::of(edited.id, difference));
  saver_->scheduleSave(edited.id);
}

FontBinding FontStore::binding(const Uuid& id) {
  QPointer<FontStore> self(this);
  FontBinding binding;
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

void FontStore::insertAtFront(const PixelFontDocument& document) { list_->insert(0, document); }

void FontStore::replaceFont(std::size_t index, const PixelFontDocument& document) {
  // Only the replaced element can differ, so only it is compared.
  const PixelFontDocument& before = fonts_[index];
  const DocumentDifference difference = DocumentDifference::between(before, document);
  if (difference.empty() && before.modifiedAt == document.modifiedAt && before.revision == document.revision) {
    fonts_[index] = document;
    return;
  }
  const FontChange change = before.id == document.id ? FontChange::of(document.id, difference) : FontChange::everything();
  replaceFont(index, document, change);
}

void FontStore::replaceFont(std::size_t index, const PixelFontDocument& document, const FontChange& change) {
  fonts_[index] = document;
  tellFontsChanged(change);
}

void FontStore::tellFontsChanged(const FontChange& change) {
  if (changingTogether_ > 0) {
    changedTogether_ = true;
    return;
  }
  emit fontsChanged(change);
}

PixelFontDocument FontStore::addImportedFont(const PixelFontDocument& document) {
  PixelFontDocument copy = document;
  copy.id = Uuid::random();
  copy.name = uniqueName(document.name.empty() ? std::string("Import") : document.name);
  copy.createdAt = Clock::stamp();
  copy.modifiedAt = copy.createdAt;
  copy.revision = 0;  // a new font: nothing before it to count from
  insertAtFront(copy);
  saver_->persistInBackground(copy);
  sync_->startUpload(copy);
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
  saver_->persistInBackground(document);
  sync_->startUpload(document);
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
  copy.revision = 0;
  insertAtFront(copy);
  saver_->persistInBackground(copy);
  sync_->startUpload(copy);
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
  replacement.revision = 0;
  replacement.stampAsChangeOf(fonts_[index], Clock::now());
  replaceFont(index, replacement);
  saver_->cancelPendingSave(replacement.id);
  saver_->persistInBackground(replacement);
  sync_->startUpload(replacement);
  return replacement;
}

void FontStore::deleteFont(const PixelFontDocument& document) { removeFont(document.id, FontRemoval::deletedHere, document); }

void FontStore::removeFont(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& document) {
  const auto index = indexOf(id);
  const std::optional<PixelFontDocument> last = index ? std::optional<PixelFontDocument>(fonts_[*index]) : document;
  settleBeforeRemoval(id);
  if (index) {
    fonts_.erase(fonts_.begin() + static_cast<std::ptrdiff_t>(*index));
    tellFontsChanged(FontChange::everything());
  }
  forgetFont(id, reason, last);
}

void FontStore::settleBeforeRemoval(const Uuid& id) {
  saver_->cancelPendingSave(id);
  // A save under way would bring the font's file back after its removal.
  saver_->settleSave(id);
}

void FontStore::forgetFont(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& last) {
  // Read anew without it, the font may come back (one whose last save failed is put back from
  // memory, a file of it that a load finds still holds it): its files, versions, failures and
  // the sync folder's memory of it stay.
  if (reason == FontRemoval::goneFromDisk) return saver_->forgetFont(id, FontSaver::Files::keep);
  // A file of the font that a load still under way reads later goes too.
  loader_->fontDeleted(id);
  // The font is gone, so are the troubles shown for it.
  if (saver_->dropSaveFailure(id)) emit saveFailuresChanged();
  if (sync_->dropPushFailure(id)) emit pushFailuresChanged();
  if (history_) history_->removeVersions(id);
  // Every file that held the font goes, or the font would come back at the next start; but a
  // deletion made on another device never saw what another program wrote here since.
  saver_->forgetFont(id, reason == FontRemoval::deletedElsewhere ? FontSaver::Files::removeUnchanged : FontSaver::Files::remove);
  sync_->fontRemoved(id, reason, last);
}

std::optional<PixelFontDocument> FontStore::recoverUnreadableFile(const UnreadableFile& file) {
  std::string bytes;
  try {
    bytes = kadrill::readLibraryFile(directory_ / file.name);
  } catch (const FileError&) {
    return std::nullopt;
  }
  auto salvage = coding_.salvage(bytes, file.name);
  if (!salvage || salvage->recoveredGlyphs <= 0) return std::nullopt;
  // The salvage keeps its glyphs as they were drawn; the font enters the library as its file will
  // read back, fitted to one grid size, so the screens show now what they will show after a restart.
  salvage->document.normalizeAfterDecode();
  PixelFontDocument added = addImportedFont(salvage->document);
  saver_->settleSave(added.id);
  // Its file was not written: the damaged one stays where it is, in the list.
  if (saver_->saveFailures().count(added.id) != 0) return added;
  moveDamagedFileAside(file);
  return added;
}

std::optional<std::string> FontStore::moveDamagedFileAside(const UnreadableFile& file) {
  // A.json → A.json.damaged (or -2 … -99), another copy of a font → A.json.copy, which is not
  // damaged; an earlier set-aside file is never replaced, and when every name is taken the file
  // stays, in the list.
  std::string why;
  if (!FileIO::moveAside(directory_ / file.name, file.copyOfFont.empty() ? ".damaged" : ".copy", &why)) {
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

bool FontStore::setAsideUnreadableFileNamed(const std::string& name) {
  for (const UnreadableFile& entry : unreadableFiles_) {
    if (entry.name != name) continue;
    // Written again since it was judged: read again, not set aside for what it held then.
    if (!saver_->unreadableFileAsJudged(name)) return false;
    const UnreadableFile file = entry;
    moveDamagedFileAside(file);
    return !std::filesystem::exists(directory_ / name);
  }
  return true;
}

}  // namespace kadrill

#include "moc_font_store.cpp"
