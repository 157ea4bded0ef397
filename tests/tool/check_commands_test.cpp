// The pre-export checks and the text preview through both surfaces: the finding lines and the
// exit status of `check`, the PNG that `preview` writes and the image item of `render_preview`.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <set>

#include "fontfile/font_issue.h"
#include "platform/codec.h"
#include "tool/operations.h"
#include "tool_test_support.h"

namespace kadrill {
namespace {

using testing::callTool;
using testing::letterA;
using testing::runCaptured;

const std::string letterB = "####.\n#...#\n#...#\n####.\n#...#\n#...#\n####.\n";

class CheckCommands : public testing::ToolTest {
 protected:
  std::string withDocument(const std::string& name, const std::function<void(PixelFontDocument&)>& change) {
    PixelFontDocument document("Check", 5, 7, 0);
    change(document);
    const std::string path = file(name);
    DocumentFile::write(document, path);
    return path;
  }
  void drawA(PixelFontDocument& document) { document.setGlyph(GlyphArt::parse(letterA, std::nullopt, 5, 7), "A"); }
};

TEST_F(CheckCommands, FindingsAsLinesAndTheStatus) {
  // Nothing drawn: the one error, and status 1.
  const std::string empty = withDocument("empty.json", [](PixelFontDocument&) {});
  auto error = runCaptured({"check", empty});
  EXPECT_EQ(error.status, 1);
  EXPECT_EQ(error.out, "ERROR    No glyphs drawn\n         The export needs at least one drawn character.\n");
  EXPECT_EQ(error.err, "");
  auto errorTool = callTool("review_font", {{"path", empty}});
  EXPECT_FALSE(errorTool.isError);
  EXPECT_EQ(errorTool.text, "ERROR: No glyphs drawn \u2014 The export needs at least one drawn character.");

  // A warning and a note: printed, status 0.
  const std::string loose = withDocument("loose.json", [this](PixelFontDocument& document) {
    drawA(document);
    document.spaceWidth = 0;
  });
  const std::vector<FontIssue> issues = FontIssue::findIssues(read(loose));
  ASSERT_EQ(issues.size(), 2u);
  ASSERT_EQ(issues[0].severity, FontIssue::Severity::warning);
  ASSERT_EQ(issues[1].severity, FontIssue::Severity::note);
  auto mild = runCaptured({"check", loose});
  EXPECT_EQ(mild.status, 0);
  EXPECT_EQ(mild.out, "WARNING  " + issues[0].title + "\n         " + issues[0].detail + "\nNOTE     " + issues[1].title + "\n         " +
                          issues[1].detail + "\n");
  EXPECT_EQ(callTool("review_font", {{"path", loose}}).text,
            "WARNING: " + issues[0].title + " \u2014 " + issues[0].detail + "\nNOTE: " + issues[1].title + " \u2014 " + issues[1].detail);

  // Clean: one line.
  const std::string clean = withDocument("clean.json", [this](PixelFontDocument& document) {
    drawA(document);
    document.designer = "D";
    document.license = "OFL";
    document.copyrightNotice = "(c) D";
  });
  auto none = runCaptured({"check", clean});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "No findings\n");
  EXPECT_EQ(callTool("review_font", {{"path", clean}}).text, "No findings");

  auto noFile = runCaptured({"check"});
  EXPECT_EQ(noFile.status, 65);
  EXPECT_EQ(noFile.err, "Error: no file given\n");
  EXPECT_EQ(callTool("review_font", MCPService::Object::object()).text, "Error: \u201Cpath\u201D is missing");
}

class PreviewCommands : public CheckCommands {
 protected:
  std::string source() {
    return withDocument("p.json", [](PixelFontDocument& document) {
      document.setGlyph(GlyphArt::parse(letterA, std::nullopt, 5, 7), "a");
      document.setGlyph(GlyphArt::parse(letterB, std::nullopt, 5, 7), "b");
    });
  }
  Codec::RgbaImage png(const std::string& path) {
    const std::string text = bytes(path);
    return Codec::decodePng(Bytes(text.begin(), text.end()));
  }
};

TEST_F(PreviewCommands, CommandWritesThePngAndReportsTheTextAndSize) {
  const std::string path = source();
  const std::string sample = read(path).drawableText("Hamburgefonts");
  ASSERT_FALSE(sample.empty());

  auto missing = runCaptured({"preview", path, "--text", "ab", "--size", "20"});
  EXPECT_EQ(missing.status, 64);  // a slip in the command line
  EXPECT_EQ(missing.err, "Error: --out is missing\n");

  const std::string out = file("p.png");
  auto plain = runCaptured({"preview", path, "--out", out});
  ASSERT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, out + ": \u201C" + sample + "\u201D at 96 pt\n");
  const Codec::RgbaImage at96 = png(out);
  EXPECT_GE(at96.height, 96);

