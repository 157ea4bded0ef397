// The main of every gui test executable: the QApplication on the offscreen platform, set up as
// the application sets itself up, in a test environment of its own (a temporary HOME, the test
// fonts alone).

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/test_environment.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  if (!kadrill::TestEnvironment::useTemporaryHome(home.path())) return 1;
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  return RUN_ALL_TESTS();
}
