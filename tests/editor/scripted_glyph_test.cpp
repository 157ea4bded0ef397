// A glyph drawn with the pointer alone, end to end: cells, a shape region, a cut and a closed
// path scripted as gestures reach the font's file, the command-line tool prints them back, and
// the exported TrueType font passes the OpenType sanitiser.

#include <gtest/gtest.h>

#include <filesystem>

#include "../tool/process_runner.h"
#include "editor_test_support.h"
#include "model/glyph_art.h"

namespace kadrill {
namespace {

using Point = GlyphHitTest::Point;
constexpr double scale = 0.1;

// Ten units make one cell, so cell 1,6 has its centre at 15,65, five units from each edge. The cut
// below depends on that distance.
Point cellCentre(std::int64_t column, std::int64_t row) { return Point{column * 10 + 5.0, row * 10 + 5.0}; }

// Sends one whole gesture: a drag to each point, then the release at the last. A single point is a
// click. The list must not be empty, because back() needs an element.
void gesture(GlyphEditorSession& session, const std::vector<Point>& points) {
  for (const Point& p : points) session.handleDrag(p, {}, scale);
  session.endDrag(points.back());
}

TEST(GlyphEditorSession, AGlyphDrawnByGesturesPrintsAndExports) {
  test_support::EditorWorld world(8, 8, 1);
  auto session = world.open("A");

  world.tools.setTool(EditorTool::toggle);
  gesture(*session, {cellCentre(1, 6), cellCentre(1, 5), cellCentre(1, 4), cellCentre(1, 3)});
  gesture(*session, {cellCentre(2, 4), cellCentre(3, 4), cellCentre(4, 4)});
  gesture(*session, {cellCentre(5, 6), cellCentre(5, 5), cellCentre(5, 4), cellCentre(5, 3)});
  world.tools.setTool(EditorTool::round);
  // The region takes in both end cells, so a drag from 2,1 to 4,2 gives three columns by two rows.
  gesture(*session, {cellCentre(2, 1), cellCentre(4, 2)});
  world.tools.setTool(EditorTool::cut);
  // The centre of cell 2,4 is 25,45, so this click lands at 21,45, still inside the cell and one
  // unit from its left edge. That nearness is what selects the left cut.
  gesture(*session, {Point{cellCentre(2, 4).x - 4, cellCentre(2, 4).y}});
  world.tools.setTool(EditorTool::stroke);
  // Each point is a gesture of its own. The fourth repeats the first and closes the path, so three
  // points remain and no fourth is stored.
  for (const Point& p : {Point{10, 0}, Point{30, 0}, Point{30, 10}, Point{10, 0}}) gesture(*session, {p});

  const PixelGrid drawn = session->state().grid;
  ASSERT_EQ(drawn.regions.size(), 1u);
  EXPECT_EQ(GlyphArt::regionText(drawn.regions[0]), "2,1 3\u00D72 o");
  EXPECT_EQ(drawn.cuts, (CellMap{{PixelGrid::cellKey(2, 4), PixelCuts::left.rawValue}}));
  ASSERT_EQ(drawn.paths.size(), 1u);
  EXPECT_EQ(GlyphArt::pathText(drawn.paths[0]), "1,0 \u2192 3,0 \u2192 3,1 (closed, filled)");
  // The font in memory already holds the glyph before the scheduler moves on; the file is looked
  // at only after that.
  EXPECT_EQ(world.font().glyph("A"), drawn);

  // The tool is a separate process and sees only what is on disk, so the waiting save has to run
  // first.
  world.scheduler.advance(1);
  const std::filesystem::path file = world.folder.path() / (world.id.string() + ".json");
  const auto printed = testing::runProcess({testing::kadrillBinary, "get", file.string(), "A"});
  ASSERT_EQ(printed.status, 0) << printed.err;
  // The ink art must come first in the output, while the region and path texts may stand anywhere
  // in it. If the output is too short, substr returns what there is and the comparison fails.
  EXPECT_EQ(printed.out.substr(0, GlyphArt::inkArt(drawn).size()), GlyphArt::inkArt(drawn));
  EXPECT_NE(printed.out.find(GlyphArt::regionText(drawn.regions[0])), std::string::npos) << printed.out;
  EXPECT_NE(printed.out.find(GlyphArt::pathText(drawn.paths[0])), std::string::npos) << printed.out;

  const std::filesystem::path font = world.folder.path() / "A.ttf";
  const auto exported = testing::runProcess({testing::kadrillBinary, "export", file.string(), "--format", "ttf", "--out", font.string()});
  ASSERT_EQ(exported.status, 0) << exported.err;
  const auto sanitized = testing::runProcess({"/usr/bin/ots-sanitize", font.string(), (world.folder.path() / "clean.ttf").string()});
  EXPECT_EQ(sanitized.status, 0) << sanitized.out << sanitized.err;
}

}  // namespace
}  // namespace kadrill
