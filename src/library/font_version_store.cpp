#include "library/font_version_store.h"

#include <algorithm>
#include <cerrno>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "library/library_location.h"
#include "library/version_summary.h"
#include "model/document_file.h"
#include "platform/date.h"
#include "platform/file_io.h"
#include "platform/json.h"
#include "platform/unicode.h"

namespace kadrill {
namespace fs = std::filesystem;

namespace {

const std::vector<FontVersion> noVersions;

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

void FontVersionStore::loadIndex() {
  std::string bytes;
  try {
    bytes = FileIO::readFile(indexFile());
  } catch (const FileError& error) {
    if (error.code == ENOENT || error.code == ENOTDIR) return;  // no history yet
    bytes.clear();
  }

  std::map<Uuid, std::vector<FontVersion>> loaded;
  bool decoded = false;
  if (!bytes.empty()) {
    try {
      const Json::Value parsed = Json::parse(bytes);
      for (const Json::Reader& element : Json::Reader(parsed).elements()) {
        FontVersion version = FontVersion::fromJson(element);
        loaded[version.fontID].push_back(std::move(version));
      }
      decoded = true;
    } catch (const std::exception&) {
      decoded = false;
    }
  }

  if (!decoded) {
    // The history starts empty, and the next version would write a new index over this one and
    // lose every record in it: move it aside first. A name that is taken is never replaced; when
    // every name is taken the file stays and the index is not written again.
    const bool moved = FileIO::moveAsideAsDamaged(indexFile());
    if (!moved) indexWritable_ = false;
    return;
  }

  for (auto& [fontID, list] : loaded) {
    std::stable_sort(list.begin(), list.end(), [](const FontVersion& a, const FontVersion& b) { return a.date > b.date; });
  }
  versions_ = std::move(loaded);
  if (!versions_.empty()) emit versionsChanged();
}

void FontVersionStore::saveIndex() {
  if (!indexWritable_) return;
  try {
    Json::OrderedValue records = Json::OrderedValue::array();
    for (const auto& [fontID, list] : versions_) {
      for (const FontVersion& version : list) {
        if (!pendingWrites_.contains(version.id)) records.push_back(version.toJson());
      }
    }
    FileIO::writeAtomically(indexFile(), Json::write(records));
  } catch (const std::exception&) {
    // The index is rewritten whole after the next change.
  }
}

// ---- snapshots

bool FontVersionStore::writeSnapshot(const PixelFontDocument& document, const fs::path& file, const fs::path& folder) {
  std::string bytes;
  try {
    bytes = DocumentFile::Encoder{Json::WriteOptions{.pretty = false, .sortedKeys = false}}.encode(document);
  } catch (const std::exception&) {
    return false;
  }
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  try {
    FileIO::writeAtomically(file, bytes);
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

std::optional<PixelFontDocument> FontVersionStore::document(const FontVersion& version) const {
  if (auto cached = cachedDocuments_.find(version.id); cached != cachedDocuments_.end()) return cached->second;
  const fs::path file = snapshotFile(version);
  try {
    return DocumentFile::decode(FileIO::readFile(file), file.filename().string());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<PixelFontDocument> FontVersionStore::latestDocument(const Uuid& fontID) const {
  const std::vector<FontVersion>& list = versionsOf(fontID);
  if (list.empty()) return std::nullopt;
  return document(list.front());
}

// ---- recording in memory

void FontVersionStore::insertVersion(const FontVersion& version, const PixelFontDocument& document) {
  std::vector<FontVersion>& list = versions_[document.id];
  list.insert(list.begin(), version);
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
  std::vector<FontVersion> excess;
  std::size_t automatic = 0;
  for (const FontVersion& version : found->second) {
    if (version.isNamed) continue;
    if (++automatic > automaticVersionLimit) excess.push_back(version);
  }
  for (const FontVersion& version : excess) {
    std::error_code ignored;
    fs::remove(snapshotFile(version), ignored);
    uncache(version.id);
    eraseFromList(fontID, version.id);
  }
  if (!excess.empty()) emit versionsChanged();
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

std::optional<FontVersion> FontVersionStore::saveNamedVersion(const PixelFontDocument& given, const std::string& note) {
  const PixelFontDocument document = given;  // the caller's may be one of ours that pruning drops
  const FontVersion version =
      newVersion(document, Unicode::trimmed(note), VersionSummary::changes(latestDocument(document.id), document), true);
  if (!writeSnapshot(document, snapshotFile(version), fontFolder(version.fontID))) return std::nullopt;
  insertVersion(version, document);
  saveIndex();
  return version;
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
  std::error_code ignored;
  fs::remove_all(fontFolder(fontID), ignored);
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
  std::optional<PixelFontDocument> base;
  if (const std::vector<FontVersion>& list = versionsOf(given.id); !list.empty()) {
    const FontVersion& newest = list.front();
    if (Clock::now().secondsSince1970 - newest.date.secondsSince1970 < quietPeriod_) return std::nullopt;
    base = document(newest);
    if (!base) return std::nullopt;
  }
  const std::vector<std::string> changes = VersionSummary::changes(base, given);
  if (base && changes.empty()) return std::nullopt;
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

void FontVersionStore::startNextWrite() {
  if (writing_ || waitingWrites_.empty()) return;
  SnapshotWrite next = std::move(waitingWrites_.front());
  waitingWrites_.pop_front();
  writing_ = true;
  const fs::path file = snapshotFile(next.version);
  const fs::path folder = fontFolder(next.version.fontID);
  scheduler_.runInBackground([document = std::move(next.document), file, folder] { return writeSnapshot(document, file, folder); },
                             [this, alive = std::weak_ptr<int>(lifetime_), version = next.version](bool written) {
                               if (alive.expired()) return;
                               finishAutomaticWrite(version, written);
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
