#pragma once
// Shared pieces of the library tests: a Qt application object for the tests that need an event
// loop, and a temporary folder per test.

#include <QCoreApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "../support/scratch_folder.h"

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

}  // namespace kadrill::test_support
