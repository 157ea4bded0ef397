#pragma once
// The library store's loading of its folder: all fonts at once, or the first load in the
// background, a batch of files at a time within a budget of bytes decoding together, the fonts
// joining the list as they come. Part of the store: it works on the store's list (FontList) on
// the main thread, tells the saver what each file held (KnownFiles), and goes with the store.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/document_file_coding.h"
#include "library/font_list.h"
#include "library/store_ports.h"
#include "model/pixel_font_document.h"
#include "platform/file_io.h"
#include "platform/uuid.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"

namespace kadrill {

class FontLoader final : public LoadState {
 public:
  // The first load in the background decodes files at once up to this many bytes of them (and
  // always at least one file): small fonts all together, a Unifont-size font two at a time.
  static constexpr std::uintmax_t bytesDecodedAtOnce = std::uintmax_t{48} << 20;
  // While the first load goes on, the list changes at most once in this many seconds (but for
  // the last change, which comes as soon as the last file has).
  static constexpr double restBetweenChanges = 0.3;

  // The list, the known files, the scheduler and the coding must outlive the loader.
  FontLoader(FontList& list, KnownFiles& knownFiles, Scheduler& scheduler, const FontFileCoding& coding, std::filesystem::path directory)
      : list_(list), knownFiles_(knownFiles), scheduler_(scheduler), coding_(coding), directory_(std::move(directory)) {}
  FontLoader(const FontLoader&) = delete;
  FontLoader& operator=(const FontLoader&) = delete;

  // Reads the folder: every "*.json" but the tombstone list, later modifiedAt first; files that
  // fail are listed as unreadable, by name, and so are the copies of a font (another file holding
  // the id of a font that lives in its own <id>.json, or in a newer file of another name).
  void loadLibrary() override;
  // The first load in the background: the fonts that have come are listed (in the order
  // loadLibrary() gives), the others come, a batch at a time, with fontsChanged, and the files
  // that fail join unreadableFiles. loadingChanged when the last has come.
  void loadInBackground();
  bool isLoading() const override { return loading_; }
  // Runs `then` on the main thread once the first load is done: at once when it is.
  void whenLoaded(std::function<void()> then) override;
  // The font was deleted: a file of it that comes later goes too.
  void fontDeleted(const Uuid& id);

 private:
  // One library file read and decoded off the main thread, with its place in the folder listing.
  struct LoadedFile {
    std::size_t order = 0;
    std::string fileName;
    std::optional<PixelFontDocument> document;
    std::string failure;
    bool notAFont = false;           // the failure is a file that holds no font
    std::optional<FileStamp> stamp;  // taken before the file was read
    std::uint64_t bytesHash = 0;     // of the bytes decoded
  };
  // A library file listed and not yet decoding.
  struct FileToLoad {
    std::size_t order = 0;
    std::filesystem::path path;
    std::uintmax_t bytes = 0;
  };
  void startWaitingLoads();
  void postTake();
  void takeLoadedFiles();
  void finishLoading();

  FontList& list_;
  KnownFiles& knownFiles_;
  Scheduler& scheduler_;
  const FontFileCoding& coding_;
  const std::filesystem::path directory_;
  // The owner of the background reads: their answers are dropped once the loader is gone.
  LifetimeToken<FontLoader> lifetime_{*this};
  // The files not yet come, those come and not yet taken, and the listing place of each font
  // taken from a file (fonts of equal dates keep that order).
  bool loading_ = false;
  std::size_t filesToLoad_ = 0;
  // The files waiting for their decoding and the bytes of those decoding now. A large font's
  // decoding holds several times its file's size for a while: with one file per core at once, a
  // library of large fonts held many of those together on a machine with many cores.
  std::deque<FileToLoad> filesWaiting_;
  std::uintmax_t bytesDecoding_ = 0;
  std::vector<LoadedFile> loadedFiles_;
  bool takePosted_ = false;
  // The rest after a change of the list while loading, until its timer fires; 0 when none.
  Scheduler::TimerId resting_ = 0;
  std::map<Uuid, std::size_t> listingOrder_;
  // Fonts deleted before all their files had come: a file of theirs that comes later goes too.
  std::set<Uuid> deletedWhileLoading_;
  std::vector<std::function<void()>> loadWaiters_;
};

}  // namespace kadrill
