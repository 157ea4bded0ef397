// The outlines the example fonts build to are pinned: the screen renderer shares the outline
// geometry with the builder (pixel-shape template, glyph corners), so a change there moves the
// screen and the file together and no comparison of the two would notice. A deliberate change of
// the file's outlines updates the pins below; the failure message gives the new values.

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <string>
#include <utility>

#include "font_build_support.h"
#include "fontfile/true_type_builder.h"
#include "model/example_alphabets.h"

namespace kadrill {
namespace {

// FNV-1a over 64-bit words: a fixed function, so the pins hold across runs and machines.
class OutlineDigest {
 public:
  void add(std::int64_t value) {
    auto word = static_cast<std::uint64_t>(value);
    for (int i = 0; i < 8; ++i) {
      state_ = (state_ ^ (word & 0xFF)) * 0x100000001B3ULL;
      word >>= 8;
    }
  }
  void add(const Contours& contours) {
    add(static_cast<std::int64_t>(contours.size()));
    for (const Contour& contour : contours) {
      add(static_cast<std::int64_t>(contour.size()));
      for (const OutlinePoint& point : contour) {
        add(point.x);
        add(point.y);
        add(point.onCurve ? 1 : 0);
      }
    }
  }
  void add(const std::vector<TrueTypeBuilder::Delta>& deltas) {
    add(static_cast<std::int64_t>(deltas.size()));
    for (const TrueTypeBuilder::Delta& delta : deltas) {
      add(delta.x);
      add(delta.y);
    }
  }
  std::uint64_t value() const { return state_; }

 private:
  std::uint64_t state_ = 0xCBF29CE484222325ULL;
};

// Every glyph's contours and advance, and in a variable build its master deltas.
std::uint64_t outlineDigest(const PixelFontDocument& doc, bool connected, bool variable) {
  TrueTypeBuilder builder = test::builderFor(doc, connected);
  builder.variable = variable;
  OutlineDigest digest;
  const TrueTypeBuilder::GlyphSet set = builder.buildGlyphs();
  digest.add(static_cast<std::int64_t>(set.glyphs.size()));
  for (const TrueTypeBuilder::BuiltGlyph& glyph : set.glyphs) {
    digest.add(glyph.contours);
    digest.add(glyph.advance);
    digest.add(glyph.variationDeltas ? 1 : 0);
    if (glyph.variationDeltas) {
      digest.add(glyph.variationDeltas->light);
      digest.add(glyph.variationDeltas->black);
    }
    digest.add(glyph.outlineDeltas ? 1 : 0);
    if (glyph.outlineDeltas) digest.add(*glyph.outlineDeltas);
  }
  return digest.value();
}

// The example fonts draw no paths: a small font of a filled path, a stroke and cells, whose
// glyph corners are cut into the paths in each style.
PixelFontDocument pathFont(SilhouetteStyle style) {
  PixelFontDocument doc("Paths", 5, 7, 1);
  doc.silhouetteRadius = 0.3;
  doc.silhouetteStyle = style;
  PixelGrid grid(5, 7);
  grid.setInk(true, 3, 3);
  grid.setInk(true, 0, 6);
  grid.addPath({{0, 3}, {3, 1}, {4, 5}, {1, 6}}, true, true);
  grid.addPath({{0, 5}, {2, 1}, {5, 4}}, false, false);
  doc.setGlyph(grid, "k");
  return doc;
}

TEST(ExampleOutlines, PathsCutAtTheGlyphCornersBuildThePinnedOutlines) {
  const std::pair<SilhouetteStyle, std::uint64_t> pins[] = {
      {SilhouetteStyle::round, 0xE62E09AECEFA5AC5ULL},
      {SilhouetteStyle::chamfer, 0x3189ABCDC6BE38B4ULL},
      {SilhouetteStyle::softChamfer, 0x5CD4AD7B09AB6194ULL},
  };
  for (const auto& [style, pin] : pins) {
    const PixelFontDocument doc = pathFont(style);
    // A balance keeps the paths apart from the cells.
    PixelFontDocument apart = doc;
    apart.coverageBalance = 0.1;
    OutlineDigest digest;
    digest.add(static_cast<std::int64_t>(outlineDigest(doc, true, false)));
    digest.add(static_cast<std::int64_t>(outlineDigest(apart, false, false)));
    EXPECT_EQ(digest.value(), pin) << silhouetteStyleName(style) << std::hex << ": 0x" << digest.value();
  }
}

TEST(ExampleOutlines, EveryExampleFontBuildsThePinnedOutlines) {
  struct Pin {
    std::uint64_t connected;
    std::uint64_t cells;
    std::uint64_t variable;
  };
  // Static connected, static per cell, variable: in the order of ExampleAlphabets::fonts().
  const Pin pins[] = {
      {0x03D100AB5B151BF9ULL, 0x390DAFEEE4877E30ULL, 0x35BB9CCB211BEF35ULL},  // Kadrill Classic
      {0x5081B2650B4FDCE3ULL, 0x99F5300EC8711098ULL, 0x6BCE45ECBDC6AFFFULL},  // Kadrill Round
      {0x460E55724CB79746ULL, 0x0AB422C2CAA4A195ULL, 0x151F2BCDBA2EF167ULL},  // Kadrill Dots
      {0x2E6FBB2545D8B56CULL, 0x2E6FBB2545D8B56CULL, 0x2E6FBB2545D8B56CULL},  // Kadrill Display
      {0x2F3C4403AADEE06CULL, 0xB51FE78F686204B7ULL, 0xE930D0BDF0B3413CULL},  // Kadrill Chamfer
      {0x5ED38D53C54B30ECULL, 0x9254BA7C80859018ULL, 0x9A791071ECCDBF0BULL},  // Kadrill Block
      {0x7C0AD081DE508591ULL, 0x1CECED7E5129A0FBULL, 0x0A991FE0E675BD9CULL},  // Kadrill Grotesk
      {0xC485EADC94222227ULL, 0xC485EADC94222227ULL, 0xC485EADC94222227ULL},  // Kadrill Fraktur
      {0x357C9EAECA849EEEULL, 0xCB2F60A5B212790EULL, 0x44D18107E9D63B9AULL},  // Kadrill Slant
      {0xFBEF844634B726DAULL, 0x72B7FE24F27F6480ULL, 0xE49A6B0167101086ULL},  // Kadrill Stencil
      {0x6768C100983F161EULL, 0xE064FBD81931CF70ULL, 0x8F38A88722890826ULL},  // Kadrill Shadow
      {0x6CA2EA75123F1E6CULL, 0xEE093F1AFB8D2A20ULL, 0xFF888017209C534DULL},  // Kadrill Diagonal
  };
  const std::vector<PixelFontDocument> fonts = ExampleAlphabets::fonts();
  ASSERT_EQ(fonts.size(), std::size(pins));
  std::string actual;
  bool same = true;
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    const Pin built{outlineDigest(fonts[i], true, false), outlineDigest(fonts[i], false, false), outlineDigest(fonts[i], true, true)};
    same = same && built.connected == pins[i].connected && built.cells == pins[i].cells && built.variable == pins[i].variable;
    char line[128];
    std::snprintf(line, sizeof line, "      {0x%016" PRIX64 "ULL, 0x%016" PRIX64 "ULL, 0x%016" PRIX64 "ULL},  // %s\n", built.connected,
                  built.cells, built.variable, fonts[i].name.c_str());
    actual += line;
  }
  EXPECT_TRUE(same) << "The example fonts' outlines changed. If that is meant, the pins are now:\n" << actual;
}

}  // namespace
}  // namespace kadrill
