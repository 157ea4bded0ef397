#pragma once
// The version history of every font of the library: a snapshot file of the whole document per
// version and one index of all versions, in the folder "KadrillVersionen" of the user's
// Documents:
//
//   index.json               one compact JSON array of every version record
//   <font id>/<id>.json      a version's snapshot: the document in its own JSON form, compact
//
// Named versions are written at once, or in the background for the screens, and are listed once
// their snapshot is on disk; automatic versions, recorded while the user edits, are written in
// the background one at a time in the order they were recorded, and the index learns of such a
// version only once its snapshot is on disk. A named version whose snapshot cannot be written is
// not recorded and its caller learns why; an automatic one disappears again.
//
// Every file of the folder is outside input: the index and the snapshots are read only when they
// are regular files (no link followed) of at most the document size cap, so a FIFO, a device or a
// huge file is turned down at once and never blocks. An index that cannot be read or decoded whole
// is set aside; its records that decode are kept, and the snapshots none of them names are listed
// again in the background.
//
// Confined to the main thread. Observers learn of changes through the signals.

#include <QObject>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/font_version.h"
#include "library/version_history.h"
#include "model/pixel_font_document.h"
#include "platform/uuid.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"

namespace kadrill {

class FontVersionStore final : public QObject, public VersionHistory {
  Q_OBJECT

 public:
  static constexpr std::string_view folderName = "KadrillVersionen";
  static constexpr std::string_view indexFileName = "index.json";
  static constexpr double defaultQuietPeriod = 300;
  // Automatic versions kept per font; named versions are never pruned.
  static constexpr std::size_t automaticVersionLimit = 50;

  // Creates the folder (a failure is ignored) and loads the index. The scheduler runs the
  // background snapshot writes and must outlive the store.
  FontVersionStore(std::filesystem::path directory, double quietPeriod, Scheduler& scheduler, QObject* parent = nullptr);
  ~FontVersionStore() override;

  // The store on "KadrillVersionen" in the user's Documents with the 300 s quiet period. Throws
  // std::runtime_error when the system names no Documents folder.
  static std::unique_ptr<FontVersionStore> makeDefault(Scheduler& scheduler);

  // ---- observed state
  double quietPeriod() const { return quietPeriod_; }
  const std::filesystem::path& directory() const { return directory_; }
  // Every version of every font, each list newest first.
  const std::map<Uuid, std::vector<FontVersion>>& versions() const { return versions_; }
  // The font's versions, newest first; empty when it has none.
  const std::vector<FontVersion>& versionsOf(const Uuid& fontID) const;
  const std::map<Uuid, PixelFontDocument>& cachedDocuments() const { return cachedDocuments_; }
  // Automatic versions whose snapshot is not yet on disk.
  const std::set<Uuid>& pendingWrites() const { return pendingWrites_; }

  // ---- files
  std::filesystem::path indexFile() const { return directory_ / indexFileName; }
  std::filesystem::path fontFolder(const Uuid& fontID) const;
  std::filesystem::path snapshotFile(const FontVersion& version) const;

  // Fills the versions from the index and prunes each font's automatic versions to the limit. An
  // index that cannot be decoded whole (or read, though it is there) is moved aside to
  // "index.json.damaged" (or "-2" … "-99"), so that no later write replaces it; if it cannot be
  // moved, the index is not written again while the store lives. Every record of it that decodes
  // is kept (an index cut off keeps the records before the cut), and the snapshot files on disk
  // that no kept record names are listed again in the background.
  void loadIndex();
  // The index was damaged and the versions it lost are (being) rebuilt from the snapshots: their
  // notes are lost, and they count as automatic (those that would be pruned at once as named).
  bool rebuiltFromSnapshots() const { return rebuiltFromSnapshots_; }
  // A file of the versions folder read whole: only a regular file, not through a symbolic link,
  // and no larger than the document size cap; throws FileError (ReadRefusedError) otherwise.
  static std::string readVersionFile(const std::filesystem::path& path);
  // The versions the snapshot files under the folder give: one per "<font id>/<id>.json" that
  // decodes and whose id is not among the known ones, dated by the document's modification date,
  // summed up against the one before it, automatic. Touches no store state, so it may run on any
  // thread.
  static std::map<Uuid, std::vector<FontVersion>> versionsFromSnapshots(const std::filesystem::path& directory,
                                                                        const std::set<Uuid>& known = {});
  // Rewrites the index from the versions, leaving out pending writes; failures are ignored.
  void saveIndex();
  // Writes the document's snapshot atomically, creating the folder; false when it could not be
  // encoded or written. Touches no store state, so it may run on any thread.
  static bool writeSnapshot(const PixelFontDocument& document, const std::filesystem::path& file, const std::filesystem::path& folder);
  // The same, giving the sentence that says why it failed (nothing when written).
  static std::optional<std::string> writeSnapshotExplaining(const PixelFontDocument& document, const std::filesystem::path& file,
                                                            const std::filesystem::path& folder);

  // ---- reading
  // From the cache, else the snapshot file (not cached); nothing when unreadable, with the
  // sentence that says why in `why` when one is given.
  std::optional<PixelFontDocument> document(const FontVersion& version, std::string* why = nullptr) const;
  std::optional<PixelFontDocument> latestDocument(const Uuid& fontID) const;
  // The same as document(), read and decoded in the background when it is not cached (a snapshot
  // of a large font takes a good part of a second); `done` runs on the main thread, at once for
  // a cached one, and never once the store is gone.
  using DocumentRead = std::function<void(std::optional<PixelFontDocument> document, std::string why)>;
  void readDocument(const FontVersion& version, DocumentRead done) const;
  // The same, always in the background, with the document's tables keyed by character (glyphs,
  // bearings, shifts, kerning) made to share the storage of every entry they have in common with
  // `base`: putting the version in place of `base` then costs the entries it changes, wherever
  // the two states are compared.
  void readDocument(const FontVersion& version, const PixelFontDocument& base, DocumentRead done) const;
  // Where the store's background work runs: a caller's own work on what it read may go there too.
  Scheduler& scheduler() const { return scheduler_; }

