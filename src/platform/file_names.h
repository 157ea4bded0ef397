#pragma once
// File names made from text the user wrote (a family name, say): cut to what the file system
// takes, at a whole character, so that the ending that tells the files apart is kept.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace kadrill::FileNames {

// The most bytes a file name has on the file systems in use (ext4, XFS, Btrfs, tmpfs): what a
// name is cut to where no folder can be asked.
inline constexpr std::size_t usualMaximumBytes = 255;

// The most bytes a file name in the folder may have, as its file system says. A folder that does
// not exist yet is answered for by the nearest folder above it that does; the usual maximum when
// none answers.
std::size_t maximumBytes(const std::filesystem::path& folder);

// The stem followed by the ending, the stem cut at a whole user-perceived character so that the
// whole takes at most `maximumBytes` bytes. The ending is never cut.
std::string fitted(std::string_view stem, std::string_view ending, std::size_t maximumBytes);

}  // namespace kadrill::FileNames
