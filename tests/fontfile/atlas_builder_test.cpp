// The sprite atlas: file and face names, the refused sizes, the packing rows, the page against
// the glyphs the font draws, the `.fnt` table and its kerning, and the weight's visible size.

#include "fontfile/atlas_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "../support/text_lines.h"
#include "font_build_support.h"
#include "fontfile/true_type_builder.h"
#include "model/cli_error.h"
#include "model/starter_alphabet.h"
#include "platform/numbers.h"
#include "platform/unicode.h"

using namespace kadrill;
using kadrill::test::filledBlock;
using kadrill::test::letterA;
using kadrill::test::smallDocument;

namespace {

std::string text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

using test_support::lines;

// The key=value pairs of one line after its tag, numbers only.
std::map<std::string, std::int64_t> numbers(const std::string& line) {
  std::map<std::string, std::int64_t> values;
  std::size_t at = line.find(' ');
  while (at != std::string::npos) {
    const std::size_t next = line.find(' ', at + 1);
    const std::string pair = line.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const std::size_t equals = pair.find('=');
    if (equals != std::string::npos) {
      if (auto value = Numbers::parseInt(pair.substr(equals + 1))) values[pair.substr(0, equals)] = *value;
    }
    at = next;
  }
  return values;
}

std::vector<std::map<std::string, std::int64_t>> tagged(const std::string& fnt, const std::string& tag) {
  std::vector<std::map<std::string, std::int64_t>> result;
  for (const std::string& line : lines(fnt)) {
    if (line.rfind(tag + " ", 0) == 0) result.push_back(numbers(line));
  }
  return result;
}

template <typename Call>
std::string cliMessage(Call call) {
  try {
    call();
  } catch (const CLIError& error) {
    return error.message;
  }
  return "(no CLIError)";
}

PixelFontDocument starter() { return FontAutomation::starterFont("Starter"); }

// Every check a consumer of the atlas relies on: the page is a power-of-two square of 64 to 8192
// pixels holding only white and transparent pixels; every character's box lies on the page, no
// two overlap, each box is tight around its ink, and there is no ink outside the boxes.
void expectSoundAtlas(const AtlasBuilder::Atlas& atlas) {
  const std::string fnt = text(atlas.descriptor);
  const Codec::RgbaImage page = Codec::decodePng(atlas.image);
  ASSERT_EQ(page.width, atlas.pageSize);
  ASSERT_EQ(page.height, atlas.pageSize);
  EXPECT_GE(atlas.pageSize, 64);
  EXPECT_LE(atlas.pageSize, 8192);
  EXPECT_EQ(atlas.pageSize & (atlas.pageSize - 1), 0) << atlas.pageSize;
  EXPECT_EQ(tagged(fnt, "common").at(0).at("scaleW"), atlas.pageSize);
  EXPECT_EQ(tagged(fnt, "common").at(0).at("scaleH"), atlas.pageSize);

  const auto at = [&](std::int64_t x, std::int64_t y) {
    return page.pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(x)) * 4;
  };
  std::vector<char> covered(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height), 0);
  const auto chars = tagged(fnt, "char");
  EXPECT_EQ(static_cast<std::int64_t>(chars.size()), atlas.glyphCount);
  std::int64_t previousId = -1;
  for (const auto& c : chars) {
    EXPECT_GT(c.at("id"), previousId) << "characters in code-point order";
    previousId = c.at("id");
    const std::int64_t x = c.at("x"), y = c.at("y"), w = c.at("width"), h = c.at("height");
    ASSERT_GE(x, 0);
    ASSERT_GE(y, 0);
    ASSERT_LE(x + w, page.width) << "char " << c.at("id");
    ASSERT_LE(y + h, page.height) << "char " << c.at("id");
    bool inkTop = false, inkBottom = false, inkLeft = false, inkRight = false;
    for (std::int64_t row = y; row < y + h; ++row) {
      for (std::int64_t column = x; column < x + w; ++column) {
        char& mark = covered[static_cast<std::size_t>(row) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(column)];
        EXPECT_EQ(mark, 0) << "char " << c.at("id") << " overlaps another at " << column << "," << row;
        mark = 1;
        if (at(column, row)[3] == 0) continue;
        inkTop |= row == y;
        inkBottom |= row == y + h - 1;
        inkLeft |= column == x;
        inkRight |= column == x + w - 1;
      }
    }
    if (w > 0) {
      EXPECT_TRUE(inkTop && inkBottom && inkLeft && inkRight) << "the box of char " << c.at("id") << " is not tight";
    }
  }
  for (std::int64_t y = 0; y < page.height; ++y) {
    for (std::int64_t x = 0; x < page.width; ++x) {
      const std::uint8_t* pixel = at(x, y);
      const bool transparent = pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0 && pixel[3] == 0;
      const bool white = pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255 && pixel[3] == 255;
      ASSERT_TRUE(transparent || white) << "pixel " << x << "," << y;
      if (white) {
        ASSERT_TRUE(covered[static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(x)])
            << "ink outside every box at " << x << "," << y;
      }
    }
  }
}

}  // namespace

