// The application's animations follow the desktop's wish for less motion, read through a stand-in
// for gsettings.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "ui/application_setup.h"

namespace kadrill {
namespace {

// A script that prints `output` and exits with `status`, standing in for gsettings.
QString fakeGsettings(const QTemporaryDir& dir, const QString& output, int status) {
  const QString path = dir.filePath(QStringLiteral("gsettings-%1-%2").arg(output).arg(status));
  QFile script(path);
  EXPECT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(QStringLiteral("#!/bin/sh\nprintf '%1\\n'\nexit %2\n").arg(output).arg(status).toUtf8());
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return path;
}

TEST(DesktopMotion, AnimationsRunUnlessTheDesktopTurnsThemOff) {
  const bool before = QApplication::isEffectEnabled(Qt::UI_General);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case {
    QString program;
    bool animate;
  };
  const Case cases[] = {
      {fakeGsettings(dir, QStringLiteral("false"), 0), false},
      {fakeGsettings(dir, QStringLiteral("true"), 0), true},
      // No such schema: gsettings fails, and nothing asked for less motion.
      {fakeGsettings(dir, QStringLiteral("false"), 1), true},
      {dir.filePath(QStringLiteral("no-such-program")), true},
  };
  for (const Case& c : cases) {
    QApplication::setEffectEnabled(Qt::UI_General, !c.animate);
    followDesktopMotion(c.program);
    EXPECT_EQ(QApplication::isEffectEnabled(Qt::UI_General), c.animate) << c.program.toStdString();
  }
  QApplication::setEffectEnabled(Qt::UI_General, before);
}

}  // namespace
}  // namespace kadrill
