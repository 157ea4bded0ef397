// The kerning editor as the inspector's kerning tab, on the offscreen platform over a real
// library store: adopting drawn sides, the value row and its group note, chips, the Adjust
// choice writing class pairs, new groups, selecting and removing defined pairs.

#include "screens/kerning/kerning_editor_view.h"

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <memory>

#include "font_detail_test_support.h"
#include "model/character_sections_memo.h"
#include "platform/unicode.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/kerning/background_making.h"
#include "screens/kerning/editor_widgets.h"
#include "screens/kerning/kerning_group_sheet.h"
#include "screens/spacing/spacing_editor_view.h"
#include "support/wheel_notch.h"
#include "ui/form_kit.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

// The rows of the defined pairs that exist as widgets and show, top to bottom.
std::vector<QPushButton*> madePairRows(KerningEditorView& view) {
  std::vector<QPushButton*> made;
  for (QPushButton* row : view.pairsList()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (row->isVisibleTo(view.pairsList())) made.push_back(row);
  std::sort(made.begin(), made.end(), [](QPushButton* a, QPushButton* b) { return a->y() < b->y(); });
  return made;
}

// Where a vertical scroll bar draws its handle.
QRect handleOf(QScrollBar* bar) {
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Vertical;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = option.sliderValue = bar->value();
  option.pageStep = bar->pageStep();
  option.singleStep = bar->singleStep();
  return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
}

// 313 defined pairs: the capitals drawn, each kerned before A to L (ZL by +0.75 cells, the others
// by -0.25), and the group pair @round V.
void kernManyPairs(FontDetailWorld& world) {
  world.draw("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  world.edit([](PixelFontDocument& font) {
    for (char left = 'A'; left <= 'Z'; ++left)
      for (char right = 'A'; right <= 'L'; ++right) font.setKerning(left == 'Z' && right == 'L' ? 3 : -1, {&left, 1}, {&right, 1});
    font.kerningGroups.push_back({.id = Uuid::random(), .name = "round", .members = "OQ", .side = KerningSide::both});
    font.kerningClassPairs.push_back({"@round", "V", 2});
  });
}

TEST(KerningEditorView, EditsPairsThroughTheStore) {
  FontDetailWorld world;
  world.draw("AVT");
  KerningEditorView view(world.binding());
  view.resize(468, 1200);
  view.show();
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning AV");
  EXPECT_EQ(view.valueLabel()->text(), "0");
  EXPECT_EQ(view.definedPairsCount()->text(), "");

  view.minusButton()->click();
  view.minusButton()->click();
  EXPECT_EQ(world.font().kerningQuarters.at("AV"), -2);
  EXPECT_EQ(view.valueLabel()->text(), "-0.5");
  EXPECT_EQ(view.slider()->value(), -2);
  view.slider()->setValue(-4);
  EXPECT_EQ(world.font().kerningQuarters.at("AV"), -4);
  EXPECT_EQ(view.definedPairsCount()->text(), "1");

  view.strip(false)->press("T");
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning TV");
  view.plusButton()->click();
  EXPECT_EQ(world.font().kerningQuarters.at("TV"), 1);

  // Removing a row leaves the selection.
  auto* removeAV = view.pairsList()->findChild<QToolButton*>();
  ASSERT_NE(removeAV, nullptr);
  EXPECT_EQ(removeAV->accessibleName(), "Remove kerning for AV");
  removeAV->click();
  EXPECT_FALSE(world.font().kerningQuarters.contains("AV"));
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning TV");
}

