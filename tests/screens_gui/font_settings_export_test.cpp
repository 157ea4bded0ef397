// Credits typed into the font settings form reach the exported font file: the library file the
// store writes is exported by the command-line tool and read back by fontconfig and fontTools.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "font_detail_test_support.h"
#include "library/font_store.h"
#include "outside_checks.h"
#include "screens/font_settings/font_settings_sheet.h"

namespace kadrill {
namespace {

// Returns the first .json file in the store's directory that is not the store's reserved file.
// Directory iteration has no fixed order, so the result is only certain while the store holds a
// single font. With no match the path is empty, which the caller must check before using it.
std::filesystem::path libraryFile(const FontStore& store) {
  for (const auto& entry : std::filesystem::directory_iterator(store.directory()))
    if (entry.path().extension() == ".json" && entry.path().filename() != FontStore::reservedFileName) return entry.path();
  return {};
}

using test_support::runProgram;

TEST(FontSettingsExport, NameAndDesignerTypedInTheFormReachTheExportedFile) {
  test_support::FontDetailWorld world;
  world.draw("ABC");
  FontSettingsSheet sheet(world.binding(), false);
  sheet.show();
  auto* name = qobject_cast<QLineEdit*>(sheet.control(QStringLiteral("name")));
  auto* designer = qobject_cast<QLineEdit*>(sheet.control(QStringLiteral("designer")));
  ASSERT_TRUE(name && designer);
  // Selecting everything first makes the typed text replace a name already in the field; otherwise
  // it would be added to it and the exact family comparison below would fail.
  name->selectAll();
  QTest::keyClicks(name, "Probe Sans");
  QTest::keyClicks(designer, "Ada Pixel");
  // The export runs in another process that reads the file from disk, so the pending save has to
  // be written first.
  world.store->flushPendingSaves();

  const std::filesystem::path document = libraryFile(*world.store);
  ASSERT_FALSE(document.empty());
  const std::filesystem::path font = world.folder.path() / "probe.ttf";
  runProgram(QStringLiteral(KADRILL_BINARY_DIR "/src/tool/kadrill"),
             {QStringLiteral("export"), QString::fromStdString(document.string()), QStringLiteral("--format"), QStringLiteral("ttf"),
              QStringLiteral("--out"), QString::fromStdString(font.string())});
  // The format ends the family with a newline, which trimmed() removes before the exact
  // comparison.
  EXPECT_EQ(runProgram(QStringLiteral("fc-scan"),
                       {QStringLiteral("--format"), QStringLiteral("%{family}\n"), QString::fromStdString(font.string())})
                .trimmed(),
            QStringLiteral("Probe Sans"));
  // Dumps the name table alone as XML to standard output. The designer is one record among others
  // there, so the check looks for the text anywhere in the dump.
  const QString names =
      runProgram(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-m"), QStringLiteral("fontTools.ttx"), QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("name"),
                  QStringLiteral("-o"), QStringLiteral("-"), QString::fromStdString(font.string())});
  EXPECT_TRUE(names.contains(QStringLiteral("Ada Pixel"))) << names.toStdString();
}

}  // namespace
}  // namespace kadrill
