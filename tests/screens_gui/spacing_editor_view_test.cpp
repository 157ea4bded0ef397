// The spacing editor as the inspector's spacing tab, on the offscreen platform over a real
// library store: the start glyph, the strip, the steppers and cell spacing writing the stored
// font, the settings surviving a new Settings on the same file, and the kerning row.

#include "screens/spacing/spacing_editor_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "font_detail_test_support.h"
#include "model/character_sections_memo.h"
#include "platform/unicode.h"
#include "screens/kerning/background_making.h"
#include "screens/kerning/editor_widgets.h"
#include "ui/form_kit.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

TEST(SpacingEditorView, StartsOnADrawnGlyphAndWritesTheStore) {
  FontDetailWorld world;
  world.draw("Ano");
  int kerningOpened = 0;
  SpacingEditorView view(world.binding(), SpacingPanelStart{}, world.settings, [&] { ++kerningOpened; });
  view.resize(468, 900);
  view.show();
  EXPECT_EQ(view.model().character(), "n");
  EXPECT_EQ(view.glyphStrip()->chipCount(), 3);
  EXPECT_EQ(view.bearingsSection()->headerLabel()->text(), "Sidebearings n");

  view.glyphStrip()->press("A");
  EXPECT_EQ(view.model().character(), "A");
  view.leftStepper()->incrementButton()->click();
  view.leftStepper()->incrementButton()->click();
  EXPECT_EQ(world.font().leftBearingQuarters.at("A"), 2);
  EXPECT_EQ(world.font().leftBearings().at("A"), 1);
  EXPECT_TRUE(view.resetButton()->isEnabled());
  view.resetButton()->click();
  EXPECT_FALSE(world.font().leftBearingQuarters.contains("A"));
  EXPECT_FALSE(view.resetButton()->isEnabled());

  const Date before = world.font().modifiedAt;
  view.looserButton()->click();
  EXPECT_EQ(world.font().trackingQuarters, 5);
  EXPECT_EQ(view.trackingLabel()->text(), "+1.25 cells");
  // The store stamps the change so that other devices take it.
  EXPECT_GE(world.font().modifiedAt, before);

  EXPECT_TRUE(view.kerningSection()->isHidden());
  world.edit([](PixelFontDocument& font) { font.kerningQuarters["AV"] = -2; });
  view.refresh();
  EXPECT_FALSE(view.kerningSection()->isHidden());
  EXPECT_EQ(view.kerningButton()->findChild<QLabel*>("kerningTitle")->text(), "Show pairs with A");
  view.kerningButton()->click();
  EXPECT_EQ(kerningOpened, 1);
}

TEST(SpacingEditorView, ControlAndWordsSurviveANewSettings) {
  test_support::TemporaryFolder folder;
  const QString file = QString::fromStdString((folder.path() / "settings.ini").string());
  FontDetailWorld world;
  world.draw("nHo");
  {
    Settings settings(std::make_unique<QSettingsStorage>(file));
    SpacingEditorView view(world.binding(), SpacingPanelStart::stored(settings), settings, {});
    view.show();
    view.controlPicker()->segment(2)->click();
    view.wordsField()->setFocus();
    QTest::keyClicks(view.wordsField(), "oh");
    EXPECT_EQ(view.model().testBetweenText(), "HHnHHnHH");
    // The field keeps its visible label while it holds text.
    const QList<QLabel*> labels = view.findChildren<QLabel*>();
    const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel* l) { return l->buddy() == view.wordsField(); });
    ASSERT_NE(label, labels.end());
    EXPECT_EQ((*label)->text(), "Words to test");
    EXPECT_TRUE((*label)->isVisible());
    EXPECT_EQ(view.wordsField()->accessibleName(), "Words to test");
  }
  Settings reopened(std::make_unique<QSettingsStorage>(file));
  const SpacingPanelStart start = SpacingPanelStart::stored(reopened);
  EXPECT_EQ(start.control, "H");
  EXPECT_EQ(start.words, "Hamburgefonts minimumoh");
  SpacingEditorView again(world.binding(), start, reopened, {});
  EXPECT_EQ(again.controlPicker()->currentIndex(), 2);
  EXPECT_EQ(again.wordsField()->text(), "Hamburgefonts minimumoh");
}

TEST(SpacingEditorView, AStoredControlNoSegmentNamesChoosesNoneAndAClickOnAnySegmentStoresIt) {
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontDetailWorld world;
  world.draw("nHox");
  SpacingPanelStart start = SpacingPanelStart::stored(settings);
  start.control = "x";
  SpacingEditorView view(world.binding(), start, settings, {});
  view.resize(468, 900);
  view.show();
  FormSegmentedPicker* picker = view.controlPicker();
  EXPECT_EQ(picker->currentIndex(), -1);
  for (int index = 0; index < 4; ++index) EXPECT_FALSE(picker->segment(index)->isChecked()) << index;
  EXPECT_EQ(view.model().testBetweenText().substr(0, 2), "xx");

  // The first segment, which used to look chosen and swallow the click, takes it.
  QTest::mouseClick(picker->segment(0), Qt::LeftButton, {}, picker->segment(0)->rect().center());
  EXPECT_EQ(view.model().control(), "n");
  EXPECT_EQ(picker->currentIndex(), 0);
  EXPECT_TRUE(picker->segment(0)->isChecked());
  EXPECT_EQ(SpacingPanelStart::stored(settings).control, "n");
}