TEST(AtlasNames, SanitizedFileNames) {
  const std::pair<const char*, const char*> cases[] = {
      {"My Font", "My-Font"},
      {"A  B", "A-B"},
      {"A   B", "A--B"},
      {"A    B", "A--B"},
      {"x-y", "x-y"},
      {"Font!", "Font-"},
      {" lead", "-lead"},
      {"Grüße 7", "Grüße-7"},
      {"a/b\\c", "a-b-c"},
      {"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},
      {"\xE2\x85\xA7x", "\xE2\x85\xA7x"},  // ROMAN NUMERAL EIGHT is a number
      {"", ""},
  };
  for (const auto& [input, expected] : cases) EXPECT_EQ(AtlasBuilder::sanitizedFileName(input), expected) << input;
}

TEST(AtlasNames, FileAndFaceNamesFollowFamilyAndWeight) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  struct Case {
    std::optional<std::string> family;
    std::string documentName;
    double weight;
    std::string stem, face;
  };
  const Case cases[] = {
      {"My Font", "Test", 700, "My-Font-Bold", "My Font Bold"},
      {"My Font", "Test", 400, "My-Font", "My Font"},
      {"My Font", "Test", std::numeric_limits<double>::quiet_NaN(), "My-Font", "My Font"},
      {std::nullopt, "Doc Name", 100, "Doc-Name-Thin", "Doc Name Thin"},
      {"", "", 900, "Kadrill-Black", "Kadrill Black"},
      {std::nullopt, "", 400, "Kadrill", "Kadrill"},
  };
  for (const Case& c : cases) {
    doc.name = c.documentName;
    const AtlasBuilder::Atlas atlas = AtlasBuilder::build(doc, c.family, c.weight, 14, 1);
    EXPECT_EQ(atlas.descriptorName, c.stem + ".fnt");
    EXPECT_EQ(atlas.imageName, c.stem + "_0.png");
    const std::vector<std::string> fnt = lines(text(atlas.descriptor));
    EXPECT_EQ(fnt.at(0).substr(0, fnt.at(0).find(" size=")), "info face=\"" + c.face + "\"");
    EXPECT_EQ(fnt.at(2), "page id=0 file=\"" + c.stem + "_0.png\"");
  }
}

TEST(AtlasNames, QuotedValuesCannotEndTheirQuotesOrLine) {
  EXPECT_EQ(AtlasBuilder::quotedValueText("Say \"Hi\"\nnow\t\x7F!"), "Say 'Hi' now  !");
  EXPECT_EQ(AtlasBuilder::quotedValueText("Caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D"), "Caf\xC3\xA9 \xE2\x80\x9Cx\xE2\x80\x9D");

  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  const AtlasBuilder::Atlas atlas = AtlasBuilder::build(doc, std::string("The \"Big\"\r\nOne"), 400, 14, 1);
  const std::vector<std::string> fnt = lines(text(atlas.descriptor));
  ASSERT_GE(fnt.size(), 6u);
  EXPECT_EQ(fnt[0].substr(0, fnt[0].find(" size=")), "info face=\"The 'Big'  One\"");
  EXPECT_EQ(fnt[1].rfind("common ", 0), 0u);
  EXPECT_EQ(atlas.descriptorName, "The-Big-One.fnt");
}

