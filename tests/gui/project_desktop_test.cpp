// The desktop knows project files: the desktop entry that `cmake --install` writes validates and
// names the installed program by its whole path, the shared MIME database installed beside it
// names the type of a ".kadrill" file, `gio open` starts the installed program on such a file with
// a PATH that does not hold it (as on the day of the install, before the next login adds
// ~/.local/bin), and xdg-open hands a second file to the running application, which imports it,
// while the process xdg-open started ends.
//
// Needs cmake, desktop-file-utils, shared-mime-info, xdg-utils, libfile-mimeinfo-perl (the MIME
// type query xdg-utils uses outside a known desktop) and libglib2.0-bin (gio).

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <fstream>
#include <memory>

#include "library/library_location.h"
#include "model/document_file.h"

namespace kadrill {
namespace {

struct ToolRun {
  int code = -1;
  QString out;
  QString err;
};

ToolRun run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.start(program, arguments);
  ToolRun result;
  if (!process.waitForFinished(60'000)) return result;
  result.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  result.out = QString::fromUtf8(process.readAllStandardOutput());
  result.err = QString::fromUtf8(process.readAllStandardError());
  return result;
}

// The names of the fonts in the library folder's files.
QStringList fontNamesIn(const QString& library) {
  QStringList names;
  for (const QFileInfo& entry : QDir(library).entryInfoList({QStringLiteral("*.json")}, QDir::Files)) {
    QFile file(entry.filePath());
    if (!file.open(QIODevice::ReadOnly)) continue;
    try {
      names << QString::fromStdString(DocumentFile::decode(file.readAll().toStdString(), entry.fileName().toStdString()).name);
    } catch (const std::exception&) {
    }
  }
  return names;
}

// The process whose executable is program, or 0.
qint64 runningProgram(const QString& program) {
  const QString target = QFileInfo(program).canonicalFilePath();
  for (const QString& process : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 id = process.toLongLong(&number);
    if (number && QFileInfo(QStringLiteral("/proc/") + process + QStringLiteral("/exe")).symLinkTarget() == target) return id;
  }
  return 0;
}

void writeProject(const QString& path, const std::string& name) {
  std::ofstream(path.toStdString()) << DocumentFile::encoder().encode(PixelFontDocument(name, 5, 7, 1));
}

TEST(ProjectDesktopTest, ADotKadrillFileOpensInTheRunningApplication) {
  for (const char* tool :
       {"cmake", "desktop-file-validate", "update-mime-database", "update-desktop-database", "xdg-mime", "xdg-open", "mimetype", "gio"}) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
        << tool << " is missing (cmake, desktop-file-utils, shared-mime-info, xdg-utils, libfile-mimeinfo-perl, libglib2.0-bin)";
  }
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  // Installed as the README says, into a prefix of its own.
  const QString prefix = root.filePath(QStringLiteral("local"));
  const QString data = prefix + "/share";
  const QString home = root.filePath(QStringLiteral("home"));
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  for (const QString& folder : {home, runtime}) ASSERT_TRUE(QDir().mkpath(folder));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const ToolRun install =
      run(QStringLiteral("cmake"), {QStringLiteral("--install"), QStringLiteral(KADRILL_BINARY_DIR), QStringLiteral("--prefix"), prefix},
          QProcessEnvironment::systemEnvironment());
  ASSERT_EQ(install.code, 0) << install.out.toStdString() << install.err.toStdString();
  const QString desktopEntry = data + "/applications/lab.kadrill.KadrillLab.desktop";
  const QString program = prefix + "/bin/KadrillLab";
  ASSERT_TRUE(QFileInfo(program).isExecutable());
  QFile entry(desktopEntry);
  ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(entry.readAll()).split(QLatin1Char('\n')).contains("Exec=" + program + " %F"));

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home);
  environment.insert(QStringLiteral("XDG_DATA_HOME"), data);
  environment.insert(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/share"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + "/.config");
  environment.insert(QStringLiteral("XDG_CACHE_HOME"), home + "/.cache");
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  environment.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
  environment.remove(QStringLiteral("DESKTOP_SESSION"));
  environment.remove(QStringLiteral("KDE_FULL_SESSION"));
  environment.remove(QStringLiteral("GNOME_DESKTOP_SESSION_ID"));
  // A display session as xdg-open expects one; the application itself draws offscreen.
  environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  // The PATH of a login before the install: neither the build folder nor the prefix is on it.
  environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));

  ToolRun validate = run(QStringLiteral("desktop-file-validate"), {desktopEntry}, environment);
  EXPECT_EQ(validate.code, 0) << validate.out.toStdString() << validate.err.toStdString();
  EXPECT_TRUE(validate.out.isEmpty()) << validate.out.toStdString();  // no warnings either
  ASSERT_EQ(run(QStringLiteral("update-mime-database"), {data + "/mime"}, environment).code, 0);
  ASSERT_EQ(run(QStringLiteral("update-desktop-database"), {data + "/applications"}, environment).code, 0);

  const QString opened = root.filePath(QStringLiteral("Traveller.kadrill"));
  const QString atStart = root.filePath(QStringLiteral("Starter.kadrill"));
  writeProject(opened, "Traveller");
  writeProject(atStart, "Given at start");
  ToolRun type = run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("filetype"), opened}, environment);
  EXPECT_EQ(type.out.trimmed(), QStringLiteral("application/x-kadrill-project")) << type.err.toStdString();
  ToolRun handler = run(QStringLiteral("xdg-mime"),
                        {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/x-kadrill-project")}, environment);
  EXPECT_EQ(handler.out.trimmed(), QStringLiteral("lab.kadrill.KadrillLab.desktop"));

  // The file manager's open starts the installed program, which imports the file it was given.
  // Whatever happens below, the program does not outlive the test.
  const std::unique_ptr<const QString, void (*)(const QString*)> stopper(&program, [](const QString* started) {
    if (const qint64 id = runningProgram(*started)) ::kill(static_cast<pid_t>(id), SIGKILL);
  });
  // The program it starts keeps gio's standard output and error, as a file manager's log; a pipe
  // closed when gio ends would end the program at its first warning.
  QProcess gio;
  gio.setProcessEnvironment(environment);
  gio.setStandardOutputFile(QProcess::nullDevice());
  gio.setStandardErrorFile(root.filePath(QStringLiteral("gio.log")));
  gio.start(QStringLiteral("gio"), {QStringLiteral("open"), atStart});
  ASSERT_TRUE(gio.waitForFinished(60'000));
  EXPECT_EQ(gio.exitCode(), 0);
  const QString library = home + "/Documents/" + QString::fromUtf8(LibraryLocation::folderName.data(), LibraryLocation::folderName.size());
  EXPECT_TRUE(QTest::qWaitFor([&] { return fontNamesIn(library).contains(QStringLiteral("Given at start")); }, 60'000));
  const qint64 running = runningProgram(program);
  ASSERT_GT(running, 0) << "the installed program is not running";

  // xdg-open starts the application again, which hands the file over and ends.
  ToolRun open = run(QStringLiteral("xdg-open"), {opened}, environment);
  EXPECT_EQ(open.code, 0) << open.out.toStdString() << open.err.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fontNamesIn(library).contains(QStringLiteral("Traveller")); }, 60'000));
  EXPECT_EQ(runningProgram(program), running);

  ::kill(static_cast<pid_t>(running), SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([&] { return runningProgram(program) == 0; }, 30'000));
}

}  // namespace
}  // namespace kadrill
