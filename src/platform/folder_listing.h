#pragma once
// The names in a folder open as a descriptor, one by one ("." and ".." among them).

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace kadrill {

// Calls `each` with every name; false when the folder could not be listed.
template <typename Each>
bool listFolder(int directory, Each&& each) {
  const int listed = ::openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return false;
  DIR* listing = ::fdopendir(listed);
  if (!listing) {
    ::close(listed);
    return false;
  }
  while (const dirent* entry = ::readdir(listing)) each(static_cast<const char*>(entry->d_name));
  ::closedir(listing);
  return true;
}

}  // namespace kadrill
