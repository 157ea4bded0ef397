// The editors' chip strip on the offscreen platform: the current chip placed in the centre when
// the strip shows and glided there when it changes, a pressed chip drawn smaller, and a click
// picking the chip the screen shows under the pointer.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/unicode.h"
#include "screens/kerning/editor_widgets.h"
#include "support/accessibility_events.h"
#include "support/wheel_notch.h"
#include "ui/studio_colors.h"

using namespace kadrill;

namespace {

// Turns the system's animations on or off for one test.
class Effects {
 public:
  explicit Effects(bool on) : before_(QApplication::isEffectEnabled(Qt::UI_General)) { QApplication::setEffectEnabled(Qt::UI_General, on); }
  ~Effects() { QApplication::setEffectEnabled(Qt::UI_General, before_); }
  void set(bool on) { QApplication::setEffectEnabled(Qt::UI_General, on); }

 private:
  bool before_;
};

std::vector<ChipStrip::Chip> chipsOf(const std::string& characters) {
  std::vector<ChipStrip::Chip> chips;
  for (char c : characters) chips.push_back({std::string(1, c), {}, {}});
  return chips;
}

const std::string sixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";

bool centred(const ChipStrip& strip, const std::string& character) {
  const QRect chip = strip.chipRect(character);
  return chip.isValid() && std::abs(chip.center().x() - strip.viewport()->width() / 2) <= 1;
}

TEST(ChipStripTest, PlacesTheCurrentChipAtOnceWhenShownThenGlidesToTheNext) {
  Effects effects(true);
  ChipStrip strip(44, false);
  strip.resize(220, 44);
  strip.setChips(chipsOf(sixty), "e");
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  QApplication::processEvents();
  EXPECT_TRUE(centred(strip, "e"));
  EXPECT_FALSE(strip.isScrolling());

  // A new current character glides: not there yet, then centred once the animation ends.
  strip.setChips(chipsOf(sixty), "y");
  EXPECT_TRUE(strip.isScrolling());
  EXPECT_FALSE(centred(strip, "y"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !strip.isScrolling(); }, 2000));
  EXPECT_TRUE(centred(strip, "y"));

  // With reduced motion it jumps; a character without a chip moves nothing.
  effects.set(false);
  strip.setChips(chipsOf(sixty), "M");
  EXPECT_FALSE(strip.isScrolling());
  EXPECT_TRUE(centred(strip, "M"));
  const int before = strip.horizontalScrollBar()->value();
  strip.setChips(chipsOf(sixty), " ");
  EXPECT_EQ(strip.horizontalScrollBar()->value(), before);

  // A new set of chips is a new strip: it jumps to the current chip even with animations on.
  effects.set(true);
  strip.setChips(chipsOf(sixty.substr(0, 50)), "m");
  EXPECT_FALSE(strip.isScrolling());
  EXPECT_TRUE(centred(strip, "m"));
}

// A pixel of a chip filled with the accent colour (its edges blend into what lies around).
bool nearAccent(const QColor& pixel, const QColor& accent) {
  return std::abs(pixel.red() - accent.red()) < 40 && std::abs(pixel.green() - accent.green()) < 40 &&
         std::abs(pixel.blue() - accent.blue()) < 40;
}

// The width of the current chip's accent box as drawn: the columns of the chip holding a pixel
// near the accent colour.
int accentWidth(ChipStrip& strip, const std::string& character) {
  const QImage image = strip.viewport()->grab().toImage();
  const QColor accent = studioColor(StudioColor::accent, strip.palette());
  const QRect chip = strip.chipRect(character);
  int width = 0;
  for (int x = chip.left(); x <= chip.right(); ++x) {
    bool accentColumn = false;
    for (int y = chip.top(); y <= chip.bottom() && !accentColumn; ++y) {
      accentColumn = nearAccent(image.pixelColor(x, y), accent);
    }
    width += accentColumn ? 1 : 0;
  }
  return width;
}

