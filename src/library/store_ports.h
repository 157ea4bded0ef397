#pragma once
// What one part of the library store asks of another, and nothing more: the loader tells the
// saver what each file held (KnownFiles), the sync engine asks the saver for writes (FontWrites)
// and the loader for its state (LoadState). The store joins its parts through these, so that a
// test drives one part against stand-ins for the others.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "platform/file_io.h"
#include "platform/uuid.h"

namespace kadrill {

// The saver's knowledge of the library's files, as the loader tells it what it read.
class KnownFiles {
 public:
  // Notes a file the font was read from or written to, with the state it holds.
  // `bytesHash`: the hash of the bytes read or written there, when known.
  virtual void knowFile(const Uuid& id, std::string name, std::optional<FileStamp> stamp, std::optional<PixelFontDocument> content,
                        std::optional<std::uint64_t> bytesHash) = 0;
  // The store read the folder anew: what it knew of its files goes, and these take its place.
  virtual void resetKnownFiles(std::map<Uuid, std::set<std::string>> otherFilesHolding,
                               std::map<std::string, std::optional<FileStamp>> seenFiles) = 0;
  // A library file the store looked at that holds no font of the list (an older duplicate, an
  // unreadable file), as it was then; none: forgotten.
  virtual void noteSeenFile(const std::string& name, std::optional<FileStamp> stamp) = 0;
  // A font brought back from a file of another name: that file is one of the font's copies, which
  // a deletion removes.
  virtual void noteCopyOf(const Uuid& id, const std::string& name) = 0;
  // The file the font lives in and its stamp, as the saver last read or wrote it.
  virtual std::optional<std::pair<std::string, std::optional<FileStamp>>> knownFileOf(const Uuid& id) const = 0;

 protected:
  ~KnownFiles() = default;
};

// The saves as the sync engine asks for them.
class FontWrites {
 public:
  // Writes the document's file on the save worker, after the font's save under way if there is
  // one; its outcome is recorded on the main thread.
  virtual void persistInBackground(const PixelFontDocument& document) = 0;
  // Drops the font's save waiting for its quiet moment; whether there was one.
  virtual bool cancelPendingSave(const Uuid& id) = 0;
  // Writes every pending save now: on return every edit is on disk, or its save failed.
  virtual void flushPendingSaves() = 0;
  virtual const std::map<Uuid, SaveFailure>& saveFailures() const = 0;
  // A save of the font waits for its quiet moment: the state in the list is not on disk yet.
  virtual bool hasPendingSave(const Uuid& id) const = 0;
  // The font's file holds the state the list has of it: written, or read there, and not changed since.
  virtual bool fileHoldsListState(const Uuid& id) const = 0;
  // Whether the library folder's path names the folder the saver writes in (a disk of its own
  // that is away does not).
  virtual bool libraryFolderInPlace() = 0;
  // Runs work on the save worker, after the saves asked for before; `done` runs on the main
  // thread while the saver lives. `closing` is set once the store goes, and work that only
  // serves a later step may skip itself then (quitting waits for saves only).
  using WorkerJob = std::function<void(const std::atomic<bool>& closing)>;
  virtual void runOnWorker(WorkerJob work, std::function<void()> done) = 0;

 protected:
  ~FontWrites() = default;
};

// The loader as the sync engine waits on it.
class LoadState {
 public:
  // The first load is under way.
  virtual bool isLoading() const = 0;
  // Runs `then` on the main thread once the first load is done: at once when it is.
  virtual void whenLoaded(std::function<void()> then) = 0;
  // Reads the folder anew, all of it before it returns.
  virtual void loadLibrary() = 0;

 protected:
  ~LoadState() = default;
};

}  // namespace kadrill