// A designer who works by keys kerns as many pairs as she likes: Tab to a side's strip, the arrows
// to a chip, Space or Return to choose it, Tab on to the step buttons and Space.
TEST(KerningEditorView, KernsPairsByKeysAlone) {
  FontDetailWorld world;
  world.draw("AVTo");
  KerningEditorView view(world.binding());
  view.resize(468, 1200);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  const auto press = [](Qt::Key key, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::keyClick(QApplication::focusWidget(), key);
  };
  const auto tabTo = [&](QWidget* widget) {
    for (int i = 0; i < 100 && QApplication::focusWidget() != widget; ++i) press(Qt::Key_Tab);
    return QApplication::focusWidget() == widget;
  };
  // The chips run A, T, V, o; the sides start on A and V.
  ASSERT_TRUE(tabTo(view.strip(false)));
  press(Qt::Key_Right);  // T
  press(Qt::Key_Space);
  ASSERT_TRUE(tabTo(view.strip(true)));
  press(Qt::Key_End);  // o
  press(Qt::Key_Return);
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning To");
  ASSERT_TRUE(tabTo(view.minusButton()));
  press(Qt::Key_Space, 3);

  ASSERT_TRUE(tabTo(view.strip(false)));
  press(Qt::Key_Right);  // V, from T where the ring stands on the chosen chip
  press(Qt::Key_Space);
  ASSERT_TRUE(tabTo(view.strip(true)));
  press(Qt::Key_Home);  // A
  press(Qt::Key_Space);
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning VA");
  ASSERT_TRUE(tabTo(view.plusButton()));
  press(Qt::Key_Space, 2);

  const PixelFontDocument font = world.font();
  EXPECT_EQ(font.kerningQuarters.size(), 2u);
  EXPECT_EQ(font.kerningQuarters.at("To"), -3);
  EXPECT_EQ(font.kerningQuarters.at("VA"), 2);
}

// The defined pairs of a font with hundreds of them: rows in the order of the pairs, made only
// around what is in view; scrolled to the end, the last pair's row is there and picks that pair;
// an edit elsewhere in the font keeps the rows and the group rows as they are.
TEST(KerningEditorView, ManyPairsMakeOnlyTheRowsInView) {
  FontDetailWorld world;
  kernManyPairs(world);
  KerningEditorView view(world.binding());
  view.resize(468, 1200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The first control has the keyboard, and is brought into view once: before the test scrolls.
  QApplication::processEvents();
  EXPECT_EQ(view.definedPairsCount()->text(), "313");
  const auto rows = [&view] { return madePairRows(view); };
  const std::vector<QPushButton*> first = rows();
  ASSERT_FALSE(first.empty());
  EXPECT_LT(first.size(), 60u);
  EXPECT_EQ(first.front()->accessibleName(), "AA");
  EXPECT_EQ(first.at(1)->accessibleName(), "AB");
  EXPECT_EQ(first.at(12)->accessibleName(), "BA");

  // An edit that leaves kerning alone keeps every row and group row.
  QWidget* groupRow = view.groupsList()->findChild<QPushButton*>();
  world.edit([](PixelFontDocument& font) { font.glyphs["A"].setInk(false, 0, 0); });
  view.refresh();
  EXPECT_EQ(rows(), first);
  EXPECT_EQ(view.groupsList()->findChild<QPushButton*>(), groupRow);

  // To the end of the list and of the form: the class pair closes the list, after the last plain
  // pair.
  int areas = 0;
  for (QWidget* above = view.pairsList()->parentWidget(); above; above = above->parentWidget()) {
    if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
      area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
      ++areas;
    }
  }
  ASSERT_EQ(areas, 2);
  QApplication::processEvents();
  const std::vector<QPushButton*> last = rows();
  EXPECT_LT(last.size(), 60u);
  EXPECT_EQ(last.back()->accessibleName(), "@round V");
  QPushButton* zl = last.at(last.size() - 2);
  ASSERT_EQ(zl->accessibleName(), "ZL");
  ASSERT_TRUE(zl->visibleRegion().boundingRect().contains(zl->rect().center()));
  QTest::mouseClick(zl, Qt::LeftButton, {}, zl->rect().center());
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning ZL");
  EXPECT_EQ(view.valueLabel()->text(), "+0.75");

  // Its trash button removes that pair, and the rows close up.
  auto* trash = zl->findChild<QToolButton*>();
  ASSERT_NE(trash, nullptr);
  EXPECT_EQ(trash->accessibleName(), "Remove kerning for ZL");
  QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
  EXPECT_FALSE(world.font().kerningQuarters.contains("ZL"));
  EXPECT_EQ(view.definedPairsCount()->text(), "312");
  QApplication::processEvents();
  const std::vector<QPushButton*> after = rows();
  EXPECT_EQ(after.back()->accessibleName(), "@round V");
  EXPECT_EQ(after.at(after.size() - 2)->accessibleName(), "ZK");
}