TEST(ChipStripTest, APressedChipShrinksAndAClickStillPicksIt) {
  Effects effects(false);
  ChipStrip strip(44, false);
  // The focus ring around the keyboard's chip, in the accent colour too, would widen what is
  // measured: the strip never takes the keyboard here.
  strip.setFocusPolicy(Qt::NoFocus);
  strip.resize(220, 44);
  strip.setChips(chipsOf("ABC"), "B");
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  QApplication::processEvents();
  QSignalSpy picked(&strip, &ChipStrip::chipPressed);
  const QPoint b = strip.chipRect("B").center();
  EXPECT_EQ(accentWidth(strip, "B"), ChipStrip::chipSide);

  QTest::mousePress(strip.viewport(), Qt::LeftButton, {}, b);
  EXPECT_EQ(strip.pressProgress(1), 1.0);
  EXPECT_EQ(strip.pressProgress(0), 0.0);
  const int pressed = accentWidth(strip, "B");
  EXPECT_LT(pressed, ChipStrip::chipSide);
  EXPECT_GE(pressed, ChipStrip::chipSide - 3);  // 96 %
  QTest::mouseRelease(strip.viewport(), Qt::LeftButton, {}, b);
  EXPECT_EQ(strip.pressProgress(1), 0.0);
  EXPECT_EQ(accentWidth(strip, "B"), ChipStrip::chipSide);
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).toString(), "B");

  // Dragged off its chip, a press lets go and picks nothing.
  QTest::mousePress(strip.viewport(), Qt::LeftButton, {}, b);
  QTest::mouseMove(strip.viewport(), strip.chipRect("C").center());
  EXPECT_EQ(strip.pressProgress(1), 0.0);
  QTest::mouseRelease(strip.viewport(), Qt::LeftButton, {}, strip.chipRect("C").center());
  EXPECT_EQ(picked.count(), 1);
}

// A strip of many characters: handing in the same list again keeps every chip and redraws only
// the chips of the old and the new current character; a chip's texts are made when asked for, and
// a new list is a new strip.
TEST(ChipStripTest, TheSameListKeepsItsChipsAndRedrawsOnlyTheCurrentOnes) {
  Effects effects(false);
  ChipStrip strip(60, true);
  strip.resize(300, 60);
  auto characters = std::make_shared<std::vector<std::string>>();
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 5000; ++scalar) characters->push_back(Unicode::fromScalar(scalar));
  int asked = 0;
  const ChipStrip::ChipTexts texts{.caption =
                                       [&asked](const std::string&) {
                                         ++asked;
                                         return std::string("\u00B7");
                                       },
                                   .accessibleLabel = [](const std::string& character) { return character + ", labelled"; }};
  strip.setCharacters(characters, (*characters)[10], texts);
  strip.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
  QApplication::processEvents();
  EXPECT_EQ(strip.chipCount(), 5000);
  EXPECT_LT(asked, 100);  // only the chips drawn
  EXPECT_TRUE(strip.chipRect((*characters)[10]).intersects(strip.viewport()->rect()));
  const QModelIndex chip = strip.model()->index(4000, 0);
  EXPECT_EQ(chip.data(Qt::AccessibleTextRole).toString().toStdString(), (*characters)[4000] + ", labelled");
  EXPECT_EQ(strip.chipRect((*characters)[4000]).width(), strip.chipRect((*characters)[0]).width());

  QSignalSpy resets(strip.model(), &QAbstractItemModel::modelReset);
  QSignalSpy changes(strip.model(), &QAbstractItemModel::dataChanged);
  strip.setCharacters(characters, (*characters)[12], texts);
  EXPECT_EQ(resets.count(), 0);
  ASSERT_EQ(changes.count(), 2);
  for (int change = 0; change < 2; ++change) {
    const auto first = changes.at(change).at(0).value<QModelIndex>();
    const auto last = changes.at(change).at(1).value<QModelIndex>();
    EXPECT_EQ(first, last);
    EXPECT_EQ(first.row(), change == 0 ? 10 : 12);
  }
  EXPECT_EQ(strip.current(), (*characters)[12]);

  // The same characters in a new list: a new strip.
  strip.setCharacters(std::make_shared<std::vector<std::string>>(*characters), (*characters)[12], texts);
  EXPECT_EQ(resets.count(), 1);
  EXPECT_EQ(strip.chipCount(), 5000);
}

