// The desktop knows project files: the desktop entry validates, the shared MIME database installed
// into a temporary XDG_DATA_HOME names the type of a ".kadrill" file, and xdg-open hands such a
// file to the running application, which imports it, while the process xdg-open started ends.
// A file given at start is imported too.
//
// Needs desktop-file-utils, shared-mime-info, xdg-utils and libfile-mimeinfo-perl (the MIME type
// query xdg-utils uses outside a known desktop).

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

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

void writeProject(const QString& path, const std::string& name) {
  std::ofstream(path.toStdString()) << DocumentFile::encoder().encode(PixelFontDocument(name, 5, 7, 1));
}

TEST(ProjectDesktopTest, ADotKadrillFileOpensInTheRunningApplication) {
  for (const char* tool :
       {"desktop-file-validate", "update-mime-database", "update-desktop-database", "xdg-mime", "xdg-open", "mimetype"}) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
        << tool << " is missing (desktop-file-utils, shared-mime-info, xdg-utils, libfile-mimeinfo-perl)";
  }
  const QString desktopEntry = QStringLiteral(KADRILL_SOURCE_DIR "/data/lab.kadrill.KadrillLab.desktop");
  const QString mimeInfo = QStringLiteral(KADRILL_SOURCE_DIR "/data/lab.kadrill.KadrillLab.xml");
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString data = root.filePath(QStringLiteral("data"));
  const QString home = root.filePath(QStringLiteral("home"));
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  for (const QString& folder : {data + "/applications", data + "/mime/packages", home, runtime}) ASSERT_TRUE(QDir().mkpath(folder));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QFile::copy(desktopEntry, data + "/applications/lab.kadrill.KadrillLab.desktop"));
  ASSERT_TRUE(QFile::copy(mimeInfo, data + "/mime/packages/lab.kadrill.KadrillLab.xml"));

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
  environment.insert(QStringLiteral("PATH"),
                     QFileInfo(QStringLiteral(KADRILL_LAB_BINARY)).absolutePath() + ":" + environment.value(QStringLiteral("PATH")));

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

  // The first start imports the file it was given.
  QProcess app;
  app.setProcessEnvironment(environment);
  app.start(QStringLiteral(KADRILL_LAB_BINARY), {atStart});
  ASSERT_TRUE(app.waitForStarted(30'000));
  const QString library = home + "/Documents/" + QString::fromUtf8(LibraryLocation::folderName.data(), LibraryLocation::folderName.size());
  EXPECT_TRUE(QTest::qWaitFor([&] { return fontNamesIn(library).contains(QStringLiteral("Given at start")); }, 60'000))
      << app.readAllStandardError().toStdString();

  // xdg-open starts the application again, which hands the file over and ends.
  ToolRun open = run(QStringLiteral("xdg-open"), {opened}, environment);
  EXPECT_EQ(open.code, 0) << open.out.toStdString() << open.err.toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fontNamesIn(library).contains(QStringLiteral("Traveller")); }, 60'000));
  EXPECT_EQ(app.state(), QProcess::Running);

  app.terminate();
  EXPECT_TRUE(app.waitForFinished(30'000));
}

}  // namespace
}  // namespace kadrill
