/*
 * Pins the wording, order and counts of the learning guides and tips, the small text and layout
 * helpers around them, and the geometry of the drawn figures. The content tests read shared tables
 * whose entries get random ids when they are built, so comparing ids shows whether two reads saw
 * the same build. The figure tests each draw into a display list of their own, take the strokes or
 * fills back out of it and compare their coordinates with ones worked out from the grid at 100
 * units a cell. Changing a guide's steps, a symbol's name or an example font's name therefore has
 * to be matched here.
 */
#include "screens/learning/learning_content.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <set>
#include <thread>
#include <variant>

#include "geometry/document_path_extent.h"
#include "model/example_alphabets.h"
#include "ui/symbols.h"

namespace kadrill {
namespace {

std::vector<std::string> keys(const std::vector<Tutorial>& guides) {
  std::vector<std::string> out;
  for (const Tutorial& guide : guides) out.push_back(guide.key);
  return out;
}

TEST(LearningContent, GuidesInTheirGroupsWithTheirStepsAndFigures) {
  EXPECT_EQ(keys(Tutorial::starterGuides()), (std::vector<std::string>{"first", "grid", "spacing"}));
  EXPECT_EQ(keys(Tutorial::deepDiveGuides()), (std::vector<std::string>{"shapes-from-ho", "weights", "shape-tools", "reference"}));
  EXPECT_EQ(Tutorial::guideCount(), 7u);
  const std::vector<std::pair<std::string, std::size_t>> counts = {
      {"first", 6}, {"grid", 7}, {"spacing", 6}, {"shapes-from-ho", 6}, {"weights", 6}, {"shape-tools", 6}, {"reference", 6}};
  std::vector<std::tuple<std::string, std::size_t, LearnFigure>> figures;
  for (const auto& [key, count] : counts) {
    const Tutorial* guide = Tutorial::byKey(key);
    // Stops the test on an unknown key, because the guide is dereferenced right below and again by
    // the direct byKey calls further down.
    ASSERT_NE(guide, nullptr) << key;
    EXPECT_EQ(guide->steps.size(), count) << key;
    for (std::size_t i = 0; i < guide->steps.size(); ++i) {
      // Steps are numbered from 1 here, so {"grid", 2} in the expected list is steps[1].
      if (guide->steps[i].figure) figures.emplace_back(key, i + 1, *guide->steps[i].figure);
    }
  }
  EXPECT_EQ(figures, (std::vector<std::tuple<std::string, std::size_t, LearnFigure>>{{"grid", 2, LearnFigure::advanceInGrid},
                                                                                     {"spacing", 2, LearnFigure::spacingGaps},
                                                                                     {"weights", 1, LearnFigure::weightAxis}}));
  EXPECT_EQ(Tutorial::byKey("first")->goal,
            "In about ten minutes you will have a real font file you can use on this computer or in Figma.");
  EXPECT_EQ(Tutorial::byKey("grid")->title, "What the grid is — and is not");
  // The lookup is exact, capitals included, and an unknown or empty key gives a null pointer.
  EXPECT_EQ(Tutorial::byKey("First"), nullptr);
  EXPECT_EQ(Tutorial::byKey(""), nullptr);
}

TEST(LearningContent, TablesAreBuiltOnceEvenUnderConcurrentFirstUse) {
  // Collects every id in a fixed order. A second build of any table would draw other ids, so equal
  // lists mean that all callers saw the same objects.
  auto ids = [] {
    std::vector<Uuid> out;
    for (const auto* group : {&Tutorial::starterGuides(), &Tutorial::deepDiveGuides()}) {
      for (const Tutorial& guide : *group) {
        out.push_back(guide.id);
        for (const TutorialStep& step : guide.steps) out.push_back(step.id);
      }
    }
    for (const QuickTip& tip : QuickTip::all()) out.push_back(tip.id);
    return out;
  };
  // std::launch::async forces a thread for each call; with the default policy both could run one
  // after the other inside get().
  auto a = std::async(std::launch::async, ids);
  auto b = std::async(std::launch::async, ids);
  const auto first = a.get();
  EXPECT_EQ(first, b.get());
  EXPECT_EQ(first, ids());
  EXPECT_EQ(std::set<Uuid>(first.begin(), first.end()).size(), first.size());  // every id drawn anew
  EXPECT_EQ(*Tutorial::byKey("spacing"), Tutorial::starterGuides()[2]);
  EXPECT_EQ(QuickTip::all().size(), 10u);
  EXPECT_EQ(QuickTip::all().front().title, "Odd stems sit more calmly");
  EXPECT_EQ(QuickTip::all().back().symbol, "eye");
}

TEST(LearningContent, StepEquality) {
  const TutorialStep plain("Draw.");
  const TutorialStep other("Draw.");
  EXPECT_NE(plain, other);  // same text, other id
  // The copy keeps the id of `plain`, so the figure is the only difference left between the two.
  TutorialStep withFigure = plain;
  withFigure.figure = LearnFigure::weightAxis;
  EXPECT_NE(plain, withFigure);
  EXPECT_EQ(plain, TutorialStep(plain));
}

TEST(LearningContent, FigureFromExactRawValueOnly) {
  for (LearnFigure figure : {LearnFigure::advanceInGrid, LearnFigure::spacingGaps, LearnFigure::weightAxis}) {
    EXPECT_EQ(learnFigureFromRaw(learnFigureRaw(figure)), figure);
  }
  EXPECT_EQ(learnFigureFromRaw("advanceInGrid"), LearnFigure::advanceInGrid);
  // Other capitals, a trailing space, an empty text and a mere prefix all give no figure; nothing
  // is trimmed or folded.
  for (std::string_view raw : {"AdvanceInGrid", "weightaxis", "spacingGaps ", "", "advance"}) EXPECT_FALSE(learnFigureFromRaw(raw)) << raw;
}

TEST(LearningContent, EverySymbolNamedIsInTheIconTable) {
  // These names are written out by hand. The symbols of guides and tips are gathered from their
  // tables below, so a new guide or tip is covered without a change here.
  std::vector<std::string> names = {"square.grid.3x3.topleft.filled", "plus",           "chevron.right",
                                    "character.book.closed.fill",     "arrow.up.right", "chevron.left"};
  for (const auto* group : {&Tutorial::starterGuides(), &Tutorial::deepDiveGuides()}) {
    for (const Tutorial& guide : *group) names.push_back(guide.symbol);
  }
  for (const QuickTip& tip : QuickTip::all()) names.push_back(tip.symbol);
  for (const std::string& name : names) EXPECT_NE(findSymbol(name), nullptr) << name;
}

TEST(LearningContent, ExampleSubtitles) {
  const auto fonts = ExampleAlphabets::fonts();
  // "Example" is the fallback for a name with no subtitle of its own, so an example font added
  // without one fails here. Names are matched whole and with their capitals.
  for (const PixelFontDocument& font : fonts) EXPECT_NE(Learning::exampleSubtitle(font.name), "Example") << font.name;
  EXPECT_EQ(Learning::exampleSubtitle("Kadrill Dots"), "Round dots, set apart");
  for (std::string_view name : {"Kadrill Dots 2", "kadrill Dots", "Kadrill", ""})
    EXPECT_EQ(Learning::exampleSubtitle(name), "Example") << name;
}

TEST(LearningContent, CountLineStepLabelsDividersAndButtonWidth) {
  EXPECT_EQ(Learning::countLine(7, 0), "7 GUIDES   /   0 EXAMPLE FONTS");
  EXPECT_EQ(Learning::countLine(7, 12), "7 GUIDES   /   12 EXAMPLE FONTS");
  // Takes an index from 0 and shows a number from 1, padded to two digits: 0 gives "01", 9 gives
  // "10", and 99 simply grows to "100".
  EXPECT_EQ(Learning::stepLabel(0), "01");
  EXPECT_EQ(Learning::stepLabel(5), "06");
  EXPECT_EQ(Learning::stepLabel(9), "10");
  EXPECT_EQ(Learning::stepLabel(99), "100");
  EXPECT_EQ(Learning::stepCountText(0), "0 STEPS");
  EXPECT_EQ(Learning::stepCountText(6), "6 STEPS");
  int dividers = 0;
  // Dividers stand between steps only, so six steps have five and a single step has none.
  for (std::size_t i = 0; i < 6; ++i) dividers += Learning::dividerAfter(i, 6) ? 1 : 0;
  EXPECT_EQ(dividers, 5);
  EXPECT_FALSE(Learning::dividerAfter(5, 6));
  EXPECT_FALSE(Learning::dividerAfter(0, 1));
  // The width is the area less 48, at most 300 and never below 0: 347 gives 299, 200 gives 152,
  // 1000 is held at 300, and 30 would be -18 and gives 0.
  for (auto [area, width] : std::vector<std::pair<int, int>>{{348, 300}, {1000, 300}, {347, 299}, {200, 152}, {30, 0}}) {
    EXPECT_EQ(Learning::primaryButtonWidth(area), width) << area;
  }
}

TEST(LearningFigures, FigureFont) {
  const PixelFontDocument& font = Learning::figureFont();
  // Compares addresses: the font is built once and every call returns the same object.
  EXPECT_EQ(&font, &Learning::figureFont());
  EXPECT_EQ(font.gridWidth, 8);
  EXPECT_EQ(font.gridHeight, 11);
  EXPECT_EQ(font.descenderRows, 2);
  EXPECT_FALSE(font.glyphs.contains("Ä"));
  ASSERT_TRUE(font.glyphs.contains("H"));
  // Every glyph centred: as much room on the left as on the right, give or take a cell.
  const auto extent = horizontalInkExtent(font, font.glyphs.at("H"));
  ASSERT_TRUE(extent);
  // 800 is the grid's width, 8 cells of 100. A whole cell of difference is allowed because an odd
  // number of free cells cannot be split evenly.
  EXPECT_LE(std::abs(extent->minX - (800 - extent->maxX)), 100);
  // 0.3 + 0.7 / 3 is about 0.533, a third of the way from 0.3 to the full 1.0 reached at 400.
  EXPECT_NEAR(font.coverage(200), 0.3 + 0.7 / 3, 1e-9);
  EXPECT_NEAR(font.coverage(400), 1.0, 1e-9);
  EXPECT_NEAR(font.coverage(800), 1.2, 1e-9);
}

// Keeps the order of drawing, so callers can tell the strokes apart by their index.
std::vector<DisplayList::Stroke> strokes(const DisplayList& list) {
  std::vector<DisplayList::Stroke> out;
  for (const auto& command : list.commands) {
    if (const auto* stroke = std::get_if<DisplayList::Stroke>(&command)) out.push_back(*stroke);
  }
  return out;
}

// Each vertical line starts with a move of its own, so the x values of the moves are the positions
// of the lines.
std::vector<double> segmentXs(const RenderPath& path) {
  std::vector<double> xs;
  for (const auto& element : path.elements()) {
    if (element.verb == RenderPath::Verb::move) xs.push_back(element.points[0].x);
  }
  return xs;
}

TEST(LearningFigures, AdvanceFigureHasNineColumnLinesAndTheRightMarkOneCellAfterTheInk) {
  DisplayList list;
  Learning::drawAdvanceInGrid(list, 400, 96);
  const auto lines = strokes(list);
  ASSERT_EQ(lines.size(), 2u);
  const double scale = 96.0 / 1100;  // the height limits: 8 × 11 cells
  // The drawing is 800 × 96 / 1100, about 69.8 wide, and is centred in 400, so it starts at about
  // 165.1. By width alone the scale could be 0.5.
  const double x0 = (400 - 800 * scale) / 2;
  const auto columns = segmentXs(lines[0].path);
  // Eight columns need nine lines, counting both outer edges.
  ASSERT_EQ(columns.size(), 9u);
  EXPECT_NEAR(columns.front(), x0, 1e-9);
  EXPECT_NEAR(columns.back(), x0 + 800 * scale, 1e-9);
  const auto marks = segmentXs(lines[1].path);
  ASSERT_EQ(marks.size(), 2u);
  const auto extent = horizontalInkExtent(Learning::figureFont(), Learning::figureFont().glyphs.at("I"));
  // The left mark stands at the edge of the letter's ink, the right one 100 units, about 8.7 after
  // scaling, beyond it.
  EXPECT_NEAR(marks[0], x0 + extent->minX * scale, 1e-9);
  EXPECT_NEAR(marks[1] - (x0 + extent->maxX * scale), 100 * scale, 1e-9);
  EXPECT_EQ(lines[1].color, Learning::figureAccent());
  // The letter lies between the marks.
  EXPECT_FALSE(list.fills().empty());
}

TEST(LearningFigures, GapFigureHasTwoBlocksOneCellWideOverTheWholeHeight) {
  DisplayList list;
  Learning::drawSpacingGaps(list, 600, 96);
  const auto fills = list.fills();
  ASSERT_FALSE(fills.empty());
  // The blocks are the first fill, so they lie beneath whatever is drawn after them.
  const auto& blocks = fills.front();
  EXPECT_NEAR(blocks.color.alpha, 0.55, 1e-9);
  std::vector<std::vector<PointF>> rects;
  for (const auto& element : blocks.path.elements()) {
    // A move opens a new rectangle, and the closing element is skipped so that only corner points
    // are collected.
    if (element.verb == RenderPath::Verb::move) rects.emplace_back();
    if (element.verb != RenderPath::Verb::close) rects.back().push_back(element.points[0]);
  }
  ASSERT_EQ(rects.size(), 2u);
  const double scale = 96.0 / 1100;  // "HOH" is narrower than 600 at this height
  for (const auto& rect : rects) {
    // Corners run along the top or bottom edge first and then along the side: 0 to 1 gives the
    // width, 1 to 2 the height.
    EXPECT_NEAR(rect[1].x - rect[0].x, 100 * scale, 1e-9);
    EXPECT_NEAR(rect[2].y - rect[1].y, 96, 1e-9);
  }
  // The first block ends before the second begins, since the O lies between the two gaps of "HOH".
  EXPECT_LT(rects[0][1].x, rects[1][0].x);
}

}  // namespace
}  // namespace kadrill