// The keys choose as a click does: the arrows move a ring, which assistive technology hears as the
// focused chip, and Space or Return presses the chip under it; the chosen chip reads as selected.
TEST(ChipStripTest, TheKeysMoveARingAndSpaceOrReturnPressesItsChip) {
  Effects effects(false);
  test_support::AccessibilityEvents events;
  ChipStrip strip(44, false);
  strip.setAccessibleName("Left character");
  strip.resize(300, 44);
  strip.setChips(chipsOf(sixty), "e");
  strip.show();
  QApplication::setActiveWindow(&strip);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&strip));
  strip.clearFocus();  // the active window gave it the focus
  QApplication::processEvents();
  const QImage unfocused = strip.grab().toImage();
  QSignalSpy picked(&strip, &ChipStrip::chipPressed);
  events.heard.clear();
  strip.setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  const int e = 30, f = 31;
  EXPECT_EQ(strip.currentIndex().row(), e);  // the ring starts on the chosen chip
  // What has the focus in the end, after the strip itself, is the chip under the ring.
  const auto lastFocus =
      std::find_if(events.heard.rbegin(), events.heard.rend(), [](const auto& heard) { return heard.type == QAccessible::Focus; });
  ASSERT_NE(lastFocus, events.heard.rend());
  EXPECT_EQ(lastFocus->child, e);
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&strip);
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->child(e)->state().selected);
  EXPECT_FALSE(list->child(f)->state().selected);

  events.heard.clear();
  QTest::keyClick(&strip, Qt::Key_Right);
  EXPECT_EQ(strip.currentIndex().row(), f);
  EXPECT_EQ(picked.count(), 0);
  EXPECT_TRUE(events.contains(&strip, QAccessible::Focus, f));
  EXPECT_EQ(list->child(f)->text(QAccessible::Name), "f");

  // The ring is drawn around the chip under it, and only while the strip has the focus.
  const QImage focused = strip.grab().toImage();
  const QRect ringed = strip.chipRect("f").adjusted(-2, -2, 2, 2);
  EXPECT_NE(focused.copy(ringed), unfocused.copy(ringed));

  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) QTest::keyClick(&strip, key);
  ASSERT_EQ(picked.count(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(picked.at(i).at(0).toString(), "f");
  // The editor makes the pressed chip the chosen one: it is selected now, and e no longer.
  events.heard.clear();
  strip.setChips(chipsOf(sixty), "f");
  EXPECT_TRUE(list->child(f)->state().selected);
  EXPECT_FALSE(list->child(e)->state().selected);
  EXPECT_TRUE(events.contains(&strip, QAccessible::SelectionAdd, f));
  EXPECT_TRUE(events.contains(&strip, QAccessible::SelectionRemove, e));

  const QImage chosen = strip.grab().toImage();
  const QRect chosenRing = strip.chipRect("f").adjusted(-2, -2, 2, 2);  // the strip has moved f to its centre
  strip.clearFocus();
  QApplication::processEvents();
  EXPECT_NE(chosen.copy(chosenRing), strip.grab().toImage().copy(chosenRing));
}

// What a wheel scroll shows is what the strip holds: after ten notches the screen shows what a
// fresh paint of the strip shows, so a click picks the chip it sees.
TEST(ChipStripTest, AWheelScrollLeavesNoStaleChips) {
  Effects effects(false);
  QWidget window;
  window.resize(320, 80);
  auto* strip = new ChipStrip(60, true, &window);
  strip->setGeometry(10, 10, 300, 60);
  std::vector<ChipStrip::Chip> chips = chipsOf(sixty);
  for (ChipStrip::Chip& chip : chips) chip.caption = "0 | " + chip.character;
  strip->setChips(chips, "A");
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  const auto onScreen = [&] {
    QApplication::processEvents();
    return window.screen()->grabWindow(window.winId(), 10, 10, 300, 60).toImage();
  };
  for (int notch = 0; notch < 10; ++notch) test_support::wheelNotch(strip->viewport(), -1);
  ASSERT_GT(strip->horizontalScrollBar()->value(), 0);
  const QImage scrolled = onScreen();
  strip->viewport()->repaint();
  EXPECT_EQ(scrolled, onScreen());
}

// Where the screen shows chips in the accent colour inside the strip, in the window's coordinates:
// the box round those pixels, read from the window, not from the strip's own placing of its chips.
QRect accentOnScreen(QWidget& window, const ChipStrip& strip) {
  QApplication::processEvents();
  const QImage image = window.screen()->grabWindow(window.winId()).toImage();
  const double ratio = image.devicePixelRatio();
  const QRect area(strip.viewport()->mapTo(&window, QPoint(0, 0)), strip.viewport()->size());
  const QColor accent = studioColor(StudioColor::accent, strip.palette());
  QRect found;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (nearAccent(image.pixelColor(static_cast<int>(x * ratio), static_cast<int>(y * ratio)), accent))
        found = found.united(QRect(x, y, 1, 1));
    }
  }
  return found;
}