// Shown in a window of a panel's size that has the keyboard, the first control's pending scroll
// into view done.
::testing::AssertionResult showInPanel(KerningEditorView& view) {
  view.resize(468, 700);
  view.show();
  QApplication::setActiveWindow(&view);
  if (!QTest::qWaitForWindowActive(&view)) return ::testing::AssertionFailure() << "the window did not take the keyboard";
  QApplication::processEvents();
  return ::testing::AssertionSuccess();
}

// A pair removed by its trash button, by a click or by Tab and Space: the keyboard stays in the
// list, on the row now in the removed row's place (the one before it when it was the last), on
// the same part of the row, or goes to the pair's kerning slider once no pair is left; the panel
// stays where it was scrolled, and the list too unless its end came up, with the keyboard's row
// in sight.
TEST(KerningEditorView, RemovingAPairLeavesTheKeyboardOnTheRowInItsPlace) {
  FontDetailWorld world;
  kernManyPairs(world);
  KerningEditorView view(world.binding());
  ASSERT_TRUE(showInPanel(view));
  auto* list = qobject_cast<QAbstractScrollArea*>(view.pairsList()->parentWidget());
  ASSERT_NE(list, nullptr);
  auto* form = view.findChild<QScrollArea*>();
  ASSERT_NE(form, nullptr);
  for (QAbstractScrollArea* area : {static_cast<QAbstractScrollArea*>(form), list})
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  QApplication::processEvents();
  const auto rowNamed = [&view](const QString& name) -> QPushButton* {
    for (QPushButton* row : madePairRows(view))
      if (row->accessibleName() == name) return row;
    return nullptr;
  };
  const auto focusName = [] {
    return QApplication::focusWidget() ? QApplication::focusWidget()->accessibleName().toStdString() : std::string();
  };
  const auto press = [](Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); };
  // Whether the keyboard's control is in sight of the panel.
  const auto focusInSight = [&] {
    QWidget* focus = QApplication::focusWidget();
    const QRect shown = QRect(focus->mapTo(form->viewport(), QPoint(0, 0)), focus->size()) & form->viewport()->rect();
    return focus->isVisible() && shown.height() == focus->height();
  };

  // By the pointer: the row ZJ chosen by a click, then its trash button clicked.
  QPushButton* zj = rowNamed("ZJ");
  ASSERT_NE(zj, nullptr);
  QTest::mouseClick(zj, Qt::LeftButton, {}, zj->rect().center());
  ASSERT_EQ(QApplication::focusWidget(), zj);
  const int formAt = form->verticalScrollBar()->value();
  const int listAt = list->verticalScrollBar()->value();
  auto* trash = zj->findChild<QToolButton*>();
  QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
  EXPECT_FALSE(world.font().kerningQuarters.contains("ZJ"));
  EXPECT_EQ(focusName(), "ZK");
  EXPECT_EQ(form->verticalScrollBar()->value(), formAt);
  // At its end the list's end comes up by the row removed.
  EXPECT_EQ(list->verticalScrollBar()->value(), std::min(listAt, list->verticalScrollBar()->maximum()));
  EXPECT_TRUE(focusInSight());

  // By keys: Tab from the row to its trash button, Space; again on the row in its place; the last
  // row's removal leaves the keyboard on the row before it.
  press(Qt::Key_Tab);
  ASSERT_EQ(focusName(), "Remove kerning for ZK");
  press(Qt::Key_Space);
  EXPECT_FALSE(world.font().kerningQuarters.contains("ZK"));
  EXPECT_EQ(focusName(), "Remove kerning for ZL");
  press(Qt::Key_Space);
  EXPECT_EQ(focusName(), "Remove kerning for @round V");
  EXPECT_EQ(form->verticalScrollBar()->value(), formAt);
  EXPECT_TRUE(focusInSight());
  press(Qt::Key_Space);
  EXPECT_TRUE(world.font().kerningClassPairs.empty());
  EXPECT_EQ(focusName(), "Remove kerning for ZI");
  EXPECT_EQ(form->verticalScrollBar()->value(), formAt);
  EXPECT_TRUE(focusInSight());
  EXPECT_EQ(view.definedPairsCount()->text(), "309");
}

