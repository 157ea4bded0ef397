#include "library/font_version_store.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "library/library_location.h"
#include "library/save_failure_message.h"
#include "library/version_summary.h"
#include "model/document_difference.h"
#include "model/document_file.h"
#include "platform/date.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/memory_advice.h"
#include "platform/unicode.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

const std::vector<FontVersion> noVersions;

// The elements of a JSON array text that are complete, as texts: an index cut off in the middle
// gives the elements before the cut. Nothing when the text is not an array.
std::vector<std::string_view> completeArrayElements(std::string_view text) {
  std::vector<std::string_view> elements;
  std::size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string_view::npos || text[at] != '[') return elements;
  std::size_t start = ++at;
  std::size_t depth = 0;
  bool inString = false;
  bool escaped = false;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    } else if ((c == ']' || c == ',') && depth == 0) {
      elements.push_back(text.substr(start, at - start));
      if (c == ']') return elements;
      start = at + 1;
    }
  }
  // Cut off after an element's end but before the comma or bracket behind it.
  if (depth == 0 && !inString) elements.push_back(text.substr(start));
  return elements;
}

// The records of an index text that decode, in file order. `whole` tells whether the text is one
// array whose every record decoded.
std::vector<FontVersion> decodeIndexRecords(std::string_view text, bool& whole) {
  whole = false;
  std::vector<FontVersion> records;
  try {
    const Json::Value parsed = Json::parse(text);
    if (!parsed.is_array()) return records;
    whole = true;
    for (const Json::Reader& element : Json::Reader(parsed).elements()) {
      try {
        records.push_back(FontVersion::fromJson(element));
      } catch (const std::exception&) {
        whole = false;
      }
    }
    return records;
  } catch (const std::exception&) {
    // Not one JSON text: the records before the damage are read one by one.
  }
  for (std::string_view element : completeArrayElements(text)) {
    try {
      const Json::Value parsed = Json::parse(element);
      records.push_back(FontVersion::fromJson(Json::Reader(parsed)));
    } catch (const std::exception&) {
      // This record is lost; its snapshot, if any, is found by the rebuild.
    }
  }
  return records;
}

}  // namespace

FontVersionStore::FontVersionStore(fs::path directory, double quietPeriod, Scheduler& scheduler, QObject* parent)
    : QObject(parent), quietPeriod_(quietPeriod), directory_(std::move(directory)), scheduler_(scheduler) {
  std::error_code ignored;
  fs::create_directories(directory_, ignored);
  loadIndex();
}

FontVersionStore::~FontVersionStore() = default;

std::unique_ptr<FontVersionStore> FontVersionStore::makeDefault(Scheduler& scheduler) {
  auto documents = LibraryLocation::documentsDirectory();
  if (!documents) throw std::runtime_error("There is no Documents folder for this user, so the version history has no place to live.");
  return std::make_unique<FontVersionStore>(*documents / folderName, defaultQuietPeriod, scheduler);
}

const std::vector<FontVersion>& FontVersionStore::versionsOf(const Uuid& fontID) const {
  auto found = versions_.find(fontID);
  return found == versions_.end() ? noVersions : found->second;
}

// Paths are made only from parsed UUIDs, never from text read from a file: a recursive delete of
// a font folder can reach nothing but that folder.
fs::path FontVersionStore::fontFolder(const Uuid& fontID) const { return directory_ / fontID.string(); }

fs::path FontVersionStore::snapshotFile(const FontVersion& version) const {
  return fontFolder(version.fontID) / (version.id.string() + ".json");
}

// ---- the index

std::string FontVersionStore::readVersionFile(const fs::path& path) {
  return FileIO::readRegularFile(path, FileIO::maximumDocumentBytes, SymbolicLinks::refuse);
}

