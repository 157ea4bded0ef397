// One instance per library folder: a second start hands its files over; a stale socket does not
// stop a new start; another library folder runs its own instance.

#include "app/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace kadrill {
namespace {

TEST(SingleInstanceTest, ASecondStartHandsItsFilesAsAbsolutePathsToTheFirst) {
  QTemporaryDir runtime;
  SingleInstance first("/home/a/Documents/KadrillFonts", runtime.path());
  ASSERT_TRUE(first.start({}));
  EXPECT_EQ(QFileInfo(first.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
  QStringList received;
  bool activated = false;
  QObject::connect(&first, &SingleInstance::activated, [&](const QStringList& files) {
    received = files;
    activated = true;
  });

  SingleInstance second("/home/a/Documents/KadrillFonts", runtime.path());
  EXPECT_FALSE(second.start({QStringLiteral("project.json"), QStringLiteral("/tmp/other file.json")}));
  QTRY_VERIFY(activated);
  EXPECT_EQ(received,
            (QStringList{QDir::current().absoluteFilePath(QStringLiteral("project.json")), QStringLiteral("/tmp/other file.json")}));

  SingleInstance otherHome("/home/b/Documents/KadrillFonts", runtime.path());
  EXPECT_TRUE(otherHome.start({}));
}

TEST(SingleInstanceTest, AStaleSocketFromAKilledRunIsReplaced) {
  QTemporaryDir runtime;
  QString path;
  {
    SingleInstance probe("/home/a/Documents/KadrillFonts", runtime.path());
    path = probe.socketPath();
  }
  QFile stale(path);  // nothing listens on it
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  SingleInstance next("/home/a/Documents/KadrillFonts", runtime.path());
  EXPECT_TRUE(next.start({}));
  SingleInstance after("/home/a/Documents/KadrillFonts", runtime.path());
  EXPECT_FALSE(after.start({}));
}

}  // namespace
}  // namespace kadrill
