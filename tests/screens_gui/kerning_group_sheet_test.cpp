// The kerning group sheet on the offscreen platform over a real library store: the name is
// renamed once when editing ends (not on every keystroke), the side moves members between
// groups, chips toggle membership, and "Delete group" drops its class pairs and closes.

#include "screens/kerning/kerning_group_sheet.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <functional>
#include <optional>
#include <vector>

#include "font_detail_test_support.h"
#include "screens/kerning/editor_widgets.h"
#include "ui/form_kit.h"
#include "ui/key_text.h"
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

// Clicks the chip of the character where it shows.
void clickChip(ChipStrip* strip, const std::string& character) {
  const QRect chip = strip->chipRect(character);
  ASSERT_TRUE(chip.isValid()) << character;
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, chip.center());
}

// A side or a member that would leave a kerning pair doing nothing is not taken, and the sheet
// says why under the members; a member taken from another group is named there.
TEST(KerningGroupSheet, AChangeThatWouldStrandAPairIsRefusedAndSaysWhy) {
  GroupWorld world;
  world.edit([](PixelFontDocument& font) { font.kerningClassPairs.push_back({"@ab", "V", 1}); });
  KerningGroupSheet sheet(world.binding(), world.edited, {});
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  QLabel* note = sheet.memberNote();
  EXPECT_FALSE(note->isVisible());
  const auto stored = [&] { return std::pair{world.stored(world.edited), world.stored(world.ab)}; };

  struct Step {
    const char* what;
    std::function<void()> act;
    std::string round, ab;  // the members after it
    KerningSide side;       // @round's after it
    QString note;
  };
  const QString notChanged =
      QStringLiteral("Not changed: \u201C%1\u201D uses a group, and %2, so it would do nothing. Remove that pair first.");
  const Step steps[] = {
      {"its last member", [&] { clickChip(sheet.memberGrid(), "Q"); }, "Q", "O", KerningSide::both,
       notChanged.arg("@round V", "@round would have no members")},
      {"the right side, with a pair that has it on the left", [&] { QTest::mouseClick(sheet.sidePicker()->segment(1), Qt::LeftButton); },
       "Q", "O", KerningSide::both, notChanged.arg("@round V", "@round would not be kept for the left side")},
      {"the left side", [&] { QTest::mouseClick(sheet.sidePicker()->segment(0), Qt::LeftButton); }, "Q", "O", KerningSide::left, ""},
      {"the last member of a used group", [&] { clickChip(sheet.memberGrid(), "O"); }, "Q", "O", KerningSide::left,
       notChanged.arg("@ab V", "@ab would have no members")},
      {"a member of a group no pair uses",
       [&] {
         world.edit([](PixelFontDocument& font) { std::erase(font.kerningClassPairs, KerningClassPair{"@ab", "V", 1}); });
         clickChip(sheet.memberGrid(), "O");
       },
       "QO", "", KerningSide::left, QStringLiteral("Took O from @ab.")},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    const auto [round, ab] = stored();
    EXPECT_EQ(round.members, step.round);
    EXPECT_EQ(ab.members, step.ab);
    EXPECT_EQ(round.side, step.side);
    EXPECT_EQ(sheet.sidePicker()->currentIndex(),
              static_cast<int>(std::find(allKerningSides.begin(), allKerningSides.end(), step.side) - allKerningSides.begin()));
    EXPECT_EQ(note->text(), step.note);
    EXPECT_EQ(note->isVisible(), !step.note.isEmpty());
  }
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

// The chip's rounded box sits in the middle of its cell, ChipStrip::chipSide wide, 3 below the top.
QRect chipBox(const QRect& cell) {
  return {cell.center().x() - ChipStrip::chipSide / 2, cell.top() + 3, ChipStrip::chipSide, ChipStrip::chipSide};
}

// The box's two outermost columns on each side, over its middle half: the chip's fill, unless
// a text wider than the box runs into them.
std::vector<QRgb> edgesOfTheBox(const QImage& image, const QRect& cell) {
  const QRect box = chipBox(cell);
  std::vector<QRgb> pixels;
  for (int y = box.top() + box.height() / 4; y <= box.bottom() - box.height() / 4; ++y)
    for (const int x : {box.left(), box.left() + 1, box.right() - 1, box.right()}) pixels.push_back(image.pixel(x, y));
  return pixels;
}

// Whether a tooltip shows after the strip is asked for one over the chip, as the pointer resting
// there asks; the tooltip's text.
std::optional<QString> tooltipOver(ChipStrip* strip, const QRect& cell) {
  // Shown at once, not faded in.
  QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
  QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "an earlier tooltip stays";
  const QPoint at = cell.center();
  QHelpEvent help(QEvent::ToolTip, at, strip->viewport()->mapToGlobal(at));
  QApplication::sendEvent(strip->viewport(), &help);
  if (!QToolTip::isVisible()) return std::nullopt;
  return QToolTip::text();
}

QString accessibleNameOfChip(ChipStrip* strip, int row) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(strip);
  if (list == nullptr || list->tableInterface() == nullptr) return {};
  QAccessibleInterface* cell = list->tableInterface()->cellAt(row, 0);
  return cell ? cell->text(QAccessible::Name) : QString();
}

// A key that reads as several code points ("U+1F469U+200D…", an emoji joined by zero-width
// joiners) is too wide for its chip even in the chip's smallest type: the chip shows it cut with
// "…" clear of its box's edges, and hands it whole to its tooltip and to assistive technology. Keys that
// fit ("A", and "U+0001" in smaller type) draw as before and have no tooltip.
TEST(KerningGroupSheet, AKeyTooLongForItsChipIsCutInsideItWithTheWholeKeyInItsTooltipAndName) {
  GroupWorld world;
  const std::string family = "\U0001F469\u200D\U0001F469\u200D\U0001F467";
  world.draw(family + "\x01");
  KerningGroupSheet sheet(world.binding(), world.edited, {});
  sheet.resize(460, 620);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  QApplication::processEvents();
  ChipStrip* strip = sheet.memberGrid();
  ASSERT_EQ(strip->chipCount(), 6);
  const QImage shown = strip->viewport()->grab().toImage();

  struct Key {
    std::string key;
    bool cut;
  };
  const std::vector<Key> keys = {{"A", false}, {"\x01", false}, {family, true}};
  const QRect plainCell = strip->chipRect("A");
  ASSERT_TRUE(plainCell.isValid());
  for (const Key& key : keys) {
    const QString whole = keyText(key.key);
    SCOPED_TRACE(whole.toStdString());
    const QRect cell = strip->chipRect(key.key);
    ASSERT_TRUE(cell.isValid());
    ASSERT_TRUE(strip->viewport()->rect().contains(cell));
    // Its text stays off the box's edges: there the chip looks as the plain key's does.
    EXPECT_EQ(edgesOfTheBox(shown, cell), edgesOfTheBox(shown, plainCell));
    const std::optional<QString> tip = tooltipOver(strip, cell);
    if (key.cut) {
      ASSERT_TRUE(tip.has_value()) << "a cut key shows no tooltip";
      EXPECT_EQ(*tip, whole);
    } else {
      EXPECT_FALSE(tip.has_value()) << tip.value_or(QString()).toStdString();
    }
    int row = -1;
    for (int r = 0; r < strip->chipCount(); ++r)
      if (strip->chipRect(key.key) == strip->visualRect(strip->model()->index(r, 0))) row = r;
    EXPECT_EQ(accessibleNameOfChip(strip, row), whole);
  }
  EXPECT_TRUE(keyText(family).startsWith(QStringLiteral("U+1F469U+200D")));
}

}  // namespace
