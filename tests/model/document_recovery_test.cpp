/*
 * Damages one written font file in many ways and checks what DocumentRecovery makes of the bytes:
 * a damaged font with a salvage, a newer format, something unreadable, or no font at all. Inputs
 * are the specimen changed by a jq filter, by edits to its JSON tree or by spliced text, or else
 * short literals. Recovery puts a default in place of one failing field at a time and decodes
 * again, while glyph entries are judged singly and counted. The last tests call the functions for
 * resetting fields, finding the failing key, choosing a name and labelling fields directly.
 */
#include "model/document_recovery.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "document_files.h"
#include "model/document_file.h"
#include "model/document_json.h"
#include "platform/date.h"
#include "platform/file_io.h"

namespace kadrill {
namespace {

using DocumentRecovery::Diagnosis;
using Kind = DocumentRecovery::Diagnosis::Kind;
using testing::jq;

// A file written by DocumentFile::write: a 6 × 9 font with the upright glyphs A, B, C, K and é
// (é with a colour and a path), an italic A, a palette colour, a kerning group and class pair.
const std::filesystem::path specimen = std::filesystem::path(KADRILL_FIXTURES) / "documents" / "Specimen.json";
// Kept to show that a salvage does not take over the id of the damaged file.
const std::string specimenId = "BB62EE22-73A8-4D22-8786-749F8E578D17";
const Date salvageTime{1767225600};  // 2026-01-01T00:00:00Z

// The specimen changed by a jq filter.
std::string derived(const std::string& filter) {
  const std::optional<std::string> out = jq("", filter, specimen);
  // ADD_FAILURE rather than a fatal assertion, which cannot be used in a function that returns a
  // value. The empty text returned then goes on to the diagnosis, so the caller must expect a
  // second failure.
  if (!out) ADD_FAILURE() << "jq failed on " << filter;
  return out.value_or("");
}

Diagnosis diagnosed(const std::string& bytes, std::string_view fileName = "Specimen.json") {
  // The clock is fixed only while diagnose runs, which makes the salvage's modifiedAt exactly
  // salvageTime.
  ScopedClock clock(salvageTime);
  return DocumentRecovery::diagnose(bytes, fileName);
}

// Every glyph of a document has the document's grid size.
void expectOneGridSize(const PixelFontDocument& doc) {
  for (const auto& [key, grid] : doc.glyphs) EXPECT_TRUE(grid.width == doc.gridWidth && grid.height == doc.gridHeight) << key;
  for (const auto& [key, grid] : doc.italicGlyphs) EXPECT_TRUE(grid.width == doc.gridWidth && grid.height == doc.gridHeight) << key;
}

// The document as its file reads back: the repair of every decode fits the glyphs.
PixelFontDocument reread(const PixelFontDocument& doc) { return DocumentFile::decode(DocumentFile::encoder().encode(doc), "Salvage.json"); }

// A glyph of the specimen as written.
PixelGrid specimenGlyph(const std::string& key) { return DocumentFile::decode(FileIO::readFile(specimen), "Specimen.json").glyphs.at(key); }

TEST(DocumentRecoveryTest, SpecimenFixtureIsAWrittenDocument) {
  // The cases below build on these numbers: the 6 × 9 grid, the five upright glyphs and the id. If
  // the fixture changes, this test fails first and says why the others do.
  const PixelFontDocument doc = DocumentFile::decode(FileIO::readFile(specimen), "Specimen.json");
  EXPECT_EQ(doc.id.string(), specimenId);
  EXPECT_EQ(doc.gridWidth, 6);
  EXPECT_EQ(doc.gridHeight, 9);
  EXPECT_EQ(doc.glyphs.size(), 5u);
}

TEST(DocumentRecoveryTest, DamagedFilesDerivedFromOneWrittenFile) {
  KADRILL_REQUIRE_JQ();
  struct Case {
    const char* label;
    const char* filter;
    // Expected in the order in which decoding reads the keys, not the order in which the filter
    // breaks them: modifiedAt comes last even when it is broken first.
    std::vector<std::string> resetFields;
    // Both numbers count entries of the upright glyph map, not stored glyphs. Four broken entries
    // beside the five good ones give 5 of 9, while an empty grid decodes and raises both to 6
    // although it is not stored.
    std::int64_t recovered, total;
    // Gets the salvaged document itself, before it is written and read back, so a case about the
    // later repair has to call reread.
    std::function<void(const PixelFontDocument&)> check;
  };
  // diagnose does not report a file as healthy: the unchanged specimen also comes back as damaged,
  // with no field reset and 5 of 5 glyphs.
  const Case cases[] = {
      {"a clean file",
       ".",
       {},
       5,
       5,
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.name, "Specimen");
         EXPECT_EQ(d.pixelShape, PixelShapeKind::rounded);
         EXPECT_EQ(d.rightBearingQuarters.at("A"), 2);
         EXPECT_EQ(d.kerningGroups.size(), 1u);
         EXPECT_EQ(ISO8601::format(d.createdAt), "2025-01-30T09:30:00Z");
         EXPECT_EQ(d.italicGlyphs.size(), 1u);
         EXPECT_EQ(d.glyphs.at("\u00E9").paths.size(), 1u);
       }},
      // The width is reset to 8 and the glyphs stay 6 × 9 as drawn; the next decode brings the
      // font back to their size.
      {"a grid width that is no number",
       ".gridWidth = \"wide\"",
       {"gridWidth"},
       5,
       5,
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.gridWidth, 8);
         // The lists follow the reset width of 8, not the glyphs' width of 6, so the document
         // agrees with itself apart from its glyphs.
         EXPECT_EQ(d.columnWeights.size(), 8u);
         EXPECT_EQ(d.glyphs.at("A").width, 6);
         EXPECT_EQ(d.glyphs.at("A").rows, specimenGlyph("A").rows);
         EXPECT_EQ(reread(d).gridWidth, 6);
       }},
      {"both grid numbers broken",
       ".gridWidth = \"wide\" | .gridHeight = null",
       {"gridWidth", "gridHeight"},
       5,
       5,
       [](const PixelFontDocument& d) {
         // A null counts as broken just as text does, so both numbers fall back to the default of
         // 8 × 11 while the glyphs keep their height of 9.
         EXPECT_EQ(d.gridWidth, 8);
         EXPECT_EQ(d.gridHeight, 11);
         EXPECT_EQ(d.glyphs.at("B").height, 9);
         EXPECT_EQ(reread(d).gridHeight, 9);
       }},
      {"a custom block without rows",
       ".customBlock |= del(.rows)",
       {"customBlock"},
       5,
       5,
       [](const PixelFontDocument& d) { EXPECT_EQ(d.customBlock, PixelGrid::defaultCustomBlock()); }},
      {"a kerning group without its id",
       ".kerningGroups[0] |= del(.id)",
       {"kerningGroups"},
       5,
       5,
       [](const PixelFontDocument& d) {
         // One group without an id costs the whole list, since a field is reset as a unit. The
         // class pairs are a field of their own and stay.
         EXPECT_TRUE(d.kerningGroups.empty());
         EXPECT_EQ(d.kerningClassPairs.size(), 1u);
       }},
      {"a format version as text",
       ".formatVersion = \"3\"",
       {"formatVersion"},
       5,
       5,
       [](const PixelFontDocument& d) { EXPECT_EQ(d.formatVersion, 1); }},
      {"keys broken in reverse reading order",
       ".modifiedAt = \"soon\" | .name = 7 | .descenderRows = []",
       {"name", "descenderRows", "modifiedAt"},
       5,
       5,
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.name, "Specimen");  // the default takes the file's name when its own is unusable
         EXPECT_EQ(d.descenderRows, 2);
       }},
      {"broken glyph entries are passed over",
       ".glyphs.X = 5 | .glyphs.Y = (.glyphs.A | del(.rows)) | .glyphs.Z = null | .glyphs.W = []",
       {},
       5,
       9,
       [](const PixelFontDocument& d) { EXPECT_EQ(d.glyphs.size(), 5u); }},
      {"an empty grid counts but stores nothing",
       ".glyphs.E = (.glyphs.A | .rows = [0,0,0,0,0,0,0,0,0] | del(.paths))",
       {},
       6,
       6,
       [](const PixelFontDocument& d) { EXPECT_FALSE(d.glyphs.count("E")); }},
      {"Kelvin sign after K: both count, the later one stays",
       ".glyphs[\"\\u212a\"] = (.glyphs.K | .rows[8] = 1)",
       {},
       6,
       6,
       [](const PixelFontDocument& d) {
         // U+212A is canonically equivalent to K, so both entries end up under one key: six are
         // counted and five stored. The bit set in row 8 shows that the later entry won.
         ASSERT_EQ(d.glyphs.size(), 5u);
         EXPECT_EQ(d.glyphs.at("K").rows[8], 1u);
       }},
      {"italics only", ".glyphs = {}", {}, 0, 0, [](const PixelFontDocument& d) { EXPECT_EQ(d.italicGlyphs.size(), 1u); }},
      {"italics are never counted",
       ".italicGlyphs.B = .glyphs.B | .italicGlyphs.X = 5",
       {},
       5,
       5,
       [](const PixelFontDocument& d) { EXPECT_EQ(d.italicGlyphs.size(), 2u); }},
      {"no glyphs key", "del(.glyphs)", {}, 0, 0, [](const PixelFontDocument& d) { EXPECT_TRUE(d.glyphs.empty()); }},
      {"glyphs that are no object", ".glyphs = 5", {}, 0, 0, [](const PixelFontDocument& d) { EXPECT_TRUE(d.glyphs.empty()); }},
      {"a glyph of another size is kept as drawn",
       ".glyphs.A.width = 8 | .glyphs.A.height = 11 | .gridWidth = \"wide\"",
       {"gridWidth"},
       5,
       5,
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.gridWidth, 8);
         EXPECT_EQ(d.glyphs.at("A").height, 11);
         EXPECT_EQ(d.glyphs.at("B").height, 9);
         // Four of the five glyphs are still 6 × 9, so the single 8 × 11 glyph does not decide the
         // size, although its width matches the reset one.
         EXPECT_EQ(reread(d).gridWidth, 6);
       }},
      {"glyphs without a majority take the reset size",
       ".gridWidth = \"wide\" | .glyphs |= with_entries(if .key < \"C\" then .value.width = 10 elif .key == \"C\" then .value.width = 7 "
       "else . end)",
       {"gridWidth"},
       5,
       5,
       [](const PixelFontDocument& d) {
         // The filter leaves the widths 10, 10, 7, 6 and 6: no width has more than two glyphs of
         // five, so there is none to return to and the reset 8 stands. The height was not broken
         // and stays 9.
         EXPECT_EQ(d.gridWidth, 8);
         EXPECT_EQ(d.gridHeight, 9);
         EXPECT_EQ(d.glyphs.at("A").width, 10);
         EXPECT_EQ(d.glyphs.at("C").width, 7);
         EXPECT_EQ(reread(d).gridWidth, 8);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const Diagnosis diagnosis = diagnosed(derived(c.filter));
    // Fatal, as is the next check, because the salvage is dereferenced right after them.
    ASSERT_EQ(diagnosis.kind, Kind::damaged);
    ASSERT_TRUE(diagnosis.salvage.has_value());
    const DocumentRecovery::Salvage& salvage = *diagnosis.salvage;
    EXPECT_EQ(salvage.resetFields, c.resetFields);
    EXPECT_EQ(salvage.recoveredGlyphs, c.recovered);
    EXPECT_EQ(salvage.totalGlyphs, c.total);
    EXPECT_NE(salvage.document.id.string(), specimenId);  // always a new id
    EXPECT_EQ(salvage.document.modifiedAt, salvageTime);
    // Written and read back, as the library stores it, the font has one grid size.
    expectOneGridSize(reread(salvage.document));
    // Runs last and on the salvage as diagnosed; the round trip above works on a copy read back
    // from text and leaves this one as it was.
    c.check(salvage.document);
  }
}

