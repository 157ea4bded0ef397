// The kerning group sheet on the offscreen platform over a real library store: the name is
// renamed once when editing ends (not on every keystroke), the side moves members between
// groups, chips toggle membership, and "Delete group" drops its class pairs and closes.

#include "screens/kerning/kerning_group_sheet.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "font_detail_test_support.h"
#include "screens/kerning/editor_widgets.h"
#include "ui/form_kit.h"
#include "ui/studio_colors.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

struct GroupWorld : FontDetailWorld {
  Uuid ab;
  Uuid edited;
  GroupWorld() {
    draw("AOQV");
    edit([&](PixelFontDocument& font) {
      font.kerningGroups.push_back({.id = Uuid::random(), .name = "ab", .members = "O", .side = KerningSide::left});
      font.kerningGroups.push_back({.id = Uuid::random(), .name = "round", .members = "Q", .side = KerningSide::both});
      font.kerningClassPairs.push_back({"@round", "V", 3});
      font.kerningQuarters["AV"] = -2;
      ab = font.kerningGroups[0].id;
      edited = font.kerningGroups[1].id;
    });
  }
  KerningGroup stored(const Uuid& id) {
    for (const auto& group : font().kerningGroups)
      if (group.id == id) return group;
    return {};
  }
};

TEST(KerningGroupSheet, RenamesOnceWhenEditingEnds) {
  GroupWorld world;
  int dismissed = 0;
  KerningGroupSheet sheet(world.binding(), world.edited, [&] { ++dismissed; });
  sheet.show();
  EXPECT_EQ(sheet.titleLabel()->text(), "@round");
  sheet.nameField()->setFocus();
  sheet.nameField()->clear();
  QTest::keyClicks(sheet.nameField(), "abc");
  // Nothing is renamed while typing, and the field keeps the user's text.
  EXPECT_EQ(world.stored(world.edited).name, "round");
  EXPECT_EQ(sheet.nameField()->text(), "abc");
  QTest::keyClick(sheet.nameField(), Qt::Key_Return);
  EXPECT_EQ(world.stored(world.edited).name, "abc");
  EXPECT_EQ(world.font().kerningClassPairs[0].left, "@abc");
  EXPECT_EQ(world.font().kerningClassPairs[0].quarters, 3);

  sheet.nameField()->setText("a b@");
  QTest::keyClick(sheet.nameField(), Qt::Key_Return);
  EXPECT_EQ(world.stored(world.edited).name, "ab2");
  EXPECT_EQ(sheet.nameField()->text(), "ab2");

  sheet.nameField()->clear();
  sheet.doneButton()->click();
  EXPECT_EQ(world.stored(world.edited).name, "group");
  EXPECT_EQ(dismissed, 1);
}

TEST(KerningGroupSheet, SideAndMembers) {
  GroupWorld world;
  KerningGroupSheet sheet(world.binding(), world.edited, {});
  sheet.show();
  EXPECT_EQ(sheet.memberGrid()->chipCount(), 4);
  EXPECT_EQ(sheet.memberCount()->text(), "1");
  // The count is in the secondary colour, beside the "Members" title.
  EXPECT_EQ(sheet.memberCount()->palette().color(QPalette::WindowText),
            studioForeground(StudioForeground::secondary, sheet.memberCount()->parentWidget()->palette()));

  sheet.memberGrid()->press("O");
  EXPECT_EQ(world.stored(world.edited).members, "QO");
  // A both-sides group takes nothing from a left-side group...
  EXPECT_EQ(world.stored(world.ab).members, "O");
  // ...until it becomes a left-side group itself.
  sheet.sidePicker()->segment(0)->click();
  EXPECT_EQ(world.stored(world.edited).side, KerningSide::left);
  EXPECT_EQ(world.stored(world.ab).members, "");
  EXPECT_EQ(sheet.memberCount()->text(), "2");

  sheet.memberGrid()->press("Q");
  EXPECT_EQ(world.stored(world.edited).members, "O");
}

TEST(KerningGroupSheet, DeleteGroupDropsItsPairsAndCloses) {
  GroupWorld world;
  int dismissed = 0;
  KerningGroupSheet sheet(world.binding(), world.edited, [&] { ++dismissed; });
  sheet.show();
  sheet.deleteButton()->click();
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(world.font().kerningGroups.size(), 1u);
  EXPECT_TRUE(world.font().kerningClassPairs.empty());
  EXPECT_EQ(world.font().kerningQuarters.at("AV"), -2);
  sheet.refresh();
  EXPECT_EQ(sheet.titleLabel()->text(), "Group");
}

}  // namespace
