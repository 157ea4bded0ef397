// The learning screens offscreen: the field guide's loading, opening by key, adding examples and
// its way back; grids that build their cards as they come into view; the example picker's pick
// sequence; the empty library's keys and links.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "../library/test_support.h"
#include "../support/tool_info.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "screens/learning/empty_library_view.h"
#include "screens/learning/example_picker_sheet.h"
#include "screens/learning/lazy_grid.h"
#include "screens/learning/learning_widgets.h"
#include "screens/learning/tips_view.h"

namespace kadrill {
namespace {

using test_support::toolInfo;

// Members are built in the order they are declared and destroyed in reverse. The store is built
// from the folder's path, the scheduler and the settings, so it must stay last.
struct Library {
  test_support::TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store = std::make_unique<FontStore>(folder.path(), false, scheduler, settings);
};

// Runs the event loop without waiting; work that the first pass queues for later gets its chance
// in the second. Tests call it after show() because the examples arrive only once events run.
void firstTurn() {
  QApplication::processEvents();
  QApplication::processEvents();
}

TEST(TipsViewTest, CountLineBeforeAndAfterTheExamplesLoad) {
  Library library;
  TipsView view(*library.store, std::nullopt, {});
  EXPECT_EQ(view.size(), QSize(960, 760));
  view.show();
  // Read before any event is processed, so the guides are already counted while the examples still
  // stand at 0, and there is no add button to find yet.
  EXPECT_EQ(view.countLine()->text(), "7 GUIDES   /   0 EXAMPLE FONTS");
  EXPECT_EQ(view.addButton("Kadrill Dots"), nullptr);
  firstTurn();
  EXPECT_EQ(view.countLine()->text(), "7 GUIDES   /   12 EXAMPLE FONTS");
  EXPECT_EQ(view.examples().size(), 12u);
  EXPECT_TRUE(view.path().empty());
  EXPECT_EQ(view.stack()->currentWidget(), view.overview());
}

TEST(TipsViewTest, StartAtOpensTheGuideByExactKeyAndBackShowsTheOverview) {
  Library library;
  for (auto [key, title] :
       std::vector<std::pair<std::string, std::string>>{{"first", "Your first typeface"}, {"weights", "One typeface, many weights"}}) {
    TipsView view(*library.store, key, {});
    view.show();
    firstTurn();
    // An assertion rather than an expectation, because front() on an empty path would be
    // undefined. The key in the message tells which pass of the loop failed.
    ASSERT_EQ(view.path().size(), 1u) << key;
    EXPECT_EQ(view.path().front().title, title);
    ASSERT_NE(view.guidePage(), nullptr);
    // The stack does not hold the guide page itself but the widget around it, hence the comparison
    // with the parent.
    EXPECT_EQ(view.stack()->currentWidget(), view.guidePage()->parentWidget());
    view.backButton()->click();
    firstTurn();
    EXPECT_TRUE(view.path().empty());
    EXPECT_EQ(view.stack()->currentWidget(), view.overview());
  }
  // Differs from the working key "first" only in its capital. A key that matches no guide leaves
  // the path empty and the overview showing.
  TipsView wrongCase(*library.store, std::string("First"), {});
  wrongCase.show();
  firstTurn();
  EXPECT_TRUE(wrongCase.path().empty());
  EXPECT_EQ(wrongCase.stack()->currentWidget(), wrongCase.overview());
}

TEST(TipsViewTest, GuideCardOpensItsGuideWithNumberedStepsAndFigures) {
  Library library;
  TipsView view(*library.store, std::nullopt, {});
  view.show();
  firstTurn();
  view.guideCard("grid")->click();
  ASSERT_EQ(view.path().size(), 1u);
  EXPECT_EQ(view.path().front(), *Tutorial::byKey("grid"));
  auto* page = view.guidePage();
  ASSERT_NE(page, nullptr);
  QStringList numbers;
  // The list is compared as a whole, so the steps must be found in reading order as well as carry
  // the right two-digit numbers.
  for (auto* label : page->findChildren<QLabel*>(QStringLiteral("stepNumber"))) numbers << label->text();
  EXPECT_EQ(numbers, (QStringList{"01", "02", "03", "04", "05", "06", "07"}));
  // Dividers stand only between steps, so 7 steps have 6.
  EXPECT_EQ(page->findChildren<QWidget*>(QStringLiteral("stepDivider")).size(), 6);
  EXPECT_EQ(page->findChild<QLabel*>(QStringLiteral("stepCount"))->text(), "7 STEPS");
  const auto figures = page->findChildren<LearnFigureView*>();
  ASSERT_EQ(figures.size(), 1);
  EXPECT_EQ(figures.front()->figure(), LearnFigure::advanceInGrid);
}

TEST(TipsViewTest, AddingAnExampleStoresANumberedCopyAndTurnsTheCardToAdded) {
  Library library;
  // Takes the example's name beforehand, so the copy added below has to be stored as "Kadrill Dots
  // 2".
  library.store->createFont("Kadrill Dots", 8, 11, 2);
  {
    TipsView view(*library.store, std::nullopt, {});
    view.show();
    firstTurn();
    QPushButton* add = view.addButton("Kadrill Dots");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), "Add");
    add->click();
    EXPECT_EQ(library.store->fonts().size(), 2u);
    // The newest font comes first in the store's list, so front() is the copy just added.
    EXPECT_EQ(library.store->fonts().front().name, "Kadrill Dots 2");
    // The pointer fetched before the click is still used here: the button changes in place and is
    // not replaced by a new one.
    EXPECT_EQ(add->text(), "Added");
    EXPECT_FALSE(add->isEnabled());
    // The set holds the example's own name, not the numbered name its copy got in the library.
    EXPECT_EQ(view.added(), (std::set<std::string>{"Kadrill Dots"}));
    EXPECT_EQ(view.addButton("Kadrill Round")->text(), "Add");
  }
  // The library still holds the copy, yet a new view offers "Add" again: what counts as added
  // belongs to one view and is not worked out from the store's fonts.
  TipsView again(*library.store, std::nullopt, {});
  again.show();
  firstTurn();
  EXPECT_EQ(again.addButton("Kadrill Dots")->text(), "Add");
  EXPECT_TRUE(again.addButton("Kadrill Dots")->isEnabled());
}

