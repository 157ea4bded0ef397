#pragma once
// The tombstone list "deletions.json" of the library folder: for every font deleted here that the
// sync folder has not yet been told about, its id and the moment of deletion.
//
// The file is a compact JSON array of objects {"id": upper-case UUID text, "at": ISO 8601 UTC to
// the whole second}; an empty list is "[]". Reading is all or nothing for the file's shape (an
// array of objects whose members are all strings) and element by element for the contents.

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

namespace DeletionsFile {

// The one reserved name of the library folder: the loading of fonts passes over it.
inline constexpr std::string_view fileName = "deletions.json";

// The accepted elements in file order; a later element with the same id overrides an earlier
// one when applied in order. nullopt when the whole file is to be ignored: no JSON, or not an
// array of objects of strings. Elements without a valid "id" or "at" are left out.
std::optional<std::vector<std::pair<Uuid, Date>>> decode(std::string_view bytes);

// The list as written: compact, one {"id","at"} object per tombstone in the map's order, dates
// cut to the whole second.
std::string encode(const Tombstones& tombstones);

// Reads the folder's file into `tombstones`, entry by entry, calling `changed` after each
// accepted element. A missing, unreadable or malformed file changes nothing; so does anything
// but a regular file of at most the document size cap (a FIFO, a symbolic link, a folder).
template <class Changed>
void load(const std::filesystem::path& directory, Tombstones& tombstones, Changed changed);
void load(const std::filesystem::path& directory, Tombstones& tombstones);

// Writes the whole list atomically, replacing the earlier file. A failure is swallowed (the next
// write tries again with the whole list); the result tells whether the file was written.
bool save(const std::filesystem::path& directory, const Tombstones& tombstones);

// The file's bytes, or nullopt when it cannot be read or is refused by the library's guarded read.
std::optional<std::string> readBytes(const std::filesystem::path& directory);

template <class Changed>
void load(const std::filesystem::path& directory, Tombstones& tombstones, Changed changed) {
  auto bytes = readBytes(directory);
  if (!bytes) return;
  auto elements = decode(*bytes);
  if (!elements) return;
  for (const auto& [id, at] : *elements) {
    tombstones[id] = at;
    changed();
  }
}

}  // namespace DeletionsFile
}  // namespace kadrill