TEST(AtlasBuild, RefusesSizesAndPaddingsItCannotDraw) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  for (std::int64_t size : std::vector<std::int64_t>{0, -1, std::numeric_limits<std::int64_t>::min()})
    EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(doc, std::nullopt, 400, size, 1); }), "The size must be greater than zero.") << size;
  for (std::int64_t size : std::vector<std::int64_t>{8193, std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(doc, std::nullopt, 400, size, 1); }), "The size must be at most 8192 pixels.") << size;
  EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(doc, std::nullopt, 400, 14, -1); }), "The padding must not be negative.");
  // A padding that leaves no room says so, and one near the 64-bit limit overflows nothing.
  for (std::int64_t padding : std::vector<std::int64_t>{4096, std::int64_t{1} << 62, std::numeric_limits<std::int64_t>::max()})
    EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(doc, std::nullopt, 400, 14, padding); }),
              "A padding of " + std::to_string(padding) +
                  " pixels leaves no room for the characters on the largest page of 8192 \u00D7 8192 pixels.")
        << padding;
  EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(doc, std::nullopt, 400, 14, 4095); }),
            "With a padding of 4095 pixels \u201CA\u201D does not fit on the largest page of 8192 \u00D7 8192 pixels.");
  // The size is checked before the font is built: an empty font still gets the size message.
  PixelFontDocument empty = smallDocument();
  EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(empty, std::nullopt, 400, 0, 1); }), "The size must be greater than zero.");
  try {
    AtlasBuilder::build(empty, std::nullopt, 400, 14, 1);
    ADD_FAILURE() << "an empty font built an atlas";
  } catch (const FontBuildError& error) {
    EXPECT_EQ(error.kind(), FontBuildError::Kind::noGlyphs);
  }
}

TEST(AtlasBuild, GlyphsTooLargeForTheLargestPageFailWithASentence) {
  // A 48 × 4 grid is twelve line heights wide: at 800 pixels a glyph is 9600 pixels wide.
  PixelFontDocument wide("Wide", 48, 4, 0);
  wide.setGlyph(filledBlock(48, 4, 0, 0, 47, 3), "W");
  EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(wide, std::nullopt, 400, 800, 1); }),
            "At this size \u201CW\u201D does not fit on the largest page of 8192 \u00D7 8192 pixels.");
  // Each fits alone, but not all of them together.
  PixelFontDocument many("Many", 48, 4, 0);
  for (char c = 'A'; c <= 'P'; ++c) many.setGlyph(filledBlock(48, 4, 0, 0, 47, 3), std::string(1, c));
  EXPECT_EQ(cliMessage([&] { AtlasBuilder::build(many, std::nullopt, 400, 600, 1); }),
            "The characters do not fit on one page of 8192 \u00D7 8192 pixels at this size; choose a smaller size or padding.");
}

TEST(AtlasPack, RowsFromTheTopLeftWithPaddingBetween) {
  const auto box = [](std::int64_t width, std::int64_t height) {
    AtlasBuilder::Placed placed;
    placed.width = width;
    placed.height = height;
    return placed;
  };
  using Point = std::pair<std::int64_t, std::int64_t>;
  const auto at = [](const AtlasBuilder::Placed& placed) { return Point{placed.x, placed.y}; };
  std::vector<AtlasBuilder::Placed> placed = {box(30, 20), box(30, 25), box(0, 0), box(10, 5)};
  ASSERT_EQ(AtlasBuilder::pack(placed, 1), 64);
  EXPECT_EQ(at(placed[0]), (Point{1, 1}));
  EXPECT_EQ(at(placed[1]), (Point{32, 1}));
  // The space without ink still takes a place: at the end of the first row.
  EXPECT_EQ(at(placed[2]), (Point{63, 1}));
  // The next row starts below the tallest of the first, with the padding between.
  EXPECT_EQ(at(placed[3]), (Point{1, 1 + 25 + 1}));

  // A box of no size takes no room: the box after it stands where it does, and the page is the one
  // the other boxes alone give.
  std::vector<AtlasBuilder::Placed> gap = {box(30, 20), box(0, 0), box(31, 20)};
  ASSERT_EQ(AtlasBuilder::pack(gap, 1), 64);
  EXPECT_EQ(at(gap[1]), (Point{32, 1}));
  EXPECT_EQ(at(gap[2]), (Point{32, 1}));

  // Four boxes of 30 fit on 64 pixels with padding 1; a fifth needs 128.
  std::vector<AtlasBuilder::Placed> four(4, box(30, 30));
  EXPECT_EQ(AtlasBuilder::pack(four, 1), 64);
  std::vector<AtlasBuilder::Placed> five(5, box(30, 30));
  EXPECT_EQ(AtlasBuilder::pack(five, 1), 128);
  std::vector<AtlasBuilder::Placed> wide = {box(8191, 3)};
  EXPECT_EQ(AtlasBuilder::pack(wide, 0), 8192);
  EXPECT_EQ(AtlasBuilder::pack(wide, 1), std::nullopt);
  std::vector<AtlasBuilder::Placed> one = {box(1, 1)};
  EXPECT_EQ(AtlasBuilder::pack(one, -1), std::nullopt);
  EXPECT_EQ(AtlasBuilder::pack(one, std::numeric_limits<std::int64_t>::max()), std::nullopt);
}

