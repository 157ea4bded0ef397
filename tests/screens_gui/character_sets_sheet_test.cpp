// The character sets sheet on a real library store: its rows, the count that follows each
// switch (also when a drawn glyph moves to the custom section), what a switch writes and what it
// leaves alone, and the frame.

#include "screens/character_sets/character_sets_sheet.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "font_detail_test_support.h"
#include "screens/character_sets/character_sets_model.h"

using namespace kadrill;
using namespace kadrill::test_support;
namespace cs = kadrill::character_sets;

namespace {

// A click flips the toggle, so it turns a set on or off depending on its present state. It goes
// through the sheet's own checkbox, unlike cs::setEnabled, which names the state wanted.
void click(CharacterSetsSheet& sheet, CharacterSetGroup group) { QTest::mouseClick(sheet.toggle(group), Qt::LeftButton); }

}  // namespace

TEST(CharacterSetsSheetView, RowsShowEachSetsTitleSizeAndFirstCharacters) {
  FontDetailWorld world;
  struct Expected {
    CharacterSetGroup group;
    const char* title;
    std::int64_t count;
    const char* preview;
  };
  // The array order is the order the rows must come in, since the loop compares both by index.
  // Each preview holds twelve characters, whatever the size of its set.
  const Expected expected[] = {
      {CharacterSetGroup::greek, "Greek", 49, "ΑΒΓΔΕΖΗΘΙΚΛΜ"},
      {CharacterSetGroup::cyrillic, "Cyrillic", 66, "АБВГДЕЁЖЗИЙК"},
      {CharacterSetGroup::latinAccents, "Latin accents", 51, "ÀÁÂÃÅÆÇÈÉÊËÌ"},
      {CharacterSetGroup::symbols, "Currency & math", 33, "€£¥¢₽§°±×÷≈≠"},
  };
  const std::vector<cs::SetRow> rows = cs::rows(world.font());
  // The loop below runs over the rows and indexes the expected list, so a different length has to
  // stop the test before it reads past the end.
  ASSERT_EQ(rows.size(), std::size(expected));
  CharacterSetsSheet sheet(world.binding());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(expected[i].title);
    EXPECT_EQ(rows[i].group, expected[i].group);
    EXPECT_EQ(rows[i].title, expected[i].title);
    EXPECT_EQ(rows[i].count, expected[i].count);
    EXPECT_EQ(rows[i].preview, expected[i].preview);
    EXPECT_FALSE(rows[i].enabled);
    // The row on screen says the same.
    QWidget* row = sheet.toggle(expected[i].group)->parentWidget();
    // The labels are looked up by object name under the toggle's parent widget. Renaming them or
    // nesting the toggle deeper makes findChild return null, and this line would crash.
    EXPECT_EQ(row->findChild<QLabel*>("count")->text(), QString::number(expected[i].count));
    EXPECT_EQ(row->findChild<QLabel*>("preview")->text(), QString::fromUtf8(expected[i].preview));
    EXPECT_EQ(row->findChild<QLabel*>("description")->text(), QString::fromUtf8(cs::setDescription(expected[i].group).data()));
  }
  EXPECT_EQ(cs::setDescription(CharacterSetGroup::greek), "Α–Ω, α–ω including the final sigma ς.");
}

TEST(CharacterSetsSheetView, TheCountFollowsEverySwitch) {
  struct Case {
    const char* name;
    std::vector<CharacterSetGroup> switchOn;
    std::vector<CharacterSetGroup> switchOff;
    const char* drawnBefore;  // upright glyphs stored before the switches
    std::int64_t total;
  };
  // With nothing on, 93 characters count. Greek adds 49 to make 142, and all four sets add 49 + 66
  // + 51 + 33 to make 292. With Greek off again, a drawn Omega still counts by itself, 93 + 1 =
  // 94, while a drawn A is already among the 93 and adds nothing.
  const Case cases[] = {
      {"nothing on", {}, {}, "", 93},
      {"Greek on", {CharacterSetGroup::greek}, {}, "", 142},
      {"all four on",
       {CharacterSetGroup::greek, CharacterSetGroup::cyrillic, CharacterSetGroup::latinAccents, CharacterSetGroup::symbols},
       {},
       "",
       292},
      {"Greek off with a drawn Omega", {CharacterSetGroup::greek}, {CharacterSetGroup::greek}, "Ω", 94},
      {"Latin accents off with a drawn basic letter", {CharacterSetGroup::latinAccents}, {CharacterSetGroup::latinAccents}, "A", 93},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own world, so glyphs and switches of one case can't change the totals of
    // the next.
    FontDetailWorld world;
    world.draw(c.drawnBefore);
    CharacterSetsSheet sheet(world.binding());
    sheet.show();
    for (CharacterSetGroup group : c.switchOn) click(sheet, group);
    // These clicks turn sets off only because the loop above has turned the same sets on.
    for (CharacterSetGroup group : c.switchOff) click(sheet, group);
    EXPECT_EQ(cs::totalCharacters(world.font()), c.total);
    EXPECT_EQ(sheet.totalLabel()->text(), QString::number(c.total));
    for (const cs::SetRow& row : cs::rows(world.font())) EXPECT_EQ(sheet.toggle(row.group)->isChecked(), row.enabled);
  }
}

