// The library store and the other programs that change its files: the tool and the MCP server are
// made to be used beside the app, on the same library folder.

#include <QCoreApplication>
#include <QFileSystemWatcher>
#include <QPointer>

#include "library/font_store.h"
#include "platform/file_io.h"

namespace kadrill {
namespace fs = std::filesystem;

// A changed font file as read in the background.
struct FontStore::OutsideState {
  std::optional<LibraryFileStamp> stamp;  // taken before the read; none: no file there any more
  std::optional<PixelFontDocument> document;
};

void FontStore::watchFolder() {
  // Only with an application object: its event loop delivers the watcher's news.
  if (!QCoreApplication::instance()) return;
  auto* watcher = new QFileSystemWatcher();
  watcher_.reset(watcher);
  watcher->addPath(QString::fromStdString(directory_.string()));
  // Another program's save renames its file in, which changes the folder. Changes that come
  // together are looked at once, after them.
  connect(watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
    if (outsideCheckPosted_) return;
    outsideCheckPosted_ = true;
    QPointer<FontStore> self(this);
    scheduler_.post([self] {
      if (!self) return;
      self->outsideCheckPosted_ = false;
      self->checkForOutsideChanges();
    });
  });
}

std::optional<LibraryFileStamp> FontStore::knownStamp(const Uuid& id) const {
  const auto found = fileStamps_.find(id);
  if (found == fileStamps_.end()) return std::nullopt;
  return found->second;
}

bool FontStore::hasUnsavedChange(const Uuid& id) const {
  return pendingSaves_.isPending(id) || saving_.contains(id) || saveFailures_.contains(id) || overwrittenUnsaved_.contains(id);
}

void FontStore::checkForOutsideChanges() {
  std::vector<Uuid> changed;
  for (const auto& [id, stamp] : fileStamps_) {
    // A save of the store's own under way changes the file; its end tells what it wrote.
    if (outsideReads_.contains(id)) continue;
    if (const auto slot = saving_.find(id); slot != saving_.end() && slot->second.underWay) continue;
    if (LibraryFileStamp::of(fileFor(id)) != stamp) changed.push_back(id);
  }
  for (const Uuid& id : changed) takeOutsideChange(id);
}

void FontStore::takeOutsideChange(const Uuid& id) {
  if (!outsideReads_.insert(id).second) return;  // being read already
  QPointer<FontStore> self(this);
  const FontFileCoding* coding = &coding_;
  scheduler_.runInBackground(
      [coding, file = fileFor(id)] {
        OutsideState state;
        state.stamp = LibraryFileStamp::of(file);
        if (!state.stamp) return state;
        try {
          state.document = coding->decode(readLibraryFile(file), file.filename().string());
        } catch (const std::exception&) {
          // Not a font file any more: set aside below.
        }
        return state;
      },
      [self, id](OutsideState state) {
        if (!self) return;
        self->outsideReads_.erase(id);
        self->adoptOutsideState(id, std::move(state));
      });
}

void FontStore::adoptOutsideState(const Uuid& id, OutsideState state) {
  const auto index = indexOf(id);
  if (!index) {
    overwrittenUnsaved_.erase(id);
    return;  // deleted meanwhile
  }
  const bool unsaved = hasUnsavedChange(id);
  overwrittenUnsaved_.erase(id);
  if (!state.stamp || !state.document || state.document->id != id) {
    // Gone, or no longer this font (cut off, damaged, another font's): what is there is set aside
    // as a damaged file is, never written over, and the font is written anew.
    if (state.stamp) FileIO::moveAsideAsDamaged(fileFor(id));
    fileStamps_.erase(id);
    scheduleSave(id);
    return;
  }
  const PixelFontDocument held = fonts_[*index];
  const DocumentDifference difference = DocumentDifference::between(held, *state.document);
  if (difference.empty() && held.modifiedAt == state.document->modifiedAt) {
    fileStamps_[id] = *state.stamp;
    if (unsaved) scheduleSave(id);
    return;
  }
  if (unsaved && !difference.empty()) {
    // Both changed: this state is kept as a version before the file's state takes its place. When
    // that version cannot be written, nothing is taken and nothing written: the file stays the
    // other program's (every save finds it changed) and the font this one's, and the save failure
    // says why.
    if (!history_ || !history_->saveNamedVersion(held, beforeOutsideChangeNote)) {
      saveFailures_[id] = SaveFailure{held.name, "Another program changed this font, and its state here could not be kept as a version."};
      emit saveFailuresChanged();
      overwrittenUnsaved_.insert(id);
      return;
    }
  } else if (history_) {
    // The other program's change is an edit like any other for the automatic versions.
    history_->recordAutomaticVersion(held);
  }
  // From now on a save expects the file as read; one under way that expected the old state finds
  // it changed and ends here again, to find nothing new.
  fileStamps_[id] = *state.stamp;
  cancelPendingSave(id);
  saveFailures_.erase(id);
  emit saveFailuresChanged();
  replaceFont(*index, *state.document, FontChange::of(id, difference));
  startUpload(*state.document);
  if (unsaved && !difference.empty()) emit outsideChangeTaken(id, state.document->name);
}

}  // namespace kadrill