// Whatever the sizes, every box keeps the padding to each edge of the page and to every other box.
TEST(AtlasPack, EveryBoxKeepsItsPaddingToThePageEdgesAndToTheOthers) {
  for (const std::int64_t padding : {0, 1, 2, 3}) {
    for (const std::int64_t width : {1, 20, 29, 30, 31, 32, 33, 61, 62}) {
      for (const std::size_t count : {2, 7}) {
        SCOPED_TRACE("padding " + std::to_string(padding) + ", width " + std::to_string(width) + ", count " + std::to_string(count));
        // Squares, so that rows end at the page's foot as boxes end at its side.
        std::vector<AtlasBuilder::Placed> placed(count);
        for (AtlasBuilder::Placed& box : placed) box.width = box.height = width;
        const std::optional<std::int64_t> side = AtlasBuilder::pack(placed, padding);
        ASSERT_TRUE(side.has_value());
        for (std::size_t i = 0; i < placed.size(); ++i) {
          const AtlasBuilder::Placed& a = placed[i];
          EXPECT_GE(a.x, padding) << i;
          EXPECT_GE(a.y, padding) << i;
          EXPECT_LE(a.x + a.width + padding, *side) << i;
          EXPECT_LE(a.y + a.height + padding, *side) << i;
          for (std::size_t j = 0; j < i; ++j) {
            const AtlasBuilder::Placed& b = placed[j];
            const bool apart = a.x >= b.x + b.width + padding || b.x >= a.x + a.width + padding || a.y >= b.y + b.height + padding ||
                               b.y >= a.y + a.height + padding;
            EXPECT_TRUE(apart) << i << " and " << j;
          }
        }
      }
    }
  }
}

