// The main of the accessibility bus tests: the QApplication on a real X display (Xvfb) with Qt's
// bridge to the accessibility bus always on, set up as the application sets itself up, in a test
// environment of its own (a temporary HOME, the test fonts alone). ctest runs it inside xvfb-run and dbus-run-session,
// where the accessibility bus starts on demand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "support/test_environment.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  if (!kadrill::TestEnvironment::useTemporaryHome(home.path())) return 1;
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  return RUN_ALL_TESTS();
}