TEST(CharacterSetsSheetView, ASwitchWritesOnlyTheSetListDatedByTheStoreAndARepeatedOneIsDropped) {
  FontDetailWorld world;
  world.draw("AB");
  // Drawing may leave a save waiting. Flushing it first lets the later pending-save check speak
  // for the switch alone.
  world.store->flushPendingSaves();
  // The clock reads this variable by reference, so adding to it moves the store's time without
  // waiting.
  double now = 1.8e9;
  ScopedClock clock([&] { return Date{now}; });
  const PixelFontDocument before = world.font();
  CharacterSetsSheet sheet(world.binding());
  sheet.show();

  now += 5;
  click(sheet, CharacterSetGroup::cyrillic);
  PixelFontDocument after = world.font();
  EXPECT_EQ(after.enabledCharacterSets, TextSet{"cyrillic"});
  EXPECT_EQ(after.modifiedAt, Date{now}) << "a changed set list reaches the other devices";
  // Exactly one step: a single switch counts as a single edit.
  EXPECT_EQ(after.revision, before.revision + 1);
  // The three fields that may differ are put back to their old values, so comparing the whole
  // documents covers everything else, glyphs included.
  after.enabledCharacterSets = before.enabledCharacterSets;
  after.modifiedAt = before.modifiedAt;
  after.revision = before.revision;
  EXPECT_EQ(after, before) << "nothing else changes; no glyph is made or deleted";
  EXPECT_TRUE(world.store->hasPendingSave(world.id));

  // Asking for the state the font already has changes nothing and saves nothing.
  world.store->flushPendingSaves();
  // The clock moves on so that an unwanted write would show in the date: it must stay at 1.8e9 +
  // 5, which is now - 5, and not become 1.8e9 + 10.
  now += 5;
  // The model is called directly because a click can't ask for the state a set already has.
  cs::setEnabled(world.binding(), CharacterSetGroup::cyrillic, true);
  cs::setEnabled(world.binding(), CharacterSetGroup::greek, false);
  EXPECT_FALSE(world.store->hasPendingSave(world.id));
  EXPECT_EQ(world.font().modifiedAt, Date{now - 5});

  // On and off again: the list as it was, each name once.
  click(sheet, CharacterSetGroup::greek);
  click(sheet, CharacterSetGroup::greek);
  EXPECT_EQ(world.font().enabledCharacterSets, TextSet{"cyrillic"});
}

TEST(CharacterSetsSheetView, TheSheetIsFixedInSizeAndDoneOnlyCloses) {
  FontDetailWorld world;
  // Without this flush, a save left from building the world could fail the check after Done.
  world.store->flushPendingSaves();
  int dismissed = 0;
  CharacterSetsSheet sheet(world.binding(), [&] { ++dismissed; });
  sheet.show();
  EXPECT_EQ(sheet.size(), QSize(460, 520));
  // Equal limits mean that the window can't be resized.
  EXPECT_EQ(sheet.minimumSize(), sheet.maximumSize());
  EXPECT_EQ(sheet.titleLabel()->text(), "Character sets");
  ASSERT_NE(sheet.doneButton(), nullptr);
  QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(world.store->hasPendingSave(world.id));

  // A change made elsewhere shows once the sheet is told.
  world.edit([](PixelFontDocument& font) { font.enabledCharacterSets.insert("symbols"); });
  sheet.documentChanged();
  EXPECT_TRUE(sheet.toggle(CharacterSetGroup::symbols)->isChecked());
  // The 93 basic characters and the 33 symbols.
  EXPECT_EQ(sheet.totalLabel()->text(), "126");
}