TEST(AtlasPage, StarterFontGivesASoundPageAndTable) {
  for (std::int64_t size : {11, 22, 33}) {
    SCOPED_TRACE(size);
    const AtlasBuilder::Atlas atlas = AtlasBuilder::build(starter(), std::nullopt, 400, size, 1);
    expectSoundAtlas(atlas);
    const std::string fnt = text(atlas.descriptor);
    // Capital A before small a before A with diaeresis.
    std::vector<std::int64_t> ids;
    for (const auto& c : tagged(fnt, "char")) ids.push_back(c.at("id"));
    const auto position = [&](std::int64_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    ASSERT_NE(position(196), static_cast<std::ptrdiff_t>(ids.size()));
    EXPECT_LT(position(65), position(97));
    EXPECT_LT(position(97), position(196));
    // 8 × 11 with 2 descender rows: the baseline lies 9 rows down.
    EXPECT_EQ(tagged(fnt, "common").at(0).at("base"), std::llround(9.0 / 11 * static_cast<double>(size)));
    EXPECT_EQ(tagged(fnt, "common").at(0).at("lineHeight"), size);
  }
}

TEST(AtlasPage, HeavierWeightDrawsMoreInk) {
  const auto inkPixels = [](double weight) {
    const Codec::RgbaImage page = Codec::decodePng(AtlasBuilder::build(starter(), std::nullopt, weight, 44, 1).image);
    std::int64_t count = 0;
    for (std::size_t i = 3; i < page.pixels.size(); i += 4) count += page.pixels[i] != 0;
    return count;
  };
  const std::int64_t light = inkPixels(100), regular = inkPixels(400), black = inkPixels(900);
  EXPECT_LT(light, regular);
  EXPECT_LT(regular, black);
}

// A text needs its gaps: the space with the font's space width, and each blank character the font
// keeps with its advance, every one a rectangle of no size; none is drawn on the page.
TEST(AtlasBuild, TheSpaceAndBlankCharactersAreRectanglesOfNoSizeWithTheirAdvances) {
  PixelFontDocument proportional("Gaps", 5, 10, 2);
  proportional.trackingQuarters = 0;
  proportional.spaceWidth = 3;
  proportional.setGlyph(filledBlock(5, 10, 0, 2, 3, 7), "A");
  proportional.setBlankGlyph("\u3000");
  proportional.setRightBearingQuarters(32, "\u3000");
  proportional.leftBearingQuarters["\u3000"] = 16;  // 4 + 8 cells
  PixelFontDocument monospaced = proportional;
  monospaced.monospaced = true;
  monospaced.trackingQuarters = 4;  // every glyph 5 + 1 cells
  const struct {
    std::string name;
    const PixelFontDocument& document;
    std::int64_t space, blank;  // advances in cells
  } cases[] = {{"proportional", proportional, 3, 12}, {"monospaced", monospaced, 6, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const AtlasBuilder::Atlas atlas = AtlasBuilder::build(c.document, std::nullopt, 400, 20, 1);  // 2 pixels a cell
    expectSoundAtlas(atlas);
    const auto chars = tagged(text(atlas.descriptor), "char");
    ASSERT_EQ(chars.size(), 3u);
    EXPECT_EQ(atlas.glyphCount, 3);
    const std::pair<std::int64_t, std::int64_t> gaps[] = {{0, 32}, {2, 0x3000}};
    for (const auto& [index, id] : gaps) {
      const auto& gap = chars[static_cast<std::size_t>(index)];
      EXPECT_EQ(gap.at("id"), id);
      EXPECT_EQ(gap.at("width"), 0);
      EXPECT_EQ(gap.at("height"), 0);
      EXPECT_EQ(gap.at("xadvance"), 2 * (id == 32 ? c.space : c.blank));
    }
    EXPECT_EQ(chars[1].at("id"), 'A');
  }
}

TEST(AtlasPage, WideGridPacksWithoutClipping) {
  // 20 columns on 8 rows: a full glyph is two and a half line heights wide.
  PixelFontDocument doc("Wide", 20, 8, 1);
  doc.setGlyph(filledBlock(20, 8, 0, 0, 19, 7), "M");
  doc.setGlyph(filledBlock(20, 8, 0, 2, 19, 6), "N");
  doc.setGlyph(filledBlock(20, 8, 0, 4, 3, 6), "o");
  const std::int64_t size = 16;
  const AtlasBuilder::Atlas atlas = AtlasBuilder::build(doc, std::nullopt, 400, size, 1);
  expectSoundAtlas(atlas);
  const auto chars = tagged(text(atlas.descriptor), "char");
  ASSERT_EQ(chars.size(), 4u);  // the space besides the three
  const Codec::RgbaImage page = Codec::decodePng(atlas.image);
  for (const auto& c : chars) {
    // Solid blocks: every pixel of the box is ink.
    for (std::int64_t y = c.at("y"); y < c.at("y") + c.at("height"); ++y)
      for (std::int64_t x = c.at("x"); x < c.at("x") + c.at("width"); ++x)
        ASSERT_EQ(page.pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(page.width) + static_cast<std::size_t>(x)) * 4 + 3],
                  255);
  }
  // M fills the whole grid: 20 × 2 pixels wide and the whole line high, not cut at twice the height.
  EXPECT_EQ(chars[1].at("id"), 'M');
  EXPECT_EQ(chars[1].at("width"), 40);
  EXPECT_EQ(chars[1].at("height"), size);
  EXPECT_EQ(chars[1].at("yoffset"), 0);
  EXPECT_EQ(chars[2].at("width"), 40);
  EXPECT_EQ(chars[2].at("height"), 10);
  EXPECT_EQ(chars[2].at("yoffset"), 4);
  EXPECT_EQ(chars[3].at("width"), 8);
}

