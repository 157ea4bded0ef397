#pragma once
// What the library store knows of a font's file as it last read or wrote it: its identity (device
// and inode), size and modification time. Another program's write, by a rename over the file or
// in place, changes at least one of them.

#include <cstdint>
#include <filesystem>
#include <optional>

namespace kadrill {

struct LibraryFileStamp {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;

  friend bool operator==(const LibraryFileStamp&, const LibraryFileStamp&) = default;

  // The stamp of what is at `path`, the link itself when it is one; nothing when nothing is there
  // (or it cannot be looked at).
  static std::optional<LibraryFileStamp> of(const std::filesystem::path& path);
};

}  // namespace kadrill