TEST(TipsViewTest, TwoVisitsAddingTheSameExampleLeaveTwoFilesTheToolReads) {
  Library library;
  for (int visit = 0; visit < 2; ++visit) {
    // A new view for each pass, since the button of the view that added the example stays
    // disabled. The store is shared, so the second copy meets the name of the first.
    TipsView view(*library.store, std::nullopt, {});
    view.show();
    firstTurn();
    view.addButton("Kadrill Dots")->click();
  }
  std::vector<std::string> infos;
  for (const auto& entry : std::filesystem::directory_iterator(library.folder.path())) {
    if (entry.path().extension() != ".json") continue;
    // A font's file is named after its id, so the stem must parse as a Uuid and lead back to a
    // font the store knows.
    const auto id = Uuid::parse(entry.path().stem().string());
    ASSERT_TRUE(id) << entry.path();
    ASSERT_TRUE(library.store->fontWithID(*id));
    infos.push_back(toolInfo(entry.path()));
  }
  ASSERT_EQ(infos.size(), 2u);
  auto mentions = [&](const std::string& name) {
    // Counts files, not occurrences. "Kadrill Dots" is also the beginning of "Kadrill Dots 2", so
    // the short name is found in both files and the long one in just one.
    return std::count_if(infos.begin(), infos.end(), [&](const std::string& info) { return info.find(name) != std::string::npos; });
  };
  EXPECT_EQ(mentions("Kadrill Dots"), 2) << infos[0] << infos[1];
  EXPECT_EQ(mentions("Kadrill Dots 2"), 1) << infos[0] << infos[1];
}

TEST(TipsViewTest, CloseButtonRunsClose) {
  Library library;
  int closed = 0;
  TipsView view(*library.store, std::nullopt, [&] { ++closed; });
  view.show();
  auto* close = view.overview()->findChild<QWidget*>(QStringLiteral("close"))->findChild<QPushButton*>();
  ASSERT_NE(close, nullptr);
  close->click();
  EXPECT_EQ(closed, 1);
}

