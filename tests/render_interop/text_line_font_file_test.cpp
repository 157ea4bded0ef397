// Lines on screen against the exported font set by HarfBuzz and drawn by FreeType: the screen's
// line width and every glyph's pen position equal the shaped line's within 1/64 px, and the
// antialiased drawing of the line matches FreeType's within a small tolerance (mean difference
// at most 1 % of full coverage per channel, at most 0.5 % of pixels off by more than a quarter).
//
// Each fixture is built to TrueType with `connected` on where the screen draws a silhouette and
// off where it draws cells, so the file's outline takes the route the screen takes.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "fontfile/true_type_builder.h"
#include "model/kerning_group.h"
#include "platform/text_engine.h"
#include "platform/unicode.h"
#include "render/display_list_qt.h"
#include "render/pixel_text_renderer.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
namespace R = PixelTextRenderer;

namespace {

// Points per hundredth of a cell: a cell is 25 px, every advance a whole 1/64 px.
constexpr double scale = 0.25;

struct TextLineFixture {
  std::string name;
  PixelFontDocument doc;
  bool connected = false;
  std::vector<std::string> lines;
  // Whether the ink is checked for seams: no pixel inside it lighter than the ink.
  bool seamless = false;
};

PixelFontDocument base() {
  PixelFontDocument doc("Lines", 5, 7, 1);
  doc.createdAt = Date{1.7e9};
  doc.modifiedAt = Date{1.7e9};
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(test::ringO(), "o");
  PixelGrid bar = filledBlock(5, 7, 1, 1, 2, 5);
  doc.setGlyph(bar, "l");
  doc.leftBearingQuarters["l"] = 2;
  doc.rightBearingQuarters["l"] = 3;
  return doc;
}

std::vector<TextLineFixture> textLineFixtures() {
  std::vector<TextLineFixture> list;
  const std::vector<std::string> plainLines = {"AoA lo", "l A  o"};
  const auto add = [&](std::string name, bool connected, const std::function<void(PixelFontDocument&)>& set,
                       std::vector<std::string> lines = {}) {
    PixelFontDocument doc = base();
    set(doc);
    list.push_back({std::move(name), std::move(doc), connected, lines.empty() ? plainLines : std::move(lines)});
  };
  // Round cells of unequal sides, and a region of the pixel shape, whose corners take both
  // reaches from its shorter side.
  const auto roundCells = [](PixelFontDocument& d) {
    d.columnWeights = {1, 2, 1, 1, 1};
    PixelGrid region = filledBlock(5, 7, 0, 1, 0, 5);
    region.addRegion(ShapeRegion{2, 2, 3, 2, PixelStyle(0)});
    d.setGlyph(region, "r");
  };
  const std::vector<std::string> roundLines = {"AoA lo", "l A  o", "rAr or"};
  add("plain", false, [](PixelFontDocument&) {});
  add(
      "rounded", false,
      [&](PixelFontDocument& d) {
        d.pixelShape = PixelShapeKind::rounded;
        d.cornerRadius = 0.3;
        roundCells(d);
      },
      roundLines);
  add(
      "circle", false,
      [&](PixelFontDocument& d) {
        d.pixelShape = PixelShapeKind::circle;
        roundCells(d);
      },
      roundLines);
  add("custom", false, [](PixelFontDocument& d) {
    d.pixelShape = PixelShapeKind::custom;
    d.customBlock = PixelGrid::defaultCustomBlock();
  });
  add("glyph corners", true, [](PixelFontDocument& d) { d.silhouetteRadius = 0.5; });
  // Glyphs placed by a path's corner or a stroke's end, which bevelled glyph corners cut back.
  const auto pathCorners = [](PixelFontDocument& d) {
    PixelGrid corner(5, 7);
    corner.setInk(true, 3, 3);
    corner.addPath({{0, 3}, {3, 1}, {4, 5}, {1, 6}}, true, true);
    d.setGlyph(corner, "k");
    PixelGrid stroke(5, 7);
    stroke.setInk(true, 3, 2);
    stroke.addPath({{0, 5}, {2, 1}, {5, 4}}, false, false);
    d.setGlyph(stroke, "v");
  };
  const std::vector<std::string> cornerLines = {"AkA vk", "kv ovA"};
  add(
      "chamfered path corners", true,
      [&](PixelFontDocument& d) {
        d.silhouetteRadius = 0.25;
        d.silhouetteStyle = SilhouetteStyle::chamfer;
        pathCorners(d);
      },
      cornerLines);
  // A balance draws cells, and the paths apart from them.
  add(
      "soft path corners beside cells at balance 0.1", false,
      [&](PixelFontDocument& d) {
        d.coverageBalance = 0.1;
        d.silhouetteRadius = 0.4;
        d.silhouetteStyle = SilhouetteStyle::softChamfer;
        pathCorners(d);
      },
      cornerLines);
  add("outline", true, [](PixelFontDocument& d) { d.outlineWidth = 0.2; });
  add("tilt", true, [](PixelFontDocument& d) { d.rampRowShifts(0.5); });
  add("gaps", true, [](PixelFontDocument& d) { d.setUniformGaps(0.2); });
  add("cuts", true,
      [](PixelFontDocument& d) {
        PixelGrid cut = filledBlock(5, 7, 0, 2, 4, 3);
        cut.cuts[PixelGrid::cellKey(2, 2)] = 1;
        cut.cuts[PixelGrid::cellKey(3, 3)] = 3;
        d.setGlyph(cut, "c");
      },
      {"AcA c", "cc o"});
  add("region with inner cut at balance 0.1", false,
      [](PixelFontDocument& d) {
        d.coverageBalance = 0.1;
        PixelGrid region = filledBlock(5, 7, 0, 1, 4, 5);
        region.addRegion(ShapeRegion{1, 1, 3, 3, PixelStyle(1)});
        region.cuts[PixelGrid::cellKey(2, 2)] = 1;
        d.setGlyph(region, "r");
      },
      {"ArA r", "rr o"});
  add("open and closed paths", false,
      [](PixelFontDocument& d) {
        PixelGrid path(5, 7);
        path.setInk(true, 2, 3);
        path.setInk(true, 0, 5);
        path.addPath({{1, 1}, {4, 3}, {2, 6}}, true, true);
        path.addPath({{0, 0}, {5, 2}}, false, false);
        d.setGlyph(path, "p");
      },
      {"ApA p", "pp o"});
  add("three palette colours", false,
      [](PixelFontDocument& d) {
        d.palette = {PixelColor(230, 40, 40), PixelColor(40, 160, 60), PixelColor(30, 60, 220, 200)};
        PixelGrid grid = filledBlock(5, 7, 0, 1, 4, 5);
        for (std::int64_t y = 1; y <= 5; ++y) {
          grid.setColor(1, 1, y);
          grid.setColor(2, 2, y);
          grid.setColor(3, 3, y);
        }
        d.setGlyph(grid, "m");
      },
      {"AmA m", "mm o"});
  add("monospaced with spaces and tilt", true,
      [](PixelFontDocument& d) {
        d.monospaced = true;
        d.monospaceShifts["l"] = 1;
        std::vector<double> shifts(8, 0.0);
        shifts.front() = -0.5;
        shifts.back() = 0.25;
        d.setRowBoundaryShifts(shifts);
      },
      {"AoA lo", "l A  o"});
  add("monospaced with spaces", false, [](PixelFontDocument& d) { d.monospaced = true; }, {"A o l", "  lA"});
  // Blank characters the font keeps for their advance: the ideographic space of a proportional
  // font by its two bearings, and of a fixed-width one by the grid, as the file sets them.
  const std::vector<std::string> blankLines = {"A\u3000o", "l\u3000\u3000A\u2003"};
  const auto blanks = [](PixelFontDocument& d) {
    d.setBlankGlyph("\u3000");
    d.leftBearingQuarters["\u3000"] = 16;
    d.rightBearingQuarters["\u3000"] = 32;
    d.setBlankGlyph("\u2003");
    d.rightBearingQuarters["\u2003"] = 12;
  };
  add("blank characters", false, blanks, blankLines);
  add(
      "monospaced blank characters", false,
      [&](PixelFontDocument& d) {
        blanks(d);
        d.monospaced = true;
      },
      blankLines);
  add("kerning pairs and a class pair", false,
      [](PixelFontDocument& d) {
        d.setKerning(-4, "A", "o");
        d.setKerning(3, "o", " ");
        KerningGroup left{.name = "round", .members = "o", .side = KerningSide::left};
        KerningGroup right{.name = "stem", .members = "lA", .side = KerningSide::right};
        d.kerningGroups = {left, right};
        d.kerningClassPairs = {KerningClassPair{"@round", "@stem", -2}};
      },
      {"AoA lo", "oA ol"});
  // Quarter circles and triangles inside a block of square cells: each shaped cell meets a square
  // one along a full side, where the file has no edge at all.
  add("shaped cells beside square cells", false,
      [](PixelFontDocument& d) {
        // Unequal columns and rows put the cells' edges between pixels, where a seam shows.
        d.columnWeights = {1, 2, 1, 1, 1};
        d.rowWeights = {1, 1, 2, 1, 1, 1, 1};
        // A balance draws the cells themselves, not one silhouette.
        d.coverageBalance = 0.1;
        PixelGrid mixed = filledBlock(5, 7, 0, 1, 4, 5);
        const std::vector<std::array<std::int64_t, 3>> shaped = {{1, 2, 3}, {2, 2, 7}, {3, 2, 8}, {1, 4, 9}, {2, 4, 10}, {3, 4, 4}};
        for (const auto& [x, y, code] : shaped) mixed.setStyle(static_cast<std::uint8_t>(code), x, y);
        d.setGlyph(mixed, "s");
      },
      {"AsA so", "ss A"});
  list.back().seamless = true;
  return list;
}

// Pixels inside the file's ink (fully covered, and so are their eight neighbours) that the screen
// draws lighter than the ink: a hairline where two pieces of one glyph meet.
// `looked` counts the pixels inside the ink.
std::size_t seamPixels(const std::vector<std::uint8_t>& screen, const std::vector<std::uint8_t>& file, int width, int height,
                       std::size_t* looked = nullptr) {
  const auto alpha = [&](const std::vector<std::uint8_t>& image, int x, int y) {
    return image[static_cast<std::size_t>(y * width + x) * 4 + 3];
  };
  std::size_t seams = 0;
  for (int y = 1; y + 1 < height; ++y) {
    for (int x = 1; x + 1 < width; ++x) {
      bool inside = true;
      for (int dy = -1; dy <= 1 && inside; ++dy)
        for (int dx = -1; dx <= 1 && inside; ++dx) inside = alpha(file, x + dx, y + dy) == 255;
      if (!inside) continue;
      if (looked != nullptr) ++*looked;
      if (alpha(screen, x, y) < 254) ++seams;
    }
  }
  return seams;
}

struct Comparison {
  double meanDifference = 0;  // per channel, share of full coverage
  double shareFarOff = 0;     // share of pixels off by more than a quarter in some channel
};

// Premultiplied RGBA bytes.
Comparison compare(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  double sum = 0;
  std::size_t far = 0;
  const std::size_t pixels = a.size() / 4;
  for (std::size_t i = 0; i < pixels; ++i) {
    bool off = false;
    for (std::size_t k = 0; k < 4; ++k) {
      const int d = std::abs(int(a[4 * i + k]) - int(b[4 * i + k]));
      sum += d;
      off = off || d > 64;
    }
    if (off) ++far;
  }
  return {sum / (static_cast<double>(pixels) * 4 * 255), static_cast<double>(far) / static_cast<double>(pixels)};
}

void save(const std::string& name, int width, int height, const std::vector<std::uint8_t>& premultiplied) {
  QImage image(premultiplied.data(), width, height, width * 4, QImage::Format_RGBA8888_Premultiplied);
  image.save(QString::fromStdString("/tmp/kadrill-textline-" + name + ".png"));
}

// One line drawn twice into images of one size: by the screen's display list replayed through
// QPainter, and from the built font by HarfBuzz and FreeType. Both premultiplied RGBA bytes.
struct DrawnLine {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> screen;
  std::vector<std::uint8_t> file;
};

DrawnLine drawBoth(const std::string& text, const PixelFontDocument& doc, const TrueTypeBuilder& builder, TextEngine::FontFace& face,
                   const TextEngine::Line& shaped, double pointsPerUnit, double x, double y, int width, int height) {
  DrawnLine drawn{width, height, {}, {}};
  QImage screen(width, height, QImage::Format_RGBA8888_Premultiplied);
  screen.fill(Qt::transparent);
  {
    DisplayList list;
    R::drawLine(text, doc, list, RenderColor{0, 0, 0, 1}, x, y, pointsPerUnit, doc.pixelCoverage);
    QPainter painter(&screen);
    replay(list, painter);
  }
  drawn.screen.assign(screen.constBits(), screen.constBits() + screen.sizeInBytes());

  const double pixelsPerUnit = pointsPerUnit * 100 / static_cast<double>(builder.unitsPerCell());
  Codec::RgbaImage file{width, height, Bytes(static_cast<std::size_t>(width) * height * 4, 0)};
  const double baseline = y + static_cast<double>(builder.ascender()) * pixelsPerUnit;
  face.drawLine(shaped, file, x, baseline, TextEngine::Color{0, 0, 0, 1}, TextEngine::Rendering::antialiased);
  drawn.file.resize(file.pixels.size());
  for (std::size_t i = 0; i < file.pixels.size(); i += 4) {
    const int alpha = file.pixels[i + 3];
    for (std::size_t k = 0; k < 3; ++k) drawn.file[i + k] = static_cast<std::uint8_t>((file.pixels[i + k] * alpha + 127) / 255);
    drawn.file[i + 3] = static_cast<std::uint8_t>(alpha);
  }
  return drawn;
}

TEST(TextLineFontFile, WidthPositionsAndPixelsMatchTheShapedLine) {
  for (const TextLineFixture& fixture : textLineFixtures()) {
    SCOPED_TRACE(fixture.name);
    const TrueTypeBuilder builder = builderFor(fixture.doc, fixture.connected);
    auto face = TextEngine::FontFace::load(builder.build(FontFormat::ttf));
    ASSERT_TRUE(face.has_value());
    const double unitsPerCell = static_cast<double>(builder.unitsPerCell());
    const double pixelsPerUnit = scale * 100 / unitsPerCell;
    ASSERT_TRUE(face->setPixelSize(static_cast<double>(builder.unitsPerEm()) * pixelsPerUnit));
    const KerningLookupTables tables = fixture.doc.kerningLookupTables();

    for (std::size_t n = 0; n < fixture.lines.size(); ++n) {
      const std::string& text = fixture.lines[n];
      SCOPED_TRACE(text);
      const auto shaped = face->shapeLine(text);
      ASSERT_TRUE(shaped.has_value());
      const double width = R::lineWidth(text, fixture.doc) * scale;
      EXPECT_NEAR(width, shaped->width, 1.0 / 64);

      // Pen positions: advances and kerning as drawLine moves the pen.
      const std::vector<std::string> characters = Unicode::graphemes(text);
      ASSERT_EQ(shaped->glyphs.size(), characters.size());
      double pen = 0;
      for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i > 0) pen += static_cast<double>(KerningGroup::lookupKerning(characters[i - 1], characters[i], tables)) * 25 * scale;
        EXPECT_NEAR(pen, shaped->glyphs[i].x, 1.0 / 64) << "character " << i;
        pen += R::advance(characters[i], fixture.doc) * scale;
        EXPECT_EQ(R::characterWidths(text, fixture.doc).advances[i], R::advance(characters[i], fixture.doc)) << "character " << i;
      }

      // Pixels: the screen's drawing replayed by QPainter against FreeType's.
      const double margin = 50;
      const int imageWidth = static_cast<int>(std::ceil(width + 2 * margin));
      const int imageHeight = static_cast<int>(std::ceil(static_cast<double>(fixture.doc.gridHeight) * 100 * scale + 2 * margin));
      const DrawnLine drawn = drawBoth(text, fixture.doc, builder, *face, *shaped, scale, margin, margin, imageWidth, imageHeight);
      const std::vector<std::uint8_t>& screenBytes = drawn.screen;
      const std::vector<std::uint8_t>& fileBytes = drawn.file;

      const Comparison result = compare(screenBytes, fileBytes);
      if (fixture.seamless) {
        EXPECT_EQ(seamPixels(screenBytes, fileBytes, imageWidth, imageHeight), 0U);
      }
      EXPECT_LE(result.meanDifference, 0.01);
      EXPECT_LE(result.shareFarOff, 0.005);
      if (result.meanDifference > 0.01 || result.shareFarOff > 0.005 || std::getenv("KADRILL_KEEP_IMAGES") != nullptr) {
        std::string stem = fixture.name + "-" + std::to_string(n);
        std::replace(stem.begin(), stem.end(), ' ', '-');
        save(stem + "-screen", imageWidth, imageHeight, screenBytes);
        save(stem + "-file", imageWidth, imageHeight, fileBytes);
      }
    }
  }
}

