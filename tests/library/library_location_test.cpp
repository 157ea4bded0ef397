/*
 * Checks which folder the font library defaults to. HOME and XDG_CONFIG_HOME point into a
 * temporary folder, so the settings of the user running the tests play no part. Each test declares
 * that folder before its ScopedEnvironment, so the variables are restored before the folder object
 * is destroyed.
 */
#include "library/library_location.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "test_support.h"

using namespace kadrill;
namespace fs = std::filesystem;

namespace {

// Sets environment variables for the length of a test.
class ScopedEnvironment {
 public:
  void set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // Copied before setenv, which may invalidate the pointer getenv returned; nullopt marks a
    // variable that was unset, not one that was empty.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() {
    // Newest first, so that a name set twice ends on the value it had before the test.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second)
        ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else
        ::unsetenv(it->first.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(LibraryLocationTest, TheFolderLiesInTheXdgDocumentsDirectory) {
  test_support::TemporaryFolder home;
  fs::create_directories(home.path() / ".config");
  std::ofstream(home.path() / ".config" / "user-dirs.dirs") << "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
  ScopedEnvironment environment;
  environment.set("HOME", home.path().string());
  environment.set("XDG_CONFIG_HOME", (home.path() / ".config").string());
  EXPECT_EQ(LibraryLocation::defaultDirectory(), home.path() / "Dokumente" / "KadrillFonts");
}

TEST(LibraryLocationTest, WithoutAnXdgEntryTheFolderLiesInDocumentsOfHome) {
  test_support::TemporaryFolder home;
  ScopedEnvironment environment;
  environment.set("HOME", home.path().string());
  environment.set("XDG_CONFIG_HOME", (home.path() / "no-config").string());
  EXPECT_EQ(LibraryLocation::defaultDirectory(), home.path() / "Documents" / "KadrillFonts");
}

}  // namespace
