// The application's window and the program itself, on a virtual X display.

#include "app/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include "ui/sheet_host.h"
#include "ui/studio_colors.h"

namespace kadrill {
namespace {

TEST(MainWindowTest, OpensAt1440By900WithItsTitleAndMinimumContentSize) {
  MainWindow window;
  EXPECT_EQ(window.windowTitle(), "Kadrill Lab");
  EXPECT_EQ(window.size(), QSize(1440, 900));
  window.resize(200, 200);
  window.show();
  EXPECT_GE(window.centralWidget()->width(), 1240);
  EXPECT_GE(window.centralWidget()->height(), 760);
}

TEST(MainWindowTest, ShowsTheStudioBackground) {
  MainWindow window;
  const QImage picture = window.grab().toImage();
  EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2).rgb(),
            studioColor(StudioColor::background, window.palette()).rgb());
}

// Content that, on its way out, dismisses the sheet it opened (as the library does with its New
// font and Learn sheets) and notes whether the window it fills was still whole then.
class ContentWithASheet : public QWidget {
 public:
  ContentWithASheet(SheetHost& sheets, bool& windowWholeAtTheEnd) : sheets_(&sheets), windowWholeAtTheEnd_(windowWholeAtTheEnd) {}
  void openSheet() { sheet_ = new QWidget; sheets_->present(sheet_); }
  ~ContentWithASheet() override {
    windowWholeAtTheEnd_ = qobject_cast<MainWindow*>(window()) != nullptr;
    if (sheet_ && sheets_) sheets_->dismiss(sheet_);
  }

 private:
  QPointer<SheetHost> sheets_;
  bool& windowWholeAtTheEnd_;
  QPointer<QWidget> sheet_;
};

TEST(MainWindowTest, ItsContentGoesWhileTheWindowIsWholeSoTheSheetsItDismissesReachAWindow) {
  bool whole = false;
  {
    MainWindow window;
    auto* content = new ContentWithASheet(window.sheetHost(), whole);
    window.setContent(content);
    window.show();
    content->openSheet();
    ASSERT_EQ(window.sheetHost().sheetCount(), 1);
  }
  EXPECT_TRUE(whole);
}

TEST(MainWindowTest, TheToolLiesBesideTheApplication) {
  const QFileInfo tool(QFileInfo(QStringLiteral(KADRILL_LAB_BINARY)).dir().filePath(QStringLiteral("kadrill")));
  EXPECT_TRUE(tool.isExecutable());
  QProcess help;
  help.start(tool.filePath(), {QStringLiteral("help")});
  ASSERT_TRUE(help.waitForFinished(30'000));
  EXPECT_EQ(help.exitCode(), 0);
}

// The processes whose session is `session`, as "id (command)".
QStringList processesInSession(int session) {
  QStringList found;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const int pid = entry.toInt(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // pid (comm) state ppid pgrp session …; the command name may hold spaces and parentheses.
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 3 && fields[3].toInt() == session) found.append(QString::fromUtf8(text.left(text.lastIndexOf(')') + 1)));
  }
  return found;
}

TEST(ScreenshotTest, TheBuiltAppShowsItsWindowUnderXvfbAndLeavesNoProcessBehind) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString out = folder.filePath(QStringLiteral("shot.png"));
  QProcess script;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("KADRILL_LAB"), QStringLiteral(KADRILL_LAB_BINARY));
  script.setProcessEnvironment(environment);
  // A session of its own, so that everything the script starts can be found afterwards.
  script.setChildProcessModifier([] { ::setsid(); });
  script.start(QStringLiteral("bash"), {QStringLiteral(KADRILL_SOURCE_DIR "/scripts/screenshot.sh"), out});
  ASSERT_TRUE(script.waitForStarted());
  const int session = static_cast<int>(script.processId());
  ASSERT_GT(session, 1);
  ASSERT_TRUE(script.waitForFinished(180'000)) << "the screenshot script did not end";
  EXPECT_EQ(script.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();

  const QImage shot(out);
  ASSERT_FALSE(shot.isNull());
  QSet<QRgb> colours;
  for (int y = 0; y < shot.height(); y += 7) {
    for (int x = 0; x < shot.width(); x += 7) colours.insert(shot.pixel(x, y));
  }
  EXPECT_GT(colours.size(), 1);
  // The window's background is the light studio background: the virtual display has no dark theme.
  EXPECT_TRUE(colours.contains(qRgb(237, 237, 239)));

  // The session bus the script ran is told to end as the script ends, not waited for: a moment
  // for it to go. A process still there after that was left behind.
  QStringList left = processesInSession(session);
  for (int tries = 0; !left.isEmpty() && tries < 50; ++tries) {
    ::usleep(100'000);
    left = processesInSession(session);
  }
  EXPECT_EQ(left.join(", ").toStdString(), "");
}

}  // namespace
}  // namespace kadrill
