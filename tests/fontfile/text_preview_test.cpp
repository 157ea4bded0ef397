#include "fontfile/text_preview.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <set>
#include <string>

#include "../support/scratch_folder.h"
#include "model/cli_error.h"
#include "platform/file_io.h"
#include "platform/text_engine.h"

using namespace kadrill;
using TrueTypeBuilderPreview::renderPreviewPNG;
namespace fs = std::filesystem;

namespace {

// Debian's fonts-dejavu-core.
const char* const dejaVuPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
// unitsPerEm 1000, ascender 800, descender 200, line gap 100; "A" is a rectangle x 100…500,
// y 0…700 with advance 600; "C" is drawn by four COLR layers (see the script beside the font).
const std::string colourTestPath = std::string(KADRILL_FIXTURES) + "/fonts/colour-test.ttf";

Bytes readBytes(const fs::path& path) {
  std::string text = FileIO::readFile(path);
  return Bytes(text.begin(), text.end());
}

class TextPreview : public ::testing::Test {
 protected:
  void SetUp() override { output = folder / "preview.png"; }

  std::set<std::string> filesInFolder() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }
  Codec::RgbaImage render(const fs::path& font, const std::string& text, double size) {
    renderPreviewPNG(readBytes(font), text, output, size);
    return Codec::decodePng(readBytes(output));
  }

  test_support::ScratchFolder scratch{"text-preview-test"};
  fs::path folder = scratch.path();
  fs::path output;
};

struct Pixel {
  int r, g, b, a;
  bool operator==(const Pixel&) const = default;
};
Pixel pixelAt(const Codec::RgbaImage& image, int x, int y) {
  const std::uint8_t* p = image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
  return {p[0], p[1], p[2], p[3]};
}
constexpr Pixel white{255, 255, 255, 255};
constexpr Pixel textColour{13, 13, 15, 255};  // 0.05, 0.05, 0.06

int darkPixels(const Codec::RgbaImage& image) {
  int count = 0;
  for (std::size_t i = 0; i < image.pixels.size(); i += 4)
    if (image.pixels[i] < 64 && image.pixels[i + 1] < 64 && image.pixels[i + 2] < 64) ++count;
  return count;
}

std::string messageOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const CLIError& error) {
    return error.message;
  } catch (const FileError& error) {  // a failed write is the platform's own error
    return error.what();
  }
  return "(no error)";
}

}  // namespace

TEST_F(TextPreview, ImageIsTheLineBoundsPlusHalfTheSizeOnEverySide) {
  // The line "AA" at 96: 115.2 wide, 105.6 high (ascent, descent and line gap).
  Codec::RgbaImage image = render(colourTestPath, "AA", 96);
  EXPECT_EQ(image.width, 212);   // ceil(115.2 + 96)
  EXPECT_EQ(image.height, 202);  // ceil(105.6 + 96)
  EXPECT_GT(darkPixels(image), 2000);
  EXPECT_EQ(filesInFolder(), std::set<std::string>{"preview.png"});

  // Empty text still has the line's height and the margins; only a canvas under a pixel fails.
  image = render(colourTestPath, "", 96);
  EXPECT_EQ(image.width, 96);
  EXPECT_EQ(image.height, 202);
  EXPECT_EQ(darkPixels(image), 0);
  // A size far below a pixel still makes the smallest image.
  image = render(colourTestPath, "AA", 1e-6);
  EXPECT_EQ(image.width, 1);
  EXPECT_EQ(image.height, 1);

  // A real font, with its kerning in the line's width.
  auto face = TextEngine::FontFace::load(readBytes(dejaVuPath));
  ASSERT_TRUE(face && face->setPixelSize(96));
  auto line = face->shapeLine("AVATAR");
  ASSERT_TRUE(line);
  image = render(dejaVuPath, "AVATAR", 96);
  EXPECT_EQ(image.width, static_cast<int>(std::ceil(line->width + 96)));
  EXPECT_EQ(image.height, static_cast<int>(std::ceil(line->typographicBounds().height + 96)));
  EXPECT_GT(darkPixels(image), 3000);
  EXPECT_EQ(filesInFolder(), std::set<std::string>{"preview.png"});
}

