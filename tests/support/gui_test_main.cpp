// The main of every gui test executable: the QApplication on the offscreen platform, set up as
// the application sets itself up, with HOME and the XDG folders in a temporary folder so that no
// test reads or writes the user's settings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  ::testing::InitGoogleTest(&argc, argv);
  QTemporaryDir home;
  if (!home.isValid()) return 1;
  const QByteArray root = home.path().toUtf8();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("HOME", root);
  qputenv("XDG_CONFIG_HOME", root + "/.config");
  qputenv("XDG_DATA_HOME", root + "/.local/share");
  qputenv("XDG_CACHE_HOME", root + "/.cache");
  qputenv("XDG_STATE_HOME", root + "/.local/state");
  qputenv("XDG_RUNTIME_DIR", root);  // QTemporaryDir makes it 0700, as the runtime folder must be
  QApplication application(argc, argv);
  kadrill::setUpApplication(application);
  return RUN_ALL_TESTS();
}
