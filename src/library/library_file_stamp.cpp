/*
 * Takes a file's identity, size and modification time from one lstat call, so the fields describe
 * the same moment and two stamps can be compared.
 */
#include "library/library_file_stamp.h"

#include <sys/stat.h>

namespace kadrill {

std::optional<LibraryFileStamp> LibraryFileStamp::of(const std::filesystem::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  LibraryFileStamp stamp;
  stamp.device = static_cast<std::uint64_t>(info.st_dev);
  stamp.inode = static_cast<std::uint64_t>(info.st_ino);
  stamp.size = static_cast<std::int64_t>(info.st_size);
  stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
  // Tells apart two same-size writes in place within one second.
  stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
  return stamp;
}

}  // namespace kadrill
