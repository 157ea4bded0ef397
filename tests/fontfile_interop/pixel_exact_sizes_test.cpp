// The export screen names pixel-exact sizes only where the text preview's renderer draws them so:
// for each font of the table, the rule's answer is held against a line of its exported file
// rendered at the whole-pixel height and its two next multiples. Named, no pixel of any of the
// three is grey; not named, some pixel of one of them is.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "fontfile/export_build.h"
#include "fontfile/true_type_builder.h"
#include "platform/codec.h"
#include "platform/file_io.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

// An H-like "A" and a "B" of plain cells on a grid of 8 × 11, two rows below the baseline.
PixelFontDocument plainFont() {
  // Rows 1 to 8 carry ink; row 0 and rows 9 and 10 stay empty in both letters. Every edge lies on
  // a cell border, so whatever grey a case shows comes from what that case changes.
  PixelFontDocument font("Exact", 8, 11, 2);
  PixelGrid a(8, 11);
  // Two stems in columns 0 and 5, eight rows high; the bar that joins them is row 4.
  for (std::int64_t y = 1; y < 9; ++y) {
    a.setInk(true, 0, y);
    a.setInk(true, 5, y);
  }
  for (std::int64_t x = 0; x < 6; ++x) a.setInk(true, x, 4);
  font.setGlyph(a, "A");
  PixelGrid b(8, 11);
  for (std::int64_t y = 1; y < 9; ++y) b.setInk(true, 1, y);
  for (std::int64_t x = 1; x < 4; ++x) {
    b.setInk(true, x, 1);
    b.setInk(true, x, 8);
  }
  // This cell meets the top stroke only at a corner, (3, 1) against (4, 2), so the plain font also
  // holds a purely diagonal contact.
  b.setInk(true, 4, 2);
  font.setGlyph(b, "B");
  return font;
}

// The plain font with "B" changed.
PixelFontDocument withB(const std::function<void(PixelGrid&)>& change) {
  // The change works on a copy of the glyph and reaches the font only through setGlyph. Cell (1,
  // 1) and its right-hand neighbour (2, 1) are both inked, which the cases below rely on for the
  // chamfer and the cut.
  PixelFontDocument font = plainFont();
  PixelGrid b = font.glyph("B");
  change(b);
  font.setGlyph(b, "B");
  return font;
}

// The plain font with document-wide settings changed, such as shape, spacing, kerning or gaps; the
// callback edits the document in place.
PixelFontDocument with(const std::function<void(PixelFontDocument&)>& change) {
  PixelFontDocument font = plainFont();
  change(font);
  return font;
}

// Pixels of the preview that are neither the paper nor the full ink.
std::size_t greyPixels(const Bytes& font, std::int64_t size, std::int64_t gridPixels) {
  // The process id keeps test processes running side by side apart. Within one process every call
  // uses the same path, so the file is read and removed before the next render.
  const fs::path output = fs::temp_directory_path() / ("kadrill-pixel-exact-" + std::to_string(::getpid()) + ".png");
  // The text holds the pair A, B for the kerning cases and puts letters after other letters and
  // after a space. An advance that is off by a fraction of a cell therefore shows as grey edges on
  // the letters that follow.
  TrueTypeBuilder::renderPreviewPNG(font, "AB BA", output, static_cast<double>(size), gridPixels);
  const std::string png = FileIO::readFile(output);
  fs::remove(output);
  const Codec::RgbaImage image = Codec::decodePng(Bytes(png.begin(), png.end()));
  // The preview's text colour, red 0.05: a pixel the outline covers wholly. (A rounded font at
  // 11 px covers none wholly, so the darkest pixel is no measure of full ink.)
  constexpr std::uint8_t fullInk = 13;
  std::size_t grey = 0;
  // Four bytes a pixel, of which only red is compared: paper is 255 and full ink is 0.05 × 255 =
  // 12.75, rounded to 13. A partly covered pixel blends the two and lands in between.
  for (std::size_t i = 0; i < image.pixels.size(); i += 4) grey += image.pixels[i] != 255 && image.pixels[i] != fullInk ? 1 : 0;
  return grey;
}

