#pragma once
// The tombstone list "deletions.json" of the library folder: for every font deleted here that the
// sync folder has not yet been told about, its id and the moment of deletion; and beside them what
// this device knows of the sync folder, so that a restart forgets none of it.
//
// The file is a compact JSON array. A tombstone is an object {"id": upper-case UUID text, "at":
// ISO 8601 UTC to the whole second}; an empty list is "[]". What the device knows of a font is an
// object {"font": its id, "base", "baseRevision", "baseFingerprint", "taken", "deleted",
// "deletedState", "deletedRevision", "deletedFingerprint", "name"}, every member but "font"
// optional (counts are decimal text, fingerprints 16 hexadecimal digits, so that every member
// stays a string): readers that know only tombstones pass such an object over, as it has no "id",
// and readers that know fewer members pass the others over. Reading is all or nothing for the
// file's shape (an array of objects whose members are all strings) and element by element for the
// contents.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/date.h"
#include "platform/uuid.h"

namespace kadrill {

using Tombstones = std::map<Uuid, Date>;

// What this device last took from the sync folder or sent to it, by font. A pass compares the
// library with it to tell a state changed here from one the folder already holds.
struct SyncMemory {
  // A font deleted here: the date of the state deleted (its tombstone names it, so that a device
  // holding a later state keeps that) and the font's name (to tell the user about the deletion).
  // In the file, "deleted" is the moment of the deletion and "deletedState" the state's date; a
  // file without "deletedState" (written before the moment was kept) holds the state's date
  // under "deleted".
  struct Deleted {
    Date basedOn;
    std::string name;
    // The state deleted by its count (0: not counted) and its fingerprint (none: not known).
    std::int64_t revision = 0;
    std::optional<std::uint64_t> fingerprint = std::nullopt;
    // When the font was deleted (none: not known).
    std::optional<Date> at = std::nullopt;
    friend bool operator==(const Deleted&, const Deleted&) = default;
  };
  // The date of the state last taken from the folder, sent to it or found there as this one.
  std::map<Uuid, Date> bases;
  // The same state's count (fonts whose state counts) and fingerprint: what a restart needs to
  // tell a change made here from that state whatever their dates.
  std::map<Uuid, std::int64_t> baseRevisions;
  std::map<Uuid, std::uint64_t> baseFingerprints;
  // The fingerprint of the state last taken from the folder.
  std::map<Uuid, std::uint64_t> taken;
  // The state (date, count, fingerprint) this device last sent to the folder or took from it, written
  // before the folder or the font's file holds it: a kill after that write but before the memory
  // takes the state as its base still leaves a restart knowing the folder's copy for one this
  // device had, so another program's change of the file made meanwhile is counted past it rather
  // than replaced by it.
  struct Exchanged {
    Date date;
    std::int64_t revision = 0;  // 0: not counted
    std::uint64_t fingerprint = 0;
    // Taken from the folder, rather than sent there: a font file that holds it after a kill holds
    // a state the folder has, whatever else the memory had not written yet.
    bool taken = false;
    friend bool operator==(const Exchanged&, const Exchanged&) = default;
  };
  std::map<Uuid, Exchanged> exchanged;
  std::map<Uuid, Deleted> deleted;

  // Drops what it knows of the font's state in the folder (not of its deletion).
  void forgetState(const Uuid& id) {
    bases.erase(id);
    baseRevisions.erase(id);
    baseFingerprints.erase(id);
    taken.erase(id);
    exchanged.erase(id);
  }
  bool empty() const {
    return bases.empty() && baseRevisions.empty() && baseFingerprints.empty() && taken.empty() && exchanged.empty() && deleted.empty();
  }
  friend bool operator==(const SyncMemory&, const SyncMemory&) = default;
};

namespace DeletionsFile {

// The one reserved name of the library folder: the loading of fonts passes over it.
inline constexpr std::string_view fileName = "deletions.json";

// The accepted elements in file order; a later element with the same id overrides an earlier
// one when applied in order. nullopt when the whole file is to be ignored: no JSON, or not an
// array of objects of strings. Elements without a valid "id" or "at" are left out.
std::optional<std::vector<std::pair<Uuid, Date>>> decode(std::string_view bytes);
// What the file's memory elements hold; a later element of a font replaces an earlier one, and a
// member that does not read is left out. Empty when the whole file is to be ignored.
SyncMemory decodeMemory(std::string_view bytes);

// The list as written: compact, one {"id","at"} object per tombstone in the map's order, dates
// cut to the whole second; then one memory element per font the memory knows, in id order.
std::string encode(const Tombstones& tombstones, const SyncMemory& memory = {});

// A fingerprint and a count as the memory's members write them, and read back (nothing for a text
// that is not one).
std::string fingerprintText(std::uint64_t fingerprint);
std::optional<std::uint64_t> fingerprintFromText(std::string_view text);
std::string countText(std::int64_t count);
std::optional<std::int64_t> countFromText(std::string_view text);

// Reads the folder's file into `tombstones`, entry by entry, calling `changed` after each
// accepted element. A missing, unreadable or malformed file changes nothing; so does anything
// but a regular file of at most the document size cap (a FIFO, a symbolic link, a folder).
template <class Changed>
void load(const std::filesystem::path& directory, Tombstones& tombstones, Changed changed);
void load(const std::filesystem::path& directory, Tombstones& tombstones);
// The same, with the memory read from the same bytes into `memory`.
template <class Changed>
void load(const std::filesystem::path& directory, Tombstones& tombstones, SyncMemory& memory, Changed changed);

// Writes the whole list atomically, replacing the earlier file. A failure is swallowed (the next
// write tries again with the whole list); the result tells whether the file was written. Not
// `durable`: the new file may be lost to a power cut (the earlier one then stays whole), for
// writes of what a later write brings again.
bool save(const std::filesystem::path& directory, const Tombstones& tombstones, const SyncMemory& memory = {}, bool durable = true);

// The file's bytes, or nullopt when it cannot be read or is refused by the library's guarded read.
std::optional<std::string> readBytes(const std::filesystem::path& directory);

template <class Changed>
void load(const std::filesystem::path& directory, Tombstones& tombstones, SyncMemory& memory, Changed changed) {
  auto bytes = readBytes(directory);
  if (!bytes) return;
  auto elements = decode(*bytes);
  if (!elements) return;
  for (const auto& [id, at] : *elements) {
    tombstones[id] = at;
    changed();
  }
  memory = decodeMemory(*bytes);
}

template <class Changed>
void load(const std::filesystem::path& directory, Tombstones& tombstones, Changed changed) {
  SyncMemory ignored;
  load(directory, tombstones, ignored, changed);
}

}  // namespace DeletionsFile
}  // namespace kadrill
