/*
 * Checks the HTML page that presents a finished font: its head lines, style rules, body, axis
 * sliders and escaping. Tests hand a content record and stand-alone WOFF bytes to the page
 * builder, turn the result into a string, and compare whole lines where order matters or search
 * for fragments where only presence or number matters. The shared expected strings for the
 * variable font serve both the style test and the slider test, so a change to that markup has to
 * be made in both uses at once. The last test first derives its sample text from a font document
 * and then feeds it through the same page path.
 */
#include "fontfile/html_preview.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "../support/german_locale.h"
#include "../support/test_grids.h"
#include "../support/text_lines.h"
#include "model/pixel_font_document.h"

using namespace kadrill;

namespace {

using kadrill::test_support::GermanLocale;

// Only the first four bytes look like a WOFF; the rest exercise the encoding with zero bytes and
// values above 0x7F. Thirteen bytes make four base64 groups of three and one left over, so the
// padding is covered too.
const Bytes someWoff = {'w', 'O', 'F', 'F', 0, 1, 0, 0, 0xFF, 0xFE, 0x80, 0x7F, 0x3E};

std::string pageText(const HtmlPreview::Content& content, const Bytes& woff = someWoff) {
  const Bytes bytes = HtmlPreview::page(woff, content);
  return std::string(bytes.begin(), bytes.end());
}

using test_support::lines;

// Moves on by one character after a hit, so overlapping matches count: "11" is found twice in
// "111". An empty piece would count the text length plus one.
std::size_t count(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
  return n;
}

// The text between the first `from` and the following `to`.
std::string between(const std::string& text, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(from);
  // A missing start gives a readable marker instead of an empty string, so a failed comparison
  // shows which text was absent.
  if (start == std::string::npos) return "<missing " + from + ">";
  // The search starts behind `from`, so `to` can't match inside it. If `to` is absent, the length
  // computed from npos is still larger than what remains and substr returns the rest of the text.
  const std::size_t end = text.find(to, start + from.size());
  return text.substr(start + from.size(), end - start - from.size());
}

// Each axis is given as tag, minimum, default, maximum, while the slider markup prints min, max,
// value. Thus 100, 400, 900 becomes min 100, max 900, value 400.
HtmlPreview::Content variableContent() { return {"Pixel", true, {{"wght", 100, 400, 900}, {"wdth", 75, 100, 125}}, "Hamburgefonts 123"}; }

// The closing brace directly after the family keeps this from matching inside the variable rule,
// so finding it also shows that no settings were added.
const std::string staticPtRule = "  .pt { font-family:\"PT\"; }";
const std::string variablePtRule = "  .pt { font-family:\"PT\"; font-variation-settings: 'wght' 400, 'wdth' 100; }";
const std::string wghtLabel =
    "    <label>wght <input type=\"range\" min=\"100\" max=\"900\" value=\"400\" step=\"1\" data-axis=\"wght\" "
    "oninput=\"upd(this)\"><span>400</span></label>";
const std::string wdthLabel =
    "    <label>wdth <input type=\"range\" min=\"75\" max=\"125\" value=\"100\" step=\"1\" data-axis=\"wdth\" "
    "oninput=\"upd(this)\"><span>100</span></label>";

}  // namespace

