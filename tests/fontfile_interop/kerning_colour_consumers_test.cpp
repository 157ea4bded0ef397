// Real consumers read our kerning and colour fonts: HarfBuzz (hb-shape) applies the kerning,
// large pair data included; FreeType and fontTools read the colour layers and the palette;
// headless Chromium draws the layers in their colours; ots-sanitize passes the kerned fonts and
// every layer file of the layered export.
//
// Needs hb-shape (libharfbuzz-bin), ots-sanitize (opentype-sanitizer), fontTools for
// /usr/bin/python3 (python3-fonttools), FreeType (libfreetype-dev) and Debian's `chromium`.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_COLOR_H

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../fontfile/font_build_support.h"
#include "../support/free_type.h"
#include "../support/scratch_folder.h"
#include "../tool/process_runner.h"
#include "fontfile/byte_writer.h"
#include "fontfile/layered_font_builder.h"
#include "fontfile/true_type_builder.h"
#include "platform/codec.h"
#include "platform/file_io.h"
#include "platform/unicode.h"

using namespace kadrill;
using kadrill::test::builderFor;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::smallDocument;
namespace fs = std::filesystem;

namespace {

// A scratch folder that takes built fonts.
class TempDir : public kadrill::test_support::ScratchFolder {
 public:
  TempDir() : ScratchFolder("kadrill-colour-kerning") {}
  fs::path write(const std::string& name, const Bytes& bytes) const {
    const fs::path file = path() / name;
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
  }
};

bool hasTable(const Bytes& font, std::string_view tag) {
  for (std::size_t i = 0; i < Data::readBigEndianUInt16(font, 4); ++i) {
    const auto record = static_cast<std::ptrdiff_t>(12 + 16 * i);
    if (std::string(font.begin() + record, font.begin() + record + 4) == tag) return true;
  }
  return false;
}

// The x advances hb-shape gives the text, with kerning on or off.
std::vector<long> advances(const fs::path& font, const std::string& text, bool kern = true) {
  std::vector<std::string> argv = {"/usr/bin/hb-shape", "--no-glyph-names", "--no-clusters"};
  if (!kern) argv.push_back("--features=-kern");
  argv.push_back(font.string());
  argv.push_back(text);
  const kadrill::testing::ProcessResult result = kadrill::testing::runProcess(argv);
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<long> out;
  for (std::size_t at = 0; (at = result.out.find('+', at)) != std::string::npos; ++at) out.push_back(std::stol(result.out.substr(at + 1)));
  return out;
}

void expectSanitized(const fs::path& font) {
  const kadrill::testing::ProcessResult result = kadrill::testing::runProcess({"/usr/bin/ots-sanitize", font.string()});
  EXPECT_EQ(result.status, 0) << font.filename() << "\n" << result.out << result.err;
}

KerningGroup group(std::string name, std::string members, KerningSide side) {
  KerningGroup g;
  g.name = std::move(name);
  g.members = std::move(members);
  g.side = side;
  return g;
}

// A, V, T, O and o; A–V kerned by -2 quarters; T against the round group by -3, T–o by -1 alone.
PixelFontDocument kernedDocument() {
  PixelFontDocument doc = smallDocument();
  for (const char* key : {"A", "V", "T", "O", "o"}) doc.setGlyph(letterA(), key);
  doc.kerningQuarters["AV"] = -2;
  doc.kerningGroups.push_back(group("round", "Oo", KerningSide::right));
  doc.kerningClassPairs.push_back({"T", "@round", -3});
  doc.kerningQuarters["To"] = -1;
  return doc;
}

}  // namespace

