#include "library/font_loader.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "library/deletions_file.h"
#include "library/library_file.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {
std::string ownFileName(const Uuid& id) { return id.string() + ".json"; }
}  // namespace

void FontLoader::loadLibrary() {
  struct Loaded {
    PixelFontDocument document;
    std::string fileName;
    std::optional<FileStamp> stamp;
    std::uint64_t bytesHash = 0;
  };
  std::vector<Loaded> loaded;
  std::vector<UnreadableFile> unreadable;
  std::map<std::string, std::optional<FileStamp>> seen;

  std::error_code error;
  fs::directory_iterator listing(directory_, error);
  if (!error) {
    for (const fs::directory_entry& entry : listing) {
      const fs::path& path = entry.path();
      const std::string fileName = path.filename().string();
      if (path.extension() != ".json" || fileName == DeletionsFile::fileName) continue;
      // Anything named *.json is tried: a folder, a FIFO, a link or an oversized file is listed as
      // unreadable with the reason, without being opened or read.
      // Taken first: a change after it shows as a change later, never as the state read.
      const std::optional<FileStamp> stamp = FileStamp::of(path);
      try {
        std::uint64_t bytesHash = 0;
        PixelFontDocument document = coding_.decodeLibraryFile(path, fileName, &bytesHash);
        loaded.push_back({std::move(document), fileName, stamp, bytesHash});
      } catch (const std::exception& failure) {
        unreadable.push_back({fileName, failure.what(), {}, dynamic_cast<const NotAFontError*>(&failure) != nullptr});
        seen[fileName] = stamp;
      }
    }
  }

  std::stable_sort(loaded.begin(), loaded.end(),
                   [](const Loaded& a, const Loaded& b) { return a.document.modifiedAt > b.document.modifiedAt; });

  // A font lives in its own file <id>.json. Another file that holds its id (a copy the user made,
  // a backup an editor left) is shown as a copy and never stands for the font, however new it is:
  // a stray copy would otherwise replace the font here and, through sync, on every device. Only a
  // font without a file of its own (saved under another name by an older build, or dropped in)
  // loads from another file, the newest of them, until its first save moves it to its own. The
  // store remembers the copies so that deleting the font removes them too.
  std::map<Uuid, Loaded*> chosen;
  for (Loaded& font : loaded) {
    Loaded*& standing = chosen[font.document.id];
    if (!standing || (font.fileName == ownFileName(font.document.id) && standing->fileName != font.fileName)) standing = &font;
  }
  std::vector<PixelFontDocument> fonts;
  std::map<Uuid, std::set<std::string>> others;
  std::vector<Loaded*> taken;
  for (Loaded& font : loaded) {
    const Uuid id = font.document.id;
    const Loaded* standing = chosen.at(id);
    if (standing == &font) {
      taken.push_back(&font);
      continue;
    }
    others[id].insert(font.fileName);
    seen[font.fileName] = font.stamp;
    unreadable.push_back({font.fileName, copyOfFontText(standing->document.name, standing->fileName), standing->document.name});
  }
  for (Loaded* font : taken)
    if (font->fileName != ownFileName(font->document.id)) others[font->document.id].insert(font->fileName);
  knownFiles_.resetKnownFiles(std::move(others), std::move(seen));
  for (Loaded* font : taken) {
    // With the hash of the bytes read: the first save over the file compares them with what is
    // there, where the stamp may come from a cache.
    knownFiles_.knowFile(font->document.id, font->fileName, font->stamp, font->document, font->bytesHash);
    fonts.push_back(std::move(font->document));
  }

  sortByName(unreadable);
  list_.reset(std::move(fonts));
  list_.setUnreadableFiles(std::move(unreadable));
}

