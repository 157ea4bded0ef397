/*
 * Checks how a PixelFontDocument becomes JSON and comes back, without files. Some tests edit the
 * tree of a valid document and decode it through Json::Reader, expecting either defaults, limits
 * and conversions from legacy keys or a DecodeError with its kind, path and missing key. Others
 * encode documents with toJson() and the text writers and compare keys, their order and their
 * values. Reading follows a fixed order of keys, and when several are broken the error must name
 * the one read first.
 */
#include "model/document_json.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "model/document_difference.h"
#include "model/pixel_font_document.h"
#include "model_test_support.h"
#include "platform/date.h"
#include "rich_document.h"

namespace kadrill {
namespace {

using Json::ErrorKind;

using test_support::inkGrid;
using test_support::january31;
using test_support::richDocument;

Json::Value objectOf(const PixelFontDocument& doc) { return Json::Value(doc.toJson()); }

// Dated by a fixed clock and complete, so it decodes as it stands. The grid is 8 × 11, whose lists
// hold 8 or 9 entries for columns and 11 or 12 for rows; the length cases below rely on these
// sizes.
Json::Value baseObject() {
  ScopedClock clock(january31);
  return objectOf(PixelFontDocument("Base", 8, 11, 2));
}

PixelFontDocument decoded(const Json::Value& object) { return PixelFontDocument::fromJson(Json::Reader(object)); }

// The error is returned by value, to be examined after decoding has ended. If nothing was thrown,
// the test is marked failed and a placeholder with an empty path comes back, so that the caller
// can go on.
Json::DecodeError failureOf(const Json::Value& object) {
  try {
    decoded(object);
  } catch (const Json::DecodeError& e) {
    return e;
  }
  ADD_FAILURE() << "decoded without error: " << object.dump();
  return Json::DecodeError(ErrorKind::dataCorrupted, {}, "");
}

TEST(DocumentJsonTest, CodingKeysAreTheFieldNamesInOrder) {
  ASSERT_EQ(DocumentKeys::all().size(), 52u);
  EXPECT_EQ(DocumentKeys::stringValue(DocumentKeys::all().front()), "formatVersion");
  EXPECT_EQ(DocumentKeys::stringValue(PixelFontDocument::CodingKeys::glyphs), "glyphs");
  EXPECT_EQ(DocumentKeys::stringValue(DocumentKeys::all().back()), "revision");
  for (auto key : DocumentKeys::all()) EXPECT_EQ(DocumentKeys::codingKey(DocumentKeys::stringValue(key)), key);
  // Lookup is exact in case and spaces, and current and legacy keys have separate lookups: neither
  // finds a name of the other.
  EXPECT_EQ(DocumentKeys::codingKey("kerningPairs"), std::nullopt);
  EXPECT_EQ(DocumentKeys::codingKey("GlyphS"), std::nullopt);
  EXPECT_EQ(DocumentKeys::codingKey("glyphs "), std::nullopt);
  EXPECT_EQ(DocumentKeys::legacyCodingKey("kerningPairs"), PixelFontDocument::LegacyCodingKeys::kerningPairs);
  EXPECT_EQ(DocumentKeys::stringValue(PixelFontDocument::LegacyCodingKeys::kerningPairs), "kerningPairs");
  EXPECT_EQ(DocumentKeys::legacyCodingKey("kerningQuarters"), std::nullopt);
}

// Every key but the count that orders states, which a font never changed since counts were kept
// does not write (below).
TEST(DocumentJsonTest, EncodingWritesEveryKeyButAnUncountedRevisionInFieldOrderWithTheirForms) {
  const PixelFontDocument doc = richDocument();
  const Json::OrderedValue out = doc.toJson();
  ASSERT_EQ(out.size(), DocumentKeys::all().size() - 1);
  EXPECT_FALSE(out.contains("revision"));
  std::size_t i = 0;
  // revision is the last key, so leaving it out shifts no other: position i in the output is still
  // key i.
  for (auto it = out.begin(); it != out.end(); ++it, ++i) EXPECT_EQ(it.key(), DocumentKeys::stringValue(DocumentKeys::all()[i]));
  EXPECT_EQ(out["id"], doc.id.string());
  EXPECT_EQ(out["pixelShape"], "rounded");
  EXPECT_EQ(out["silhouetteStyle"], "softChamfer");
  EXPECT_EQ(out["modifiedAt"], "2025-01-31T09:30:00Z");
  EXPECT_EQ(out["createdAt"], "2025-01-30T09:30:00Z");
  EXPECT_EQ(out["palette"][1].dump(), R"({"red":255,"green":59,"blue":48,"alpha":128})");
  EXPECT_EQ(out["kerningGroups"][0]["side"], "left");
  EXPECT_EQ(out["glyphs"]["A"]["paths"].size(), 1u);

  // Empty and zero values are written too.
  const Json::OrderedValue plain = PixelFontDocument("Plain", 8, 11, 2).toJson();
  // The count matches the rich document's, 52 less revision: an empty text, list or map is written
  // rather than left out.
  EXPECT_EQ(plain.size(), DocumentKeys::all().size() - 1);
  EXPECT_EQ(plain["designer"], "");
  EXPECT_TRUE(plain["glyphs"].is_object() && plain["glyphs"].empty());
  EXPECT_TRUE(plain["kerningGroups"].is_array() && plain["kerningGroups"].empty());
  EXPECT_EQ(plain["silhouetteRadius"], 0.0);
}

TEST(DocumentJsonTest, WrittenAndReadBackGivesTheSameDocument) {
  const PixelFontDocument doc = richDocument();
  const PixelFontDocument back = decoded(Json::parse(Json::write(doc.toJson())));
  EXPECT_EQ(back, doc);
  EXPECT_EQ(back.palette, doc.palette);
  EXPECT_EQ(back.glyphs.at("A").paths, doc.glyphs.at("A").paths);
  EXPECT_EQ(back.formatVersion, 1);
  EXPECT_EQ(back.silhouetteRadius, -0.5);  // no range on reading
}

// The count that orders a font's states is written once it counts, so a font never changed since
// counts were kept is written as before; a file of any writer reads back, a count that does not
// read ordering its state by date alone (0). It orders states: a change of it is no change of
// content, but the two states differ.
TEST(DocumentJsonTest, TheStateCountIsWrittenOnceItCountsAndReadLeniently) {
  const PixelFontDocument uncounted = richDocument();
  PixelFontDocument doc = uncounted;
  EXPECT_FALSE(doc.toJson().contains("revision"));
  EXPECT_EQ(doc.sortedJsonText().find("revision"), std::string::npos);
  doc.revision = 7;
  EXPECT_EQ(doc.toJson().size(), 52u);
  EXPECT_EQ(doc.toJson()["revision"], 7);
  EXPECT_EQ(decoded(Json::parse(doc.sortedJsonText())).revision, 7);
  EXPECT_EQ(decoded(Json::parse(doc.compactJsonText())), doc);
  EXPECT_NE(doc, uncounted);
  EXPECT_TRUE(DocumentDifference::between(doc, uncounted).empty());
  // A text, a negative, a fraction, a null or a list gives 0 here instead of a DecodeError, unlike
  // a key such as enabledCharacterSets, where a present value of the wrong form is refused.
  for (const char* value : {R"("7")", "-3", "1.5", "null", "[]"}) {
    Json::Value object = Json::parse(doc.sortedJsonText());
    object["revision"] = Json::parse(value);
    EXPECT_EQ(decoded(object).revision, 0) << value;
  }
}

// A change counts one past the state it changed, and is dated by the clock but never before that
// state, whoever's clock dated it.
TEST(DocumentJsonTest, AChangeCountsPastAndIsDatedNoEarlierThanTheStateItChanged) {
  PixelFontDocument before = richDocument();
  before.revision = 4;
  PixelFontDocument change = before;
  // Two hours behind the state being changed, so the date is held at that state's, january31,
  // while the count goes from 4 to 5.
  change.stampAsChangeOf(before, Date{january31.secondsSince1970 - 7200});
  EXPECT_EQ(change.revision, 5);
  EXPECT_EQ(change.modifiedAt, january31);
  // Stamping the same change again starts from the higher of the two counts: 5 in the change
  // against 4 in before gives 6. The clock is now ahead and is used, its 3.75 s cut to 3.
  change.stampAsChangeOf(before, Date{january31.secondsSince1970 + 3.75});
  EXPECT_EQ(change.revision, 6);  // past what it counted already
  EXPECT_EQ(change.modifiedAt, Date{january31.secondsSince1970 + 3});
}

TEST(DocumentJsonTest, RoundTripChangesOnlyWhatReadingNormalises) {
  PixelFontDocument doc = richDocument();
  // The fraction is cut, not rounded: 0.75 would otherwise give the next second. The space width
  // falls to the limit of 256, and e with a combining acute becomes the single é.
  doc.modifiedAt = Date{january31.secondsSince1970 + 0.75};
  doc.spaceWidth = 900;
  doc.customCharacters = "e\u0301";
  const PixelFontDocument back = decoded(Json::parse(Json::write(doc.toJson())));
  EXPECT_EQ(back.modifiedAt, january31);  // whole seconds
  EXPECT_EQ(back.spaceWidth, 256);
  EXPECT_EQ(back.customCharacters, "\u00E9");
}

// Glyph keys are written in their normal form; the keys of the spacing and kerning maps and the
// enabled set names as they are stored, through both writers.
TEST(DocumentJsonTest, GlyphKeysAreWrittenInTheirNormalFormAndMapKeysAsTheyAre) {
  PixelFontDocument doc = richDocument();
  // Both keys are two code points. The first composes to U+00E9 under NFC; the second is among the
  // pairs NFC leaves apart, so a plain NFC step would not give the U+0958 expected below.
  doc.glyphs = {{"e\u0301", inkGrid(6, 9, {{1, 1}})}, {"\u0915\u093C", inkGrid(6, 9, {{2, 2}})}};
  // Both differ from their normal forms, é and K, so any normalising of a map key or set name
  // would show.
  const std::string decomposed = "e\u0301", kelvin = "\u212A";
  for (auto* map : {&doc.leftBearingQuarters, &doc.rightBearingQuarters, &doc.monospaceShifts}) *map = {{decomposed, 4}, {kelvin, 1}};
  doc.kerningQuarters = {{decomposed + kelvin, -2}};
  doc.enabledCharacterSets = {decomposed, kelvin};

  const Json::OrderedValue out = doc.toJson();
  EXPECT_TRUE(out["glyphs"].contains("\u00E9"));
  EXPECT_TRUE(out["glyphs"].contains("\u0958"));  // the glyph key form: one code point where one stands for it
  // The same document by two routes, the tree of toJson() written as text and the direct sorted
  // text; the loop holds both to the same results.
  const Json::Value tree = Json::parse(Json::write(out));
  const Json::Value direct = Json::parse(doc.sortedJsonText());
  for (const Json::Value* written : {&tree, &direct}) {
    for (const char* map : {"leftBearingQuarters", "rightBearingQuarters", "monospaceShifts"})
      EXPECT_EQ((*written)[map], (Json::Value{{decomposed, 4}, {kelvin, 1}})) << map;
    // The whole-cell maps are derived from the quarters: 4 gives 1, while 1 gives 0 and an entry
    // of 0 is left out.
    for (const char* map : {"leftBearings", "rightBearings"})  // the whole-cell forms: a quarter rounds to none
      EXPECT_EQ((*written)[map], (Json::Value{{decomposed, 1}})) << map;
    EXPECT_EQ((*written)["kerningQuarters"], (Json::Value{{decomposed + kelvin, -2}}));
    // The order is not that of the raw bytes, where e (0x65) would come before the Kelvin sign
    // (0xE2 first); it agrees with that of the normal forms, K before e.
    EXPECT_EQ((*written)["enabledCharacterSets"], (Json::Value{kelvin, decomposed}));  // in the set's order
  }
}

TEST(DocumentJsonTest, DecodingAppliesDefaultsAndAdjustments) {
  struct Case {
    const char* label;
    std::function<void(Json::Value&)> edit;
    std::function<void(const PixelFontDocument&)> check;
  };
  const Case cases[] = {
      {"trackingQuarters defaults to tracking × 4",
       [](Json::Value& o) {
         o.erase("trackingQuarters");
         o["tracking"] = 2;
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.trackingQuarters, 8);
         EXPECT_EQ(d.tracking, 2);
       }},
      {"a huge legacy tracking saturates",
       [](Json::Value& o) {
         // INT64_MAX × 4 would wrap round to -4, so the product has to saturate before the limit
         // of 1024 is applied.
         o.erase("trackingQuarters");
         o["tracking"] = INT64_MAX;
       },
       [](const PixelFontDocument& d) { EXPECT_EQ(d.trackingQuarters, 1024); }},
      {"legacy kerning in whole cells",
       [](Json::Value& o) {
         // -10 × 4 = -40 is held at the limit of -32; 1 × 4 = 4 passes.
         o.erase("kerningQuarters"), o["kerningPairs"] = {{"AV", -10}, {"To", 1}};
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.kerningQuarters, (TextKeyedMap<std::int64_t>{{"AV", -32}, {"To", 4}}));
       }},
      {"legacy kerning under a null kerningQuarters",
       [](Json::Value& o) {
         o["kerningQuarters"] = nullptr;
         o["kerningPairs"] = {{"AV", 3}};
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.kerningQuarters, (TextKeyedMap<std::int64_t>{{"AV", 12}}));
       }},
      {"kerningQuarters, even empty, hides the legacy key",
       [](Json::Value& o) {
         // The base object already holds an empty kerningQuarters, and its being there is enough:
         // the pair 3 is not used.
         o["kerningPairs"] = {{"AV", 3}};
       },
       [](const PixelFontDocument& d) { EXPECT_TRUE(d.kerningQuarters.empty()); }},
      {"both kerning keys absent", [](Json::Value& o) { o.erase("kerningQuarters"); },
       [](const PixelFontDocument& d) { EXPECT_TRUE(d.kerningQuarters.empty()); }},
      {"wide grid clamps, weights of the clamped length stay",
       [](Json::Value& o) {
         // The width is brought down to 48 first and list lengths are judged against the result,
         // so 48 weights fit. The base object's 9 column gaps do not fit the 49 now needed and
         // start over at 0.
         o["gridWidth"] = 100;
         o["columnWeights"] = Json::Value(std::vector<int>(48, 2));
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.gridWidth, 48);
         EXPECT_EQ(d.columnWeights, std::vector<std::int64_t>(48, 2));
         EXPECT_EQ(d.columnGaps, std::vector<double>(49, 0));
       }},
      {"narrow grid clamps, weights of the stored length start over",
       [](Json::Value& o) {
         // Raised to the smallest grid, 3 × 4. The stored 8 and 11 weights no longer fit and
         // become ones; row boundary shifts need one entry more than there are rows, hence 5.
         o["gridWidth"] = 1;
         o["gridHeight"] = 2;
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.gridWidth, 3);
         EXPECT_EQ(d.gridHeight, 4);
         EXPECT_EQ(d.columnWeights, std::vector<std::int64_t>(3, 1));
         EXPECT_EQ(d.rowWeights, std::vector<std::int64_t>(4, 1));
         EXPECT_EQ(d.rowBoundaryShifts, std::vector<double>(5, 0));
       }},
      {"lists one short become defaults",
       [](Json::Value& o) {
         // For 8 columns and 11 rows the right lengths are 8 weights, 9 column gaps and 12 row
         // gaps. Seven weights and eight gaps are dropped whole, not padded; the 12 row gaps fit
         // and stay. Each list is judged by itself.
         o["columnWeights"] = Json::Value(std::vector<int>(7, 3));
         o["columnGaps"] = Json::Value(std::vector<double>(8, 0.5));
         o["rowGaps"] = Json::Value(std::vector<double>(12, 0.5));
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.columnWeights, std::vector<std::int64_t>(8, 1));
         EXPECT_EQ(d.columnGaps, std::vector<double>(9, 0));
         EXPECT_EQ(d.rowGaps, std::vector<double>(12, 0.5));
       }},
      {"quarter bearings default to whole bearings × 4",
       [](Json::Value& o) {
         // One side lacks its quarter key and the other has it as null; both fall back to whole
         // bearings × 4, so 2 gives 8 and -1 gives -4.
         o.erase("leftBearingQuarters");
         o["leftBearings"] = {{"A", 2}, {"B", -1}};
         o["rightBearingQuarters"] = nullptr;
         o["rightBearings"] = {{"C", 1}};
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.leftBearingQuarters, (TextKeyedMap<std::int64_t>{{"A", 8}, {"B", -4}}));
         EXPECT_EQ(d.rightBearingQuarters, (TextKeyedMap<std::int64_t>{{"C", 4}}));
         EXPECT_EQ(d.rightBearings(), (TextKeyedMap<std::int64_t>{{"C", 1}}));
       }},
      {"unknown character-set names stay, duplicates collapse",
       [](Json::Value& o) {
         // Names are not checked against a list of known sets, so a file naming an unknown set
         // keeps it.
         o["enabledCharacterSets"] = {"latinAccents", "noSuchSet", "latinAccents"};
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.enabledCharacterSets, (TextSet{"latinAccents", "noSuchSet"}));
       }},
      {"null optional values read as their defaults",
       [](Json::Value& o) {
         // Null is accepted for these keys because they are optional; a required key that is null
         // fails, as the next test shows.
         for (const char* key : {"formatVersion", "designer", "coverageBalance", "widthMinPercent", "pixelShape", "cornerRadius", "palette",
                                 "customBlock", "columnWeights", "cutWidth", "strokeWidth", "italicGlyphs", "enabledCharacterSets"})
           o[key] = nullptr;
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.formatVersion, 1);
         EXPECT_EQ(d.designer, "");
         EXPECT_EQ(d.widthMinPercent, 75);
         EXPECT_EQ(d.pixelShape, PixelShapeKind::square);
         EXPECT_EQ(d.cornerRadius, 0.25);
         EXPECT_EQ(d.customBlock, PixelGrid::defaultCustomBlock());
         EXPECT_EQ(d.cutWidth, 0.12);
         EXPECT_EQ(d.strokeWidth, 0.35);
       }},
      {"absent optional keys read as their defaults",
       [](Json::Value& o) {
         for (const char* key :
              {"formatVersion", "slantMaxDegrees", "silhouetteStyle", "outlineWidth", "widthMaxPercent", "monospaceShifts"})
           o.erase(key);
       },
       [](const PixelFontDocument& d) {
         EXPECT_EQ(d.formatVersion, 1);
         EXPECT_EQ(d.slantMaxDegrees, 15);
         EXPECT_EQ(d.widthMaxPercent, 125);
         EXPECT_EQ(d.silhouetteStyle, SilhouetteStyle::round);
       }},
      {"an old or odd format version is kept", [](Json::Value& o) { o["formatVersion"] = -4; },
       [](const PixelFontDocument& d) { EXPECT_EQ(d.formatVersion, -4); }},
      {"glyph keys and custom characters are normalised",
       [](Json::Value& o) {
         // Borrows a small grid as a glyph under a decomposed key. Decoding composes the key to é
         // and resizes the grid to the document's width of 8; the Kelvin sign in the italic map
         // becomes K.
         o["glyphs"]["e\u0301"] = objectOf(PixelFontDocument("x", 8, 11, 2))["customBlock"];
         o["italicGlyphs"] = {{"\u212A", o["glyphs"]["e\u0301"]}};
         o["customCharacters"] = "A\u030A";
       },
       [](const PixelFontDocument& d) {
         ASSERT_EQ(d.glyphs.size(), 1u);
         EXPECT_EQ(d.glyphs.begin()->first, "\u00E9");
         EXPECT_EQ(d.glyphs.begin()->second.width, 8);  // resized from the 4 × 4 block
         EXPECT_EQ(d.italicGlyphs.begin()->first, "K");
         EXPECT_EQ(d.customCharacters, "\u00C5");
       }},
      {"member names of other maps stay as read",
       [](Json::Value& o) {
         o["monospaceShifts"] = {{"e\u0301", 2}};
       },
       [](const PixelFontDocument& d) { EXPECT_EQ(d.monospaceShifts.begin()->first, "e\u0301"); }},
      {"dates with an offset", [](Json::Value& o) { o["createdAt"] = "2025-01-31T10:30:00+01:00"; },
       [](const PixelFontDocument& d) { EXPECT_EQ(d.createdAt, january31); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Json::Value object = baseObject();
    c.edit(object);
    c.check(decoded(object));
  }
}