void FontVersionStore::loadIndex() {
  std::string bytes;
  bool readable = true;
  try {
    bytes = readVersionFile(indexFile());
  } catch (const FileError& error) {
    if (error.code == ENOENT || error.code == ENOTDIR) return;  // no history yet
    readable = false;
  }

  // One damaged record (cut off, or naming a path instead of an id) costs that record only: the
  // others keep their notes and named flags.
  bool whole = false;
  std::map<Uuid, std::vector<FontVersion>> loaded;
  if (readable) {
    for (FontVersion& version : decodeIndexRecords(bytes, whole)) loaded[version.fontID].push_back(std::move(version));
  }
  for (auto& [fontID, list] : loaded) {
    std::stable_sort(list.begin(), list.end(), [](const FontVersion& a, const FontVersion& b) { return a.date > b.date; });
  }
  versions_ = std::move(loaded);

  if (!whole) {
    // The next write of the index would replace this one and lose whatever could not be read
    // from it: move it aside first. A name that is taken is never replaced; when every name is
    // taken the file stays and the index is not written again.
    const bool moved = FileIO::moveAsideAsDamaged(indexFile());
    if (!moved) indexWritable_ = false;
    if (!versions_.empty()) saveIndex();
    rebuildFromSnapshots();
    if (!versions_.empty()) emit versionsChanged();
    return;
  }

  // An index written by another program (or an older one) may hold more automatic versions than
  // are kept; cut now, so that no screen ever lists more than the limit of them.
  std::size_t before = 0;
  std::size_t after = 0;
  for (const auto& [fontID, list] : versions_) before += list.size();
  std::vector<Uuid> fonts;
  for (const auto& [fontID, list] : versions_) fonts.push_back(fontID);
  for (const Uuid& fontID : fonts) pruneAutomaticVersions(fontID);
  for (const auto& [fontID, list] : versions_) after += list.size();
  if (after != before) saveIndex();
  encodeRecordsAhead();
  if (!versions_.empty()) emit versionsChanged();
}

void FontVersionStore::encodeRecordsAhead() {
  // A long history's records are encoded off the main thread now, so that the first save after
  // the start (a restore's, too) encodes only its own record.
  std::vector<FontVersion> listed;
  for (const auto& [fontID, list] : versions_) listed.insert(listed.end(), list.begin(), list.end());
  if (listed.size() < recordsAheadFrom) return;
  scheduler_.runInBackground(
      lifetime_,
      [listed = std::move(listed)] {
        std::vector<std::pair<FontVersion, std::string>> records;
        records.reserve(listed.size());
        for (const FontVersion& version : listed) records.emplace_back(version, Json::write(version.toJson()));
        return records;
      },
      [this](BackgroundResult<std::vector<std::pair<FontVersion, std::string>>> made) {
        if (!made) return;
        // A save meanwhile encoded what it wrote; a record it has is newer than this one.
        for (auto& [version, text] : *made) indexRecords_.try_emplace(version.id, std::move(version), std::move(text));
      });
}

// ---- rebuilding a damaged index