struct PointerCase {
  const char* name;
  bool grid;
  std::string current;  // the chosen chip; none: the keys' ring starts on the first
  char target;          // the one chip in view drawn in the accent colour, which the pointer clicks
  QSize size;
  int notches;      // of the wheel, down, over the strip
  QSize resizedTo;  // afterwards, when not empty
  bool cut;         // the strip's right edge cuts the target's box
};

void PrintTo(const PointerCase& c, std::ostream* out) { *out << c.name; }

class ChipUnderThePointer : public ::testing::TestWithParam<PointerCase> {};

// While another control has the keyboard, the chip the keys' ring stands on (the chosen one, else
// the first) has gone out of view, scrolled off by the wheel or cut off by a narrower strip; or the
// target is cut by the strip's edge. A click where the screen shows the target picks it, and the
// strip stays put under the pointer: neither the focus the click gives nor the press brings a chip
// into view first.
TEST_P(ChipUnderThePointer, PicksTheChipTheScreenShowsThere) {
  const PointerCase& c = GetParam();
  Effects effects(false);
  QWidget window;
  auto* field = new QLineEdit(&window);
  field->setGeometry(10, 10, 100, 24);
  auto* strip = new ChipStrip(c.size.height(), false, &window);
  if (c.grid) strip->makeGrid();
  strip->setGeometry(10, 40, c.size.width(), c.size.height());
  window.resize(c.size.width() + 20, c.size.height() + 50);
  std::vector<ChipStrip::Chip> chips = chipsOf(sixty);
  for (ChipStrip::Chip& chip : chips) chip.highlighted = chip.character == std::string(1, c.target);
  strip->setChips(chips, c.current);
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  for (int notch = 0; notch < c.notches; ++notch) test_support::wheelNotch(strip->viewport(), -1);
  if (!c.resizedTo.isEmpty()) strip->resize(c.resizedTo);
  ASSERT_FALSE(strip->hasFocus());

  // The target alone: one chip's box, whole or cut by the edge.
  const QRect shown = accentOnScreen(window, *strip);
  const int edge = strip->viewport()->mapTo(&window, QPoint(strip->viewport()->width() - 1, 0)).x();
  ASSERT_NEAR(shown.height(), ChipStrip::chipSide, 2);
  if (c.cut) {
    ASSERT_LT(shown.width(), ChipStrip::chipSide - 4);
    ASSERT_EQ(shown.right(), edge);
  } else {
    ASSERT_NEAR(shown.width(), ChipStrip::chipSide, 2);
  }
  QSignalSpy picked(strip, &ChipStrip::chipPressed);
  QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->viewport()->mapFrom(&window, shown.center()));
  ASSERT_EQ(picked.count(), 1);
  EXPECT_EQ(picked.at(0).at(0).toString().toStdString(), std::string(1, c.target));
  EXPECT_TRUE(strip->hasFocus());
  // The chip is still where it was (seen without the ring the keys would draw round it now).
  field->setFocus(Qt::MouseFocusReason);
  EXPECT_EQ(accentOnScreen(window, *strip), shown);
}

INSTANTIATE_TEST_SUITE_P(ScrolledAndResized, ChipUnderThePointer,
                         ::testing::Values(PointerCase{"RowAfterAWheelScroll", false, "e", 'l', QSize(300, 44), 2, QSize(), false},
                                           PointerCase{"RowAfterAResize", false, "e", 'c', QSize(300, 44), 0, QSize(120, 44), false},
                                           PointerCase{"GridRowsBelowAfterAWheelScroll", true, "", 'y', QSize(300, 180), 10, QSize(),
                                                       false},
                                           PointerCase{"RowChipCutByTheEdge", false, "", 'G', QSize(300, 44), 0, QSize(), true}),
                         [](const ::testing::TestParamInfo<PointerCase>& info) { return std::string(info.param.name); });