TEST(DocumentRecoveryTest, NewerAndUnreadableFilesDerivedFromOneWrittenFile) {
  KADRILL_REQUIRE_JQ();
  const std::string newer = derived(".formatVersion = 3");
  EXPECT_EQ(diagnosed(newer).kind, Kind::newerFormat);
  EXPECT_EQ(diagnosed(newer).version, 3);
  // The version is decided before the other fields: a name that does not decode must not turn a
  // newer file into a damaged one.
  EXPECT_EQ(diagnosed(derived("{formatVersion: 3, name: 5}")).version, 3);
  // Half of the text is no JSON, so the newer version written in it does not count.
  EXPECT_EQ(diagnosed(newer.substr(0, newer.size() / 2)).kind, Kind::unreadable);  // cut off

  struct Case {
    const char* label;
    const char* filter;
    Kind expected;
  };
  // The top level must be an object, so a whole font inside an array is lost. A broken
  // kerningPairs map cannot be reset and ends recovery, whereas a broken kerningQuarters is put
  // back to its default.
  const Case cases[] = {
      {"a top-level array", "[.]", Kind::unreadable},
      {"a bare number", ".gridWidth", Kind::unreadable},
      {"a broken legacy kerning map", "del(.kerningQuarters) | .kerningPairs = {AV: \"x\"}", Kind::unreadable},
      {"a missing id is replaced, never reset", "del(.id)", Kind::damaged},
  };
  for (const Case& c : cases) EXPECT_EQ(diagnosed(derived(c.filter)).kind, c.expected) << c.label;
}

