#pragma once
// Where test fonts live while they are registered: a folder inside the user's fonts folder
// ($XDG_DATA_HOME/fonts), which fontconfig searches, and a staging folder outside that tree but
// on the same file system, where a file is written whole before it is moved in, so that no
// fontconfig client ever reads half a font.

#include <filesystem>
#include <optional>

namespace kadrill {

struct TestFontFolders {
  std::filesystem::path fonts;    // …/fonts/KadrillLab/AktiveSchriften
  std::filesystem::path staging;  // …/KadrillLab/TestFontStaging

  // From $XDG_DATA_HOME when it is an absolute path, else ~/.local/share (the home folder from
  // $HOME, else the user database); nullopt when the user has no home folder at all.
  static std::optional<TestFontFolders> forUser();
  // The two folders under a given data folder (what $XDG_DATA_HOME names).
  static TestFontFolders under(const std::filesystem::path& dataHome);
};

}  // namespace kadrill