// Tab goes down the defined pairs in the list's order, each row and then its trash button, from
// the one row made below the form's foot at the opening into those the form and the list scroll
// to as the rows take the keyboard.
TEST(KerningEditorView, TabGoesDownThePairsInTheListsOrder) {
  FontDetailWorld world;
  kernManyPairs(world);
  KerningEditorView view(world.binding());
  ASSERT_TRUE(showInPanel(view));
  const auto focusName = [] { return QApplication::focusWidget()->accessibleName().toStdString(); };
  for (int i = 0; i < 100 && focusName() != "AA"; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
  }
  ASSERT_EQ(focusName(), "AA");
  // Each row's name and its trash button's, down the list.
  std::vector<std::string> expected;
  for (char left = 'A'; left <= 'D'; ++left)
    for (char right = 'A'; right <= 'L'; ++right) {
      expected.push_back({left, right});
      expected.push_back("Remove kerning for " + expected.back());
    }
  for (std::size_t step = 1; step < expected.size(); ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(focusName(), expected[step]) << "Tab " << step;
  }
}

// The last pair removed by keys: the keyboard goes to the pair's kerning slider.
TEST(KerningEditorView, RemovingTheLastPairHandsTheKeyboardToTheSlider) {
  FontDetailWorld world;
  world.draw("AV");
  world.edit([](PixelFontDocument& font) { font.setKerning(-2, "A", "V"); });
  KerningEditorView view(world.binding());
  ASSERT_TRUE(showInPanel(view));
  QToolButton* trash = view.pairsList()->findChild<QToolButton*>();
  ASSERT_NE(trash, nullptr);
  for (int i = 0; i < 100 && QApplication::focusWidget() != trash; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), trash);
  QTest::keyClick(trash, Qt::Key_Space);
  EXPECT_TRUE(world.font().kerningQuarters.empty());
  EXPECT_EQ(QApplication::focusWidget(), view.slider());
}

// A font of many glyphs: the strips' characters are made in the background at the first opening,
// the strips show no chips until they come, and then the sides move onto drawn characters. A view
// closed before they come is not told.
TEST(KerningEditorView, ALargeFontsStripsAreFilledFromTheBackground) {
  FontDetailWorld world;
  // The process keeps the sections of a set of glyphs it has seen: the last glyph is one of each
  // run's own, so that a repeated run meets a font no screen has made them for.
  static char32_t run = 0;
  world.edit([](PixelFontDocument& font) {
    const PixelGrid grid = FontDetailWorld::inked(font);
    for (char32_t scalar = 0x4E00; scalar < 0x4E00 + drawnInBackgroundFrom - 1; ++scalar) font.glyphs[Unicode::fromScalar(scalar)] = grid;
    font.glyphs[Unicode::fromScalar(0xE000 + run++)] = grid;
  });
  const auto runBackground = [&world] {
    while (world.scheduler.runNextBackgroundJob()) world.scheduler.advance(0);
  };
  runBackground();
  {
    auto closed = std::make_unique<KerningEditorView>(world.binding(), nullptr, &world.scheduler);
    closed->show();
  }
  KerningEditorView view(world.binding(), nullptr, &world.scheduler);
  view.resize(468, 900);
  view.show();
  EXPECT_EQ(view.strip(false)->chipCount(), 0);
  EXPECT_EQ(view.strip(true)->chipCount(), 0);
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning AV");
  EXPECT_GT(world.scheduler.waitingBackgroundJobs(), 0u);

  runBackground();
  const auto drawn = CharacterSections::drawnAtHand(world.font());
  ASSERT_NE(drawn, nullptr);
  ASSERT_EQ(drawn->size(), drawnInBackgroundFrom);
  EXPECT_EQ(view.strip(false)->chipCount(), static_cast<int>(drawnInBackgroundFrom));
  EXPECT_EQ(view.strip(true)->chipCount(), static_cast<int>(drawnInBackgroundFrom));
  EXPECT_EQ(view.model().left, drawn->at(0));
  EXPECT_EQ(view.model().right, drawn->at(1));
  EXPECT_EQ(view.strip(false)->current(), drawn->at(0));
  EXPECT_EQ(view.adjustmentHeader()->text().toStdString(), "Kerning " + drawn->at(0) + drawn->at(1));

  // Made once: another view of the font fills its strips at once.
  KerningEditorView again(world.binding(), nullptr, &world.scheduler);
  again.show();
  EXPECT_EQ(again.strip(false)->chipCount(), static_cast<int>(drawnInBackgroundFrom));
  EXPECT_EQ(again.model().left, drawn->at(0));
}