TEST(DocumentRecoveryTest, DeeplyNestedJunkIsReadWithoutExhaustingTheStack) {
  // Brackets 200000 deep: a reader that called itself once per level would run out of stack long
  // before the end.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  Json::Value object = Json::parse(FileIO::readFile(specimen));
  // Taken out first so that the broken designer spliced in below is the only one in the text.
  object.erase("designer");
  const std::string clean = object.dump();
  // Spliced in as text: building such a tree through the JSON library would recurse as deep.
  std::string bytes = clean.substr(0, clean.size() - 1) + ",\"notAKey\":" + deep + ",\"designer\":" + deep + "}";
  const std::string glyphsKey = "\"glyphs\":{";
  // The same nesting also goes in as the first glyph entry, so three places are tried: a key no
  // font has, a known field and a glyph.
  bytes.insert(bytes.find(glyphsKey) + glyphsKey.size(), "\"X\":" + deep + ",");
  const Diagnosis diagnosis = diagnosed(bytes);
  ASSERT_EQ(diagnosis.kind, Kind::damaged);
  // The unknown key is passed over without a trace, the known one is reset, and the broken glyph X
  // raises only the total, to 6.
  EXPECT_EQ(diagnosis.salvage->resetFields, std::vector<std::string>{"designer"});
  EXPECT_EQ(diagnosis.salvage->recoveredGlyphs, 5);
  EXPECT_EQ(diagnosis.salvage->totalGlyphs, 6);
}