TEST(HtmlPreview, HeadLinesAndTheFontAsADataUrlOfExactlyTheWoff) {
  const std::string page = pageText({"Pixel", false, {}, "Hi"});
  const std::vector<std::string> all = lines(page);
  // Stops the test here if the page is too short, since the checks below index up to all[4].
  ASSERT_GT(all.size(), 4u);
  EXPECT_EQ(all[0], "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">");
  EXPECT_EQ(all[1], "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
  EXPECT_EQ(all[2], "<title>Pixel \u2014 Preview</title>");
  EXPECT_EQ(all[3], "<style>");
  EXPECT_TRUE(all[4].starts_with("  @font-face { font-family:\"PT\"; src:url(\"data:font/woff;base64,")) << all[4];
  EXPECT_TRUE(all[4].ends_with("\") format(\"woff\"); }")) << all[4];
  // Decoding what stands between the prefix and the closing quote compares the embedded font byte
  // for byte, padding included.
  EXPECT_EQ(Codec::base64Decode(between(page, "base64,", "\"")), someWoff);
  EXPECT_EQ(count(page, "base64,"), 1u);
  EXPECT_TRUE(page.ends_with("</body></html>\n"));
}

TEST(HtmlPreview, StyleRulesInOrder) {
  const std::string page = pageText(variableContent());
  const std::vector<std::string> expected = {
      "  :root { color-scheme: light dark; }",
      "  body { margin:0; padding:6vw; font-family:-apple-system,system-ui,sans-serif;",
      "         background:#faf9f7; color:#16161d; }",
      "  @media (prefers-color-scheme:dark) { body { background:#0e0e13; color:#ececf3; } }",
      "  h1 { font:600 14px/1.4 -apple-system,system-ui,sans-serif; letter-spacing:.14em;",
      "       text-transform:uppercase; color:#8a8794; margin:0 0 1.5rem; }",
      variablePtRule,
      "  .hero { font-size:clamp(2rem,9vw,5rem); margin:0 0 .4em; outline:none; }",
      "  .row { border-top:1px solid #8883; padding:.5em 0; }",
      "  .set { word-break:break-all; line-height:1.5; }",
      "  .axes { display:flex; flex-wrap:wrap; gap:1rem 2rem; margin:0 0 2rem;",
      "          padding:1rem 1.25rem; border:1px solid #8884; border-radius:12px; }",
      "  .axes label { display:flex; align-items:center; gap:.5rem; font:600 12px/1 -apple-system,system-ui,sans-serif;",
      "                letter-spacing:.08em; text-transform:uppercase; color:#8a8794; }",
      "  .axes input { width:160px; }",
      "  .axes span { min-width:2.5em; font-variant-numeric:tabular-nums; }",
      "</style></head>",
  };
  const std::vector<std::string> all = lines(page);
  // Five head lines come first and 17 style lines follow, so the page needs at least 23 lines;
  // this also keeps the slice below within the vector.
  ASSERT_GT(all.size(), 5 + expected.size());
  EXPECT_EQ(std::vector<std::string>(all.begin() + 5, all.begin() + 5 + static_cast<std::ptrdiff_t>(expected.size())), expected);
}

TEST(HtmlPreview, BodyOfAStaticPage) {
  // An axis is supplied although the variable flag is false: the flag alone decides, and the
  // slider block leaves just its two-space indent as a line in the body.
  const std::string page = pageText({"Pixel", false, {{"wght", 100, 400, 900}}, "Ha 1"});
  const std::vector<std::string> body = lines(between(page, "<body>\n", "  <script>"));
  const std::vector<std::string> expected = {
      "  <h1>Pixel</h1>",
      "  ",
      "  <div class=\"pt hero\" contenteditable=\"true\" spellcheck=\"false\">Ha 1</div>",
      "  <div class=\"row pt\" style=\"font-size:40px\">Ha 1</div>",
      "  <div class=\"row pt\" style=\"font-size:28px\">Ha 1</div>",
      "  <div class=\"row pt\" style=\"font-size:20px\">Ha 1</div>",
      "  <div class=\"row pt set\" style=\"font-size:34px\">ABCDEFGHIJKLMNOPQRSTUVWXYZ</div>",
      "  <div class=\"row pt set\" style=\"font-size:34px\">abcdefghijklmnopqrstuvwxyz</div>",
      "  <div class=\"row pt set\" style=\"font-size:34px\">0123456789 \u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df .,:;!?()</div>",
  };
  EXPECT_EQ(body, expected);
  EXPECT_EQ(count(page, "font-variation-settings"), 0u);
  EXPECT_EQ(count(page, "type=\"range\""), 0u);
  EXPECT_NE(page.find(staticPtRule + "\n"), std::string::npos);
}

TEST(HtmlPreview, VariablePageHasTheDefaultsAndOneSliderPerAxis) {
  const auto check = [] {
    const std::string page = pageText(variableContent());
    EXPECT_NE(page.find("\n" + variablePtRule + "\n"), std::string::npos);
    EXPECT_NE(page.find("\n  <div class=\"axes\">" + wghtLabel + wdthLabel + "</div>\n"), std::string::npos);
    EXPECT_EQ(count(page, "type=\"range\""), 2u);
  };
  // Runs once before the locale object exists and once while it is active, so both runs must
  // produce identical axis markup.
  check();
  GermanLocale german;
  ASSERT_TRUE(german.active()) << "de_DE.UTF-8 is not installed";
  check();
}

TEST(HtmlPreview, AxisNumbersAreWholeAndTruncatedTowardZero) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  GermanLocale german;  // no decimal comma may creep in
  // Covers each conversion case: -15.7 gives -15, -0.5 gives 0 without a minus sign, and 22.5
  // gives 22. The value 1e30 and the infinities stop at the limits of a signed 64-bit integer, and
  // NaN becomes 0. A plain C++ cast of those out-of-range values would be undefined.
  const std::string page = pageText({"P", true, {{"slnt", -15.7, -0.5, 15.9}, {"OTLN", 5, 22.5, 1e30}, {"XXXX", nan, -inf, inf}}, "s"});
  EXPECT_NE(page.find("font-variation-settings: 'slnt' 0, 'OTLN' 22, 'XXXX' -9223372036854775808;"), std::string::npos);
  EXPECT_NE(page.find("min=\"-15\" max=\"15\" value=\"0\""), std::string::npos);
  EXPECT_NE(page.find("min=\"5\" max=\"9223372036854775807\" value=\"22\""), std::string::npos);
  EXPECT_NE(page.find("min=\"0\" max=\"9223372036854775807\" value=\"-9223372036854775808\""), std::string::npos);
  EXPECT_NE(page.find("<span>22</span>"), std::string::npos);
}

TEST(HtmlPreview, FamilyAndSampleAreEscapedAsElementContent) {
  const std::string page = pageText({"Tom & Jerry <b>\"Bold\"</b>", false, {}, "a<b>&c"});
  // Quotes stay as they are because they have no special meaning in element content. The ampersand
  // must be replaced before the angle brackets, or "&lt;" would turn into "&amp;lt;".
  const std::string family = "Tom &amp; Jerry &lt;b&gt;\"Bold\"&lt;/b&gt;";
  EXPECT_NE(page.find("<title>" + family + " \u2014 Preview</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>" + family + "</h1>"), std::string::npos);
  // The sample stands four times: once in the editable hero line and once in each of the three
  // size rows.
  EXPECT_EQ(count(page, ">a&lt;b&gt;&amp;c</div>"), 4u);
  EXPECT_EQ(count(page, "<b>"), 0u);
  EXPECT_EQ(count(page, "Jerry"), 2u);  // the family stands nowhere else, in no attribute or rule
}

TEST(HtmlPreview, EmptyFamilyGivesTheDefaultName) {
  const std::string page = pageText({"", false, {}, "x"});
  const std::string family(HtmlPreview::defaultFamilyName);
  // With an empty default the searches below would accept a page whose title and heading have no
  // name.
  ASSERT_FALSE(family.empty());
  EXPECT_NE(page.find("<title>" + family + " \u2014 Preview</title>"), std::string::npos);
  EXPECT_NE(page.find("<h1>" + family + "</h1>"), std::string::npos);
}

TEST(HtmlPreview, AnAxisTagCannotLeaveItsAttributeOrTheStyleElement) {
  // One tag reaches three contexts with different escaping: a CSS string, a double-quoted
  // attribute and label text.
  const std::string tag = "a\"'</style><script>x()</script>";
  const std::string page = pageText({"P", true, {{tag, 0, 1, 2}}, "s"});
  // An HTML parser ends a style element at the first closing tag, even inside a CSS string, so
  // only the page's own one may appear.
  EXPECT_EQ(count(page, "</style>"), 1u);
  EXPECT_EQ(count(page, "<script>"), 1u);
  // In CSS a backslash with hex digits names a character, and the space after it ends the escape;
  // it is consumed, not shown. Without it, a following letter from a to f would be read as another
  // digit.
  EXPECT_NE(page.find(" font-variation-settings: 'a\\22 \\27 \\3c \\2f style\\3e \\3c script\\3e x\\28 \\29 \\3c \\2f script\\3e ' 1; }"),
            std::string::npos);
  EXPECT_NE(page.find("data-axis=\"a&quot;'&lt;/style&gt;&lt;script&gt;x()&lt;/script&gt;\" oninput"), std::string::npos);
  EXPECT_NE(page.find("<label>a\"'&lt;/style&gt;&lt;script&gt;x()&lt;/script&gt; <input"), std::string::npos);
}

TEST(HtmlPreview, SampleIsMappedOntoTheDrawnGlyphs) {
  PixelFontDocument document("Sample", 5, 7, 1);
  const PixelGrid drawn = kadrill::testing::gridFrom({".....", ".###.", ".#.#.", ".###.", ".#.#.", ".#.#.", "....."});
  for (const char* key : {"H", "a", "1"}) document.setGlyph(drawn, key);
  const std::string sample = HtmlPreview::sampleText(document);
  EXPECT_TRUE(sample.starts_with("Ha")) << sample;
  // No character outside the three drawn ones and the space may remain.
  EXPECT_EQ(sample.find_first_not_of("Ha1 "), std::string::npos) << sample;
  // Three digits in a row are expected although "1" is the only digit drawn.
  EXPECT_NE(sample.find(" 111"), std::string::npos) << sample;

  const std::string page = pageText({"P", false, {}, sample});
  EXPECT_EQ(count(page, ">" + sample + "</div>"), 4u);
  // The page builder gets no document, just the content record, so the alphabet row stays complete
  // even for letters without a glyph.
  EXPECT_NE(page.find(">ABCDEFGHIJKLMNOPQRSTUVWXYZ</div>"), std::string::npos);
}