TEST(AtlasTable, WholeTextOfASmallAtlas) {
  PixelFontDocument doc("T", 5, 10, 2);
  doc.setKerning(-4, "A", "V");
  // Half a pixel rounds away from zero.
  doc.setKerning(1, "V", "A");
  std::vector<AtlasBuilder::Placed> placed(3);
  placed[0] = {"A", 65, 1, 1, 9, 12, 0, 2, 11, 2};
  placed[1] = {"V", 86, 11, 1, 9, 12, -1, 2, 10, 3};
  placed[2] = {" ", 32, 21, 1, 0, 0, 0, 0, 6, 1};
  std::swap(placed[0], placed[2]);
  std::swap(placed[1], placed[2]);
  const std::string fnt = AtlasBuilder::fntText(placed, doc, "T \"x\"", 20, 64, "T_0.png", 1);
  EXPECT_EQ(fnt,
            "info face=\"T 'x'\" size=20 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=0 aa=1 padding=0,0,0,0 "
            "spacing=1,1 outline=0\n"
            "common lineHeight=20 base=16 scaleW=64 scaleH=64 pages=1 packed=0 alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n"
            "page id=0 file=\"T_0.png\"\n"
            "chars count=3\n"
            "char id=32 x=21 y=1 width=0 height=0 xoffset=0 yoffset=0 xadvance=6 page=0 chnl=15\n"
            "char id=65 x=1 y=1 width=9 height=12 xoffset=0 yoffset=2 xadvance=11 page=0 chnl=15\n"
            "char id=86 x=11 y=1 width=9 height=12 xoffset=-1 yoffset=2 xadvance=10 page=0 chnl=15\n"
            "kernings count=2\n"
            "kerning first=65 second=86 amount=-2\n"
            "kerning first=86 second=65 amount=1\n");
}

TEST(AtlasTable, KerningAmountsInWholePixels) {
  const auto kerningLines = [](const PixelFontDocument& doc, std::int64_t size) {
    std::vector<AtlasBuilder::Placed> placed(3);
    placed[0].character = "A", placed[0].scalar = 'A';
    placed[1].character = "O", placed[1].scalar = 'O';
    placed[2].character = "V", placed[2].scalar = 'V';
    const std::vector<std::string> all = lines(AtlasBuilder::fntText(placed, doc, "K", size, 64, "K_0.png", 1));
    return std::vector<std::string>(all.begin() + 7, all.end());
  };
  // No kerning at all: the count line still stands.
  EXPECT_EQ(kerningLines(PixelFontDocument("K", 5, 10, 0), 20), std::vector<std::string>{"kernings count=0"});
  // A quarter cell on 20 rows at size 10 is 0.125 pixels: no line.
  PixelFontDocument small("K", 5, 20, 0);
  small.setKerning(1, "A", "V");
  EXPECT_EQ(kerningLines(small, 10), std::vector<std::string>{"kernings count=0"});
  // Class pairs through a group, a character with itself, and a hand pair before its group.
  PixelFontDocument groups("K", 5, 10, 0);
  KerningGroup round;
  round.name = "round";
  round.members = "OV";
  round.side = KerningSide::left;
  groups.kerningGroups.push_back(round);
  groups.kerningClassPairs.push_back({"@round", "A", -6});
  groups.kerningClassPairs.push_back({"@round", "O", 4});
  groups.setKerning(-2, "V", "A");
  EXPECT_EQ(kerningLines(groups, 20),
            (std::vector<std::string>{"kernings count=4", "kerning first=79 second=65 amount=-3", "kerning first=79 second=79 amount=2",
                                      "kerning first=86 second=65 amount=-1", "kerning first=86 second=79 amount=2"}));
}

