// One instance per library folder: a second start hands its files over; a stale socket does not
// stop a new start; another library folder runs its own instance. The real program too, killed
// hard, leaves nothing that stops the next start; stopped, it keeps its library, and a start that
// meets it ends with a failure that says so.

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
#include <future>
#include <stdexcept>

#include "app/kadrill_lab_main.h"
#include "runtime/scheduler.h"

namespace kadrill {
namespace {

using Outcome = SingleInstance::Outcome;

// A start on another thread, as another process would make it: the running instance answers from
// this thread's event loop, which runs until the start has its outcome.
Outcome startBeside(const std::filesystem::path& library, const QString& runtime, const QStringList& files) {
  auto outcome = std::async(std::launch::async, [&] { return SingleInstance(library, runtime).start(files); });
  while (outcome.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return outcome.get();
}

TEST(SingleInstanceTest, ASecondStartHandsItsFilesAsAbsolutePathsToTheFirst) {
  QTemporaryDir runtime;
  SingleInstance first("/home/a/Documents/KadrillFonts", runtime.path());
  ASSERT_EQ(first.start({}), Outcome::running);
  EXPECT_EQ(QFileInfo(first.socketPath()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), 0);
  QStringList received;
  bool activated = false;
  QObject::connect(&first, &SingleInstance::activated, [&](const QStringList& files) {
    received = files;
    activated = true;
  });

  EXPECT_EQ(startBeside("/home/a/Documents/KadrillFonts", runtime.path(),
                        {QStringLiteral("project.json"), QStringLiteral("/tmp/other file.json")}),
            Outcome::handedOver);
  QTRY_VERIFY(activated);
  EXPECT_EQ(received,
            (QStringList{QDir::current().absoluteFilePath(QStringLiteral("project.json")), QStringLiteral("/tmp/other file.json")}));

  SingleInstance otherHome("/home/b/Documents/KadrillFonts", runtime.path());
  EXPECT_EQ(otherHome.start({}), Outcome::running);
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
  EXPECT_EQ(next.start({}), Outcome::running);
  EXPECT_EQ(startBeside("/home/a/Documents/KadrillFonts", runtime.path(), {}), Outcome::handedOver);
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

// Sets an environment variable for the life of the object.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const QString& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name)) {
    qputenv(name, value.toLocal8Bit());
  }
  ~ScopedVariable() {
    if (had_)
      qputenv(name_, old_);
    else
      qunsetenv(name_);
  }

 private:
  const char* name_;
  QByteArray old_;
  bool had_;
};

TEST(KadrillLabProgramTest, AStartThatMeetsAStoppedInstanceFailsAndSaysSoAndTheFirstGoesOn) {
  QTemporaryDir home;
  const QString library = home.filePath(QStringLiteral("Documents/KadrillFonts"));
  const QString socket = SingleInstance(library.toStdString(), home.path()).socketPath();
  ProgramStarts starts(home.path());
  QProcess& first = starts.start();
  QTRY_VERIFY_WITH_TIMEOUT(answers(socket), 60'000);
  const pid_t firstID = static_cast<pid_t>(first.processId());
  ASSERT_EQ(::kill(firstID, SIGSTOP), 0);

  // The plain hand-over meets the stopped process as often as a user would try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_EQ(SingleInstance(library.toStdString(), home.path()).start({QStringLiteral("font.json")}), Outcome::unanswered) << attempt;
  }
  {
    // The program's own start, in this process and this home folder: standard error and one alert,
    // a failure status, and no services made (so the library is never opened).
    ScopedVariable homeVariable("HOME", home.path());
    ScopedVariable runtimeVariable("XDG_RUNTIME_DIR", home.path());
    ScopedVariable configVariable("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")));
    KadrillLabStartup startup;
    bool servicesMade = false;
    startup.makers = [&](Scheduler&, Settings&) -> ServiceMakers {
      servicesMade = true;
      throw std::runtime_error("A second instance went on to make its services.");
    };
    std::vector<QString> alerts;
    startup.alert = [&](const QString&, const QString& message) { alerts.push_back(message); };
    ::testing::internal::CaptureStderr();
    const int status = runKadrillLab(*qApp, startup);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_FALSE(servicesMade);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].contains(QStringLiteral("does not answer"))) << alerts[0].toStdString();
    EXPECT_NE(printed.find("the running instance does not answer"), std::string::npos) << printed;
  }
  // The lock is still the stopped process's.
  QLockFile lock(socket + QStringLiteral(".lock"));
  qint64 holder = 0;
  QString host;
  QString application;
  ASSERT_TRUE(lock.getLockInfo(&holder, &host, &application));
  EXPECT_EQ(holder, firstID);

  // Going on, the first answers again and takes the files of the next start; nothing sent while
  // it was stopped reaches it.
  ASSERT_EQ(::kill(firstID, SIGCONT), 0);
  QTRY_VERIFY_WITH_TIMEOUT(answers(socket), 60'000);
  QProcess& next = starts.start({QStringLiteral("font.json")});
  ASSERT_TRUE(next.waitForFinished(60'000));
  EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().constData();
  EXPECT_EQ(first.state(), QProcess::Running);
}

}  // namespace
}  // namespace kadrill