TEST(KerningConsumers, HarfBuzzAppliesPairsAndGroups) {
  TempDir dir;
  const Bytes font = builderFor(kernedDocument()).build(FontFormat::ttf);
  const fs::path file = dir.write("kerned.ttf", font);
  EXPECT_EQ(advances(file, "AV", false), (std::vector<long>{600, 600}));
  EXPECT_EQ(advances(file, "AV"), (std::vector<long>{550, 600}));  // -2 quarters: 50 units
  EXPECT_EQ(advances(file, "VA"), (std::vector<long>{600, 600}));
  EXPECT_EQ(advances(file, "TO"), (std::vector<long>{525, 600}));  // the group
  EXPECT_EQ(advances(file, "To"), (std::vector<long>{575, 600}));  // the explicit pair wins
  expectSanitized(file);

  // Kerning between characters that are not drawn writes no GPOS.
  PixelFontDocument undrawn = smallDocument();
  undrawn.setGlyph(letterA(), "A");
  undrawn.kerningQuarters["XY"] = -2;
  EXPECT_FALSE(hasTable(builderFor(undrawn).build(FontFormat::ttf), "GPOS"));
}

namespace {

// `firsts` first glyphs kerned by -1 quarter against every one of `seconds` glyphs, and the last
// first glyph by +2 against the last second glyph; HarfBuzz must find the pairs at either end
// and in the middle.
void expectLargeKerningShapes(std::size_t firsts, std::size_t seconds) {
  PixelFontDocument doc = smallDocument();
  const PixelGrid cell = filledBlock(5, 7, 2, 5, 2, 5);
  std::string members;
  for (std::size_t i = 0; i < seconds; ++i) {
    const std::string character = Unicode::fromScalar(static_cast<char32_t>(0x4E00 + i));
    doc.glyphs[character] = cell;
    members += character;
  }
  std::string lefts;
  for (std::size_t i = 0; i < firsts; ++i) {
    const std::string character = Unicode::fromScalar(static_cast<char32_t>(0xAC00 + i));
    doc.glyphs[character] = cell;
    lefts += character;
  }
  doc.kerningGroups.push_back(group("right", members, KerningSide::right));
  doc.kerningGroups.push_back(group("left", lefts, KerningSide::left));
  doc.kerningClassPairs.push_back({"@left", "@right", -1});
  doc.kerningQuarters[Unicode::fromScalar(static_cast<char32_t>(0xAC00 + firsts - 1)) + Unicode::fromScalar(0x4E00 + seconds - 1)] = 2;

  TempDir dir;
  const Bytes font = builderFor(doc).build(FontFormat::ttf);
  const fs::path file = dir.write("large.ttf", font);
  for (std::size_t f = 0; f < firsts; ++f) {
    // The first, a middle and the last member of the right group.
    std::string text;
    for (std::size_t s : {std::size_t{0}, seconds / 2 + f, seconds - 1}) {
      text += Unicode::fromScalar(static_cast<char32_t>(0xAC00 + f));
      text += Unicode::fromScalar(static_cast<char32_t>(0x4E00 + s));
    }
    const std::vector<long> plain = advances(file, text, false);
    const std::vector<long> kerned = advances(file, text);
    ASSERT_EQ(kerned.size(), 6u);
    ASSERT_EQ(plain.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
      long expected = plain[i];
      if (i % 2 == 0) expected += (f == firsts - 1 && i == 4) ? 50 : -25;  // the explicit pair, then the groups
      EXPECT_EQ(kerned[i], expected) << seconds << " pairs, first glyph " << f << ", glyph " << i;
    }
  }
  expectSanitized(file);
}

}  // namespace

TEST(KerningConsumers, HarfBuzzFindsEveryPairOfLargeKerning) {
  // Six first glyphs of 5,000 pairs each: three subtables, reached through extension lookups.
  expectLargeKerningShapes(6, 5000);
  // First glyphs of 20,000 pairs each, each spread over two subtables.
  expectLargeKerningShapes(3, 20000);
}

namespace {

// A, O and a plain dash: A's bar and O's right column in the second colour, the rest uncoloured.
PixelFontDocument twoColourDocument() {
  PixelFontDocument doc = smallDocument();
  doc.palette = {PixelColor(0x09, 0x00, 0xFF), PixelColor(0xFF, 0x3B, 0x30)};
  PixelGrid a = letterA();
  for (std::int64_t x = 0; x < 5; ++x) a.setColor(2, x, 3);
  doc.setGlyph(a, "A");
  PixelGrid o = filledBlock(5, 7, 0, 1, 4, 5);
  for (std::int64_t y = 1; y <= 5; ++y) o.setColor(2, 4, y);
  doc.setGlyph(o, "O");
  doc.setGlyph(filledBlock(5, 7, 0, 3, 4, 3), "-");
  return doc;
}

}  // namespace