std::map<Uuid, std::vector<FontVersion>> FontVersionStore::versionsFromSnapshots(const fs::path& directory, const std::set<Uuid>& known) {
  struct Found {
    FontVersion version;
    fs::path file;
  };
  std::map<Uuid, std::vector<Found>> found;
  std::error_code error;
  for (fs::directory_iterator fonts(directory, error), end; !error && fonts != end; fonts.increment(error)) {
    // Folders are named by font ids and files by version ids; nothing else was ever written here.
    const std::optional<Uuid> fontID = Uuid::parse(fonts->path().filename().string());
    if (!fontID || !fonts->is_directory(error) || fonts->is_symlink(error)) continue;
    std::error_code inner;
    for (fs::directory_iterator files(fonts->path(), inner), last; !inner && files != last; files.increment(inner)) {
      const fs::path& file = files->path();
      if (file.extension() != ".json") continue;
      const std::optional<Uuid> versionID = Uuid::parse(file.stem().string());
      if (!versionID || known.contains(*versionID)) continue;
      Found entry;
      entry.version.id = *versionID;
      entry.version.fontID = *fontID;
      entry.file = file;
      found[*fontID].push_back(std::move(entry));
    }
  }

  std::map<Uuid, std::vector<FontVersion>> rebuilt;
  for (auto& [fontID, entries] : found) {
    // Each snapshot is decoded once to learn its date; the summaries then compare neighbours in
    // date order, holding two documents at a time.
    std::vector<std::pair<Date, fs::path>> dated;
    std::vector<FontVersion> versions;
    for (Found& entry : entries) {
      try {
        const PixelFontDocument document = DocumentFile::decode(readVersionFile(entry.file), entry.file.filename().string());
        entry.version.date = document.modifiedAt;
        dated.emplace_back(document.modifiedAt, entry.file);
        versions.push_back(entry.version);
      } catch (const std::exception&) {
        // Not a snapshot that can be read back: nothing to restore from it.
      }
    }
    std::vector<std::size_t> order(versions.size());
    for (std::size_t index = 0; index < order.size(); ++index) order[index] = index;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return dated[a].first < dated[b].first; });
    std::optional<PixelFontDocument> previous;
    std::vector<FontVersion> oldestFirst;
    for (std::size_t index : order) {
      try {
        PixelFontDocument current = DocumentFile::decode(readVersionFile(dated[index].second), dated[index].second.filename().string());
        versions[index].summary = VersionSummary::joined(VersionSummary::changes(previous, current));
        previous = std::move(current);
        oldestFirst.push_back(versions[index]);
      } catch (const std::exception&) {
        // Gone or changed since the first look.
      }
    }
    if (oldestFirst.empty()) continue;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    rebuilt.emplace(fontID, std::move(oldestFirst));
  }
  return rebuilt;
}

void FontVersionStore::rebuildFromSnapshots() {
  rebuiltFromSnapshots_ = true;
  std::set<Uuid> known;
  for (const auto& [fontID, list] : versions_)
    for (const FontVersion& version : list) known.insert(version.id);
  // A rebuild that fails adopts nothing: the versions listed stay as they are.
  scheduler_.runInBackground(
      lifetime_, [directory = directory_, known = std::move(known)] { return versionsFromSnapshots(directory, known); },
      [this](BackgroundResult<std::map<Uuid, std::vector<FontVersion>>> rebuilt) {
        if (rebuilt) adoptRebuiltVersions(std::move(*rebuilt));
      });
}

void FontVersionStore::adoptRebuiltVersions(std::map<Uuid, std::vector<FontVersion>> rebuilt) {
  bool added = false;
  for (auto& [fontID, list] : rebuilt) {
    std::vector<FontVersion>& known = versions_[fontID];
    std::set<Uuid> adopted;
    for (FontVersion& version : list) {
      // Recorded since the rebuild began, or deleted (with its file) while it ran.
      const bool listed = std::any_of(known.begin(), known.end(), [&](const FontVersion& entry) { return entry.id == version.id; });
      std::error_code ignored;
      if (listed || !fs::is_regular_file(snapshotFile(version), ignored)) continue;
      adopted.insert(version.id);
      known.push_back(std::move(version));
      added = true;
    }
    std::stable_sort(known.begin(), known.end(), [](const FontVersion& a, const FontVersion& b) { return a.date > b.date; });
    // A snapshot without a record was most likely an automatic version whose record the index
    // never got, so it stays prunable; but the rebuild itself never costs a snapshot: those that
    // would fall beyond the automatic limit at once are kept as named.
    std::size_t automatic = 0;
    for (FontVersion& version : known) {
      if (version.isNamed) continue;
      if (++automatic > automaticVersionLimit && adopted.contains(version.id)) version.isNamed = true;
    }
    if (known.empty()) versions_.erase(fontID);
  }
  if (added) saveIndex();
  emit versionsChanged();
}