// The table asks the lookup only about the pairs its stored pairs and class pairs reach: its
// lines are still those of every ordered pair, in the order of the characters, also where a pair
// key is the composed form of two characters, where the characters are canonical equivalents of
// the stored ones, where a pair of 0 stands before its group, and where a side is a group.
TEST(AtlasTable, KerningLinesAreThoseOfEveryOrderedPair) {
  // At four times the grid height, one quarter cell is one pixel: amount = quarters.
  PixelFontDocument doc("K", 5, 10, 0);
  const std::vector<std::string> characters{"A",      "O",      "T",      "V",      "e",      "\u00E9", "\u0301", "\u0316",
                                            "\u212B", "\u00C5", "\u1100", "\u1161", "\uAC00", "x",      "\x1F"};
  doc.setKerning(-3, "A", "V");
  doc.setKerning(2, "e", "\u0301");        // stored as the composed \u00E9
  doc.setKerning(4, "\u00E9", "\u0301");   // a mark after a precomposed letter
  doc.setKerning(5, "\u0301", "\u0316");   // two marks that reorder
  doc.setKerning(-1, "\u1100", "\u1161");  // two jamo that compose to a syllable
  doc.setKerning(6, "\u212B", "T");        // a singleton: the same as \u00C5
  doc.setKerning(7, "x", "x");
  doc.setKerning(-2, "\x1F", "A");
  doc.kerningQuarters["OO"] = 0;  // a pair of 0 that stands before its group
  KerningGroup round{.id = Uuid::random(), .name = "round", .members = "OV", .side = KerningSide::both};
  KerningGroup marks{.id = Uuid::random(), .name = "marks", .members = "\u0301x", .side = KerningSide::right};
  doc.kerningGroups = {round, marks};
  doc.kerningClassPairs = {{"@round", "A", -6}, {"@round", "@round", 3}, {"T", "@round", 1}, {"e", "@marks", 2}, {"\x1F", "@round", 8}};

  std::vector<AtlasBuilder::Placed> placed;
  for (const std::string& character : characters) {
    AtlasBuilder::Placed one;
    one.character = character;
    one.scalar = static_cast<std::uint32_t>(Unicode::scalars(character).front());
    placed.push_back(one);
  }
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.scalar < b.scalar; });

  std::vector<std::string> expected;
  const KerningLookupTables tables = doc.kerningLookupTables();
  for (const AtlasBuilder::Placed& left : placed)
    for (const AtlasBuilder::Placed& right : placed)
      if (const std::int64_t quarters = KerningGroup::lookupKerning(left.character, right.character, tables); quarters != 0)
        expected.push_back("kerning first=" + std::to_string(left.scalar) + " second=" + std::to_string(right.scalar) +
                           " amount=" + std::to_string(quarters));
  ASSERT_GE(expected.size(), 15u);
  expected.insert(expected.begin(), "kernings count=" + std::to_string(expected.size()));

  const std::vector<std::string> all = lines(AtlasBuilder::fntText(placed, doc, "K", 40, 64, "K_0.png", 1));
  const auto kernings = std::find_if(all.begin(), all.end(), [](const std::string& line) { return line.starts_with("kernings "); });
  EXPECT_EQ(std::vector<std::string>(kernings, all.end()), expected);
}

TEST(AtlasWeight, MinimumSizeForWeight) {
  PixelFontDocument doc("W", 6, 12, 2);
  doc.coverageMin = 0.5;
  doc.pixelCoverage = 1.0;
  doc.coverageMax = 1.5;
  EXPECT_EQ(AtlasBuilder::minimumSizeForWeight(doc, 400), std::nullopt);
  EXPECT_EQ(AtlasBuilder::minimumSizeForWeight(doc, std::numeric_limits<double>::quiet_NaN()), std::nullopt);
  // 1.25 at 650: d = 0.125, four steps of the 12 rows.
  EXPECT_EQ(AtlasBuilder::minimumSizeForWeight(doc, 650), 48);
  // 0.5 at 100: d = 0.25, two steps.
  EXPECT_EQ(AtlasBuilder::minimumSizeForWeight(doc, 100), 24);
  // 1.0001 at 400.1: d = 0.00005 is too little to see.
  EXPECT_EQ(AtlasBuilder::minimumSizeForWeight(doc, 400.1), std::nullopt);
}

TEST(AtlasBuildDriver, AtlasFormatIsThePageAtTheWholePixelHeight) {
  PixelFontDocument doc = smallDocument();
  doc.setGlyph(letterA(), "A");
  doc.setGlyph(filledBlock(5, 7, 1, 2, 3, 5), "o");
  const Bytes page = kadrill::test::builderFor(doc).build(FontFormat::atlas);
  const AtlasBuilder::Atlas atlas = AtlasBuilder::build(doc, std::string("Test"), 400, 7, 1);
  EXPECT_EQ(page, atlas.image);
  EXPECT_EQ(Codec::decodePng(page).width, 64);
  PixelFontDocument empty = smallDocument();
  EXPECT_THROW(kadrill::test::builderFor(empty).build(FontFormat::atlas), FontBuildError);
}
