// One instance per library folder: a second start hands its files over; a stale socket does not
// stop a new start; another library folder runs its own instance. The real program too, killed
// hard, leaves nothing that stops the next start.

#include "app/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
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

// Whether a running instance answers on the socket.
bool answers(const QString& socketPath) {
  QLocalSocket socket;
  socket.connectToServer(socketPath);
  const bool connected = socket.waitForConnected(1000);
  socket.abort();
  return connected;
}

// KadrillLab itself, offscreen, in a home folder of the test's.
class ProgramStarts {
 public:
  explicit ProgramStarts(const QString& home) {
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment_.insert(QStringLiteral("HOME"), home);
    for (const auto& [name, folder] : {std::pair{"XDG_CONFIG_HOME", "/.config"},
                                       {"XDG_DATA_HOME", "/.local/share"},
                                       {"XDG_CACHE_HOME", "/.cache"},
                                       {"XDG_STATE_HOME", "/.local/state"},
                                       {"XDG_RUNTIME_DIR", ""}})
      environment_.insert(QString::fromLatin1(name), home + QString::fromLatin1(folder));
  }
  QProcess& start(const QStringList& arguments = {}) {
    auto& process = *processes_.emplace_back(std::make_unique<QProcess>());
    process.setProcessEnvironment(environment_);
    process.start(QStringLiteral(KADRILL_LAB_BINARY), arguments);
    EXPECT_TRUE(process.waitForStarted());
    return process;
  }
  ~ProgramStarts() {
    for (auto& process : processes_) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished();
    }
  }

 private:
  QProcessEnvironment environment_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

TEST(KadrillLabProgramTest, ASecondStartEndsAtOnceAndAStartAfterAHardKillRuns) {
  QTemporaryDir home;  // user-only, as the runtime folder must be
  const QString socket = SingleInstance(home.filePath(QStringLiteral("Documents/KadrillFonts")).toStdString(), home.path()).socketPath();
  ProgramStarts starts(home.path());

  QProcess& first = starts.start();
  QTRY_VERIFY_WITH_TIMEOUT(answers(socket), 60'000);
  QProcess& second = starts.start({QStringLiteral("font.json")});
  ASSERT_TRUE(second.waitForFinished(60'000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().constData();
  EXPECT_EQ(first.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  ASSERT_TRUE(first.waitForFinished(60'000));
  ASSERT_TRUE(QFileInfo::exists(socket));  // left behind, with the lock file
  ASSERT_FALSE(answers(socket));

  QProcess& third = starts.start();
  QTRY_VERIFY_WITH_TIMEOUT(answers(socket), 60'000);
  EXPECT_EQ(third.state(), QProcess::Running);
  QProcess& fourth = starts.start();
  ASSERT_TRUE(fourth.waitForFinished(60'000));
  EXPECT_EQ(fourth.exitCode(), 0);
  EXPECT_EQ(third.state(), QProcess::Running);

  ::kill(static_cast<pid_t>(third.processId()), SIGTERM);
  ASSERT_TRUE(third.waitForFinished(60'000));
  EXPECT_EQ(third.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(third.exitCode(), 0) << third.readAllStandardError().constData();
}

}  // namespace
}  // namespace kadrill
