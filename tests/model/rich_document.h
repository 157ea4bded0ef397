/*
 * Builds a 6 × 9 pixel font document in one call and returns it by value, so a caller can change
 * its copy freely. The grid size passed to the constructor fixes how long the per-row and
 * per-column lists further down have to be.
 */
#pragma once
// A document for the model tests that holds a value of its own in every stored field.

#include "model/pixel_font_document.h"
#include "model_test_support.h"
#include "platform/date.h"

namespace kadrill::test_support {

// A document that uses every field, all values inside the ranges the repair restores.
inline PixelFontDocument richDocument() {
  // Declared first, so that it already exists while the document's constructor runs.
  ScopedClock clock(january31);
  PixelFontDocument doc("Kadrill Mono", 6, 9, 2);
  doc.formatVersion = 1;
  doc.designer = "Ada";
  doc.designerURL = "https://example.org/ada";
  doc.copyrightNotice = "© 2025 Ada";
  doc.license = "OFL";
  doc.licenseURL = "https://openfontlicense.org";
  doc.proofText = "Hamburgefonts";
  doc.trackingQuarters = 6;
  doc.tracking = 2;
  doc.spaceWidth = 4;
  doc.monospaced = true;
  doc.pixelCoverage = 0.9;
  doc.coverageBalance = -0.1;
  doc.coverageMin = 0.6;
  doc.coverageMax = 1.25;
  doc.widthMinPercent = 80;
  doc.widthMaxPercent = 140;
  doc.slantMaxDegrees = 12;
  doc.pixelShape = PixelShapeKind::rounded;
  doc.cornerRadius = 0.3;
  doc.silhouetteRadius = -0.5;
  doc.silhouetteStyle = SilhouetteStyle::softChamfer;
  doc.outlineWidth = 0.2;
  doc.palette = {PixelColor(9, 0, 255), PixelColor(255, 59, 48, 128)};
  doc.customBlock = inkGrid(4, 4, {{0, 0}, {3, 3}});
  // These five lists depend on the grid size. The weights have one entry per column or row, 6 and
  // 9. The shifts and gaps have one more, 7 for columns and 10 for rows.
  doc.columnWeights = {1, 2, 1, 3, 1, 4};
  doc.rowWeights = {1, 1, 2, 1, 1, 1, 1, 1, 1};
  doc.rowBoundaryShifts = {0, 0.1, 0, 0, 0, 0, 0, 0, -1.5, 0};
  doc.columnGaps = {0, 0.25, 0, 0, 0, 0, 2};
  doc.rowGaps = {0, 0, 0, 0.5, 0, 0, 0, 0, 0, 0};
  doc.cutWidth = 0.1;
  doc.strokeWidth = 0.4;
  doc.leftBearingQuarters = {{"A", 2}, {"\u00E9", -4}};
  doc.rightBearingQuarters = {{"A", 8}};
  doc.monospaceShifts = {{"i", 1}};
  doc.kerningQuarters = {{"AV", -3}, {"To", -6}};
  KerningGroup round;
  round.name = "round";
  round.members = "oc";
  round.side = KerningSide::left;
  doc.kerningGroups = {round};
  // The left entry names the group above with "@" in front, so renaming the group means changing
  // both.
  doc.kerningClassPairs = {{"@round", "v", -2}};
  PixelGrid a = inkGrid(6, 9, {{1, 1}, {2, 2}});
  a.paths = {GlyphPath{{{0, 0}, {3, 3}}, false, false}};
  doc.glyphs = {{"A", a}, {"\u00E9", inkGrid(6, 9, {{0, 5}})}, {"ab", inkGrid(6, 9, {{5, 8}})}};
  doc.italicGlyphs = {{"A", inkGrid(6, 9, {{2, 1}})}};
  doc.customCharacters = "\u00DF\u00E6";
  doc.enabledCharacterSets = {"latinAccents", "noSuchSet"};
  // One day (86400 seconds) before modifiedAt, so mixing up the two dates shows in a comparison.
  doc.createdAt = Date{january31.secondsSince1970 - 86400};
  doc.modifiedAt = january31;
  return doc;
}

}  // namespace kadrill::test_support