  // ---- recording and deleting
  // Records a named version of the document, whatever changed; nothing when its snapshot could
  // not be written (and nothing is recorded then).
  std::optional<FontVersion> saveNamedVersion(const PixelFontDocument& document, const std::string& note) override;
  // The same, giving the sentence that says why no version was recorded in `why`.
  std::optional<FontVersion> saveNamedVersion(const PixelFontDocument& document, const std::string& note, std::string& why);
  // The same with the summary, the encoding and the write in the background (a snapshot of a
  // large font takes a good part of a second): the version joins the list, by its date, once its
  // snapshot is on disk. When the font's versions are removed meanwhile, the snapshot goes again
  // and nothing is recorded.
  void saveNamedVersionInBackground(const PixelFontDocument& document, const std::string& note, NamedVersionDone done) override;
  // Records an automatic version of the state before an edit when the font's newest version is
  // at least the quiet period old and a compared field differs from it (or its snapshot cannot be
  // read); its snapshot is written in the background. When the newest version's document is not
  // in memory, the comparison runs in the background and the version, if any, is recorded when it
  // ends (nothing is returned then); edits meanwhile start no second comparison.
  std::optional<FontVersion> recordAutomaticVersion(const PixelFontDocument& document) override;
  void deleteVersion(const FontVersion& version);
  // Deletes the font's folder with every snapshot and all its records.
  void removeVersions(const Uuid& fontID) override;

  // ---- steps of the operations above, public for their tests
  // Puts the version in front of its font's list and its document in the cache, then prunes and
  // trims. Writes nothing.
  void insertVersion(const FontVersion& version, const PixelFontDocument& document);
  // The same at its place by date: after every version that is newer.
  void insertVersionByDate(const FontVersion& version, const PixelFontDocument& document);
  // Keeps, of the font's cached documents, only the newest version's and those of pending writes.
  void trimCache(const Uuid& fontID);
  // Deletes the font's automatic versions beyond the newest 50 (files, cache entries, records).
  void pruneAutomaticVersions(const Uuid& fontID);
  // The end of an automatic version's background write, on the main thread.
  void finishAutomaticWrite(const FontVersion& version, bool written);

  // ---- change summary
  static std::vector<std::string> changeSummary(const std::optional<PixelFontDocument>& previous, const PixelFontDocument& current);
  static std::string formatNumber(double value);

 signals:
  void versionsChanged();
  void cachedDocumentsChanged();
  void pendingWritesChanged();

 private:
  struct SnapshotWrite {
    FontVersion version;
    PixelFontDocument document;
  };
  FontVersion newVersion(const PixelFontDocument& document, std::string note, const std::vector<std::string>& changes, bool isNamed) const;
  struct AutomaticComparison {
    std::optional<PixelFontDocument> newest;  // the newest version's document, when it could be read
    std::vector<std::string> changes;         // since the newest version that could be read
  };
  FontVersion recordAutomaticVersionNow(const PixelFontDocument& document, const std::vector<std::string>& changes);
  void compareInBackground(const PixelFontDocument& before);
  void finishComparison(const PixelFontDocument& before, const Uuid& compared, std::uint64_t token, AutomaticComparison result);
  void eraseFromList(const Uuid& fontID, const Uuid& versionID);
  void uncache(const Uuid& versionID);
  void insertVersionAt(std::size_t position, const FontVersion& version, const PixelFontDocument& document);
  void finishNamedWrite(FontVersion version, const PixelFontDocument& document, std::optional<std::string> failure,
                        const NamedVersionDone& done);
  void startNextWrite();
  void rebuildFromSnapshots();
  void adoptRebuiltVersions(std::map<Uuid, std::vector<FontVersion>> rebuilt);

  double quietPeriod_;
  std::filesystem::path directory_;
  Scheduler& scheduler_;
  std::map<Uuid, std::vector<FontVersion>> versions_;
  std::map<Uuid, PixelFontDocument> cachedDocuments_;
  std::set<Uuid> pendingWrites_;
  // Each version's record as the index file last had it, with the version it was written from:
  // a save rewrites the index whole, and only the records of versions that changed are encoded
  // again (a history of hundreds costs each save what it changed).
  std::map<Uuid, std::pair<FontVersion, std::string>> indexRecords_;
  // The records of a loaded index of this many versions or more are encoded in the background.
  static constexpr std::size_t recordsAheadFrom = 100;
  void encodeRecordsAhead();
  // False once a damaged index could not be set aside: writing would replace its records.
  bool indexWritable_ = true;
  bool rebuiltFromSnapshots_ = false;

  // Automatic snapshots wait here in the order they were recorded; one is written at a time,
  // and each write's finishing step runs before the next write starts.
  std::deque<SnapshotWrite> waitingWrites_;
  bool writing_ = false;
  // Named versions whose snapshot is being written in the background, by version id, with their
  // font: removing the font's versions takes them out, and their write is then undone.
  std::map<Uuid, Uuid> namedWritesUnderWay_;
  // Per font, the comparison of a state before an edit under way in the background; removing the
  // font's versions drops it.
  std::map<Uuid, std::uint64_t> automaticComparisons_;
  std::uint64_t comparisonSerial_ = 0;
  // Background results hold this weakly: a store that has gone skips their finishing step.
  LifetimeToken<FontVersionStore> lifetime_{*this};
};

}  // namespace kadrill