  const struct {
    std::string size;
    std::string printed;
  } sizes[] = {{"12.9", "12"}, {"1e1", "10"}, {"40", "40"}};
  for (const auto& c : sizes) {
    auto result = runCaptured({"preview", path, "--out", out, "--text", "ab", "--size", c.size});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, out + ": \u201Cab\u201D at " + c.printed + " pt\n");
  }
  // 12.9 points is drawn at 12.9, not at 12: the margins alone are half the size on each side.
  runCaptured({"preview", path, "--out", out, "--text", "ab", "--size", "12.9"});
  const int height129 = png(out).height;
  runCaptured({"preview", path, "--out", out, "--text", "ab", "--size", "12"});
  EXPECT_GT(height129, png(out).height);

  // An empty text is refused rather than drawn as a blank image of margins; no file is written.
  auto empty = runCaptured({"preview", path, "--out", file("e.png"), "--text", ""});
  EXPECT_EQ(empty.status, 65);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err, "Error: Empty text makes no image.\n");
  EXPECT_FALSE(std::filesystem::exists(file("e.png")));

  // Sizes no canvas can take are refused in words that say what is wrong, never a crash.
  for (const std::string size : {"0", "-5", "-0", "nan", "inf", "-inf"}) {
    auto result = runCaptured({"preview", path, "--out", file("s.png"), "--text", "A", "--size", size});
    EXPECT_EQ(result.status, 65) << size;
    EXPECT_EQ(result.err, "Error: --size is the text size in points, a number greater than 0, not \u201C" + size + "\u201D.\n");
  }
  auto huge = runCaptured({"preview", path, "--out", file("s.png"), "--size", "1e300"});
  EXPECT_EQ(huge.status, 65);
  EXPECT_TRUE(huge.err.starts_with("Error: The image would be too large")) << huge.err;
  EXPECT_FALSE(std::filesystem::exists(file("s.png")));

  // Characters the font lacks are drawn as its missing-glyph box, and named, each once.
  auto boxes = runCaptured({"preview", path, "--out", out, "--text", "a\u52C7b\u8005\u52C7 e\u0301"});
  EXPECT_EQ(boxes.status, 0) << boxes.err;
  EXPECT_EQ(boxes.out, out + ": \u201Ca\u52C7b\u8005\u52C7 e\u0301\u201D at 96 pt\n");
  EXPECT_EQ(boxes.err, "Drawn as missing boxes (not in the font): \u52C7 \u8005 e\u0301\n");
  EXPECT_EQ(runCaptured({"preview", path, "--out", out, "--text", "ab ba"}).err, "");

  auto nothingDrawn = runCaptured({"preview", withDocument("e.json", [](PixelFontDocument&) {}), "--out", file("n.png")});
  EXPECT_EQ(nothingDrawn.status, 70);
  EXPECT_EQ(nothingDrawn.err, "Error: This font has no drawn glyphs.\n");
}

