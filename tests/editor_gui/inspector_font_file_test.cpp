/*
 * Proves that a bearing clicked into the inspector reaches the advance of an exported TrueType
 * font. The path is draw, flush, export and measure, then click, flush, export and measure again.
 * Both external programs read files from disk, so the store has to be flushed before each export.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>
#include <QToolButton>
#include <filesystem>

#include "editor/editor_test_support.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "library/font_store.h"
#include "ui/form_kit.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;

// The font's file in the library folder.
std::filesystem::path libraryFile(const FontStore& store) {
  // Directory order is unspecified, so the answer is definite only while the library holds one
  // font. An empty path means none was found, which the caller asserts against.
  for (const auto& entry : std::filesystem::directory_iterator(store.directory()))
    if (entry.path().extension() == ".json" && entry.path().filename() != FontStore::reservedFileName) return entry.path();
  return {};
}

// The advance of "H" in the TrueType file `kadrill export` makes of the library file, read by fontTools.
int exportedAdvanceOfH(const std::filesystem::path& document, const std::filesystem::path& out) {
  QProcess tool;
  tool.start(QStringLiteral(KADRILL_BINARY_DIR "/src/tool/kadrill"),
             {QStringLiteral("export"), QString::fromStdString(document.string()), QStringLiteral("--format"), QStringLiteral("ttf"),
              QStringLiteral("--out"), QString::fromStdString(out.string())});
  tool.waitForFinished(60000);
  // The -1 returned on failure cannot pass for an advance: the test requires the first measurement
  // to be positive and compares the second with it.
  if (tool.exitCode() != 0) {
    ADD_FAILURE() << tool.readAllStandardError().toStdString();
    return -1;
  }
  QProcess python;
  // 0x48 is the code point of "H", and an hmtx entry is a pair whose first number is the advance.
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-c"),
                QStringLiteral("import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
                               "print(f['hmtx'][f.getBestCmap()[0x48]][0])"),
                QString::fromStdString(out.string())});
  python.waitForFinished(60000);
  if (python.exitCode() != 0) {
    ADD_FAILURE() << python.readAllStandardError().toStdString();
    return -1;
  }
  return python.readAllStandardOutput().trimmed().toInt();
}

TEST(GlyphInspectorFontFile, ABearingSetInThePanelReachesTheExportedAdvance) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"#.#", "#.#", "###", "#.#", "#.#"}), "H"); });
  world.store->flushPendingSaves();
  const std::filesystem::path file = libraryFile(*world.store);
  ASSERT_FALSE(file.empty());
  const int before = exportedAdvanceOfH(file, world.folder.path() / "before.ttf");
  ASSERT_GT(before, 0);

  auto session = world.open("H");
  GlyphInspectorView view(*session);
  // The stepper is looked up for each click, so no pointer is kept across a change of the font.
  for (int step = 0; step < 4; ++step)  // one cell, in quarters
    QTest::mouseClick(view.findChild<FormStepper*>(QStringLiteral("spacing.right"))->incrementButton(), Qt::LeftButton);
  EXPECT_EQ(view.findChild<FormStepper*>(QStringLiteral("spacing.right"))->labelText(), QStringLiteral("1 cell"));
  world.store->flushPendingSaves();
  // Cross-multiplying keeps the comparison in whole numbers: four cells grow to five, so 5 * 4
  // equals 4 * 5 whatever the units per cell.
  const int after = exportedAdvanceOfH(file, world.folder.path() / "after.ttf");
  // Three cells of ink and the font's tracking of one cell: the bearing adds a quarter of that.
  EXPECT_EQ(after * 4, before * 5) << before << " → " << after;
}

}  // namespace
}  // namespace kadrill