// A JSON object with none of a font's keys (notes beside the fonts, another program's settings)
// is no font, not a damaged one of no glyphs to recover; one key of a font makes it a damaged font.
TEST(DocumentRecoveryTest, AnObjectWithNoKeyOfAFontIsNoFont) {
  // Keys are matched by case: "Name" is not the font key "name", so the third object is no font
  // either.
  for (const char* bytes : {"{}", R"({"todo":["kern AV"],"author":"Ada"})", R"({"Name":"Small 12"})"})
    EXPECT_EQ(diagnosed(bytes).kind, Kind::notAFont) << bytes;
  // One known key is enough, even beside an unknown one or with an empty glyph map.
  for (const char* bytes : {R"({"name":"Small 12","todo":1})", R"({"glyphs":{}})"})
    EXPECT_EQ(diagnosed(bytes).kind, Kind::damaged) << bytes;
}

TEST(DocumentRecoveryTest, UnreadableBytes) {
  // These hold no top-level object, either because they are no JSON or because they are another
  // kind of value. A formatVersion inside an array is not looked at, so it does not make the text
  // a newer format.
  for (const char* bytes : {"", "3", "\"text\"", "null", "[]", "[{\"formatVersion\":3}]", "{", "not json", "\xff"})
    EXPECT_EQ(diagnosed(bytes).kind, Kind::unreadable) << bytes;
  EXPECT_EQ(diagnosed(R"({"formatVersion":2.5})").kind, Kind::damaged);  // a fraction is no version: reset
  // The current format is 1, so 2 is already newer, and the object needs no other key to be
  // recognised.
  EXPECT_EQ(diagnosed(R"({"formatVersion":2})").kind, Kind::newerFormat);
}