// The pair rows below the foot of the form are not made at the opening, but for the first, which
// Tab goes to from the control before the list: the form's scroll brings them, made as they come
// into view.
TEST(KerningEditorView, PairRowsBelowTheFormAreMadeAsItScrolls) {
  FontDetailWorld world;
  world.draw("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  world.edit([](PixelFontDocument& font) {
    for (char left = 'A'; left <= 'Z'; ++left)
      for (char right = 'A'; right <= 'Z'; ++right) font.setKerning(-1, {&left, 1}, {&right, 1});
  });
  KerningEditorView view(world.binding());
  view.resize(468, 400);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  EXPECT_EQ(view.definedPairsCount()->text(), "676");
  // Only the first, for Tab to reach.
  const std::vector<QPushButton*> first = madePairRows(view);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first.front()->accessibleName(), "AA");

  QAbstractScrollArea* form = nullptr;
  for (QWidget* above = view.pairsList()->parentWidget()->parentWidget(); above && !form; above = above->parentWidget())
    form = qobject_cast<QAbstractScrollArea*>(above);
  ASSERT_NE(form, nullptr);
  form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum());
  const std::vector<QPushButton*> made = madePairRows(view);
  ASSERT_FALSE(made.empty());
  EXPECT_LT(made.size(), 30u);
  EXPECT_EQ(made.front()->accessibleName(), "AA");
}

using test_support::wheelNotch;

// A million pairs: the list is no taller than the panel, and reached by the panel's wheel, a drag
// of the list's scroll bar to its end and the wheel there, it shows the last pair, whose trash
// button removes it.
TEST(KerningEditorView, TheLastOfAMillionPairsIsReachedByScrolling) {
  FontDetailWorld world;
  world.draw("AV");
  std::vector<std::string> sides;
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + 1000; ++scalar) sides.push_back(Unicode::fromScalar(scalar));
  world.edit([&sides](PixelFontDocument& font) {
    for (const std::string& left : sides)
      for (const std::string& right : sides) font.kerningQuarters.emplace(left + right, 1);
  });
  KerningEditorView view(world.binding());
  view.resize(468, 900);
  view.show();
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  EXPECT_EQ(view.definedPairsCount()->text(), "1000000");
  auto* list = qobject_cast<QAbstractScrollArea*>(view.pairsList()->parentWidget());
  ASSERT_NE(list, nullptr);
  QAbstractScrollArea* form = nullptr;
  for (QWidget* above = list->parentWidget(); above && !form; above = above->parentWidget())
    form = qobject_cast<QAbstractScrollArea*>(above);
  ASSERT_NE(form, nullptr);
  EXPECT_LE(list->height(), form->viewport()->height());

  // The panel's wheel brings the list into view.
  for (int notch = 0; notch < 200 && form->verticalScrollBar()->value() < form->verticalScrollBar()->maximum(); ++notch)
    wheelNotch(form->verticalScrollBar(), -1);
  ASSERT_EQ(form->verticalScrollBar()->value(), form->verticalScrollBar()->maximum());

  // The list's scroll bar dragged by its handle to the bottom, then the wheel over the rows.
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_TRUE(bar->isVisible());
  const QRect handle = handleOf(bar);
  ASSERT_FALSE(handle.isEmpty());
  QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
  QTest::mouseMove(bar, QPoint(handle.center().x(), bar->height() + 50));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(handle.center().x(), bar->height() + 50));
  EXPECT_GT(bar->value(), bar->maximum() / 2);
  for (int notch = 0; notch < 100 && bar->value() < bar->maximum(); ++notch) wheelNotch(list->viewport(), -1);
  ASSERT_EQ(bar->value(), bar->maximum());

  QPushButton* lowest = nullptr;
  for (QPushButton* row : view.pairsList()->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly))
    if (row->isVisibleTo(view.pairsList()) && (!lowest || row->y() > lowest->y())) lowest = row;
  ASSERT_NE(lowest, nullptr);
  const std::string last = sides.back() + sides.back();
  EXPECT_EQ(lowest->accessibleName().toStdString(), last);
  ASSERT_TRUE(lowest->visibleRegion().boundingRect().contains(lowest->rect().center()));
  auto* trash = lowest->findChild<QToolButton*>();
  ASSERT_NE(trash, nullptr);
  QTest::mouseClick(trash, Qt::LeftButton, {}, trash->rect().center());
  EXPECT_FALSE(world.font().kerningQuarters.contains(last));
  EXPECT_EQ(view.definedPairsCount()->text(), "999999");
}