// The keyboard arriving by Tab brings the ring's chip back into view, wherever the wheel left the
// strip.
TEST(ChipStripTest, TabBringsTheRingsChipIntoView) {
  Effects effects(false);
  QWidget window;
  auto* field = new QLineEdit(&window);
  auto* strip = new ChipStrip(44, false, &window);
  field->setGeometry(10, 10, 100, 24);
  strip->setGeometry(10, 40, 300, 44);
  strip->setChips(chipsOf(sixty), "e");
  window.show();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  field->setFocus(Qt::MouseFocusReason);
  for (int notch = 0; notch < 4; ++notch) test_support::wheelNotch(strip->viewport(), -1);
  ASSERT_FALSE(strip->chipRect("e").intersects(strip->viewport()->rect()));
  QTest::keyClick(field, Qt::Key_Tab);
  ASSERT_TRUE(strip->hasFocus());
  EXPECT_TRUE(strip->viewport()->rect().contains(strip->chipRect("e")));
}

}  // namespace

// Chips stand in one row with the spacing on either side of each (40 wide, 6 apart; captioned
// chips as wide as their widest caption needs), the scroll range ends at the last chip's outer
// spacing, and a point finds the chip under it, none in the gaps.
TEST(ChipStripTest, PlacesTheChipsInOneRowAndFindsThemAgain) {
  struct Case {
    bool captions;
    int chipWidth, stride;
  };
  for (const Case& c : {Case{false, 40, 46}, Case{true, 64, 70}}) {
    SCOPED_TRACE(c.captions ? "captions" : "plain");
    ChipStrip strip(c.captions ? 60 : 44, c.captions);
    strip.resize(300, c.captions ? 60 : 44);
    strip.setChips(chipsOf(sixty), "A");
    if (c.captions) strip.fitCaptions({"1 | 2", "10 | 10 | 10"});
    strip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&strip));
    QApplication::processEvents();
    ASSERT_EQ(strip.chipWidth(), c.chipWidth);
    const QSize chip(c.chipWidth, c.captions ? 56 : 40);
    EXPECT_EQ(strip.chipRect("A"), QRect(QPoint(3, 3), chip));
    EXPECT_EQ(strip.chipRect("B"), QRect(QPoint(3 + c.stride, 3), chip));
    QScrollBar* bar = strip.horizontalScrollBar();
    EXPECT_EQ(bar->maximum(), 60 * c.stride - 300);
    EXPECT_EQ(bar->singleStep(), c.chipWidth + 3);
    EXPECT_EQ(bar->pageStep(), 300);
    bar->setValue(bar->maximum());
    EXPECT_EQ(strip.chipRect("7"), QRect(QPoint(300 - 3 - c.chipWidth, 3), chip));
    bar->setValue(0);
    const QPoint inB = strip.chipRect("B").center();
    EXPECT_EQ(strip.indexAt(inB).data(Qt::AccessibleTextRole).toString(), "B");
    EXPECT_FALSE(strip.indexAt(QPoint(1, 20)).isValid());                    // the spacing before the first
    EXPECT_FALSE(strip.indexAt(QPoint(3 + c.chipWidth + 1, 20)).isValid());  // between the first two
    EXPECT_FALSE(strip.indexAt(QPoint(20, 1)).isValid());                    // above the row
    bar->setValue(bar->maximum());
    EXPECT_EQ(strip.indexAt(QPoint(298, 20)).row(), -1);
    EXPECT_EQ(strip.indexAt(QPoint(290, 20)).row(), 59);

    // The wheel turns the row: a notch down goes three steps along it.
    bar->setValue(0);
    test_support::wheelNotch(strip.viewport(), -1);
    EXPECT_EQ(bar->value(), 3 * bar->singleStep());

    // Keys move the list's cursor along the row, and bring its chip into view.
    bar->setValue(0);
    strip.setFocus();
    strip.setCurrentIndex(strip.model()->index(0, 0));
    QTest::keyClick(&strip, Qt::Key_End);
    EXPECT_EQ(strip.currentIndex().row(), 59);
    EXPECT_EQ(bar->value(), bar->maximum());
    QTest::keyClick(&strip, Qt::Key_Left);
    EXPECT_EQ(strip.currentIndex().row(), 58);
    QTest::keyClick(&strip, Qt::Key_Home);
    EXPECT_EQ(strip.currentIndex().row(), 0);
    EXPECT_EQ(bar->value(), 0);
  }
}