// Waits until the grid has built `expected` cards, then a few turns more to see that it builds
// no more.
testing::AssertionResult buildsExactly(const LazyGrid& grid, std::size_t expected) {
  (void)QTest::qWaitFor([&] { return grid.builtCount() >= expected; }, 2000);
  // The wait above ends as soon as the count is reached, so without these turns a grid that kept
  // on building would pass. A wait that times out shows up in the comparison below.
  for (int turn = 0; turn < 5; ++turn) firstTurn();
  if (grid.builtCount() == expected) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "built " << grid.builtCount() << ", expected " << expected;
}

TEST(LazyGridTest, BuildsOnlyTheRowsInViewAndTheRestAsTheyScrollIn) {
  QScrollArea area;
  area.resize(420, 300);
  area.setWidgetResizable(true);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  // Without margins the grid starts at the very top of the page, so the row positions worked out
  // below are also scroll positions.
  column->setContentsMargins(0, 0, 0, 0);
  // Three columns, with 100 as the height assumed for a row until its cards exist. The layout and
  // the scroll area take ownership, which is why nothing here is deleted.
  auto* grid = new LazyGrid(3, 100, Qt::AlignTop);
  column->addWidget(grid);
  area.setWidget(page);
  int made = 0;
  grid->setEntries(300, [&](std::size_t index, QWidget* parent) {
    ++made;
    auto* card = new QLabel(QString::number(index), parent);
    // Any row of three mixes even and odd indexes, for example 80, 100, 80 and then 100, 80, 100.
    // Its tallest card is therefore 100, which matches the estimate.
    card->setFixedHeight(index % 2 == 0 ? 80 : 100);
    return card;
  });
  EXPECT_EQ(grid->builtCount(), 0u);  // nothing before it shows
  area.show();
  // Rows 100 high with 12 between them: the rows at 0, 112 and 224 show in about 300 pixels.
  EXPECT_TRUE(buildsExactly(*grid, 9));
  EXPECT_NE(grid->builtCard(8), nullptr);

  // Scrolled to the end, the last three rows are built and the middle still is not.
  area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
  // Cards that scroll out of view are kept: the first 9 plus 3 rows of 3 at the end make 18.
  EXPECT_TRUE(buildsExactly(*grid, 18));
  EXPECT_NE(grid->builtCard(299), nullptr);
  EXPECT_EQ(grid->builtCard(150), nullptr);
  // Asked for, a card is built with its row.
  ASSERT_NE(grid->card(150), nullptr);
  // Card 150 opens row 50 (150 / 3), so asking for it also builds 151 and 152.
  EXPECT_NE(grid->builtCard(151), nullptr);
  // The factory runs once per card; a card built twice would push this counter past the grid's own
  // count.
  EXPECT_EQ(static_cast<std::size_t>(made), grid->builtCount());

  // New entries in a grid on screen (the examples arrive after the page shows): again only the
  // rows in view, now that built rows are shorter than estimated: 80 high, at 0, 92, 184, 276.
  made = 0;
  area.verticalScrollBar()->setValue(0);
  grid->setEntries(300, [&](std::size_t index, QWidget* parent) {
    ++made;
    auto* card = new QLabel(QString::number(index), parent);
    card->setFixedHeight(80);
    return card;
  });
  // New entries discard the cards built before, and building waits for the event loop even though
  // the grid is already on screen.
  EXPECT_EQ(grid->builtCount(), 0u);
  // The fourth row starts at 276, still inside the view of about 300, so 4 rows of 3 are built.
  EXPECT_TRUE(buildsExactly(*grid, 12));
  EXPECT_EQ(static_cast<std::size_t>(made), grid->builtCount());
}

