#pragma once
// Shared pieces of the library tests: a Qt application object for the tests that need an event
// loop, and a temporary folder per test.

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kadrill::test_support {

// The one QCoreApplication of the test process, made on first use (on the main thread).
inline QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "test_library";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kadrill-library-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace kadrill::test_support