namespace {
// Whether the two give the same record, byte for byte (the versions' own equality takes texts by
// canonical equivalence).
bool writtenAlike(const FontVersion& a, const FontVersion& b) {
  return a.id == b.id && a.fontID == b.fontID && a.date == b.date && a.note == b.note && a.summary == b.summary && a.isNamed == b.isNamed;
}
}  // namespace

void FontVersionStore::saveIndex() {
  if (!indexWritable_) return;
  try {
    // The compact text of an array is its elements' compact texts between brackets, by commas.
    std::map<Uuid, std::pair<FontVersion, std::string>> records;
    std::string text = "[";
    for (const auto& [fontID, list] : versions_) {
      for (const FontVersion& version : list) {
        if (pendingWrites_.contains(version.id)) continue;
        auto kept = indexRecords_.find(version.id);
        if (kept == indexRecords_.end() || !writtenAlike(kept->second.first, version)) {
          records.insert_or_assign(version.id, std::pair{version, Json::write(version.toJson())});
        } else {
          records.insert(indexRecords_.extract(kept));
        }
        if (text.size() > 1) text += ',';
        text += records.at(version.id).second;
      }
    }
    text += ']';
    indexRecords_ = std::move(records);
    FileIO::writeAtomically(indexFile(), text);
  } catch (const std::exception&) {
    // The index is rewritten whole after the next change.
  }
}

// ---- snapshots

bool FontVersionStore::writeSnapshot(const PixelFontDocument& document, const fs::path& file, const fs::path& folder) {
  return !writeSnapshotExplaining(document, file, folder);
}

std::optional<std::string> FontVersionStore::writeSnapshotExplaining(const PixelFontDocument& document, const fs::path& file,
                                                                     const fs::path& folder) {
  try {
    const std::string bytes = DocumentFile::Encoder{Json::WriteOptions{.pretty = false, .sortedKeys = false}}.encode(document);
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    FileIO::writeAtomically(file, bytes);
  } catch (const std::exception& failure) {
    return versionSaveFailureMessage(failure);
  }
  return std::nullopt;
}

std::optional<PixelFontDocument> FontVersionStore::document(const FontVersion& version, std::string* why) const {
  if (auto cached = cachedDocuments_.find(version.id); cached != cachedDocuments_.end()) return cached->second;
  const fs::path file = snapshotFile(version);
  try {
    return DocumentFile::decode(readVersionFile(file), file.filename().string());
  } catch (const std::exception& failure) {
    if (why) *why = failure.what();
    return std::nullopt;
  }
}

namespace {

struct SnapshotRead {
  std::optional<PixelFontDocument> document;
  std::string why;
};

// Hands a read's document, or why there is none, to its caller.
void answerRead(BackgroundResult<SnapshotRead> read, const FontVersionStore::DocumentRead& done) {
  if (!read) return done(std::nullopt, read.failureText("The version could not be read."));
  done(std::move(read->document), std::move(read->why));
}

SnapshotRead readSnapshot(const fs::path& file) {
  SnapshotRead read;
  try {
    read.document = DocumentFile::decode(FontVersionStore::readVersionFile(file), file.filename().string());
  } catch (const std::exception& failure) {
    read.why = failure.what();
  }
  return read;
}

}  // namespace

void FontVersionStore::readDocument(const FontVersion& version, DocumentRead done) const {
  if (auto cached = cachedDocuments_.find(version.id); cached != cachedDocuments_.end()) {
    done(cached->second, std::string());
    return;
  }
  scheduler_.runInBackground(
      lifetime_, [file = snapshotFile(version)] { return readSnapshot(file); },
      [done = std::move(done)](BackgroundResult<SnapshotRead> read) { answerRead(std::move(read), done); });
}