// An image that cannot be written ends as every failed write does, with status 70 and the
// platform's sentence naming the file; nothing is left behind. The disk and permission faults are
// injected (the tests run as root); a read-only file system fails the same step as "create".
TEST_F(PreviewCommands, AnImageThatCannotBeWrittenEndsWithStatus70) {
  const std::string path = source();
  struct Case {
    std::string what;
    std::string out;
    FileIO::FailureStep step;
    std::string reason;
  };
  const Case cases[] = {
      {"a path under a file", path + "/p.png", FileIO::FailureStep::none, "Not a directory"},
      {"a missing folder", file("none/p.png"), FileIO::FailureStep::none, "No such file or directory"},
      {"no permission", file("p.png"), FileIO::FailureStep::create, "Permission denied"},
      {"a full disk", file("p.png"), FileIO::FailureStep::write, "No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FileIO::failNextWriteForTesting(c.step);
    const auto result = runCaptured({"preview", path, "--text", "ab", "--out", c.out});
    FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
    EXPECT_EQ(result.status, 70);
    EXPECT_EQ(result.out, "");
    const std::filesystem::path shown(c.out);
    EXPECT_EQ(result.err, "Error: The file \u201Cp.png\u201D couldn\u2019t be saved in the folder \u201C" + shown.parent_path().string() +
                              "\u201D: " + c.reason + ".\n");
    EXPECT_FALSE(std::filesystem::exists(file("p.png")));
  }
}

TEST_F(PreviewCommands, ToolDrawsAtTheEdgeOfItsRangeOrNamesTheLargestSizeThatFits) {
  const std::string path = source();
  const std::string out = file("edge.png");
  // The text of the result's last item: the caption of an image, or the error.
  const auto call = [&](const std::string& text, double size) {
    MCPService::Object arguments{{"path", path}, {"text", text}, {"size", size}, {"out", out}};
    MCPService::Object request{
        {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", "render_preview"}, {"arguments", arguments}}}};
    const MCPService::Object result = (*MCPService::handleMessage(request))["result"];
    return testing::ToolResult{result["content"].back()["text"].get<std::string>(), result.contains("isError")};
  };
  // One letter at the largest size the tool takes is drawn.
  const auto letter = call("a", 2048);
  EXPECT_EQ(letter.text, "\u201Ca\u201D at 2048 pt, saved as " + out);
  EXPECT_GE(png(out).height, 2048 * 2);

  // A text too wide for one image at that size names the largest size that fits it, and that
  // size, but not the next, is drawn.
  const std::string sentence = "Error: The image would be too large: at most ";
  for (const std::string& text : {std::string("abababab"), std::string(200, 'a')}) {
    const auto tooLarge = call(text, 2048);
    ASSERT_TRUE(tooLarge.text.starts_with(sentence) && tooLarge.text.ends_with(" pt fits this text.")) << tooLarge.text;
    const int largest = std::stoi(tooLarge.text.substr(sentence.size()));
    EXPECT_GE(largest, 8);
    EXPECT_LT(largest, 2048);
    if (text.size() < 200) continue;  // the image at the largest size of eight letters has 32 Mi pixels
    EXPECT_FALSE(call(text, largest).isError);
    EXPECT_EQ(call(text, largest + 1).text, tooLarge.text);
  }
  // A text too long even at the smallest size says so.
  EXPECT_EQ(call(std::string(4000, 'a'), 8).text, "Error: The image would be too large: the text is too long at this size.");
}

TEST_F(PreviewCommands, ToolReturnsAnImageItemAndKeepsAFileOnlyWhenAsked) {
  const std::string path = source();
  const std::string sample = read(path).drawableText("Hamburgefonts");
  // The temporary image goes to a folder of this test's own, so it can be seen to go away.
  const std::string scratch = file("tmp");
  std::filesystem::create_directory(scratch);
  const char* savedTemporary = ::getenv("TMPDIR");
  const std::string saved = savedTemporary ? savedTemporary : "";
  ::setenv("TMPDIR", scratch.c_str(), 1);

  const auto call = [](const MCPService::Object& arguments) {
    MCPService::Object request{
        {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", "render_preview"}, {"arguments", arguments}}}};
    return (*MCPService::handleMessage(request))["result"];
  };

  for (const MCPService::Object& text : {MCPService::Object(), MCPService::Object(""), MCPService::Object(5)}) {
    MCPService::Object arguments{{"path", path}};
    if (!text.is_null()) arguments["text"] = text;
    const MCPService::Object result = call(arguments);
    EXPECT_FALSE(result.contains("isError"));
    ASSERT_EQ(result["content"].size(), 2u) << result.dump();
    const MCPService::Object& image = result["content"][0];
    EXPECT_EQ(image["type"], "image");
    EXPECT_EQ(image["mimeType"], "image/png");
    const Codec::RgbaImage decoded = Codec::decodePng(Codec::base64Decode(image["data"].get<std::string>()));
    EXPECT_GE(decoded.height, 96);
    EXPECT_EQ(result["content"][1], (MCPService::Object{{"type", "text"}, {"text", "\u201C" + sample + "\u201D at 96 pt"}}));
  }
  EXPECT_TRUE(std::filesystem::is_empty(scratch));

  const std::string out = file("kept.png");
  const MCPService::Object kept = call({{"path", path}, {"text", "ba"}, {"size", 30.7}, {"out", out}});
  ASSERT_EQ(kept["content"].size(), 2u) << kept.dump();
  EXPECT_EQ(kept["content"][1]["text"], "\u201Cba\u201D at 30 pt, saved as " + out);
  const std::string onDisk = bytes(out);
  EXPECT_EQ(Codec::base64Decode(kept["content"][0]["data"].get<std::string>()), Bytes(onDisk.begin(), onDisk.end()));

  EXPECT_EQ(callTool("render_preview", {{"path", path}, {"size", 4}}).text, "Error: \u201Csize\u201D is 8 to 2048");
  EXPECT_EQ(callTool("render_preview", {{"path", path}, {"size", 2049}}).text, "Error: \u201Csize\u201D is 8 to 2048");
  // A failing render leaves no temporary file either.
  const auto empty = callTool("render_preview", {{"path", withDocument("e.json", [](PixelFontDocument&) {})}});
  EXPECT_TRUE(empty.isError);
  EXPECT_EQ(empty.text, "Error: This font has no drawn glyphs.");
  EXPECT_TRUE(std::filesystem::is_empty(scratch));

  if (savedTemporary) {
    ::setenv("TMPDIR", saved.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

// At the grid's own sizes (whole multiples of its height in pixels) every cell edge of the
// preview lies on a whole pixel: the image holds the ink's colour and the paper's, nothing in
// between. The margin around the text keeps to whole pixels of the grid for that.
TEST_F(CheckCommands, ThePreviewIsPixelExactAtTheGridsOwnSizes) {
  struct Grid {
    std::int64_t width, height, descenders;
  };
  for (const Grid grid : {Grid{8, 11, 2}, Grid{5, 7, 0}, Grid{6, 9, 1}}) {
    PixelFontDocument document("Exact", grid.width, grid.height, grid.descenders);
    PixelGrid a(grid.width, grid.height);
    for (std::int64_t y = 1; y + 1 < grid.height; ++y) {
      a.setInk(true, 0, y);
      a.setInk(true, grid.width - 2, y);
    }
    for (std::int64_t x = 0; x + 1 < grid.width; ++x) a.setInk(true, x, 1);
    document.setGlyph(a, "A");
    const std::string path = file("exact.json");
    DocumentFile::write(document, path);
    for (const std::int64_t multiple : {1, 2, 3, 5}) {
      const std::int64_t size = multiple * grid.height;
      SCOPED_TRACE(std::to_string(grid.height) + " rows at " + std::to_string(size) + " px");
      const std::string png = file("exact.png");
      const auto result = runCaptured({"preview", path, "--text", "AA A", "--out", png, "--size", std::to_string(size)});
      ASSERT_EQ(result.status, 0) << result.err;
      const std::string bytes = this->bytes(png);
      const Codec::RgbaImage image = Codec::decodePng(Bytes(bytes.begin(), bytes.end()));
      std::set<std::uint32_t> colours;
      for (std::size_t at = 0; at + 3 < image.pixels.size(); at += 4) {
        colours.insert(std::uint32_t{image.pixels[at]} << 24 | std::uint32_t{image.pixels[at + 1]} << 16 |
                       std::uint32_t{image.pixels[at + 2]} << 8 | image.pixels[at + 3]);
      }
      EXPECT_EQ(colours.size(), 2u);
    }
  }
}

}  // namespace
}  // namespace kadrill