void FontLoader::loadInBackground() {
  // The listing is cheap and stays here; reading and decoding, which take a good part of a second
  // for a large font, run in the background, one file per job.
  std::error_code error;
  fs::directory_iterator listing(directory_, error);
  std::size_t order = 0;
  if (!error) {
    for (const fs::directory_entry& entry : listing) {
      const fs::path& path = entry.path();
      if (path.extension() != ".json" || path.filename().string() == DeletionsFile::fileName) continue;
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

void FontLoader::startWaitingLoads() {
  const FontFileCoding* coding = &coding_;
  while (!filesWaiting_.empty() && (bytesDecoding_ == 0 || bytesDecoding_ + filesWaiting_.front().bytes <= bytesDecodedAtOnce)) {
    FileToLoad next = std::move(filesWaiting_.front());
    filesWaiting_.pop_front();
    bytesDecoding_ += next.bytes;
    scheduler_.runInBackground(
        lifetime_,
        [coding, path = next.path] {
          LoadedFile file;
          // As loadLibrary(): a folder, a FIFO, a link or an oversized file is refused unopened.
          // The stamp stays with a refusal, so that a later change of the file shows as one.
          try {
            file.stamp = FileStamp::of(path);
            file.document = coding->decodeLibraryFile(path, path.filename().string(), &file.bytesHash);
          } catch (const std::exception& failure) {
            file.failure = failure.what();
            file.notAFont = dynamic_cast<const NotAFontError*>(&failure) != nullptr;
          }
          return file;
        },
        [this, order = next.order, fileName = next.path.filename().string(), bytes = next.bytes](BackgroundResult<LoadedFile> loaded) {
          bytesDecoding_ -= bytes;
          // Whatever else escaped the reading lists the file as unreadable too.
          LoadedFile file = loaded ? std::move(*loaded) : LoadedFile{};
          if (!loaded) file.failure = loaded.failureText(unreadableFileText);
          file.order = order;
          file.fileName = fileName;
          loadedFiles_.push_back(std::move(file));
          startWaitingLoads();
          // The last file joins the list at once; the others wait while the list rests after the
          // last change (see takeLoadedFiles).
          if (filesWaiting_.empty() && bytesDecoding_ == 0) {
            scheduler_.cancel(std::exchange(resting_, 0));
          } else if (resting_ != 0) {
            return;
          }
          postTake();
        });
  }
}

void FontLoader::postTake() {
  // The files that come close together join the list at once, with one change.
  if (takePosted_) return;
  takePosted_ = true;
  scheduler_.post([self = lifetime_.guard(), this] {
    if (self) takeLoadedFiles();
  });
}

void FontLoader::takeLoadedFiles() {
  takePosted_ = false;
  std::vector<LoadedFile> files;
  files.swap(loadedFiles_);
  // The batch joins the list in one change of it (the files that failed join their list first).
  list_.changeTogether([&] {
    const std::vector<PixelFontDocument>& fonts = list_.fonts();
    // Where loadLibrary() would put a font: later modifiedAt first, then in listing order; a font
    // made meanwhile (no listing place) goes before the loaded ones of its date.
    auto comesAfter = [this](const PixelFontDocument& held, const PixelFontDocument& document, std::size_t order) {
      if (held.modifiedAt != document.modifiedAt) return held.modifiedAt < document.modifiedAt;
      const auto place = listingOrder_.find(held.id);
      return place != listingOrder_.end() && place->second > order;
    };
    std::vector<UnreadableFile> unreadable = list_.unreadableFiles();
    for (LoadedFile& file : files) {
      if (filesToLoad_ > 0) --filesToLoad_;
      if (!file.document) {
        unreadable.push_back({file.fileName, file.failure, {}, file.notAFont});
        knownFiles_.noteSeenFile(file.fileName, file.stamp);
        continue;
      }
      const Uuid id = file.document->id;
      if (deletedWhileLoading_.contains(id)) {
        std::error_code ignored;
        fs::remove(directory_ / file.fileName, ignored);
        continue;
      }
      // Two files holding one id: the one loadLibrary() would take stands for the font, the other is
      // listed as a copy of it, and the store remembers it so that a deletion removes it too.
      if (file.fileName != ownFileName(id)) knownFiles_.noteCopyOf(id, file.fileName);
      const auto index = list_.indexOf(id);
      if (index) {
        const auto known = knownFiles_.knownFileOf(id);
        const std::string heldFile = known ? known->first : std::string();
        const bool ownFirst = file.fileName == ownFileName(id) && heldFile != file.fileName;
        if (heldFile == ownFileName(id) || (!ownFirst && !comesAfter(fonts[*index], *file.document, file.order))) {
          knownFiles_.noteSeenFile(file.fileName, file.stamp);
          unreadable.push_back({file.fileName, copyOfFontText(fonts[*index].name, heldFile), fonts[*index].name});
          continue;
        }
        if (known) {
          knownFiles_.noteSeenFile(known->first, known->second);
          unreadable.push_back({known->first, copyOfFontText(file.document->name, file.fileName), file.document->name});
        }
      }
      // Its place among the other fonts: before the first that comes after it.
      std::size_t position = 0;
      for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (i == index) continue;
        if (comesAfter(fonts[i], *file.document, file.order)) break;
        ++position;
      }
      knownFiles_.knowFile(id, file.fileName, file.stamp, *file.document, file.bytesHash);
      listingOrder_[id] = file.order;
      if (index) {
        // The file that stands for the font now holds another state of it.
        list_.replace(*index, *file.document);
        list_.move(*index, position);
      } else {
        list_.insert(position, std::move(*file.document));
      }
    }
    sortByName(unreadable);
    list_.setUnreadableFiles(std::move(unreadable));
  });
  if (loading_ && filesToLoad_ == 0) return finishLoading();
  // Each change lays out and paints the whole list again: while the load goes on, the files that
  // come within a rest of it wait for its end and join the list together.
  if (loading_ && resting_ == 0) {
    resting_ = scheduler_.postAfter(restBetweenChanges, [self = lifetime_.guard(), this] {
      if (!self) return;
      resting_ = 0;
      if (!loadedFiles_.empty()) postTake();
    });
  }
}

void FontLoader::finishLoading() {
  loading_ = false;
  listingOrder_.clear();
  deletedWhileLoading_.clear();
  list_.changed(StoreState::loading);
  std::vector<std::function<void()>> waiters;
  waiters.swap(loadWaiters_);
  for (auto& waiter : waiters) waiter();
}

void FontLoader::whenLoaded(std::function<void()> then) {
  if (!loading_) return then();
  loadWaiters_.push_back(std::move(then));
}

void FontLoader::fontDeleted(const Uuid& id) {
  if (loading_) deletedWhileLoading_.insert(id);
}

}  // namespace kadrill