void FontVersionStore::readDocument(const FontVersion& version, const PixelFontDocument& base, DocumentRead done) const {
  std::optional<PixelFontDocument> cached;
  if (auto found = cachedDocuments_.find(version.id); found != cachedDocuments_.end()) cached = found->second;
  scheduler_.runInBackground(
      lifetime_,
      [file = snapshotFile(version), cached = std::move(cached), base]() mutable {
        SnapshotRead read = cached ? SnapshotRead{std::move(cached), {}} : readSnapshot(file);
        if (read.document) shareStorageWith(base, *read.document);
        return read;
      },
      [done = std::move(done)](BackgroundResult<SnapshotRead> read) { answerRead(std::move(read), done); });
}

std::optional<PixelFontDocument> FontVersionStore::latestDocument(const Uuid& fontID) const {
  const std::vector<FontVersion>& list = versionsOf(fontID);
  if (list.empty()) return std::nullopt;
  return document(list.front());
}

// ---- recording in memory

void FontVersionStore::insertVersion(const FontVersion& version, const PixelFontDocument& document) {
  insertVersionAt(0, version, document);
}

void FontVersionStore::insertVersionByDate(const FontVersion& version, const PixelFontDocument& document) {
  const std::vector<FontVersion>& list = versionsOf(document.id);
  const auto place = std::find_if(list.begin(), list.end(), [&](const FontVersion& entry) { return !(entry.date > version.date); });
  insertVersionAt(static_cast<std::size_t>(place - list.begin()), version, document);
}

void FontVersionStore::insertVersionAt(std::size_t position, const FontVersion& version, const PixelFontDocument& document) {
  std::vector<FontVersion>& list = versions_[document.id];
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(position, list.size())), version);
  cachedDocuments_.insert_or_assign(version.id, document);
  pruneAutomaticVersions(document.id);
  trimCache(document.id);
  emit versionsChanged();
  emit cachedDocumentsChanged();
}

void FontVersionStore::trimCache(const Uuid& fontID) {
  auto found = versions_.find(fontID);
  if (found == versions_.end() || found->second.empty()) return;
  const Uuid newest = found->second.front().id;
  bool changed = false;
  for (const FontVersion& version : found->second) {
    if (version.id == newest || pendingWrites_.contains(version.id)) continue;
    changed |= cachedDocuments_.erase(version.id) > 0;
  }
  if (changed) emit cachedDocumentsChanged();
}

void FontVersionStore::pruneAutomaticVersions(const Uuid& fontID) {
  auto found = versions_.find(fontID);
  if (found == versions_.end()) return;
  // One pass over the list: a folder holding thousands of versions beyond the limit (another
  // build's, or a hostile one) is pruned in time proportional to it, not to its square.
  std::vector<FontVersion> excess;
  std::size_t automatic = 0;
  const auto removed = std::erase_if(found->second, [&](const FontVersion& version) {
    if (version.isNamed || ++automatic <= automaticVersionLimit) return false;
    excess.push_back(version);
    return true;
  });
  // Files and the cache after the list is whole again: their signals' receivers may read it.
  for (const FontVersion& version : excess) {
    std::error_code ignored;
    fs::remove(snapshotFile(version), ignored);
    uncache(version.id);
  }
  if (removed > 0) emit versionsChanged();
}

void FontVersionStore::eraseFromList(const Uuid& fontID, const Uuid& versionID) {
  auto found = versions_.find(fontID);
  if (found == versions_.end()) return;
  const auto removed = std::erase_if(found->second, [&](const FontVersion& version) { return version.id == versionID; });
  if (removed > 0) emit versionsChanged();
}

void FontVersionStore::uncache(const Uuid& versionID) {
  if (cachedDocuments_.erase(versionID) > 0) emit cachedDocumentsChanged();
}