TEST(PixelExactSizes, AreNamedExactlyWhereThePreviewHasNoGreyPixel) {
  // The cases are filled in by position, so the order of these fields must not change. Trailing
  // fields left out mean weight 400, merged cells, a static font and the upright cut.
  struct Case {
    std::string label;
    PixelFontDocument font;
    bool exact;
    double weight = 400;
    bool connected = true;
    bool variable = false;
    bool italic = false;
  };
  // Many settings appear twice, once with a value that breaks the pixel grid and once with one
  // that keeps it: tracking 1 and 8 quarters, kerning -1 and -4. A rule that simply refused every
  // changed setting would fail the second kind.
  const Case cases[] = {
      {"square", plainFont(), true},
      {"square, pixels stamped one by one", plainFont(), true, 400, false},
      {"thin", plainFont(), false, 100},
      {"extra light", plainFont(), false, 200},
      {"light", plainFont(), false, 300},
      {"medium", plainFont(), false, 500},
      {"semibold", plainFont(), false, 600},
      {"bold", plainFont(), false, 700},
      {"extra bold", plainFont(), false, 800},
      {"black", plainFont(), false, 900},
      {"bold of a variable font: its default is drawn", plainFont(), true, 700, true, true},
      {"coverage 0.9", with([](PixelFontDocument& f) { f.pixelCoverage = 0.9; }), false},
      {"coverage 0.5: edges a quarter cell in", with([](PixelFontDocument& f) { f.pixelCoverage = 0.5; }), false},
      {"balance 0.2", with([](PixelFontDocument& f) { f.coverageBalance = 0.2; }), false},
      // Across 1.25 × 0.8 fills the cell; down 0.75 × 0.8 does not.
      {"coverage 0.8 with balance 0.25", with([](PixelFontDocument& f) {
         // Across, 1.25 × 0.8 = 1 cell; down, 0.75 × 0.8 = 0.6 of a cell. The two directions have
         // to be judged separately.
         f.pixelCoverage = 0.8;
         f.coverageBalance = 0.25;
       }),
       false},
      {"rounded", with([](PixelFontDocument& f) { f.pixelShape = PixelShapeKind::rounded; }), false},
      {"rounded, pixels stamped one by one", with([](PixelFontDocument& f) { f.pixelShape = PixelShapeKind::rounded; }), false, 400, false},
      // A rounded shape without a radius draws square cells, merged or stamped.
      {"rounded without a radius", with([](PixelFontDocument& f) {
         f.pixelShape = PixelShapeKind::rounded;
         f.cornerRadius = 0;
       }),
       true},
      {"rounded without a radius, pixels stamped one by one", with([](PixelFontDocument& f) {
         f.pixelShape = PixelShapeKind::rounded;
         f.cornerRadius = 0;
       }),
       true, 400, false},
      {"circle", with([](PixelFontDocument& f) { f.pixelShape = PixelShapeKind::circle; }), false},
      {"custom shape", with([](PixelFontDocument& f) { f.pixelShape = PixelShapeKind::custom; }), false},
      {"silhouette chamfered", with([](PixelFontDocument& f) {
         f.silhouetteRadius = 0.5;
         f.silhouetteStyle = SilhouetteStyle::chamfer;
       }),
       false},
      {"outlined", with([](PixelFontDocument& f) { f.outlineWidth = 0.2; }), false},
      {"a chamfered cell", withB([](PixelGrid& b) { b.setStyle(PixelStyle::chamfered().rawValue, 1, 1); }), false},
      {"a cut between two cells", withB([](PixelGrid& b) { b.cuts[PixelGrid::cellKey(2, 1)] = PixelCuts::left.rawValue; }), false},
      {"a square region", withB([](PixelGrid& b) {
         // ASSERT_TRUE returns from this lambda only: a refused region is recorded as a failure,
         // but the table is still built and the cases still run.
         ASSERT_TRUE(b.addRegion(ShapeRegion{1, 1, 2, 2, PixelStyle::full()}));
       }),
       true},
      {"a round region", withB([](PixelGrid& b) {
         ASSERT_TRUE(b.addRegion(ShapeRegion{1, 1, 2, 2, PixelStyle::round()}));
       }),
       false},
      {"a filled path along cell edges", withB([](PixelGrid& b) {
         // The corners sit on whole cell coordinates, so the square from 5 to 7 has its edges on
         // pixel borders at every multiple.
         b.addPath({{5, 5}, {7, 5}, {7, 7}, {5, 7}}, true, true);
       }),
       true},
      {"a slanted path", withB([](PixelGrid& b) {
         // Two cells across over five down: the edges cut through pixels at any size.
         b.addPath({{5, 2}, {7, 7}}, false, false);
       }),
       false},
      {"the italic cut, slanted by whole cells", plainFont(), true, 400, true, false, true},
      {"the italic cut, with a chamfered cell in its own A", with([](PixelFontDocument& f) {
         // The chamfer goes into a copy stored as the italic glyph, so the upright A keeps its
         // square cells. The next case takes the same document with the upright cut and expects
         // the opposite answer.
         PixelGrid a = f.glyph("A");
         a.setStyle(PixelStyle::chamfered().rawValue, 0, 1);
         f.setItalicGlyph(a, "A");
       }),
       false, 400, true, false, true},
      {"the upright cut of that font", with([](PixelFontDocument& f) {
         PixelGrid a = f.glyph("A");
         a.setStyle(PixelStyle::chamfered().rawValue, 0, 1);
         f.setItalicGlyph(a, "A");
       }),
       true},
      {"tracking of a quarter cell", with([](PixelFontDocument& f) { f.trackingQuarters = 1; }), false},
      {"tracking of half a cell: exact at 22 px only", with([](PixelFontDocument& f) { f.trackingQuarters = 2; }), false},
      {"tracking of two cells", with([](PixelFontDocument& f) { f.trackingQuarters = 8; }), true},
      {"a bearing of a quarter cell", with([](PixelFontDocument& f) { f.leftBearingQuarters["A"] = 1; }), false},
      {"a bearing of a whole cell", with([](PixelFontDocument& f) { f.rightBearingQuarters["B"] = 4; }), true},
      {"kerning of a quarter cell", with([](PixelFontDocument& f) { f.setKerning(-1, "A", "B"); }), false},
      {"kerning of a whole cell", with([](PixelFontDocument& f) { f.setKerning(-4, "A", "B"); }), true},
      {"every row shifted by half a cell: the glyph moves as a whole",
       with([](PixelFontDocument& f) { f.rowBoundaryShifts.assign(12, 0.5); }), true},
      {"one row boundary shifted: slanted rows",
       with([](PixelFontDocument& f) { f.rowBoundaryShifts = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}; }), false},
      {"a quarter-cell row gap: exact at 4 × 11 px", with([](PixelFontDocument& f) {
         // At four pixels a cell the gap is 4 × 0.25 = 1 whole pixel. Such a font is exact at a
         // height other than its 11 rows, which is why the loop below asks wholePixelHeight.
         f.rowGaps = {0, 0, 0, 0.25};
       }),
       true},
      {"a quarter-cell gap, pixels stamped one by one", with([](PixelFontDocument& f) { f.columnGaps = {0.25}; }), true, 400, false},
      // A fixed-width glyph is centred on whole cells, with half the tracking on each side.
      {"fixed width, tracking of a cell", with([](PixelFontDocument& f) { f.monospaced = true; }), false},
      {"fixed width without tracking", with([](PixelFontDocument& f) {
         f.monospaced = true;
         // Zero has to be set explicitly, since the document starts with the tracking of one cell
         // seen in the case above, half a cell on each side.
         f.trackingQuarters = 0;
       }),
       true},
      {"fixed width, tracking of two cells", with([](PixelFontDocument& f) {
         f.monospaced = true;
         // Eight quarters are two cells, so one whole cell falls on each side.
         f.trackingQuarters = 8;
       }),
       true},
      {"fixed width, a glyph shifted by a cell", with([](PixelFontDocument& f) {
         f.monospaced = true;
         f.trackingQuarters = 0;
         f.monospaceShifts["A"] = 1;
       }),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // One set of options feeds both the rule and the builder, so the answer and the rendered file
    // concern the same cut.
    const ExportBuild::Options options{.familyName = "Exact",
                                       .variable = c.variable,
                                       .connected = c.connected,
                                       .italic = c.italic,
                                       .weight = c.weight,
                                       .colorFallback = ColorFallback::allInk};
    const bool named = ExportBuild::drawsWholePixels(c.font, options);
    // Holds the rule against the table; the last check holds it against the renderer. Together
    // they tell a wrong rule from a wrong expectation.
    EXPECT_EQ(named, c.exact);
    const Bytes font = ExportBuild::builder(c.font, options).build(FontFormat::ttf);
    const std::int64_t h = ExportBuild::wholePixelHeight(c.font);
    // Grey is summed over the three heights because one grey pixel at any of them rules the name
    // out. Tracking of half a cell is 0.5, 1 and 1.5 pixels at 11, 22 and 33 px: clean at the
    // second, yet not exact.
    std::size_t grey = 0;
    std::string sizes;
    for (const std::int64_t multiple : {1, 2, 3}) {
      const std::size_t at = greyPixels(font, multiple * h, h);
      grey += at;
      sizes += std::to_string(multiple * h) + " px: " + std::to_string(at) + " grey; ";
    }
    // Compared with the rule's own answer and not with the table, in both directions: a named font
    // with grey fails, and so does an unnamed one without. The message lists the count at each
    // height.
    EXPECT_EQ(grey == 0, named) << sizes;
  }
}

}  // namespace
}  // namespace kadrill
