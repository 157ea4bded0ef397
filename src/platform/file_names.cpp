/*
 * Finds how long a file name may be in a folder and shortens a name's stem to fit, leaving its
 * ending whole.
 */
#include "platform/file_names.h"

#include <unistd.h>

#include <cstdint>
#include <system_error>

#include "platform/unicode.h"

namespace kadrill::FileNames {

std::size_t maximumBytes(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path at = std::filesystem::absolute(folder.empty() ? std::filesystem::path(".") : folder, error);
  if (error) return usualMaximumBytes;
  while (!std::filesystem::is_directory(at, error)) {
    if (at == at.parent_path()) return usualMaximumBytes;
    at = at.parent_path();
  }
  const long answer = ::pathconf(at.c_str(), _PC_NAME_MAX);
  return answer > 0 ? static_cast<std::size_t>(answer) : usualMaximumBytes;
}

std::string fitted(std::string_view stem, std::string_view ending, std::size_t maximumBytes) {
  // With a maximum of 255 and the ending ".json" the stem gets 250 bytes; an ending as long as the
  // maximum or longer leaves 0, so the subtraction cannot wrap.
  const std::size_t room = maximumBytes > ending.size() ? maximumBytes - ending.size() : 0;
  if (stem.size() <= room) return std::string(stem) + std::string(ending);
  return Unicode::graphemePrefix(stem, SIZE_MAX, room) + std::string(ending);
}

}  // namespace kadrill::FileNames