FontVersion FontVersionStore::newVersion(const PixelFontDocument& document, std::string note, const std::vector<std::string>& changes,
                                         bool isNamed) const {
  FontVersion version;
  version.id = Uuid::random();
  version.fontID = document.id;
  version.date = Clock::now();
  version.note = std::move(note);
  version.summary = VersionSummary::joined(changes);
  version.isNamed = isNamed;
  return version;
}

// ---- named versions and deletion

std::optional<FontVersion> FontVersionStore::saveNamedVersion(const PixelFontDocument& document, const std::string& note) {
  std::string ignored;
  return saveNamedVersion(document, note, ignored);
}

std::optional<FontVersion> FontVersionStore::saveNamedVersion(const PixelFontDocument& given, const std::string& note, std::string& why) {
  const PixelFontDocument document = given;  // the caller's may be one of ours that pruning drops
  const FontVersion version =
      newVersion(document, Unicode::trimmed(note), VersionSummary::changes(latestDocument(document.id), document), true);
  if (auto failure = writeSnapshotExplaining(document, snapshotFile(version), fontFolder(version.fontID))) {
    why = std::move(*failure);
    return std::nullopt;
  }
  insertVersion(version, document);
  saveIndex();
  return version;
}

void FontVersionStore::saveNamedVersionInBackground(const PixelFontDocument& given, const std::string& note, NamedVersionDone done) {
  const PixelFontDocument document = given;
  FontVersion version = newVersion(document, Unicode::trimmed(note), {}, true);
  // The summary compares with the newest version, as latestDocument() gives it: from memory when
  // held, else read back from its file in the background too.
  std::optional<PixelFontDocument> base;
  std::optional<fs::path> baseFile;
  if (const std::vector<FontVersion>& list = versionsOf(document.id); !list.empty()) {
    if (auto cached = cachedDocuments_.find(list.front().id); cached != cachedDocuments_.end())
      base = cached->second;
    else
      baseFile = snapshotFile(list.front());
  }
  struct Written {
    std::string summary;
    std::optional<std::string> failure;
  };
  namedWritesUnderWay_.emplace(version.id, version.fontID);
  scheduler_.runInBackground(
      lifetime_,
      [document, base = std::move(base), baseFile, file = snapshotFile(version), folder = fontFolder(version.fontID)]() mutable {
        if (baseFile) {
          try {
            base = DocumentFile::decode(readVersionFile(*baseFile), baseFile->filename().string());
          } catch (const std::exception&) {
            base.reset();  // unreadable: compared with nothing, as latestDocument() gives nothing
          }
        }
        Written written;
        try {
          written.summary = VersionSummary::joined(VersionSummary::changes(base, document));
        } catch (const std::exception& failure) {
          written.failure = versionSaveFailureMessage(failure);
          return written;
        }
        written.failure = writeSnapshotExplaining(document, file, folder);
        return written;
      },
      [this, version, document, done = std::move(done)](BackgroundResult<Written> written) mutable {
        if (!written) {
          finishNamedWrite(std::move(version), document, versionSaveFailureMessage(std::runtime_error(written.failureText(""))), done);
          return;
        }
        version.summary = std::move(written->summary);
        finishNamedWrite(std::move(version), document, std::move(written->failure), done);
      });
}

void FontVersionStore::finishNamedWrite(FontVersion version, const PixelFontDocument& document, std::optional<std::string> failure,
                                        const NamedVersionDone& done) {
  const bool kept = namedWritesUnderWay_.erase(version.id) > 0;
  if (!kept) {
    // The font's versions were removed while the write ran: its file (and the folder the write
    // made anew) must go too.
    std::error_code ignored;
    if (!failure) fs::remove(snapshotFile(version), ignored);
    if (!versions_.contains(version.fontID)) fs::remove(fontFolder(version.fontID), ignored);
    if (done) done(std::nullopt, failure.value_or(std::string()));
    return;
  }
  if (failure) {
    if (done) done(std::nullopt, std::move(*failure));
    return;
  }
  insertVersionByDate(version, document);
  saveIndex();
  if (done) done(version, std::string());
}