TEST(DocumentJsonTest, DecodingFailsAtTheFirstKeyInReadingOrder) {
  struct Case {
    const char* label;
    std::function<void(Json::Value&)> edit;
    ErrorKind kind;
    // For a missing key the path leads to the object that lacks it and missingKey gives the name;
    // for the other kinds here the path ends at the faulty value and missingKey stays empty.
    Json::CodingPath path;
    std::string missingKey;
  };
  const Case cases[] = {
      {"id before designer",
       [](Json::Value& o) {
         // Both keys are broken, in different ways, and the one read first decides the error.
         // Cases like this hold the reading order fixed.
         o.erase("id");
         o["designer"] = 5;
       },
       ErrorKind::keyNotFound,
       {},
       "id"},
      {"gridWidth before glyphs",
       [](Json::Value& o) {
         o.erase("gridWidth");
         o.erase("glyphs");
       },
       ErrorKind::keyNotFound,
       {},
       "gridWidth"},
      {"tracking before trackingQuarters", [](Json::Value& o) { o.erase("tracking"); }, ErrorKind::keyNotFound, {}, "tracking"},
      {"tracking before spaceWidth",
       [](Json::Value& o) {
         // Null in a required key is its own kind, valueNotFound, apart from a missing key and
         // from a wrong type such as the text in spaceWidth.
         o["spaceWidth"] = "wide";
         o["tracking"] = nullptr;
       },
       ErrorKind::valueNotFound,
       {"tracking"},
       ""},
      {"pixelShape before designer",
       [](Json::Value& o) {
         // hexagon is a text, as it should be, but names no known shape: that is dataCorrupted,
         // not typeMismatch.
         o["designer"] = 5;
         o["pixelShape"] = "hexagon";
       },
       ErrorKind::dataCorrupted,
       {"pixelShape"},
       ""},
      {"descenderRows before the rest", [](Json::Value& o) { o["descenderRows"] = 2.5; }, ErrorKind::dataCorrupted, {"descenderRows"}, ""},
      {"columnWeights and rowWeights before rowBoundaryShifts",
       [](Json::Value& o) {
         o["rowBoundaryShifts"] = "none";
         o["rowWeights"] = {1, "2"};
       },
       ErrorKind::typeMismatch,
       {"rowWeights", "Index 1"},
       ""},
      {"cutWidth before columnGaps",
       [](Json::Value& o) {
         o["columnGaps"] = 0;
         o["cutWidth"] = "thin";
       },
       ErrorKind::typeMismatch,
       {"cutWidth"},
       ""},
      {"whole bearings before quarter bearings",
       [](Json::Value& o) {
         // The whole-cell map of the right side is read before the quarter map of the left, so the
         // number in leftBearingQuarters is not what gets reported.
         o["leftBearingQuarters"] = 1;
         o["rightBearings"] = {{"A", "x"}};
       },
       ErrorKind::typeMismatch,
       {"rightBearings", "A"},
       ""},
      {"whole bearings are checked though the quarter ones replace them",
       [](Json::Value& o) { o["leftBearings"] = Json::Value::array({1}); },
       ErrorKind::typeMismatch,
       {"leftBearings"},
       ""},
      {"a broken legacy kerning map names the legacy key",
       [](Json::Value& o) {
         // With no current key the legacy map is read, and the path has to show the name that
         // stands in the file.
         o.erase("kerningQuarters");
         o["kerningPairs"] = {{"AV", true}};
       },
       ErrorKind::typeMismatch,
       {"kerningPairs", "AV"},
       ""},
      {"inside a kerning group",
       [](Json::Value& o) {
         o["kerningGroups"] = Json::Value::array({{{"name", "round"}, {"members", "o"}, {"side", "left"}}});
       },
       ErrorKind::keyNotFound,
       {"kerningGroups", "Index 0"},
       "id"},
      {"inside a glyph",
       [](Json::Value& o) {
         o["glyphs"] = {{"A", {{"width", 8}, {"height", 11}}}};
       },
       ErrorKind::keyNotFound,
       {"glyphs", "A"},
       "rows"},
      {"inside a palette colour",
       [](Json::Value& o) {
         // 300 is a number of the right type but past the 255 a component can hold, hence
         // dataCorrupted.
         o["palette"] = Json::Value::array({{{"red", 1}, {"green", 2}, {"blue", 300}, {"alpha", 1}}});
       },
       ErrorKind::dataCorrupted,
       {"palette", "Index 0", "blue"},
       ""},
      {"glyphs before customCharacters",
       [](Json::Value& o) {
         o.erase("customCharacters");
         o["glyphs"] = nullptr;
       },
       ErrorKind::valueNotFound,
       {"glyphs"},
       ""},
      {"a malformed date", [](Json::Value& o) { o["modifiedAt"] = "yesterday"; }, ErrorKind::dataCorrupted, {"modifiedAt"}, ""},
      {"a date as a number", [](Json::Value& o) { o["createdAt"] = 1738315800; }, ErrorKind::typeMismatch, {"createdAt"}, ""},
      {"a malformed id", [](Json::Value& o) { o["id"] = "not-a-uuid"; }, ErrorKind::dataCorrupted, {"id"}, ""},
      {"an integer that does not fit", [](Json::Value& o) { o["spaceWidth"] = 1e19; }, ErrorKind::dataCorrupted, {"spaceWidth"}, ""},
      {"a required null", [](Json::Value& o) { o["monospaced"] = nullptr; }, ErrorKind::valueNotFound, {"monospaced"}, ""},
      {"a present optional of the wrong form",
       [](Json::Value& o) { o["enabledCharacterSets"] = "latinAccents"; },
       ErrorKind::typeMismatch,
       {"enabledCharacterSets"},
       ""},
      {"an unknown silhouette style",
       [](Json::Value& o) { o["silhouetteStyle"] = "Round"; },
       ErrorKind::dataCorrupted,
       {"silhouetteStyle"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Json::Value object = baseObject();
    c.edit(object);
    const Json::DecodeError error = failureOf(object);
    EXPECT_EQ(error.kind, c.kind) << Json::errorKindName(error.kind);
    EXPECT_EQ(error.codingPath, c.path);
    EXPECT_EQ(error.missingKey, c.missingKey);
  }
}

TEST(DocumentJsonTest, EveryRequiredKeyIsRequired) {
  // The keys without a default. Each is erased on its own, and the error names it with an empty
  // path, since the missing key belongs to the top level.
  for (const char* key : {"id", "name", "gridWidth", "gridHeight", "descenderRows", "tracking", "spaceWidth", "monospaced", "pixelCoverage",
                          "coverageMin", "coverageMax", "glyphs", "customCharacters", "createdAt", "modifiedAt"}) {
    Json::Value object = baseObject();
    object.erase(key);
    const Json::DecodeError error = failureOf(object);
    EXPECT_EQ(error.kind, ErrorKind::keyNotFound) << key;
    EXPECT_EQ(error.missingKey, key);
    EXPECT_TRUE(error.codingPath.empty()) << key;
  }
  // A top level that is no object fails at once.
  EXPECT_EQ(failureOf(Json::Value::array()).kind, ErrorKind::typeMismatch);
}

TEST(DocumentJsonTest, LegacyAndUnknownKeysAreNotWrittenBack) {
  Json::Value object = baseObject();
  object.erase("kerningQuarters");
  object["kerningPairs"] = {{"AV", -1}};
  object["favouriteColour"] = "teal";
  const Json::OrderedValue out = decoded(object).toJson();
  EXPECT_EQ(out.size(), 51u);
  EXPECT_FALSE(out.contains("kerningPairs"));
  EXPECT_FALSE(out.contains("favouriteColour"));
  // The legacy pair survives as a value, -1 × 4 = -4, under the current key.
  EXPECT_EQ(out["kerningQuarters"]["AV"], -4);
}

}  // namespace
}  // namespace kadrill