// Whether the pair's row shows its text whole within what the panel shows.
bool pairTextShown(KerningEditorView& view, const QString& pair) {
  for (QPushButton* row : madePairRows(view)) {
    if (row->accessibleName() != pair) continue;
    for (QLabel* text : row->findChildren<QLabel*>())
      if (text->text() == pair) return !text->visibleRegion().isEmpty() && text->visibleRegion().boundingRect() == text->rect();
  }
  return false;
}

// A press on the scroll bar's handle, a drag past its foot and the release, at on-screen places.
void dragHandlePastFoot(QScrollBar* bar) {
  const QRect handle = handleOf(bar);
  ASSERT_FALSE(handle.isEmpty());
  const QPoint past(handle.center().x(), bar->height() + 200);
  QTest::mousePress(bar, Qt::LeftButton, {}, handle.center());
  QTest::mouseMove(bar, past);
  QTest::mouseRelease(bar, Qt::LeftButton, {}, past);
  QApplication::processEvents();
}

struct PairsPanelCase {
  const char* name;
  QSize window;
  int sides;     // sides × sides plain pairs
  bool byWheel;  // else by dragging scroll bars
};

class PairsInThePanel : public ::testing::TestWithParam<PairsPanelCase> {};

// The home screen at the window's default size and at a small one, its kerning tab opened by a
// click: the wheel kept over the pair list, or the panel's scroll bar and then the list's dragged
// past their foot, bring the last pair's row into what the panel shows. No scroll bar of the
// list is offered whose foot lies out of the panel's sight.
TEST_P(PairsInThePanel, TheLastPairComesIntoWhatThePanelShows) {
  const PairsPanelCase& c = GetParam();
  while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
  FontDetailWorld world;
  std::vector<std::string> sides;
  for (char32_t scalar = 0x4E00; scalar < 0x4E00 + static_cast<char32_t>(c.sides); ++scalar) sides.push_back(Unicode::fromScalar(scalar));
  world.draw("AV");
  world.edit([&sides](PixelFontDocument& font) {
    for (const std::string& left : sides)
      for (const std::string& right : sides) font.kerningQuarters.emplace(left + right, 1);
  });
  const QString last = QString::fromStdString(sides.back() + sides.back());
  FontDetailView home(*world.store, world.binding(), &world.palette, world.settings);
  home.setInspectorPageFactory(FontInspectorTab::kerning, [&home](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    auto* editor = new KerningEditorView(context.font, &home.sheets(), nullptr, parent);
    return FontDetailView::InspectorPage{.widget = editor, .documentChanged = [editor](const PixelFontDocument&) { editor->refresh(); }};
  });
  home.resize(c.window);
  home.show();
  QApplication::setActiveWindow(&home);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&home));
  QTest::mouseClick(home.tabButton(FontInspectorTab::kerning), Qt::LeftButton);
  QApplication::processEvents();
  auto* view = home.findChild<KerningEditorView*>();
  ASSERT_NE(view, nullptr);
  auto* list = qobject_cast<QAbstractScrollArea*>(view->pairsList()->parentWidget());
  ASSERT_NE(list, nullptr);
  QAbstractScrollArea* form = nullptr;
  for (QWidget* above = list->parentWidget(); above && !form; above = above->parentWidget())
    form = qobject_cast<QAbstractScrollArea*>(above);
  ASSERT_NE(form, nullptr);
  QScrollBar* listBar = list->verticalScrollBar();
  QScrollBar* formBar = form->verticalScrollBar();
  // Where the form shows the list, and where it shows the list's scroll bar.
  const auto shownOf = [&form](QWidget* widget) {
    return QRect(widget->mapTo(form->viewport(), QPoint(0, 0)), widget->size()) & form->viewport()->rect();
  };
  const auto barWhole = [&] { return shownOf(listBar).height() == listBar->height(); };
  EXPECT_TRUE(!listBar->isVisible() || barWhole());

  if (c.byWheel) {
    // The pointer stays over the list where the panel shows it; before the list is in sight, over
    // the panel's foot.
    for (int notch = 0; notch < 2000 && !pairTextShown(*view, last); ++notch) {
      const QRect shown = shownOf(list->viewport());
      const QPoint at = shown.isEmpty() ? QPoint(form->viewport()->width() / 2, form->viewport()->height() - 4)
                                        : list->viewport()->mapFrom(form->viewport(), shown.center());
      test_support::sendWheelNotch(shown.isEmpty() ? form->viewport() : list->viewport(), at, -1);
      QApplication::processEvents();
      ASSERT_TRUE(!listBar->isVisible() || barWhole()) << notch;
    }
  } else {
    dragHandlePastFoot(formBar);
    ASSERT_EQ(formBar->value(), formBar->maximum());
    ASSERT_TRUE(listBar->isVisible());
    ASSERT_TRUE(barWhole());
    dragHandlePastFoot(listBar);
    EXPECT_EQ(listBar->value(), listBar->maximum());
  }
  EXPECT_TRUE(pairTextShown(*view, last));
  EXPECT_TRUE(list->visibleRegion().boundingRect().contains(list->rect()));
}

