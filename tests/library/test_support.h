#pragma once
// Shared pieces of the library tests: a Qt application object for the tests that need an event
// loop, a temporary folder per test, and another program's write that leaves a file's stamp as it
// was.

#include <fcntl.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "../support/scratch_folder.h"
#include "platform/file_io.h"

namespace kadrill::test_support {

// The one QCoreApplication of the test process, made on first use (on the main thread).
inline QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "test_library";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  return app;
}

using TemporaryFolder = ScratchFolder;

// Another program writes the file in place, `from` replaced by `to` of the same length, and puts
// its modification time back: what a file system that answers stat from a cache (FUSE, bindfs)
// shows anyway. Whether the file's stamp stayed as it was.
inline bool rewriteUnderItsStamp(const std::filesystem::path& file, const std::string& from, const std::string& to) {
  const std::optional<FileStamp> stamp = FileStamp::of(file);
  std::ifstream in(file, std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t at = bytes.find(from);
  if (!stamp || at == std::string::npos || from.size() != to.size()) return false;
  bytes.replace(at, from.size(), to);
  std::ofstream(file, std::ios::binary | std::ios::in | std::ios::out) << bytes;
  const timespec times[2] = {{0, UTIME_OMIT}, {stamp->modifiedSeconds, stamp->modifiedNanoseconds}};
  return ::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0 && FileStamp::of(file) == stamp;
}

}  // namespace kadrill::test_support