TEST(TipsViewTest, CardsBelowTheFoldWaitUntilTheyScrollIn) {
  Library library;
  TipsView view(*library.store, std::nullopt, {});
  view.show();
  firstTurn();
  firstTurn();
  EXPECT_EQ(view.starterGrid()->builtCount(), 3u);
  ASSERT_EQ(view.examplesGrid()->count(), 12u);
  EXPECT_EQ(view.examplesGrid()->builtCount(), 0u);
  EXPECT_EQ(view.tipsGrid()->builtCount(), 0u);

  auto* scroll = view.overview()->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  scroll->ensureWidgetVisible(view.examplesGrid(), 0, 0);
  firstTurn();
  EXPECT_GT(view.examplesGrid()->builtCount(), 0u);
  scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
  EXPECT_TRUE(QTest::qWaitFor([&] { return view.tipsGrid()->builtCard(9) != nullptr; }));
  // An example added before its card was built shows "Added" once built.
  Library other;
  TipsView fresh(*other.store, std::nullopt, {});
  fresh.show();
  firstTurn();
  fresh.addExample(fresh.examples().back());
  EXPECT_EQ(fresh.examplesGrid()->builtCard(11), nullptr);
  // Asking for the button builds the card that the line above found missing.
  QPushButton* add = fresh.addButton(fresh.examples().back().name);
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add->text(), "Added");
  EXPECT_FALSE(add->isEnabled());
}

TEST(ExamplePickerSheetTest, PickAddsTheExampleDismissesThenHandsOverTheStoredCopy) {
  Library library;
  library.store->createFont("Kadrill Dots", 8, 11, 2);
  std::vector<std::string> events;
  // A placeholder that the pick callback overwrites; its empty name cannot pass for the stored
  // copy's.
  PixelFontDocument picked("", 8, 11, 2);
  auto sheet = std::make_unique<ExamplePickerSheet>(
      *library.store,
      [&](const PixelFontDocument& font) {
        events.push_back("pick");
        picked = font;
      },
      [&] { events.push_back("dismiss"); });
  EXPECT_EQ(sheet->size(), QSize(620, 560));
  sheet->show();
  EXPECT_TRUE(sheet->examples().empty());
  firstTurn();
  ASSERT_EQ(sheet->examples().size(), 12u);
  QPushButton* card = sheet->card("Kadrill Dots");
  ASSERT_NE(card, nullptr);
  card->click();
  // The order is part of the contract: by the time the caller receives the font, the sheet has
  // already been dismissed.
  EXPECT_EQ(events, (std::vector<std::string>{"dismiss", "pick"}));
  EXPECT_EQ(picked.name, "Kadrill Dots 2");
  EXPECT_EQ(library.store->fonts().front().id, picked.id);
  EXPECT_NE(picked.id, sheet->examples()[2].id);
  EXPECT_EQ(sheet->examples()[2].name, "Kadrill Dots");  // the example itself is untouched
}

// The cards of each row of the grid are equally tall, and the black strip across a card's top
// stays inside its rounded corners.
void expectRowsShareHeightsAndCornersStayRound(LazyGrid& grid, int columns, const QColor& strip) {
  std::vector<QWidget*> cards;
  // card() builds whatever is not there yet, so rows out of view are checked too.
  for (std::size_t index = 0; index < grid.count(); ++index) cards.push_back(grid.card(index));
  QApplication::processEvents();
  // Delivers layout requests still queued after the pass above, so that the heights are final
  // before they are compared.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  for (std::size_t index = 0; index < cards.size(); ++index) {
    ASSERT_NE(cards[index], nullptr);
    // The index of the first card in the same row: with 3 columns, card 7 gives 7 - 1 = 6.
    const std::size_t first = index - index % static_cast<std::size_t>(columns);
    EXPECT_EQ(cards[index]->height(), cards[first]->height()) << index;
    // The format keeps alpha, and the comparisons include it: a fully transparent corner differs
    // from an opaque black strip.
    const QImage image = cards[index]->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(image.pixel(image.width() - 20, 8), strip.rgba()) << index;  // inside the inset
    EXPECT_NE(image.pixel(1, 1), strip.rgba()) << index;                   // the corner is cut round
    EXPECT_NE(image.pixel(image.width() - 2, 1), strip.rgba()) << index;
  }
}

