/*
 * Works out the fonts and staging folders as paths below one data folder; it neither creates them
 * nor checks that they exist.
 */
#include "platform/test_font_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace kadrill {

TestFontFolders TestFontFolders::under(const std::filesystem::path& dataHome) {
  return {dataHome / "fonts" / "KadrillLab" / "AktiveSchriften", dataHome / "KadrillLab" / "TestFontStaging"};
}

std::optional<TestFontFolders> TestFontFolders::forUser() {
  // The base directory specification ignores relative paths in its variables.
  if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && std::filesystem::path(dataHome).is_absolute()) {
    return under(dataHome);
  }
  // An empty HOME counts as unset. The user database entry is copied at once, because getpwuid's
  // result may be overwritten by a later call.
  std::string home;
  if (const char* variable = std::getenv("HOME"); variable && *variable) home = variable;
  if (home.empty()) {
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir) home = user->pw_dir;
  }
  if (home.empty()) return std::nullopt;
  return under(std::filesystem::path(home) / ".local" / "share");
}

}  // namespace kadrill