INSTANTIATE_TEST_SUITE_P(DefaultAndSmall, PairsInThePanel,
                         ::testing::Values(PairsPanelCase{"DefaultWheel", QSize(1440, 900), 24, true},
                                           PairsPanelCase{"SmallWheel", QSize(1024, 700), 24, true},
                                           PairsPanelCase{"DefaultDragAMillion", QSize(1440, 900), 1000, false},
                                           PairsPanelCase{"SmallDragAMillion", QSize(1024, 700), 1000, false}),
                         [](const ::testing::TestParamInfo<PairsPanelCase>& info) { return std::string(info.param.name); });

TEST(KerningEditorView, GroupsAndTheirNote) {
  FontDetailWorld world;
  world.draw("AV");
  KerningEditorView view(world.binding());
  view.show();
  QSignalSpy opened(&view, &KerningEditorView::groupOpened);
  view.newGroupButton()->click();
  ASSERT_EQ(opened.count(), 1);
  const auto groups = world.font().kerningGroups;
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].name, "group");
  EXPECT_EQ(groups[0].members, "V");
  EXPECT_EQ(opened.at(0).at(0).toString().toStdString(), groups[0].id.string());

  // The right side now has a group: Adjust puts it on the group and writes class pairs.
  auto* picker = view.findChild<FormSegmentedPicker*>();
  ASSERT_NE(picker, nullptr);
  picker->segment(1)->click();
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning A @group");
  view.plusButton()->click();
  view.plusButton()->click();
  ASSERT_EQ(world.font().kerningClassPairs.size(), 1u);
  EXPECT_EQ(world.font().kerningClassPairs[0], (KerningClassPair{"A", "@group", 2}));

  // Back on the character: the pair's value comes from the group.
  view.findChild<FormSegmentedPicker*>()->segment(0)->click();
  EXPECT_EQ(view.adjustmentHeader()->text(), "Kerning AV");
  EXPECT_FALSE(view.groupNote()->isHidden());
  EXPECT_EQ(view.groupNote()->text(), "+0.5 from group");

  // A group row opens the group.
  auto* row = view.groupsList()->findChild<QPushButton*>();
  ASSERT_NE(row, nullptr);
  row->click();
  EXPECT_EQ(opened.count(), 2);
}

}  // namespace