TEST_F(TextPreview, LineBoundsStartAtTheMarginsInTheTextColourOnOpaqueWhite) {
  // At 100: margins 50, image 160 × 210, the baseline 50 + 30 above the bottom edge (row 130).
  Codec::RgbaImage image = render(colourTestPath, "A", 100);
  ASSERT_EQ(image.width, 160);
  ASSERT_EQ(image.height, 210);
  // The ink of "A" covers x 60…99 and rows 60…129.
  EXPECT_EQ(pixelAt(image, 60, 60), textColour);
  EXPECT_EQ(pixelAt(image, 99, 129), textColour);
  for (auto [x, y] : {std::pair{59, 60}, {100, 60}, {60, 59}, {60, 130}, {0, 0}, {159, 209}})
    EXPECT_EQ(pixelAt(image, x, y), white) << x << "," << y;
}

TEST_F(TextPreview, ColourGlyphsKeepTheirPaletteColours) {
  Codec::RgbaImage image = render(colourTestPath, "C", 100);
  ASSERT_EQ(image.width, 200);
  EXPECT_EQ(pixelAt(image, 70, 100), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(pixelAt(image, 90, 100), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(pixelAt(image, 110, 100), textColour);
}

TEST_F(TextPreview, FailuresTellWhyAndLeaveTheOldFileAlone) {
  const Bytes colourTest = readBytes(colourTestPath);
  const std::string notAFont = "<html>not a font</html>";
  const double infinity = std::numeric_limits<double>::infinity();
  struct Case {
    Bytes font;
    std::string text;
    double size;
    std::string message;
  };
  const Case cases[] = {
      {Bytes(notAFont.begin(), notAFont.end()), "A", 48, "The built file contains no font."},
      {Bytes{}, "A", 48, "The built file contains no font."},
      {colourTest, "A", 0, "Empty text makes no image."},
      {colourTest, "A", -12, "Empty text makes no image."},
      {colourTest, "A", -infinity, "Empty text makes no image."},
      {colourTest, "A", std::nan(""), "The drawing canvas could not be created."},
      // Too large an image names the largest whole size that fits: "A" at s points is
      // ⌈1.6 s⌉ × ⌈2.1 s⌉ pixels, 5 056 × 6 636 at 3 160 and 5 058 × 6 639 (too many) at 3 161.
      {colourTest, "A", infinity, "The image would be too large: at most 3160 pt fits this text."},
      {colourTest, "A", 1e300, "The image would be too large: at most 3160 pt fits this text."},
      {colourTest, "A", TextEngine::FontFace::maxPixelSize + 0.5, "The image would be too large: at most 3160 pt fits this text."},
      {colourTest, "A", 4000, "The image would be too large: at most 3160 pt fits this text."},  // 6 400 × 8 400 pixels
      // 300 letters are 181 s pixels wide: 16 290 at 90 points, 16 471 (too wide) at 91.
      {colourTest, std::string(300, 'A'), 100, "The image would be too large: at most 90 pt fits this text."},
      // 4 000 letters are 19 208 pixels wide even at 8 points.
      {colourTest, std::string(4000, 'A'), 100, "The image would be too large: the text is too long at this size."},
      {colourTest, std::string(6000, 'A'), 5, "The image would be too large: the text is too long at this size."},  // below 8 points
  };
  for (const Case& c : cases) {
    FileIO::writeAtomically(output, "old");
    EXPECT_EQ(messageOf([&] { renderPreviewPNG(c.font, c.text, output, c.size); }), c.message) << c.size;
    EXPECT_EQ(FileIO::readFile(output), "old");
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"preview.png"});
  }
}

TEST_F(TextPreview, AFailedWriteKeepsTheOldFile) {
  const Bytes font = readBytes(colourTestPath);
  for (auto step : {FileIO::FailureStep::create, FileIO::FailureStep::write, FileIO::FailureStep::rename}) {
    FileIO::writeAtomically(output, "old");
    FileIO::failNextWriteForTesting(step);
    // The sentence names the file and gives the reason.
    const std::string message = messageOf([&] { renderPreviewPNG(font, "A", output, 24); });
    EXPECT_TRUE(message.starts_with("The file \u201Cpreview.png\u201D couldn\u2019t be saved in the folder ")) << message;
    EXPECT_TRUE(message.ends_with(".")) << message;
    EXPECT_EQ(FileIO::readFile(output), "old");
    EXPECT_EQ(filesInFolder(), std::set<std::string>{"preview.png"});
  }
  FileIO::failNextWriteForTesting(FileIO::FailureStep::none);

  const fs::path missing = folder / "missing" / "preview.png";
  EXPECT_TRUE(messageOf([&] { renderPreviewPNG(font, "A", missing, 24); }).ends_with(": No such file or directory."));
  EXPECT_FALSE(fs::exists(folder / "missing"));
}
