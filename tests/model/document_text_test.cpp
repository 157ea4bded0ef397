// The document file's text is written straight from the fields and read through the fast parser;
// both must agree to the byte and to the error with the tree route they stand in for.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <variant>

#include "model/document_file.h"
#include "model/example_alphabets.h"
#include "model/pixel_font_document.h"
#include "model/starter_alphabet.h"
#include "model_test_support.h"
#include "platform/date.h"

namespace kadrill {
namespace {

using test_support::january31;

// What the tree route writes: the whole tree built, its keys sorted, then written.
std::string treeText(const PixelFontDocument& doc) { return Json::write(doc.toJson(), {.pretty = true, .sortedKeys = true}); }

// Every field used, with the forms that sort or escape unlike their neighbours: cell keys of one
// and two digits, map keys whose written (normalised) order differs from the map's, strings with
// quotes, backslashes and control characters, doubles of every written shape.
PixelFontDocument awkwardDocument() {
  ScopedClock clock(january31);
  PixelFontDocument doc("Quote \" back\\slash \x01\x1f\t\n\r\b\f \x7f é 𝔸", 12, 12, 2);
  doc.designer = "Ada";
  doc.designerURL = "https://example.org/ada?a=1&b=<2>";
  doc.copyrightNotice = "© 2025";
  doc.proofText = "Zürich\u00A0— “quoted”";
  doc.pixelCoverage = 0.1;
  doc.coverageBalance = -0.0;
  doc.coverageMin = 1e-7;
  doc.coverageMax = 1e300;
  doc.cornerRadius = 123456789.125;
  doc.silhouetteRadius = -2.5e-5;
  doc.outlineWidth = 3;
  doc.tracking = -3;
  doc.trackingQuarters = -12;
  doc.palette = {PixelColor(9, 0, 255), PixelColor(255, 59, 48, 128)};
  doc.rowBoundaryShifts.assign(13, 0.3);
  doc.columnGaps.assign(13, 1.0 / 3.0);
  doc.leftBearingQuarters = {{"e\u0301", 2}, {"Z", -4}, {"a", 1}, {"\u00E9", 3}};
  doc.rightBearingQuarters = {{"A", 8}};
  doc.kerningQuarters = {{"AV", -3}, {"To", -6}, {"\u212B", 1}};
  KerningGroup round;
  round.name = "round \"o\"";
  round.members = "oc";
  round.side = KerningSide::both;
  doc.kerningGroups = {round, KerningGroup{}};
  doc.kerningClassPairs = {{"@round", "v", -2}, {"A", "@round", 4}};
  PixelGrid a(12, 12);
  for (int i = 0; i < 12; ++i) a.setInk(true, i, i);
  a.styles = {{3, 1}, {13, 2}, {100, 3}};
  a.cuts = {{0, 1}, {25, 4}};
  a.colors = {{9, 1}, {10, 2}};
  a.paths = {GlyphPath{{{0, 0}, {3, 3}}, true, true}, GlyphPath{{{-5, 7}}, false, true}, GlyphPath{{}, true, false}};
  a.regions = {ShapeRegion{1, 2, 3, 4, PixelStyle(5)}};
  doc.glyphs = {{"A", a}, {"e\u0301", PixelGrid(12, 12)}, {"ab", PixelGrid(12, 12)}, {"\U0001F600", a}};
  doc.italicGlyphs = {{"A", a}};
  doc.customCharacters = "\u00DF\u00E6";
  doc.enabledCharacterSets = {"latinAccents", "noSuchSet", "e\u0301"};
  return doc;
}

TEST(DocumentTextTest, DirectTextsAreTheTreeWrittenAlikeForEveryExampleFont) {
  std::vector<PixelFontDocument> fonts = ExampleAlphabets::fonts();
  fonts.push_back(FontAutomation::starterFont("Starter"));
  fonts.push_back(awkwardDocument());
  fonts.push_back(PixelFontDocument("Empty", 8, 11, 2));
  for (const PixelFontDocument& doc : fonts) {
    EXPECT_EQ(doc.sortedJsonText(), treeText(doc)) << doc.name;
    EXPECT_EQ(DocumentFile::encoder().encode(doc), treeText(doc)) << doc.name;
    // The library's compact form: the tree in its own order, no white space.
    EXPECT_EQ(doc.compactJsonText(), Json::write(doc.toJson())) << doc.name;
  }
}

TEST(DocumentTextTest, SortedTextRefusesWhatTheTreeRouteRefuses) {
  PixelFontDocument doc = awkwardDocument();
  doc.cutWidth = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW(doc.sortedJsonText(), Json::EncodeError);
  doc = awkwardDocument();
  doc.columnGaps[3] = -std::numeric_limits<double>::infinity();
  EXPECT_THROW(doc.sortedJsonText(), Json::EncodeError);
  doc = awkwardDocument();
  doc.designer = "bad \xC0\x80 byte";  // an overlong form
  EXPECT_THROW(doc.sortedJsonText(), Json::EncodeError);
  EXPECT_THROW(doc.compactJsonText(), Json::EncodeError);
}

// A decode's outcome: the document's text, or the failure with everything it carries.
std::string outcome(const std::function<Json::Reader()>& root) {
  try {
    return "document " + PixelFontDocument::fromJson(root()).sortedJsonText();
  } catch (const Json::DecodeError& error) {
    std::string out = std::string("error ") + Json::errorKindName(error.kind) + " " + error.description + " [" + error.missingKey + "] at";
    for (const std::string& element : error.codingPath) out += " /" + element;
    return out;
  }
}

std::string viaTree(const std::string& text) {
  const Json::Value tree = Json::parse(text);
  return outcome([&] { return Json::Reader(tree); });
}

std::string viaDocument(const std::string& text) {
  const Json::Document document = Json::Document::parse(text);
  return outcome([&] { return document.root(); });
}

TEST(DocumentTextTest, TheFastReaderReadsEveryTextAsTheTreeReaderDoes) {
  const std::string clean = awkwardDocument().sortedJsonText();
  const auto replaced = [&clean](const std::string& from, const std::string& to) {
    std::string out = clean;
    const std::size_t at = out.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return out.replace(at, from.size(), to);
  };
  const std::string deep = std::string(3000, '[') + std::string(3000, ']');
  const std::string texts[] = {
      clean,
      "\xEF\xBB\xBF" + clean,                                                  // a byte order mark
      replaced("\"gridWidth\": 12", "\"gridWidth\": 99, \"gridWidth\": 7"),    // the last of equal keys
      replaced("\"designer\": \"Ada\"", "\"zzz\": 1, \"designer\": \"Ada\""),  // keys out of order
      replaced("\"height\": 12", "\"height\": 12.0"),
      replaced("\"height\": 12", "\"height\": 1.2e1"),
      replaced("\"height\": 12", "\"height\": -0"),
      replaced("\"height\": 12", "\"height\": 12.5"),
      replaced("\"height\": 12", "\"height\": 18446744073709551615"),
      replaced("\"height\": 12", "\"height\": 123456789012345678901234567890"),  // beyond 64 bits
      replaced("\"height\": 12", "\"height\": -123456789012345678901234567890"),
      replaced("\"height\": 12", "\"height\": null"),
      replaced("\"height\": 12", "\"height\": \"12\""),
      replaced("\"height\": 12", "\"heights\": 12"),
      replaced("\"x\": -5", "\"x\": true"),
      replaced("\"style\": 5", "\"style\": 256"),
      replaced("\"13\": 2", "\"1x3\": 2"),
      replaced("\"13\": 2", "\"13\": -2"),
      replaced("\"rows\": [", "\"rows\": [" + deep + ","),  // deeper than the fast parser goes
      replaced("\"license\": \"\"", "\"license\": " + deep + ", \"notAKey\": " + deep),
      replaced("\"id\": \"", "\"id\": \"x"),
      replaced("\"side\": \"both\"", "\"side\": \"middle\""),
      replaced("\"createdAt\": \"", "\"createdAt\": \"+"),
      replaced("\"name\": \"", "\"name\": \"\\ud83d\\ude00 \\u00e9 \\u0000"),
      replaced("\"glyphs\": {",
               "\"glyphs\": {\"\\u00e9\": {\"width\": 1, \"height\": 1, \"rows\": [1]}, \"e\\u0301\": "
               "{\"width\": 2, \"height\": 1, \"rows\": [3]},"),
      replaced("\"kerningQuarters\": {", "\"kerningPairs\": {\"AV\": -9}, \"kerningQuarterz\": {"),
      replaced("\"rowGaps\": [", "\"rowGaps\": [1e-400, "),
  };
  for (const std::string& text : texts) EXPECT_EQ(viaDocument(text), viaTree(text)) << text.substr(0, 200);
}

}  // namespace
}  // namespace kadrill