namespace {

TEST(KerningEditorView, GroupSheetOpensInTheSheetHost) {
  FontDetailWorld world;
  world.draw("AV");
  QWidget window;
  window.resize(600, 900);
  SheetHost sheets(&window);
  auto* view = new KerningEditorView(world.binding(), &sheets, nullptr, &window);
  view->resize(468, 900);
  window.show();
  view->newGroupButton()->click();
  ASSERT_EQ(sheets.sheetCount(), 1);
  auto* sheet = qobject_cast<KerningGroupSheet*>(sheets.topSheet());
  ASSERT_NE(sheet, nullptr);
  sheet->nameField()->setText("diag");
  sheet->doneButton()->click();
  EXPECT_EQ(sheets.sheetCount(), 0);
  EXPECT_EQ(world.font().kerningGroups.at(0).name, "diag");
  EXPECT_EQ(view->groupsList()->findChild<QPushButton*>()->accessibleName(), "@diag");
}

// The step buttons show their symbols, not text, under their own names, and a group row its
// chevron; the buttons of the spacing editor's cell spacing show theirs too.
TEST(KerningEditorView, StepButtonsAndGroupRowsShowTheirSymbols) {
  FontDetailWorld world;
  world.draw("AV");
  KerningEditorView kerning(world.binding());
  SpacingEditorView spacing(world.binding(), SpacingPanelStart{}, world.settings, {});
  const std::pair<QAbstractButton*, QString> buttons[] = {{kerning.minusButton(), "Decrease AV"},
                                                          {kerning.plusButton(), "Increase AV"},
                                                          {spacing.tighterButton(), "Tighter"},
                                                          {spacing.looserButton(), "Looser"}};
  for (const auto& [button, name] : buttons) {
    ASSERT_FALSE(button->icon().isNull()) << name.toStdString();
    const QImage drawn = button->icon().pixmap(QSize(20, 20)).toImage();
    int ink = 0;
    for (int y = 0; y < drawn.height(); ++y)
      for (int x = 0; x < drawn.width(); ++x) ink += qAlpha(drawn.pixel(x, y)) > 0 ? 1 : 0;
    EXPECT_GT(ink, 20) << name.toStdString();
    EXPECT_EQ(button == kerning.minusButton() || button == kerning.plusButton() ? button->accessibleName() : button->text(), name);
  }
  EXPECT_TRUE(kerning.minusButton()->text().isEmpty());
  EXPECT_TRUE(kerning.plusButton()->text().isEmpty());
  // Minus and plus are not the same picture.
  EXPECT_NE(kerning.minusButton()->icon().pixmap(QSize(20, 20)).toImage(), kerning.plusButton()->icon().pixmap(QSize(20, 20)).toImage());

  // The step symbols take the accent of the appearance the window switches to.
  const QPalette original = QApplication::palette();
  for (const auto& [window, text] :
       {std::pair{QColor(30, 30, 30), QColor(Qt::white)}, std::pair{QColor(239, 239, 239), QColor(Qt::black)}}) {
    QPalette palette = original;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    QApplication::setPalette(palette);
    QApplication::processEvents();
    const QColor accent = studioColor(StudioColor::accent, kerning.palette());
    const QColor drawn = kerning.plusButton()->icon().pixmap(QSize(20, 20)).toImage().pixelColor(10, 3);  // inside the disc
    EXPECT_EQ(drawn.rgb(), accent.rgb()) << window.name().toStdString();
  }
  QApplication::setPalette(original);

  kerning.newGroupButton()->click();
  auto* chevron = kerning.groupsList()->findChild<QLabel*>(QStringLiteral("chevron"));
  ASSERT_NE(chevron, nullptr);
  EXPECT_FALSE(chevron->pixmap().isNull());
  EXPECT_TRUE(chevron->text().isEmpty());
}

}  // namespace