TEST(SpacingEditorView, MonospacedFontShowsTheNote) {
  FontDetailWorld world;
  world.draw("n");
  world.edit([](PixelFontDocument& font) { font.monospaced = true; });
  SpacingEditorView view(world.binding(), SpacingPanelStart{}, world.settings, {});
  view.show();
  EXPECT_EQ(view.bearingsSection()->headerLabel()->text(), "Sidebearings");
  EXPECT_TRUE(view.leftStepper()->isHidden() || !view.leftStepper()->isVisibleTo(&view));
}

// The strip's chips read the bearings as they are now: a step changes the current chip's label,
// and a wide caption widens every chip alike.
TEST(SpacingEditorView, ChipsFollowTheBearings) {
  FontDetailWorld world;
  world.draw("ABn");
  SpacingEditorView view(world.binding(), SpacingPanelStart{}, world.settings, {});
  view.resize(468, 900);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  ChipStrip* strip = view.glyphStrip();
  const auto label = [strip](int row) { return strip->model()->index(row, 0).data(Qt::AccessibleTextRole).toString().toStdString(); };
  EXPECT_EQ(label(0), "A");
  view.glyphStrip()->press("A");
  const int narrow = strip->chipRect("B").width();
  QTest::mouseClick(view.leftStepper()->incrementButton(), Qt::LeftButton);
  EXPECT_EQ(label(0), SpacingEditorModel::chipAccessibleLabel(world.font(), "A"));
  EXPECT_NE(label(0), "A");
  EXPECT_EQ(label(1), "B");

  world.edit([](PixelFontDocument& font) {
    font.leftBearingQuarters["n"] = -31;
    font.rightBearingQuarters["n"] = -29;
  });
  view.refresh();
  EXPECT_EQ(label(2), SpacingEditorModel::chipAccessibleLabel(world.font(), "n"));
  const int wide = strip->chipRect("B").width();
  EXPECT_GT(wide, narrow);
  EXPECT_EQ(strip->chipRect("n").width(), wide);
}

// A font of many glyphs and pairs: at the first opening the strip's characters and the counts of
// the pairs are made in the background, the strip showing no chips and the kerning row hidden
// until they come. They are kept: a change that leaves the kerning alone, and another opening,
// show the count at once. A view closed before they come is not told.
TEST(SpacingEditorView, ALargeFontsStripAndPairCountComeFromTheBackground) {
  FontDetailWorld world;
  std::vector<std::string> characters;
  for (char32_t scalar = 0x6000; scalar < 0x6000 + drawnInBackgroundFrom; ++scalar) characters.push_back(Unicode::fromScalar(scalar));
  // 250 left sides by 200 right sides; the first character is on both.
  ASSERT_EQ(250u * 200u, KerningPairCounts::inBackgroundFrom);
  // The process keeps the sections of a set of glyphs it has seen: the last glyph is one of each
  // run's own, so that a repeated run meets a font no screen has made them for.
  static char32_t run = 0;
  characters.back() = Unicode::fromScalar(0xE000 + run++);
  world.edit([&characters](PixelFontDocument& font) {
    const PixelGrid grid = FontDetailWorld::inked(font);
    for (const std::string& character : characters) font.glyphs[character] = grid;
    for (std::size_t left = 0; left < 250; ++left)
      for (std::size_t right = 0; right < 200; ++right) font.kerningQuarters.emplace(characters[left] + characters[right], 1);
  });
  const auto runBackground = [&world] {
    while (world.scheduler.runNextBackgroundJob()) world.scheduler.advance(0);
  };
  runBackground();
  {
    auto closed = std::make_unique<SpacingEditorView>(
        world.binding(), SpacingPanelStart{}, world.settings, [] {}, &world.scheduler);
    closed->show();
  }
  SpacingEditorView view(
      world.binding(), SpacingPanelStart{}, world.settings, [] {}, &world.scheduler);
  view.resize(468, 900);
  view.show();
  EXPECT_EQ(view.glyphStrip()->chipCount(), 0);
  EXPECT_TRUE(view.kerningSection()->isHidden());
  EXPECT_GT(world.scheduler.waitingBackgroundJobs(), 0u);

  runBackground();
  const auto drawn = CharacterSections::drawnAtHand(world.font());
  ASSERT_NE(drawn, nullptr);
  EXPECT_EQ(drawn->front(), characters.front());
  EXPECT_EQ(view.glyphStrip()->chipCount(), static_cast<int>(drawnInBackgroundFrom));
  // "n" is not drawn: the first drawn character takes its place.
  EXPECT_EQ(view.model().character(), characters.front());
  EXPECT_EQ(view.glyphStrip()->current(), characters.front());
  EXPECT_FALSE(view.kerningSection()->isHidden());
  const auto count = [&view] { return view.kerningButton()->findChild<QLabel*>(QStringLiteral("kerningCount"))->text(); };
  EXPECT_EQ(count(), "449");  // 200 on the left, 250 on the right, itself once

  // Looser leaves the kerning alone: the count stays without another counting.
  view.looserButton()->click();
  EXPECT_FALSE(view.kerningSection()->isHidden());
  EXPECT_EQ(count(), "449");
  // A glyph of the strip: its count from the same counts.
  view.glyphStrip()->press(characters.at(220));
  EXPECT_EQ(count(), "200");

  SpacingEditorView again(
      world.binding(), SpacingPanelStart{}, world.settings, [] {}, &world.scheduler);
  again.show();
  EXPECT_EQ(again.glyphStrip()->chipCount(), static_cast<int>(drawnInBackgroundFrom));
  EXPECT_FALSE(again.kerningSection()->isHidden());
}

}  // namespace