void FontVersionStore::deleteVersion(const FontVersion& given) {
  const FontVersion version = given;  // the caller's may be the list entry erased below
  std::error_code ignored;
  fs::remove(snapshotFile(version), ignored);
  eraseFromList(version.fontID, version.id);
  uncache(version.id);
  // A pending write of this version removes its own file when it ends.
  saveIndex();
}

void FontVersionStore::removeVersions(const Uuid& given) {
  const Uuid fontID = given;
  automaticComparisons_.erase(fontID);
  std::error_code ignored;
  fs::remove_all(fontFolder(fontID), ignored);
  std::erase_if(namedWritesUnderWay_, [&](const auto& entry) { return entry.second == fontID; });
  if (auto found = versions_.find(fontID); found != versions_.end()) {
    for (const FontVersion& version : found->second) uncache(version.id);
    versions_.erase(found);
    emit versionsChanged();
  }
  saveIndex();
}

// ---- automatic versions

std::optional<FontVersion> FontVersionStore::recordAutomaticVersion(const PixelFontDocument& given) {
  // The time test first: a commit within the quiet period costs one lookup and one comparison,
  // and nothing is summed up for it. A newest version dated in the future (the clock was set
  // back) gives a negative age.
  const std::vector<FontVersion>& list = versionsOf(given.id);
  if (list.empty()) return recordAutomaticVersionNow(given, VersionSummary::changes(std::nullopt, given));
  const FontVersion& newest = list.front();
  if (Clock::now().secondsSince1970 - newest.date.secondsSince1970 < quietPeriod_) return std::nullopt;
  // The state before the first edit after the pause is being compared already; later states are
  // not the one to keep.
  if (automaticComparisons_.contains(given.id)) return std::nullopt;
  auto cached = cachedDocuments_.find(newest.id);
  if (cached == cachedDocuments_.end()) {
    // Not in memory (the first edit since the start, or the newest version was deleted): reading
    // back a large font's snapshot takes a good part of a second, so it is compared off the main
    // thread and the version, if any, is recorded when the answer comes.
    compareInBackground(given);
    return std::nullopt;
  }
  const std::vector<std::string> changes = VersionSummary::changes(cached->second, given);
  if (changes.empty()) return std::nullopt;
  return recordAutomaticVersionNow(given, changes);
}

FontVersion FontVersionStore::recordAutomaticVersionNow(const PixelFontDocument& given, const std::vector<std::string>& changes) {
  const PixelFontDocument document = given;  // the caller's may be one of ours that pruning drops
  const FontVersion version = newVersion(document, std::string(), changes, false);
  insertVersion(version, document);
  pendingWrites_.insert(version.id);
  emit pendingWritesChanged();
  waitingWrites_.push_back(SnapshotWrite{version, document});
  startNextWrite();
  // The index learns of the version when its snapshot is on disk.
  return version;
}

void FontVersionStore::compareInBackground(const PixelFontDocument& before) {
  const std::vector<FontVersion>& list = versionsOf(before.id);
  std::vector<fs::path> files;  // newest first
  for (const FontVersion& version : list) files.push_back(snapshotFile(version));
  const Uuid compared = list.front().id;
  const std::uint64_t token = ++comparisonSerial_;
  automaticComparisons_[before.id] = token;
  scheduler_.runInBackground(
      lifetime_,
      [before, files = std::move(files)] {
        AutomaticComparison result;
        // A newest snapshot that cannot be read counts as different, so the font keeps getting
        // versions; the summary then tells the changes since the newest one that can be read.
        std::optional<PixelFontDocument> base;
        std::size_t bytesRead = 0;
        for (std::size_t index = 0; index < files.size() && !base; ++index) {
          try {
            const std::string text = readVersionFile(files[index]);
            bytesRead += text.size();
            base = DocumentFile::decode(text, files[index].filename().string());
          } catch (const std::exception&) {
            continue;
          }
          if (index == 0) result.newest = base;
        }
        result.changes = VersionSummary::changes(base, before);
        // Reading a large snapshot left tens of megabytes of temporaries freed on this thread.
        MemoryAdvice::releaseFreedMemoryAfter(bytesRead);
        return result;
      },
      // A comparison that failed counts as different, as an unreadable snapshot does: the font
      // gets its version.
      [this, before, compared, token](BackgroundResult<AutomaticComparison> result) {
        finishComparison(before, compared, token, result ? std::move(*result) : AutomaticComparison{});
      });
}