TEST(ColourConsumers, FreeTypeListsLayersAndPalette) {
  const Bytes font = builderFor(twoColourDocument()).build(FontFormat::ttf);
  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  const test_support::FreeTypeFace face = freeType.openFace(font);
  ASSERT_EQ(face.error(), 0);
  EXPECT_TRUE(FT_HAS_COLOR(face));

  FT_Palette_Data palette;
  ASSERT_EQ(FT_Palette_Data_Get(face, &palette), 0);
  EXPECT_EQ(palette.num_palettes, 1);
  ASSERT_EQ(palette.num_palette_entries, 2);
  FT_Color* colors = nullptr;
  ASSERT_EQ(FT_Palette_Select(face, 0, &colors), 0);
  EXPECT_EQ((std::vector<int>{colors[1].red, colors[1].green, colors[1].blue, colors[1].alpha}),
            (std::vector<int>{0xFF, 0x3B, 0x30, 0xFF}));

  // .notdef, space, "-" (2), A (3) with layers 4 and 5, O (6) with layers 7 and 8.
  const auto layers = [&face](FT_UInt glyph) {
    std::vector<std::pair<FT_UInt, FT_UInt>> list;
    FT_LayerIterator iterator;
    iterator.p = nullptr;
    FT_UInt layer = 0, color = 0;
    while (FT_Get_Color_Glyph_Layer(face, glyph, &layer, &color, &iterator)) list.emplace_back(layer, color);
    return list;
  };
  EXPECT_EQ(FT_Get_Char_Index(face, 'A'), 3u);
  EXPECT_EQ(layers(3), (std::vector<std::pair<FT_UInt, FT_UInt>>{{4, 0xFFFF}, {5, 1}}));
  EXPECT_EQ(layers(6), (std::vector<std::pair<FT_UInt, FT_UInt>>{{7, 0xFFFF}, {8, 1}}));
  EXPECT_TRUE(layers(2).empty());
}

TEST(ColourConsumers, FontToolsReadsColrAndCpal) {
  TempDir dir;
  const fs::path file = dir.write("colour.ttf", builderFor(twoColourDocument()).build(FontFormat::ttf));
  const char* const script = R"(
import sys
from fontTools.ttLib import TTFont
font = TTFont(sys.argv[1], checkChecksums=2)
order = font.getGlyphOrder()
colr = font['COLR']
print('colr', colr.version)
for name in sorted(colr.ColorLayers, key=order.index):
    print('base', order.index(name), ' '.join('%d:%d' % (order.index(l.name), l.colorID) for l in colr.ColorLayers[name]))
cpal = font['CPAL']
print('cpal', cpal.version, ' '.join('#%02X%02X%02X%02X' % (c.red, c.green, c.blue, c.alpha) for c in cpal.palettes[0]))
)";
  const kadrill::testing::ProcessResult result = kadrill::testing::runProcess({"/usr/bin/python3", "-c", script, file.string()});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "colr 0\nbase 3 4:65535 5:1\nbase 6 7:65535 8:1\ncpal 0 #0900FFFF #FF3B30FF\n");
}

