// Every stored field of a document counts wherever two documents are told apart and wherever one is
// kept: changing any one of them makes the documents unequal, changes the hash, shows in the
// difference between the two states (which decides whether the library saves an edit at all), and
// is written and read back in each of the written forms. A field one of these passed over would be
// an edit that is silently never saved.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "model/document_difference.h"
#include "model/document_json.h"
#include "model/pixel_font_document.h"
#include "model_test_support.h"
#include "platform/json.h"
#include "rich_document.h"

namespace kadrill {
namespace {

using Key = PixelFontDocument::CodingKeys;
using test_support::inkGrid;
using test_support::january31;
using test_support::richDocument;

std::size_t hashOf(const PixelFontDocument& doc) { return std::hash<PixelFontDocument>{}(doc); }

// The document in each written form, read back.
std::vector<PixelFontDocument> readBack(const PixelFontDocument& doc) {
  std::vector<PixelFontDocument> read;
  for (const std::string& text : {doc.sortedJsonText(), doc.compactJsonText()})
    read.push_back(PixelFontDocument::fromJson(Json::Reader(Json::parse(text))));
  read.push_back(PixelFontDocument::fromJson(Json::Reader(Json::Value(doc.toJson()))));
  return read;
}

TEST(DocumentFieldsTest, EveryStoredFieldCountsInEveryComparisonAndIsWrittenAndRead) {
  // Whole seconds, which the written dates keep, for the changes that stamp.
  test_support::FakeClock clock;
  const PixelFontDocument base = richDocument();
  using Change = std::function<void(PixelFontDocument&)>;
  // What the difference between the two states shows: a field besides the glyphs, the key of a
  // changed glyph, or nothing (the modification date alone moves with every edit).
  enum class Shows { otherFields, glyphKey, nothing };
  struct Case {
    Key key;
    Change change;  // the one field, alone
    Shows shows = Shows::otherFields;
    // For a field that cannot change alone in a document that reads back as it was written (the
    // grid size, which the glyphs and the per-column lists follow; the whole-cell tracking, which
    // follows the quarter one): the change written and read instead, with the others in step.
    Change inStep = {};
  };
  const std::vector<Case> cases = {
      {Key::formatVersion, [](PixelFontDocument& d) { d.formatVersion = 0; }},
      {Key::id, [](PixelFontDocument& d) { d.id = *Uuid::parse("0F0E0D0C-0B0A-4908-8706-050403020100"); }},
      {Key::name, [](PixelFontDocument& d) { d.name = "Kadrill Sans"; }},
      {Key::designer, [](PixelFontDocument& d) { d.designer = "Grace"; }},
      {Key::designerURL, [](PixelFontDocument& d) { d.designerURL = "https://example.org/grace"; }},
      {Key::copyrightNotice, [](PixelFontDocument& d) { d.copyrightNotice = "\u00A9 2026 Grace"; }},
      {Key::license, [](PixelFontDocument& d) { d.license = "MIT"; }},
      {Key::licenseURL, [](PixelFontDocument& d) { d.licenseURL = "https://example.org/licence"; }},
      {Key::proofText, [](PixelFontDocument& d) { d.proofText = "Sphinx of black quartz"; }},
      {Key::gridWidth, [](PixelFontDocument& d) { d.gridWidth = 7; }, Shows::otherFields,
       [](PixelFontDocument& d) { d.setGridSize(7, d.gridHeight, d.descenderRows); }},
      {Key::gridHeight, [](PixelFontDocument& d) { d.gridHeight = 10; }, Shows::otherFields,
       [](PixelFontDocument& d) { d.setGridSize(d.gridWidth, 10, d.descenderRows); }},
      {Key::descenderRows, [](PixelFontDocument& d) { d.descenderRows = 3; }},
      {Key::trackingQuarters, [](PixelFontDocument& d) { d.trackingQuarters = 7; }},
      {Key::tracking, [](PixelFontDocument& d) { d.tracking = 3; }, Shows::otherFields,
       [](PixelFontDocument& d) {
         d.tracking = 3;
         d.trackingQuarters = 12;
       }},
      {Key::spaceWidth, [](PixelFontDocument& d) { d.spaceWidth = 5; }},
      {Key::monospaced, [](PixelFontDocument& d) { d.monospaced = false; }},
      {Key::pixelCoverage, [](PixelFontDocument& d) { d.pixelCoverage = 1.1; }},
      {Key::coverageBalance, [](PixelFontDocument& d) { d.coverageBalance = 0.2; }},
      {Key::coverageMin, [](PixelFontDocument& d) { d.coverageMin = 0.7; }},
      {Key::coverageMax, [](PixelFontDocument& d) { d.coverageMax = 1.5; }},
      {Key::widthMinPercent, [](PixelFontDocument& d) { d.widthMinPercent = 90; }},
      {Key::widthMaxPercent, [](PixelFontDocument& d) { d.widthMaxPercent = 150; }},
      {Key::slantMaxDegrees, [](PixelFontDocument& d) { d.slantMaxDegrees = 20; }},
      {Key::pixelShape, [](PixelFontDocument& d) { d.pixelShape = PixelShapeKind::circle; }},
      {Key::cornerRadius, [](PixelFontDocument& d) { d.cornerRadius = 0.4; }},
      {Key::silhouetteRadius, [](PixelFontDocument& d) { d.silhouetteRadius = 0.75; }},
      {Key::silhouetteStyle, [](PixelFontDocument& d) { d.silhouetteStyle = SilhouetteStyle::chamfer; }},
      {Key::outlineWidth, [](PixelFontDocument& d) { d.outlineWidth = 0.3; }},
      {Key::palette, [](PixelFontDocument& d) { d.palette[0].green = 10; }},
      {Key::customBlock, [](PixelFontDocument& d) { d.customBlock.setInk(true, 1, 2); }},
      {Key::columnWeights, [](PixelFontDocument& d) { d.columnWeights[1] = 3; }},
      {Key::rowWeights, [](PixelFontDocument& d) { d.rowWeights[0] = 2; }},
      {Key::rowBoundaryShifts, [](PixelFontDocument& d) { d.rowBoundaryShifts[3] = 0.5; }},
      {Key::columnGaps, [](PixelFontDocument& d) { d.columnGaps[2] = 0.75; }},
      {Key::rowGaps, [](PixelFontDocument& d) { d.rowGaps[1] = 1.0; }},
      {Key::cutWidth, [](PixelFontDocument& d) { d.cutWidth = 0.2; }},
      {Key::strokeWidth, [](PixelFontDocument& d) { d.strokeWidth = 0.5; }},
      {Key::leftBearingQuarters, [](PixelFontDocument& d) { d.leftBearingQuarters["B"] = 3; }},
      {Key::rightBearingQuarters, [](PixelFontDocument& d) { d.rightBearingQuarters["A"] = -5; }},
      {Key::monospaceShifts, [](PixelFontDocument& d) { d.monospaceShifts["i"] = -2; }},
      {Key::kerningQuarters, [](PixelFontDocument& d) { d.kerningQuarters["AV"] = -4; }},
      {Key::kerningGroups, [](PixelFontDocument& d) { d.kerningGroups[0].side = KerningSide::both; }},
      {Key::kerningClassPairs, [](PixelFontDocument& d) { d.kerningClassPairs[0].quarters = -3; }},
      {Key::glyphs, [](PixelFontDocument& d) { d.glyphs.atForWriting("A").setInk(true, 5, 5); }, Shows::glyphKey},
      {Key::italicGlyphs,
       [](PixelFontDocument& d) {
         d.italicGlyphs["B"] = inkGrid(6, 9, {{1, 1}});
       },
       Shows::glyphKey},
      {Key::customCharacters, [](PixelFontDocument& d) { d.customCharacters = "\u00DF\u00E6\u00F8"; }},
      {Key::enabledCharacterSets, [](PixelFontDocument& d) { d.enabledCharacterSets.insert("greek"); }},
      {Key::createdAt, [](PixelFontDocument& d) { d.createdAt = Date{january31.secondsSince1970 - 2 * 86400}; }},
      {Key::modifiedAt, [](PixelFontDocument& d) { d.modifiedAt = Date{january31.secondsSince1970 + 60}; }, Shows::nothing},
      {Key::revision, [](PixelFontDocument& d) { d.revision = 9; }, Shows::nothing},
  };

  // One case per stored field: every key of the file but the two whole-cell bearing maps, which
  // are made from the quarter maps whenever a document is written.
  std::set<Key> covered;
  for (const Case& c : cases) covered.insert(c.key);
  std::set<Key> stored(DocumentKeys::all().begin(), DocumentKeys::all().end());
  stored.erase(Key::leftBearings);
  stored.erase(Key::rightBearings);
  EXPECT_EQ(covered, stored);

  const std::size_t baseHash = hashOf(base);
  for (const Case& c : cases) {
    SCOPED_TRACE(DocumentKeys::stringValue(c.key));
    PixelFontDocument changed = base;
    c.change(changed);
    EXPECT_FALSE(changed == base);
    EXPECT_FALSE(base == changed);
    EXPECT_NE(hashOf(changed), baseHash);

    const DocumentDifference difference = DocumentDifference::between(base, changed);
    switch (c.shows) {
      case Shows::otherFields:
        EXPECT_TRUE(difference.otherFields);
        EXPECT_TRUE(difference.glyphKeys.empty());
        break;
      case Shows::glyphKey:
        EXPECT_FALSE(difference.otherFields);
        EXPECT_EQ(difference.glyphKeys.size(), 1u);
        break;
      case Shows::nothing:
        EXPECT_TRUE(difference.empty());
        break;
    }

    PixelFontDocument written = base;
    (c.inStep ? c.inStep : c.change)(written);
    ASSERT_FALSE(written == base);
    for (const PixelFontDocument& read : readBack(written)) EXPECT_TRUE(read == written);
  }
}

}  // namespace
}  // namespace kadrill
