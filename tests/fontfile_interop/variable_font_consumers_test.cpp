// Real consumers read the variable fonts we build. fontTools' instancer pins every axis and must
// give the builder's own master outlines: the light and black masters are the static fonts built
// at the lowest and highest coverage, the thinnest outline the static font built with the
// hairline outline, and width and slant scale and shear the default glyphs. FreeType lists the
// axes and the named instances and gives the same points at the same design coordinates.
// ots-sanitize accepts the variable font and every instance.
//
// Needs FreeType (libfreetype-dev), fontTools for /usr/bin/python3 (python3-fonttools) and
// ots-sanitize (opentype-sanitizer).

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "../support/free_type.h"
#include "../tool/process_runner.h"
#include "fontfile/true_type_builder.h"
#include "model/starter_alphabet.h"

using namespace kadrill;
using kadrill::test::builderFor;
namespace fs = std::filesystem;

namespace {

// One glyph as a consumer sees it: its advance and its points in order.
struct Shape {
  std::int64_t advance = 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> points;
};

using Location = std::map<std::string, double>;

struct VariableSample {
  std::string name;
  TrueTypeBuilder builder;
};

PixelFontDocument starter() {
  PixelFontDocument doc = FontAutomation::starterFont("Starter");
  doc.createdAt = Date{1.7e9};
  doc.modifiedAt = Date{1.7e9};
  return doc;
}

TrueTypeBuilder variableBuilder(PixelFontDocument doc, bool connected, bool italic = false) {
  TrueTypeBuilder builder = builderFor(std::move(doc), connected);
  builder.variable = true;
  builder.italic = italic;
  return builder;
}

// The merged route with masters, the per-cell route with cell centres, the hollow outline with
// its outline axis, and an italic build without a slant axis.
std::vector<VariableSample> variableSamples() {
  PixelFontDocument hollow = starter();
  hollow.outlineWidth = 0.2;
  PixelFontDocument narrow = starter();
  narrow.widthMinPercent = 50;
  narrow.widthMaxPercent = 200;
  narrow.slantMaxDegrees = 20;
  return {{"merged", variableBuilder(starter(), true)},
          {"per-cell", variableBuilder(narrow, false)},
          {"outline", variableBuilder(hollow, true)},
          {"italic", variableBuilder(hollow, true, true)}};
}

std::vector<Shape> shapesOf(const TrueTypeBuilder& builder) {
  std::vector<Shape> shapes;
  for (const TrueTypeBuilder::BuiltGlyph& built : builder.buildGlyphs().glyphs) {
    const TrueTypeBuilder::BuiltGlyph glyph = builder.writtenGlyph(built);
    Shape shape{glyph.advance, {}};
    for (const Contour& contour : glyph.contours)
      for (const OutlinePoint& point : contour) shape.points.emplace_back(point.x, point.y);
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// The builder's own outlines at one end of one axis.
std::vector<Shape> expectedAt(const TrueTypeBuilder& variable, const std::string& tag, double value) {
  const PixelFontDocument& doc = variable.doc;
  const auto staticAlike = [&variable](PixelFontDocument changed) {
    TrueTypeBuilder builder = variable;
    builder.variable = false;
    builder.doc = std::move(changed);
    return shapesOf(builder);
  };
  std::vector<Shape> shapes = shapesOf(variable);
  if (tag == "wght" && value == 400) return shapes;
  if (tag == "wght") {
    // The weight masters are the fonts drawn at the lowest and highest coverage.
    PixelFontDocument changed = doc;
    changed.pixelCoverage = value < 400 ? doc.coverageMin : doc.coverageMax;
    return staticAlike(changed);
  }
  if (tag == "OTLN") {
    PixelFontDocument changed = doc;
    changed.outlineWidth = value / 100;
    return staticAlike(changed);
  }
  for (Shape& shape : shapes) {
    if (tag == "wdth") {
      for (auto& point : shape.points) point.first = std::llround(static_cast<double>(point.first) * value / 100);
      // A glyph without points has no variations: the space keeps its width.
      if (!shape.points.empty()) shape.advance = std::llround(static_cast<double>(shape.advance) * value / 100);
    } else if (tag == "slnt") {
      const double t = std::tan(-value * std::numbers::pi / 180);
      for (auto& point : shape.points) point.first += std::llround(static_cast<double>(point.second) * t);
    }
  }
  return shapes;
}

// Every axis end of the build.
std::vector<std::pair<std::string, double>> axisEnds(const TrueTypeBuilder& builder) {
  std::vector<std::pair<std::string, double>> ends;
  for (const TrueTypeBuilder::VariationAxis& axis : builder.variationAxes()) {
    if (axis.min != axis.defaultValue) ends.emplace_back(axis.tag, axis.min);
    if (axis.max != axis.defaultValue) ends.emplace_back(axis.tag, axis.max);
  }
  return ends;
}

void expectSameShapes(const std::vector<Shape>& actual, const std::vector<Shape>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t id = 0; id < expected.size(); ++id) {
    SCOPED_TRACE("glyph " + std::to_string(id));
    EXPECT_NEAR(actual[id].advance, expected[id].advance, 1);
    ASSERT_EQ(actual[id].points.size(), expected[id].points.size());
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < expected[id].points.size(); ++k) {
      if (std::abs(actual[id].points[k].first - expected[id].points[k].first) > 1 ||
          std::abs(actual[id].points[k].second - expected[id].points[k].second) > 1) {
        if (wrong++ < 3)
          ADD_FAILURE() << "point " << k << ": (" << actual[id].points[k].first << ", " << actual[id].points[k].second << ") instead of ("
                        << expected[id].points[k].first << ", " << expected[id].points[k].second << ")";
      }
    }
    EXPECT_EQ(wrong, 0u);
  }
}

class TempFile {
 public:
  explicit TempFile(const Bytes& bytes = {}) {
    path_ = fs::temp_directory_path() / ("kadrill-variable-font-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++) + ".ttf");
    std::ofstream out(path_, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  ~TempFile() {
    std::error_code ignored;
    fs::remove(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  static inline int counter_ = 0;
  fs::path path_;
};

// Pins every axis (the given ones at their values, the rest at their defaults), saves the
// static instance and prints each glyph's advance and points.
const char* const instancerScript = R"(
import sys
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer
source, output = sys.argv[1], sys.argv[2]
font = TTFont(source)
location = {axis.axisTag: axis.defaultValue for axis in font['fvar'].axes}
for pair in sys.argv[3:]:
    tag, value = pair.split('=')
    location[tag] = float(value)
instance = instancer.instantiateVariableFont(font, location)
instance.save(output)
instance = TTFont(output)
assert 'fvar' not in instance and 'gvar' not in instance
glyf, hmtx = instance['glyf'], instance['hmtx']
for name in instance.getGlyphOrder():
    glyph = glyf[name]
    points = glyph.getCoordinates(glyf)[0] if glyph.numberOfContours > 0 else []
    print(hmtx[name][0], len(points), ' '.join('%d %d' % (x, y) for x, y in points))
print('end')
)";

std::vector<Shape> parseShapes(const std::string& text) {
  std::istringstream in(text);
  std::vector<Shape> shapes;
  std::string first;
  while (in >> first && first != "end") {
    Shape shape{std::stoll(first), {}};
    std::size_t count = 0;
    in >> count;
    for (std::size_t k = 0; k < count; ++k) {
      std::int64_t x = 0;
      std::int64_t y = 0;
      in >> x >> y;
      shape.points.emplace_back(x, y);
    }
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

// Prints the name IDs that fvar or STAT use and the naming table lacks.
const char* const nameScript = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1])
used = {axis.axisNameID for axis in font['fvar'].axes} | {i.subfamilyNameID for i in font['fvar'].instances}
stat = font['STAT'].table
used |= {a.AxisNameID for a in stat.DesignAxisRecord.Axis} | {v.ValueNameID for v in stat.AxisValueArray.AxisValue}
used.add(stat.ElidedFallbackNameID)
present = {record.nameID for record in font['name'].names}
print('missing', *sorted(used - present))
)";

kadrill::testing::ProcessResult sanitize(const std::string& path) {
  const TempFile output;
  return kadrill::testing::runProcess({"/usr/bin/ots-sanitize", path, output.path()});
}

TEST(VariableFontConsumers, FontToolsInstancesMatchTheMasters) {
  for (const VariableSample& sample : variableSamples()) {
    SCOPED_TRACE(sample.name);
    const Bytes font = sample.builder.build(FontFormat::ttf);
    const TempFile file(font);
    // Each sample carries what it stands for: masters, cell centres, outline deltas.
    const TrueTypeBuilder::GlyphSet set = sample.builder.buildGlyphs();
    const auto any = [&set](auto has) { return std::any_of(set.glyphs.begin(), set.glyphs.end(), has); };
    EXPECT_EQ(any([](const TrueTypeBuilder::BuiltGlyph& g) { return g.variationDeltas.has_value(); }), sample.builder.connected);
    EXPECT_EQ(any([](const TrueTypeBuilder::BuiltGlyph& g) { return g.pointCenters.has_value(); }), !sample.builder.connected);
    EXPECT_EQ(any([](const TrueTypeBuilder::BuiltGlyph& g) { return g.outlineDeltas.has_value(); }), sample.builder.doc.outlineWidth > 0);
    // The instancer's default location is the default outline.
    std::vector<std::pair<std::string, double>> ends = axisEnds(sample.builder);
    ends.insert(ends.begin(), {"wght", 400});
    for (const auto& [tag, value] : ends) {
      SCOPED_TRACE(tag + "=" + std::to_string(value));
      const TempFile instance;
      const kadrill::testing::ProcessResult result = kadrill::testing::runProcess(
          {"/usr/bin/python3", "-c", instancerScript, file.path(), instance.path(), tag + "=" + std::to_string(value)});
      ASSERT_EQ(result.status, 0) << result.err;
      ASSERT_NE(result.out.find("end\n"), std::string::npos) << result.out;
      const std::vector<Shape> expected = expectedAt(sample.builder, tag, value);
      expectSameShapes(parseShapes(result.out), expected);
      // Away from the default the outlines really move.
      if (tag != "wght" || value != 400) {
        const std::vector<Shape> plain = shapesOf(sample.builder);
        EXPECT_TRUE(std::any_of(plain.begin(), plain.end(), [&](const Shape& shape) {
          return shape.points != expected[static_cast<std::size_t>(&shape - plain.data())].points;
        }));
      }
      const kadrill::testing::ProcessResult checked = sanitize(instance.path());
      EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    }
  }
}

TEST(VariableFontConsumers, OtsSanitizeAcceptsTheVariableFont) {
  for (const VariableSample& sample : variableSamples()) {
    SCOPED_TRACE(sample.name);
    const Bytes font = sample.builder.build(FontFormat::ttf);
    const TempFile file(font);
    const kadrill::testing::ProcessResult checked = sanitize(file.path());
    EXPECT_EQ(checked.status, 0) << checked.out << checked.err;
    // Every name that fvar and STAT refer to is in the naming table.
    const kadrill::testing::ProcessResult names = kadrill::testing::runProcess({"/usr/bin/python3", "-c", nameScript, file.path()});
    ASSERT_EQ(names.status, 0) << names.err;
    EXPECT_EQ(names.out, "missing\n");
  }
}

TEST(VariableFontConsumers, FreeTypeListsTheAxesAndGivesTheSamePoints) {
  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  for (const VariableSample& sample : variableSamples()) {
    SCOPED_TRACE(sample.name);
    const Bytes font = sample.builder.build(FontFormat::ttf);
    const test_support::FreeTypeFace face = freeType.openFace(font);
    ASSERT_EQ(face.error(), 0);
    ASSERT_TRUE(FT_HAS_MULTIPLE_MASTERS(face));
    FT_MM_Var* mm = nullptr;
    ASSERT_EQ(FT_Get_MM_Var(face, &mm), 0);

    const std::vector<TrueTypeBuilder::VariationAxis> axes = sample.builder.variationAxes();
    ASSERT_EQ(mm->num_axis, axes.size());
    for (std::size_t i = 0; i < axes.size(); ++i) {
      const FT_Var_Axis& axis = mm->axis[i];
      const std::string tag = {static_cast<char>(axis.tag >> 24), static_cast<char>(axis.tag >> 16), static_cast<char>(axis.tag >> 8),
                               static_cast<char>(axis.tag)};
      EXPECT_EQ(tag, axes[i].tag);
      EXPECT_EQ(axis.minimum, std::lround(axes[i].min * 65536));
      EXPECT_EQ(axis.def, std::lround(axes[i].defaultValue * 65536));
      EXPECT_EQ(axis.maximum, std::lround(axes[i].max * 65536));
      EXPECT_EQ(axis.strid, axes[i].nameID);
    }
    const std::vector<TrueTypeBuilder::FvarInstance> instances = sample.builder.fvarRecords();
    ASSERT_EQ(mm->num_namedstyles, instances.size());
    for (std::size_t m = 0; m < instances.size(); ++m) {
      EXPECT_EQ(mm->namedstyle[m].strid, instances[m].subfamilyNameID);
      for (std::size_t i = 0; i < axes.size(); ++i) {
        double value = axes[i].defaultValue;
        for (const auto& [tag, coordinate] : instances[m].coordinates)
          if (tag == axes[i].tag) value = coordinate;
        // FreeType keeps the named instances' coordinates as the file's 32 bits.
        EXPECT_EQ(static_cast<std::int32_t>(mm->namedstyle[m].coords[i]), std::lround(value * 65536)) << "instance " << m << " axis " << i;
      }
    }

    for (const auto& [tag, value] : axisEnds(sample.builder)) {
      SCOPED_TRACE(tag + "=" + std::to_string(value));
      std::vector<FT_Fixed> coords;
      for (const TrueTypeBuilder::VariationAxis& axis : axes)
        coords.push_back(std::lround((axis.tag == tag ? value : axis.defaultValue) * 65536));
      ASSERT_EQ(FT_Set_Var_Design_Coordinates(face, static_cast<FT_UInt>(coords.size()), coords.data()), 0);
      std::vector<Shape> actual;
      for (FT_Long id = 0; id < face->num_glyphs; ++id) {
        ASSERT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(id), FT_LOAD_NO_SCALE), 0);
        Shape shape{face->glyph->metrics.horiAdvance, {}};
        const FT_Outline& outline = face->glyph->outline;
        for (short k = 0; k < outline.n_points; ++k) shape.points.emplace_back(outline.points[k].x, outline.points[k].y);
        actual.push_back(std::move(shape));
      }
      expectSameShapes(actual, expectedAt(sample.builder, tag, value));
    }
    FT_Done_MM_Var(freeType.library(), mm);
  }
}

}  // namespace