// Quarter circles and triangles each set in a block of square cells, so that every straight side
// of a shaped cell meets a square cell, at sizes and origins that put those sides between device
// pixels. The font file has no edge there; neither has the screen: no pixel inside the ink is
// lighter than the ink. (Filled apart, the two antialiased edges of one such side add up to
// about 80 % where the file is solid.)
TEST(TextLineFontFile, ShapedCellsMeetSquareCellsWithoutASeam) {
  PixelFontDocument doc = base();
  PixelGrid mixed = filledBlock(5, 7, 0, 1, 4, 5);
  // Quarter circles (3–6) and triangles (7–10), one for each corner, never side by side.
  const std::vector<std::array<std::int64_t, 3>> shaped = {{1, 2, 3}, {3, 2, 7}, {2, 3, 5}, {1, 4, 9}, {3, 4, 10}};
  for (const auto& [x, y, code] : shaped) mixed.setStyle(static_cast<std::uint8_t>(code), x, y);
  doc.setGlyph(mixed, "s");
  PixelGrid other = filledBlock(5, 7, 0, 1, 4, 5);
  const std::vector<std::array<std::int64_t, 3>> turned = {{1, 2, 4}, {3, 2, 8}, {2, 3, 6}, {1, 4, 10}, {3, 4, 7}};
  for (const auto& [x, y, code] : turned) other.setStyle(static_cast<std::uint8_t>(code), x, y);
  doc.setGlyph(other, "t");
  const std::string text = "sAt ts";

  const TrueTypeBuilder builder = builderFor(doc, false);
  auto face = TextEngine::FontFace::load(builder.build(FontFormat::ttf));
  ASSERT_TRUE(face.has_value());

  struct Placement {
    const char* name;
    double pointsPerUnit;  // a cell is 100 of them
    double x, y;
  };
  const std::vector<Placement> placements = {
      {"7.3 px cells", 0.073, 20, 20},
      {"7.3 px cells at a fractional origin", 0.073, 20.41, 20.77},
      {"11.55 px cells", 0.1155, 20.25, 20.5},
      {"25 px cells a third of a pixel off", 0.25, 20.33, 20.67},
  };
  for (const Placement& at : placements) {
    SCOPED_TRACE(at.name);
    const double pixelsPerUnit = at.pointsPerUnit * 100 / static_cast<double>(builder.unitsPerCell());
    ASSERT_TRUE(face->setPixelSize(static_cast<double>(builder.unitsPerEm()) * pixelsPerUnit));
    const auto line = face->shapeLine(text);
    ASSERT_TRUE(line.has_value());
    const int width = static_cast<int>(std::ceil(R::lineWidth(text, doc) * at.pointsPerUnit + 2 * at.x));
    const int height = static_cast<int>(std::ceil(static_cast<double>(doc.gridHeight) * 100 * at.pointsPerUnit + 2 * at.y));
    const DrawnLine drawn = drawBoth(text, doc, builder, *face, *line, at.pointsPerUnit, at.x, at.y, width, height);
    std::size_t inside = 0;
    const std::size_t seams = seamPixels(drawn.screen, drawn.file, width, height, &inside);
    EXPECT_EQ(seams, 0U);
    EXPECT_GT(inside, 100U) << "too little solid ink to look at";
    if (seams > 0 || std::getenv("KADRILL_KEEP_IMAGES") != nullptr) {
      std::string stem = std::string("seam-") + at.name;
      std::replace(stem.begin(), stem.end(), ' ', '-');
      save(stem + "-screen", width, height, drawn.screen);
      save(stem + "-file", width, height, drawn.file);
    }
  }
}

}  // namespace
