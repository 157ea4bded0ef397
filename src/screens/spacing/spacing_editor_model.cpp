/*
 * Turns the font document and the chosen glyph into the texts, numbers and placements of the
 * spacing tab, and turns its edits back into document writes. Nothing computed is stored: a getter
 * reads the document through the binding again, so it shows the last state written. Bearings and
 * tracking are stored in quarter cells, while ink and advance are measured in hundredths, so one
 * quarter is 25. The start glyph takes effect when selectStartGlyph runs, not on construction.
 */
#include "screens/spacing/spacing_editor_model.h"

#include <algorithm>
#include <cmath>

#include "geometry/document_path_extent.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "platform/unicode.h"
#include "render/pixel_text_renderer.h"

namespace kadrill {

namespace {

// A character without an entry has a bearing of zero; setBearing keeps to this by erasing zeros.
std::int64_t quartersIn(const TextKeyedMap<std::int64_t>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? 0 : found->second;
}

std::string bareNumber(std::int64_t quarters) {
  std::string text = PixelFontDocument::quarterCellsText(quarters);
  // The plural must go first: removing " cell" from "1.25 cells" would leave "1.25s".
  for (const std::string unit : {" cells", " cell"})
    for (auto at = text.find(unit); at != std::string::npos; at = text.find(unit)) text.erase(at, unit.size());
  return text;
}

// Halves round away from zero: 2 quarters give 1 cell, -2 give -1, and 1 gives 0. Integer division
// would turn 3 quarters into 0 instead of 1.
std::int64_t roundedCells(std::int64_t quarters) { return static_cast<std::int64_t>(std::round(static_cast<double>(quarters) / 4.0)); }

}  // namespace

SpacingEditorModel::SpacingEditorModel(FontBinding font, const SpacingPanelStart& start, Settings* settings)
    : font_(std::move(font)),
      settings_(settings),
      character_(start.character),
      control_(start.control),
      words_(start.words),
      startAt_(start.startAt) {}

// The list's temporary owner lives until this statement ends, so the raw pointer holds for the
// whole call.
void SpacingEditorModel::selectStartGlyph() { selectStartGlyph(CharacterSections::drawnCharacters(document()).get()); }

void SpacingEditorModel::selectStartGlyph(const std::vector<std::string>* drawn) {
  const PixelFontDocument font = document();
  // startAt_ is not cleared, so a later call goes back to it while the font has that glyph.
  if (startAt_ && font.glyphs.contains(*startAt_)) character_ = *startAt_;
  if (drawn) adoptDrawnCharacter(*drawn);
}

void SpacingEditorModel::adoptDrawnCharacter(const std::vector<std::string>& drawn) {
  // A current character that has a glyph stays; with an empty list there is nothing to change to.
  if (!drawn.empty() && !document().glyphs.contains(character_)) character_ = drawn.front();
}

void SpacingEditorModel::setControl(const std::string& control) {
  control_ = control;
  if (settings_) settings_->setValue(QString::fromUtf8(SpacingPanelStart::controlKey.data()), QString::fromStdString(control));
}

void SpacingEditorModel::setWords(const std::string& words) {
  words_ = words;
  if (settings_) settings_->setValue(QString::fromUtf8(SpacingPanelStart::wordsKey.data()), QString::fromStdString(words));
}

std::string SpacingEditorModel::controlTitle(const std::string& control) { return control + control + "\u00B7" + control + control; }

std::string SpacingEditorModel::controlCharacter() const {
  const PixelFontDocument font = document();
  // A control without a glyph goes through drawableText, so the proof does not depend on the font
  // having the chosen letter.
  if (font.glyphs.contains(control_)) return control_;
  return font.drawableText(control_);
}

std::string SpacingEditorModel::testBetweenText() const {
  const std::string c = controlCharacter();
  const std::string& g = character_;
  // Control "n" and glyph "a" give "nnannann": the glyph appears twice, with controls on both
  // sides.
  return c + c + g + c + c + g + c + c;
}

std::string SpacingEditorModel::previewWords() const {
  // The sample word stands in for the proof only; words_ stays empty, and so does the text field.
  return document().drawableText(words_.empty() ? std::string("Hamburgefonts") : words_);
}

ProofPlacement SpacingEditorModel::testBetweenPlacement(double w, double h) const {
  const PixelFontDocument font = document();
  // The width is measured on the same text the view draws; another text here would put the proof
  // off centre.
  return centredProof(w, h, PixelTextRenderer::lineWidth(testBetweenText(), font), gridHeightUnits(font), 200);
}

ProofPlacement SpacingEditorModel::wordsPlacement(double w, double h) const {
  const PixelFontDocument font = document();
  return centredProof(w, h, PixelTextRenderer::lineWidth(previewWords(), font), gridHeightUnits(font), 100, wordsMaxScale);
}

std::int64_t SpacingEditorModel::inkWidth() const {
  // The document's own measure, as the font file and the glyph inspector take it: row shifts,
  // the tilt and paths count, not only the columns the cells fill.
  const PixelFontDocument font = document();
  const auto found = font.glyphs.find(character_);
  // No glyph and a glyph without ink both give 0, which advanceText reports as no ink.
  if (found == font.glyphs.end()) return 0;
  const auto extent = horizontalInkExtent(font, found->second);
  return extent ? std::max<std::int64_t>(0, std::llround(extent->maxX - extent->minX)) : 0;
}

std::int64_t SpacingEditorModel::leftQuarters() const { return quartersIn(document().leftBearingQuarters, character_); }
std::int64_t SpacingEditorModel::rightQuarters() const { return quartersIn(document().rightBearingQuarters, character_); }
std::int64_t SpacingEditorModel::leftBearing() const { return leftQuarters() * 25; }
std::int64_t SpacingEditorModel::rightBearing() const { return rightQuarters() * 25; }

// Ink 400, left 25, right -50 and a tracking of 1 quarter give 400 + 25 - 50 + 25 = 400, four
// cells. A fixed advance is not considered here; the view hides these rows for monospaced fonts.
std::int64_t SpacingEditorModel::advance() const { return inkWidth() + leftBearing() + rightBearing() + document().trackingQuarters * 25; }

std::string SpacingEditorModel::cellsNumber(std::int64_t hundredths) {
  return FontVersionStore::formatNumber(static_cast<double>(hundredths) / 100.0);
}

std::string SpacingEditorModel::advanceText() const {
  // The test is on the ink, not the advance: a glyph with bearings but no ink has this text too.
  if (inkWidth() <= 0) return "No ink \u2014 no width";
  const std::int64_t a = advance();
  return "Advance " + cellsNumber(a) + (a == 100 ? " cell" : " cells");
}

std::vector<SpacingEditorModel::BarSegment> SpacingEditorModel::advanceBar(double width) const {
  const std::int64_t l = leftBearing();
  const std::int64_t r = rightBearing();
  const std::int64_t i = inkWidth();
  const double span = static_cast<double>(std::max<std::int64_t>(l, 0) + i + std::max<std::int64_t>(r, 0));
  const int negatives = (l < 0 ? 1 : 0) + (r < 0 ? 1 : 0);
  // Negative margins get a mark of fixed width, taken off before the rest is scaled. Width 203,
  // left -25, ink 400 and right 100 give a scale of (203 - 3) / 500 = 0.4, so the segments are 3,
  // 160 and 40 and fill 203. With nothing to show the scale is 0, which avoids a division by zero.
  const double scale = span <= 0 ? 0 : std::max(1.0, width - negativeMarkWidth * negatives) / span;
  std::vector<BarSegment> segments;
  if (l < 0) segments.push_back({BarPart::negativeMark, negativeMarkWidth});
  if (l > 0) segments.push_back({BarPart::margin, static_cast<double>(l) * scale});
  segments.push_back({BarPart::ink, static_cast<double>(i) * scale});
  if (r > 0) segments.push_back({BarPart::margin, static_cast<double>(r) * scale});
  if (r < 0) segments.push_back({BarPart::negativeMark, negativeMarkWidth});
  return segments;
}

void SpacingEditorModel::setBearing(bool rightSide, std::int64_t quarters) {
  PixelFontDocument font = document();
  // The reference points into the local copy, so the document changes only with the set() below.
  // Values are held to 32 quarters, or 8 cells, either way: 40 is stored as 32.
  auto& map = rightSide ? font.rightBearingQuarters : font.leftBearingQuarters;
  if (quarters != 0)
    map[character_] = std::clamp(quarters, -maxQuarters, maxQuarters);
  else
    map.erase(character_);
  font.touch();
  font_.set(font);
}

void SpacingEditorModel::setLeftBearing(std::int64_t quarters) { setBearing(false, quarters); }
void SpacingEditorModel::setRightBearing(std::int64_t quarters) { setBearing(true, quarters); }

void SpacingEditorModel::resetBearings() {
  // Two separate writes: the second call reads the document anew and so keeps the first one's
  // result.
  setBearing(false, 0);
  setBearing(true, 0);
}

std::string SpacingEditorModel::sidebearingsHeader() const {
  return document().monospaced ? std::string("Sidebearings") : "Sidebearings " + character_;
}

std::string SpacingEditorModel::bearingCaption(const PixelFontDocument& font, const std::string& character) {
  return bearingCaption(quartersIn(font.leftBearingQuarters, character), quartersIn(font.rightBearingQuarters, character));
}

std::string SpacingEditorModel::bearingCaption(std::int64_t leftQuarters, std::int64_t rightQuarters) {
  if (leftQuarters == 0 && rightQuarters == 0) return "\u00B7";
  return bareNumber(leftQuarters) + " | " + bareNumber(rightQuarters);
}

std::string SpacingEditorModel::chipAccessibleLabel(const PixelFontDocument& font, const std::string& character) {
  const std::int64_t l = quartersIn(font.leftBearingQuarters, character);
  const std::int64_t r = quartersIn(font.rightBearingQuarters, character);
  const std::string shown = Unicode::visibleKey(character);
  if (l == 0 && r == 0) return shown;
  return shown + ", left " + PixelFontDocument::quarterCellsText(l) + ", right " + PixelFontDocument::quarterCellsText(r);
}

std::int64_t SpacingEditorModel::glyphPairs() const { return glyphPairs(*KerningPairCounts::of(document().kerningQuarters)); }

std::int64_t SpacingEditorModel::glyphPairs(const KerningPairCounts& counts) const {
  const PixelFontDocument font = document();
  const std::string& c = character_;
  // Plain pairs come from the counts made beforehand; only the class pairs are walked here.
  std::int64_t count = counts.pairsWith(c);
  const auto leftGroup = font.kerningGroupContaining(c, false);
  const auto rightGroup = font.kerningGroupContaining(c, true);
  const std::optional<std::string> leftKey = leftGroup ? std::optional(leftGroup->reference()) : std::nullopt;
  const std::optional<std::string> rightKey = rightGroup ? std::optional(rightGroup->reference()) : std::nullopt;
  // A glyph on the left of a pair meets its neighbour with its right side, so pair.left is
  // compared with the group of its right side, and pair.right with that of its left. A pair that
  // matches on both sides still adds one.
  for (const KerningClassPair& pair : font.kerningClassPairs)
    if (pair.left == c || (rightKey && pair.left == *rightKey) || pair.right == c || (leftKey && pair.right == *leftKey)) ++count;
  return count;
}

std::string SpacingEditorModel::trackingText() const { return PixelFontDocument::quarterCellsText(document().trackingQuarters, true); }

void SpacingEditorModel::setTracking(std::int64_t quarters) {
  PixelFontDocument font = document();
  font.trackingQuarters = quarters;
  // The whole-cell value is kept in step with the quarters: 6 quarters are 1.5 cells and give 2.
  // The limits are the callers' task.
  font.tracking = roundedCells(quarters);
  font_.set(font);
}

void SpacingEditorModel::tighten() {
  // At the limit nothing is written, so the document is left as it is.
  if (canTighten()) setTracking(std::max(document().trackingQuarters - 1, -maxQuarters));
}

void SpacingEditorModel::loosen() {
  if (canLoosen()) setTracking(std::min(document().trackingQuarters + 1, maxQuarters));
}

}  // namespace kadrill