TEST(DocumentRecoveryTest, ResetsFollowTheReadingOrderForAtMost32Attempts) {
  // Every key but the id and the glyph maps, in the order decoding reads them.
  const std::vector<std::string> readingOrder = {"formatVersion",
                                                 "name",
                                                 "gridWidth",
                                                 "gridHeight",
                                                 "descenderRows",
                                                 "tracking",
                                                 "trackingQuarters",
                                                 "spaceWidth",
                                                 "monospaced",
                                                 "pixelCoverage",
                                                 "coverageBalance",
                                                 "coverageMin",
                                                 "coverageMax",
                                                 "widthMinPercent",
                                                 "widthMaxPercent",
                                                 "slantMaxDegrees",
                                                 "pixelShape",
                                                 "designer",
                                                 "designerURL",
                                                 "proofText",
                                                 "copyrightNotice",
                                                 "license",
                                                 "licenseURL",
                                                 "cornerRadius",
                                                 "silhouetteRadius",
                                                 "silhouetteStyle",
                                                 "outlineWidth",
                                                 "palette",
                                                 "customBlock",
                                                 "columnWeights",
                                                 "rowWeights",
                                                 "rowBoundaryShifts",
                                                 "cutWidth",
                                                 "strokeWidth",
                                                 "columnGaps",
                                                 "rowGaps",
                                                 "leftBearings",
                                                 "rightBearings",
                                                 "leftBearingQuarters",
                                                 "rightBearingQuarters",
                                                 "monospaceShifts",
                                                 "kerningQuarters",
                                                 "kerningGroups",
                                                 "kerningClassPairs",
                                                 "customCharacters",
                                                 "enabledCharacterSets",
                                                 "createdAt",
                                                 "modifiedAt"};
  // Guards the ranges below: with 48 keys the first 31 and the last 31 overlap, so between them
  // every listed key is broken at least once.
  ASSERT_EQ(readingOrder.size(), 48u);
  const Json::Value clean = Json::parse(FileIO::readFile(specimen));
  // Each broken key costs one attempt; the object form is wrong for every one of them.
  const auto withBroken = [&](std::vector<std::string>::const_iterator first, std::size_t count) {
    // A fresh copy for each call, so keys broken by one call do not count in the next.
    Json::Value object = clean;
    for (std::size_t i = 0; i < count; ++i) object[*(first + static_cast<std::ptrdiff_t>(i))] = {{"broken", true}};
    return diagnosed(object.dump());
  };
  // 31 broken keys use 31 attempts and leave the 32nd to succeed. With 32 broken keys the last
  // attempt still fails, and nothing is salvaged.
  const Diagnosis head = withBroken(readingOrder.begin(), 31);
  ASSERT_EQ(head.kind, Kind::damaged);
  EXPECT_EQ(head.salvage->resetFields, std::vector<std::string>(readingOrder.begin(), readingOrder.begin() + 31));
  EXPECT_EQ(head.salvage->recoveredGlyphs, 5);
  // The same count from the other end, from designer to modifiedAt: the limit is on failures, not
  // on how far into the list the keys lie.
  const Diagnosis tail = withBroken(readingOrder.end() - 31, 31);
  ASSERT_EQ(tail.kind, Kind::damaged);
  EXPECT_EQ(tail.salvage->resetFields, std::vector<std::string>(readingOrder.end() - 31, readingOrder.end()));
  EXPECT_EQ(withBroken(readingOrder.begin(), 32).kind, Kind::unreadable);
  EXPECT_EQ(withBroken(readingOrder.end() - 32, 32).kind, Kind::unreadable);
}

TEST(DocumentRecoveryTest, DecodeResettingFieldsPutsBackDefaults) {
  ScopedClock clock(salvageTime);
  Json::Value object = Json::parse(FileIO::readFile(specimen));
  // Emptied by hand, so only the fields broken below can fail in the direct call.
  object["glyphs"] = Json::Value::object();
  object["rowGaps"] = "none";
  object["tracking"] = false;
  const auto decoded = DocumentRecovery::decodeResettingFields(object, "Specimen.json");
  ASSERT_TRUE(decoded.has_value());
  // In reading order again, although rowGaps was broken first.
  EXPECT_EQ(decoded->resetFields, (std::vector<std::string>{"tracking", "rowGaps"}));
  EXPECT_EQ(decoded->document.tracking, 1);
  // The two tracking fields are reset together: 1 whole cell is 4 quarters. Keeping the file's
  // quarters would leave them at odds with the default.
  EXPECT_EQ(decoded->document.trackingQuarters, 4);  // the file's quarters go with the reset
  // One gap for each edge of the file's nine rows, so the default is fitted to the grid height
  // that was read.
  EXPECT_EQ(decoded->document.rowGaps, std::vector<double>(10, 0));

  // A failure that names no key ends it.
  EXPECT_FALSE(DocumentRecovery::decodeResettingFields(Json::Value::array(), "x.json").has_value());
}