TEST(ColourConsumers, EveryLayerFilePassesTheSanitizer) {
  PixelFontDocument doc = twoColourDocument();
  doc.palette.push_back(PixelColor(0, 0x80, 0));
  doc.glyphs["-"].setColor(3, 0, 3);
  const std::vector<LayeredFontBuilder::Layer> layers = LayeredFontBuilder::build(doc, "Pixel Grotesk", true, 700);
  ASSERT_EQ(layers.size(), 3u);
  TempDir dir;
  const test_support::FreeType freeType;
  ASSERT_EQ(freeType.error(), 0);
  std::vector<std::vector<FT_Pos>> advancesByLayer;
  for (const LayeredFontBuilder::Layer& layer : layers) {
    SCOPED_TRACE(layer.fileName);
    EXPECT_FALSE(hasTable(layer.data, "COLR"));
    const fs::path file = dir.write(layer.fileName, layer.data);
    expectSanitized(file);
    const test_support::FreeTypeFace face = freeType.openFace(layer.data);
    ASSERT_EQ(face.error(), 0);
    std::vector<FT_Pos> advances;
    for (FT_Long glyph = 0; glyph < face->num_glyphs; ++glyph) {
      EXPECT_EQ(FT_Load_Glyph(face, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE), 0);
      advances.push_back(face->glyph->metrics.horiAdvance);
    }
    advancesByLayer.push_back(advances);
  }
  EXPECT_EQ(advancesByLayer[0], advancesByLayer[1]);
  EXPECT_EQ(advancesByLayer[0], advancesByLayer[2]);
}

TEST(ColourConsumers, ChromiumDrawsTheLayersInTheirColours) {
  // B's cells all name a colour beyond the palette: it has no layers, and draws as plain text.
  PixelFontDocument doc = twoColourDocument();
  PixelGrid b = filledBlock(5, 7, 0, 0, 3, 5);
  for (std::int64_t y = 0; y <= 5; ++y) {
    for (std::int64_t x = 0; x <= 3; ++x) b.setColor(3, x, y);
  }
  doc.setGlyph(b, "B");
  const Bytes font = builderFor(doc).build(FontFormat::ttf);
  ASSERT_TRUE(fs::exists("/usr/bin/chromium")) << "headless Chromium is missing (Debian package chromium)";
  TempDir dir;
  // A, O, the dash and B at 140 pixels, each in its own box, in grey text.
  const std::string page = "<!doctype html><html><head><style>@font-face{font-family:C;src:url(data:font/ttf;base64," +
                           Codec::base64Encode(font.data(), font.size()) +
                           ")}body{margin:0;background:#fff}div{position:absolute;top:10px;font:140px/1 C;color:#808080}</style></head>"
                           "<body><div style=\"left:10px\">A</div><div style=\"left:210px\">O</div><div style=\"left:410px\">-</div><div "
                           "style=\"left:610px\">B</div>"
                           "</body></html>";
  const fs::path html = dir.path() / "page.html";
  std::ofstream(html) << page;
  const fs::path shot = dir.path() / "shot.png";
  const kadrill::testing::ProcessResult result = kadrill::testing::runProcess({
      "/usr/bin/chromium",
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--user-data-dir=" + (dir.path() / "profile").string(),
      "--virtual-time-budget=5000",
      "--window-size=800,200",
      "--screenshot=" + shot.string(),
      "file://" + html.string(),
  });
  ASSERT_EQ(result.status, 0) << result.err;
  const std::string png = FileIO::readFile(shot);
  const Codec::RgbaImage image = Codec::decodePng(Bytes(png.begin(), png.end()));
  // Pixels of the second colour and of the text colour in each box.
  const auto count = [&image](int from, int to, int red, int green, int blue) {
    int n = 0;
    for (int y = 0; y < image.height; ++y) {
      for (int x = from; x < to && x < image.width; ++x) {
        const std::size_t at = 4 * (static_cast<std::size_t>(y * image.width + x));
        n +=
            std::abs(image.pixels[at] - red) < 8 && std::abs(image.pixels[at + 1] - green) < 8 && std::abs(image.pixels[at + 2] - blue) < 8;
      }
    }
    return n;
  };
  EXPECT_GT(count(0, 200, 0xFF, 0x3B, 0x30), 500) << "A's bar in the second colour";
  EXPECT_GT(count(0, 200, 0x80, 0x80, 0x80), 500) << "A's legs in the text colour";
  EXPECT_GT(count(200, 400, 0xFF, 0x3B, 0x30), 500) << "O's right column in the second colour";
  EXPECT_GT(count(400, 600, 0x80, 0x80, 0x80), 500) << "the plain dash";
  EXPECT_GT(count(600, 800, 0x80, 0x80, 0x80), 500) << "B without layers";
}
