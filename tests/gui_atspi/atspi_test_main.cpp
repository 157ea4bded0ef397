// The main of the accessibility bus tests: the QApplication on a real X display (Xvfb) with Qt's
// bridge to the accessibility bus always on, set up as the application sets itself up, with HOME
// and the XDG folders in a temporary folder. ctest runs it inside xvfb-run and dbus-run-session,
// where the accessibility bus starts on demand.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const QByteArray root = home.path().toUtf8();
  qputenv("QT_QPA_PLATFORM", "xcb");
  qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
  qputenv("HOME", root);
  qputenv("XDG_CONFIG_HOME", root + "/.config");
  qputenv("XDG_DATA_HOME", root + "/.local/share");
  qputenv("XDG_CACHE_HOME", root + "/.cache");
  qputenv("XDG_STATE_HOME", root + "/.local/state");
  qputenv("XDG_RUNTIME_DIR", root);
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  return RUN_ALL_TESTS();
}
