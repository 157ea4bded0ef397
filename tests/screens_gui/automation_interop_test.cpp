// The automation screen checked from outside: letters it derives in a starter font made by the
// command-line tool reach the exported font's character map (read by fontTools), and an undo on
// one device wins over the action's result on another device on the same sync folder.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <filesystem>
#include <set>

#include "../library/test_support.h"
#include "outside_checks.h"
#include "platform/unicode.h"
#include "screens/automation/automation_sheet.h"

namespace kadrill {
namespace {

namespace fsys = std::filesystem;

using test_support::runProgram;
using test_support::SyncDevice;

// The build directory is compiled in through KADRILL_BINARY_DIR, so the tests run the tool of this
// very build and not one installed on the machine.
QString tool() { return QStringLiteral(KADRILL_BINARY_DIR "/src/tool/kadrill"); }
QString path(const fsys::path& file) { return QString::fromStdString(file.string()); }

// The code points of the font's Unicode character map.
std::set<char32_t> cmapCodes(const fsys::path& font) {
  // The options limit the dump to the cmap table and send its XML to standard output, which is the
  // text searched below.
  const QString ttx = runProgram(QStringLiteral("/usr/bin/python3"),
                                 {QStringLiteral("-m"), QStringLiteral("fontTools.ttx"), QStringLiteral("-q"), QStringLiteral("-t"),
                                  QStringLiteral("cmap"), QStringLiteral("-o"), QStringLiteral("-"), path(font)});
  // A font may list the same code point in several cmap subtables; the set keeps it once.
  std::set<char32_t> codes;
  static const QRegularExpression map(QStringLiteral("<map code=\"0x([0-9a-fA-F]+)\""));
  // The capture holds the digits without their 0x, so the base is given: "c4" becomes 0xC4, which
  // is Ä.
  for (auto match = map.globalMatch(ttx); match.hasNext();) codes.insert(match.next().captured(1).toUInt(nullptr, 16));
  return codes;
}

TEST(AutomationInterop, DerivedAccentedLettersOfAStarterFontReachTheExportedCharacterMap) {
  test_support::TemporaryFolder folder;
  const fsys::path library = folder.path() / "library";
  fsys::create_directories(library);
  runProgram(tool(), {QStringLiteral("new"), path(library / "starter.json"), QStringLiteral("--name"), QStringLiteral("Starter"),
                      QStringLiteral("--starter")});
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontStore store(library, false, scheduler, settings);
  ASSERT_EQ(store.fonts().size(), 1u);
  const PixelFontDocument starter = store.fonts().front();

  // The letters a derivation of this font makes, to hold the report and the file against.
  PixelFontDocument expected = starter;
  // The derivation changes the document it is given, so it runs on a copy. Passing false matches
  // the screen's overwrite switch, which is off at the start.
  const FontAutomation::AccentReport letters =
      FontAutomation::deriveAccents(expected, {FontAutomation::allAccents.begin(), FontAutomation::allAccents.end()}, false);
  // With an empty list the loop at the end would check nothing and still pass.
  ASSERT_GE(letters.derived.size(), 30u) << "a starter font has the base letters of most accents";

  AutomationSheet sheet(store.binding(starter.id), true);
  sheet.show();
  QTest::mouseClick(sheet.deriveAccentsButton(), Qt::LeftButton);
  const std::string report = sheet.controller().lastAction().value_or("");
  // rfind with position 0 matches only at the very start, so the count has to open the report.
  ASSERT_EQ(report.rfind(std::to_string(letters.derived.size()) + " derived", 0), 0u) << report;
  // The export runs in another process and sees only what is on disk, so the derived letters have
  // to be written first.
  store.flushPendingSaves();

  const fsys::path font = folder.path() / "starter.ttf";
  // The store's file is looked up by the font's id, not under the starter.json name given to the
  // tool above.
  runProgram(tool(), {QStringLiteral("export"), path(library / (starter.id.string() + ".json")), QStringLiteral("--format"),
                      QStringLiteral("ttf"), QStringLiteral("--out"), path(font)});
  const std::set<char32_t> codes = cmapCodes(font);
  for (const std::string& letter : letters.derived) {
    const std::vector<char32_t> scalars = Unicode::scalars(letter);
    // A character map is keyed by single code points. A letter spelled as base plus combining mark
    // would give two scalars and could not be looked up.
    ASSERT_EQ(scalars.size(), 1u) << letter;
    EXPECT_TRUE(codes.contains(scalars.front())) << letter << " is missing from the character map";
  }
}

TEST(AutomationInterop, AnUndoOnOneDeviceReachesTheOtherThatHadTheActionsResult) {
  test_support::TwoDevices devices;
  SyncDevice& a = devices.a;
  SyncDevice& b = devices.b;

  PixelFontDocument created = a.store->createFont("Alpha", 8, 11, 2);
  PixelGrid stem(8, 11);
  // A stem one pixel wide in column 3, from row 2 to row 8, which leaves free space on every side
  // for the action to change.
  for (std::int64_t y = 2; y < 9; ++y) stem.setInk(true, 3, y);
  created.setGlyph(stem, "l");
  a.store->update(created);
  devices.settle();
  devices.refresh(b);
  ASSERT_EQ(b.store->fontWithID(created.id)->glyph("l"), stem);

  AutomationSheet sheet(a.store->binding(created.id), true);
  sheet.show();
  // Time moves on before each change, so the drawing, the action and the undo get dates in that
  // order.
  devices.now += 10;
  QTest::mouseClick(sheet.actionButton(GlyphAction::embolden), Qt::LeftButton);
  devices.settle();
  devices.refresh(b);
  // Without this check the final comparison could pass on a device that never received the action
  // and still had the first stem.
  ASSERT_NE(b.store->fontWithID(created.id)->glyph("l"), stem) << "the other device has the action's result";

  devices.now += 10;
  QTest::mouseClick(sheet.undoButton(), Qt::LeftButton);
  devices.settle();
  devices.refresh(b);
  // The first device reads the folder again after the second, so a return of the emboldened glyph
  // would show here too.
  devices.refresh(a);
  EXPECT_EQ(b.store->fontWithID(created.id)->glyph("l"), stem);
  EXPECT_EQ(a.store->fontWithID(created.id)->glyph("l"), stem);
}

}  // namespace
}  // namespace kadrill