TEST(ExamplePickerSheetTest, CardsOfARowShareAHeightAndTheirStripsKeepTheRoundCorners) {
  Library library;
  ExamplePickerSheet sheet(
      *library.store, [](const PixelFontDocument&) {}, [] {});
  sheet.show();
  firstTurn();
  ASSERT_EQ(sheet.examples().size(), 12u);
  expectRowsShareHeightsAndCornersStayRound(*sheet.findChild<LazyGrid*>(), 3, Qt::black);

  TipsView view(*library.store, std::nullopt, {});
  view.resize(900, 700);
  view.show();
  firstTurn();
  firstTurn();
  ASSERT_EQ(view.examplesGrid()->count(), 12u);
  expectRowsShareHeightsAndCornersStayRound(*view.examplesGrid(), 3, learning_ui::nearBlack());
}

TEST(ExamplePickerSheetTest, CancelOnlyDismissesEvenBeforeTheExamplesLoad) {
  Library library;
  int dismissed = 0;
  bool picked = false;
  ExamplePickerSheet sheet(
      *library.store, [&](const PixelFontDocument&) { picked = true; }, [&] { ++dismissed; });
  sheet.show();
  sheet.cancelButton()->click();
  // Gives the delayed loading its chance after the cancel, to show that it neither picks anything
  // nor dismisses a second time.
  firstTurn();
  EXPECT_EQ(dismissed, 1);
  EXPECT_FALSE(picked);
  EXPECT_TRUE(library.store->fonts().empty());
}

TEST(EmptyLibraryViewTest, TheButtonsCallBack) {
  int created = 0;
  int examples = 0;
  std::vector<std::string> guides;
  EmptyLibraryView view([&] { ++created; }, [&] { ++examples; }, [&](const std::string& key) { guides.push_back(key); });
  view.resize(800, 600);
  view.show();
  view.createButton()->click();
  EXPECT_EQ(created, 1);
  view.exampleButton()->click();
  EXPECT_EQ(examples, 1);
  // A click between the guide text and its chevron still opens the guide.
  QPushButton* guide = view.guideButton();
  const auto guideLabels = guide->findChildren<QLabel*>();
  ASSERT_FALSE(guideLabels.empty());
  EXPECT_GE(guide->width(), guideLabels.front()->sizeHint().width() + 6 + 11);  // the whole text shows
  // Clicks at a point 14 pixels from the right edge, which click() could not do, as it ignores
  // position.
  QTest::mouseClick(guide, Qt::LeftButton, {}, QPoint(guide->width() - 14, guide->height() / 2));
  EXPECT_EQ(guides, (std::vector<std::string>{"first"}));
  EXPECT_EQ(view.createButton()->width(), 300);
  // (800 - 300) / 2 = 250.
  EXPECT_EQ(view.createButton()->x(), 250);  // centred
  for (int width : {348, 300}) {
    view.resize(width, 600);
    firstTurn();
    // If the view's minimum width kept it from shrinking, the button would be measured against a
    // width the view does not have.
    ASSERT_EQ(view.width(), width);
    EXPECT_EQ(view.createButton()->width(), Learning::primaryButtonWidth(width)) << width;
  }
  // The line below the title wraps rather than being cut off.
  auto* line = view.findChild<QLabel*>(QStringLiteral("explanation"));
  EXPECT_GE(line->height(), line->heightForWidth(line->width()));
}

TEST(EmptyLibraryViewTest, PlainPrimaryButtonIgnoresReturn) {
  int pressed = 0;
  QWidget host;
  auto* plain = new PrimaryActionButton(
      QStringLiteral("Plain"), "plus", false, [&] { ++pressed; }, &host);
  host.show();
  plain->setFocus();
  // The key goes to the host and not to the focused button, so this checks that Return pressed in
  // the window does not trigger a button that is not prominent.
  QTest::keyClick(&host, Qt::Key_Return);
  EXPECT_EQ(pressed, 0);
  EXPECT_FALSE(plain->prominent());
}

}  // namespace
}  // namespace kadrill