TEST(DocumentRecoveryTest, FailingKeyByKindOfFailure) {
  using Json::ErrorKind;
  struct Case {
    ErrorKind kind;
    // Runs from the outermost key inward. Fields are reset whole, so a wrong red in the first
    // palette colour yields palette.
    Json::CodingPath path;
    // Counts only when the path is empty. With rows missing inside customBlock the path already
    // names the field, and rows is no field of the document; with gridWidth missing at the top,
    // the missing key is the field itself.
    std::string missingKey;
    // Nothing when the failure names no key at all, which leaves recovery with no field to reset.
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {ErrorKind::typeMismatch, {"palette", "Index 0", "red"}, "", "palette"},
      {ErrorKind::typeMismatch, {}, "", std::nullopt},
      {ErrorKind::valueNotFound, {"name"}, "", "name"},
      {ErrorKind::valueNotFound, {}, "", std::nullopt},
      {ErrorKind::dataCorrupted, {"createdAt"}, "", "createdAt"},
      {ErrorKind::dataCorrupted, {}, "", std::nullopt},
      {ErrorKind::keyNotFound, {"customBlock"}, "rows", "customBlock"},
      {ErrorKind::keyNotFound, {}, "gridWidth", "gridWidth"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DocumentRecovery::failingKey(Json::DecodeError(c.kind, c.path, "x", c.missingKey)), c.expected)
        << Json::errorKindName(c.kind) << " " << c.path.size();
  }
}

TEST(DocumentRecoveryTest, RecoveredName) {
  struct Case {
    Json::Value object;
    const char* fileName;
    const char* expected;
  };
  // A stored name is used as it is if it is text with something other than white space, where
  // U+3000 counts as white space too. Otherwise the file name is taken without its last extension,
  // so Alphabet.backup.json gives Alphabet.backup. A file name that is just an id, in capitals or
  // small letters, tells a reader nothing and gives "Recovered font".
  const Case cases[] = {
      {{{"name", "Alphabet Sans"}}, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", "Alphabet Sans"},
      {{{"name", "  Spaced \n"}}, "x.json", "  Spaced \n"},  // given as stored, untrimmed
      {{{"name", " \n\t\u3000"}}, "Alphabet.json", "Alphabet"},
      {{{"name", 5}}, "Alphabet.json", "Alphabet"},
      {Json::Value::object(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json", "Recovered font"},
      {Json::Value::object(), "e621e1f8-c36c-495a-93fc-0c247a3e6e5f.json", "Recovered font"},
      {Json::Value::object(), "Alphabet.json", "Alphabet"},
      {Json::Value::object(), "Alphabet.backup.json", "Alphabet.backup"},
      {Json::Value::object(), "Alphabet", "Alphabet"},
  };
  for (const Case& c : cases) EXPECT_EQ(DocumentRecovery::recoveredName(c.object, c.fileName), c.expected) << c.fileName;

  // The name given to a reset "name" follows the same rule.
  Json::Value object = Json::parse(FileIO::readFile(specimen));
  // A missing name is a failed field like a wrongly typed one, so it is listed as reset and the
  // name comes from the file.
  object.erase("name");
  const std::string bytes = object.dump();
  EXPECT_EQ(diagnosed(bytes, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F.json").salvage->document.name, "Recovered font");
  EXPECT_EQ(diagnosed(bytes, "Alphabet.json").salvage->document.name, "Alphabet");
  EXPECT_EQ(diagnosed(bytes, "Alphabet.json").salvage->resetFields, std::vector<std::string>{"name"});
}

TEST(DocumentRecoveryTest, FieldLabelsNameDocumentKeys) {
  const auto& labels = DocumentRecovery::fieldLabels();
  EXPECT_EQ(labels.size(), 24u);
  // Looks every labelled key up among the document's keys, so a misspelt key or one that was
  // renamed elsewhere is caught here.
  for (const auto& [key, label] : labels) EXPECT_TRUE(DocumentKeys::codingKey(key).has_value()) << key;
  EXPECT_EQ(labels.at("kerningQuarters"), "kerning pairs");
  EXPECT_EQ(labels.at("kerningClassPairs"), "kerning group pairs");
  EXPECT_EQ(labels.at("customBlock"), "custom pixel block");
  EXPECT_EQ(labels.at("modifiedAt"), "date changed");
  EXPECT_EQ(labels.at("columnWeights"), "column widths");
  EXPECT_EQ(labels.at("leftBearings"), "left sidebearings");
  // Not every field has a label, so a lookup has to allow for a missing one; at would throw for
  // "name".
  EXPECT_FALSE(labels.count("name"));
  // Both calls return a reference to the same map, not one built anew for each call.
  EXPECT_EQ(&labels, &DocumentRecovery::fieldLabels());
}

}  // namespace
}  // namespace kadrill