void FontVersionStore::finishComparison(const PixelFontDocument& before, const Uuid& compared, std::uint64_t token,
                                        AutomaticComparison result) {
  const auto underWay = automaticComparisons_.find(before.id);
  if (underWay == automaticComparisons_.end() || underWay->second != token) return;  // the font's versions went meanwhile
  automaticComparisons_.erase(underWay);
  // A version recorded or deleted meanwhile: this comparison is of no use any more.
  const std::vector<FontVersion>& list = versionsOf(before.id);
  if (list.empty() || list.front().id != compared) return;
  if (result.newest && result.changes.empty()) {
    // Kept as the comparison base of the next edits, as the document of a version just recorded is.
    cachedDocuments_.insert_or_assign(compared, std::move(*result.newest));
    emit cachedDocumentsChanged();
    return;
  }
  recordAutomaticVersionNow(before, result.changes);
}

void FontVersionStore::startNextWrite() {
  if (writing_ || waitingWrites_.empty()) return;
  SnapshotWrite next = std::move(waitingWrites_.front());
  waitingWrites_.pop_front();
  writing_ = true;
  const fs::path file = snapshotFile(next.version);
  const fs::path folder = fontFolder(next.version.fontID);
  scheduler_.runInBackground(
      lifetime_,
      [document = std::move(next.document), file, folder] {
        const bool written = writeSnapshot(document, file, folder);
        // The snapshot's text, for a large font tens of megabytes, was made and freed here.
        std::error_code unknown;
        const std::uintmax_t bytes = written ? fs::file_size(file, unknown) : 0;
        MemoryAdvice::releaseFreedMemoryAfter(unknown ? 0 : static_cast<std::size_t>(bytes));
        return written;
      },
      [this, version = next.version](BackgroundResult<bool> written) {
        finishAutomaticWrite(version, written && *written);
        writing_ = false;
        startNextWrite();
      });
}

void FontVersionStore::finishAutomaticWrite(const FontVersion& given, bool written) {
  const FontVersion version = given;
  if (pendingWrites_.erase(version.id) > 0) emit pendingWritesChanged();
  const std::vector<FontVersion>& list = versionsOf(version.fontID);
  const bool listed = std::any_of(list.begin(), list.end(), [&](const FontVersion& entry) { return entry.id == version.id; });
  if (written && !listed) {
    // Deleted, pruned or removed with its font while the write ran: the file must go too.
    std::error_code ignored;
    fs::remove(snapshotFile(version), ignored);
    // When the font's versions were all removed, the write made its folder anew: remove it
    // again unless something else has been put there since.
    if (!versions_.contains(version.fontID)) fs::remove(fontFolder(version.fontID), ignored);
    uncache(version.id);
  } else if (!written) {
    eraseFromList(version.fontID, version.id);
    uncache(version.id);
  }
  trimCache(version.fontID);
  saveIndex();
}

// ---- change summary

std::vector<std::string> FontVersionStore::changeSummary(const std::optional<PixelFontDocument>& previous,
                                                         const PixelFontDocument& current) {
  return VersionSummary::changes(previous, current);
}

std::string FontVersionStore::formatNumber(double value) { return VersionSummary::formatNumber(value); }

}  // namespace kadrill

#include "moc_font_version_store.cpp"
