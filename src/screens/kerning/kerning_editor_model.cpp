/*
 * Keeps the state behind the kerning editor: which two characters are chosen, whether each stands
 * for its group, and so which stored entry is read and changed. sideKey turns a side into the key
 * it is stored under, and reading, writing and the header go through it, so they agree on the
 * pair. The document is fetched from the binding on demand, and edits change a copy that is set
 * back whole. entryValue gives what is stored for the two keys, effectiveValue what applies to the
 * two characters, groups included.
 */
#include "screens/kerning/kerning_editor_model.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_set>

#include "library/font_version_store.h"
#include "model/grid_metrics.h"
#include "model/kerning_tables_cache.h"
#include "platform/unicode.h"
#include "render/pixel_text_renderer.h"

namespace kadrill {

namespace {

std::int64_t clampQuarters(std::int64_t quarters) {
  return std::clamp(quarters, -KerningEditorModel::maxQuarters, KerningEditorModel::maxQuarters);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

ProofPlacement centredProof(double w, double h, double lineWidth, double gridHeight, double verticalRoom, std::optional<double> maxScale) {
  const double width = std::max(lineWidth, 1.0);
  double scale = std::min(h / (gridHeight + verticalRoom), w / (width + 2));
  if (maxScale) scale = std::min(scale, *maxScale);
  return {.scale = scale, .x = (w - width * scale) / 2, .y = (h - gridHeight * scale) / 2};
}

double gridHeightUnits(const PixelFontDocument& font) {
  const auto rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, PixelTextRenderer::unitsPerCell);
  return rows.offsets.empty() ? 0.0 : static_cast<double>(rows.offsets.back());
}

KerningEditorModel::KerningEditorModel(FontBinding font) : font_(std::move(font)) {}

std::vector<std::string> KerningEditorModel::drawnCharacters(const PixelFontDocument& font) {
  return *CharacterSections::drawnCharacters(font);
}

std::string KerningEditorModel::cellsNumberText(std::int64_t quarters) {
  const std::string number = FontVersionStore::formatNumber(static_cast<double>(quarters) * 0.25);
  return quarters > 0 ? "+" + number : number;
}

std::string KerningEditorModel::sideMark(KerningSide side) {
  switch (side) {
    case KerningSide::left:
      return "L";
    case KerningSide::right:
      return "R";
    case KerningSide::both:
      break;
  }
  return "L R";
}

std::optional<KerningGroup> KerningEditorModel::groupForSide(bool rightSide) const {
  return document().kerningGroupContaining(rightSide ? right : left, rightSide);
}

std::string KerningEditorModel::sideKey(bool rightSide) const {
  const bool asGroup = rightSide ? rightIsGroup : leftIsGroup;
  // A side marked as a group whose character is in no group falls back to the character, so the
  // flag may outlast the group.
  if (asGroup)
    if (const auto group = groupForSide(rightSide)) return group->reference();
  return rightSide ? right : left;
}

// Compares keys, not flags: a side marked as a group still counts as plain while no group holds
// its character.
bool KerningEditorModel::sidesArePlain() const { return sideKey(false) == left && sideKey(true) == right; }

std::string KerningEditorModel::header() const { return "Kerning " + pairText(); }

std::string KerningEditorModel::pairText() const {
  if (sidesArePlain()) return Unicode::visibleKey(left) + Unicode::visibleKey(right);
  return Unicode::visibleKey(sideKey(false)) + " " + Unicode::visibleKey(sideKey(true));
}

void KerningEditorModel::adoptDrawnCharacters(const std::vector<std::string>& drawn) {
  // front() below needs at least one character.
  if (drawn.empty()) return;
  if (!contains(drawn, left)) left = drawn.front();
  // Takes the second character so that a fresh pair shows two glyphs: with B and C drawn, A and V
  // become B and C.
  if (!contains(drawn, right)) right = drawn.size() > 1 ? drawn[1] : drawn.front();
}

std::int64_t KerningEditorModel::entryValue() const {
  // document() returns by value, so one copy is held here: the iterator and end() must come from
  // the same map.
  const PixelFontDocument font = document();
  if (sidesArePlain()) {
    const auto found = font.kerningQuarters.find(left + right);
    return found == font.kerningQuarters.end() ? 0 : found->second;
  }
  const std::string leftKey = sideKey(false);
  const std::string rightKey = sideKey(true);
  // The entry that takes effect: where a file holds several pairs with these sides, the lookup
  // (preview, renderer, export) reads the last that is not 0; an edit changes all of them.
  std::int64_t value = 0;
  // Stored values 4, 0, 6 for the same sides give 6, and 4, 0 give 4.
  for (const KerningClassPair& pair : font.kerningClassPairs)
    if (pair.quarters != 0 && Unicode::canonicallyEqual(pair.left, leftKey) && Unicode::canonicallyEqual(pair.right, rightKey))
      value = pair.quarters;
  return value;
}

std::int64_t KerningEditorModel::effectiveValue() const {
  const PixelFontDocument font = document();
  if (font.kerningQuarters.empty() && font.kerningClassPairs.empty()) return 0;
  // The tables the preview draws with: built once per state of the kerning, not for one value.
  return KerningGroup::lookupKerning(left, right, *KerningTablesCache::shared().tables(font));
}

bool KerningEditorModel::valueFromGroup() const {
  if (!sidesArePlain()) return false;
  // The presence of a plain entry decides, not its value: one that holds 0 still counts as set by
  // hand.
  if (document().kerningQuarters.contains(left + right)) return false;
  return effectiveValue() != 0;
}

// The keys are resolved before the edit, and the value is clamped: 40 is stored as 32, which is 8
// cells.
void KerningEditorModel::setValue(std::int64_t quarters) {
  const std::string leftKey = sideKey(false);
  const std::string rightKey = sideKey(true);
  edit([&](PixelFontDocument& font) { font.setKerningEntry(clampQuarters(quarters), leftKey, rightKey); });
}

void KerningEditorModel::setSliderValue(double value) {
  // Casting NaN or infinity to an integer is undefined, so such a position changes nothing.
  if (!std::isfinite(value)) return;
  setValue(static_cast<std::int64_t>(std::round(value)));
}

void KerningEditorModel::decrease() {
  if (canDecrease()) setValue(entryValue() - 1);
}

// Steps from the stored entry, not the effective value: a plain pair drawn at -3 through its
// groups goes to 1.
void KerningEditorModel::increase() {
  if (canIncrease()) setValue(entryValue() + 1);
}

KerningGroup KerningEditorModel::newGroup() {
  PixelFontDocument font = document();
  KerningGroup group;
  group.name = PixelFontDocument::uniqueKerningGroupName(font.kerningGroups, KerningGroup::cleanName("group"));
  group.side = KerningSide::both;
  font.kerningGroups.push_back(group);
  font.setKerningGroupMembers(right, group.id);
  // push_back stored a copy, so the members set above are in the font's group and not in the local
  // one, which is read back by id.
  for (const KerningGroup& stored : font.kerningGroups)
    if (stored.id == group.id) {
      group = stored;
      break;
    }
  font_.set(font);
  return group;
}

std::vector<KerningClassPair> KerningEditorModel::orderedClassPairs() const {
  return KerningPairRows::ordered(document().kerningClassPairs);
}

// The reference is to the model's own member, brought up to date at each call, so a holder sees
// its rows change with the next call.
const KerningPairRows& KerningEditorModel::pairRows() const {
  rows_.follow(document());
  return rows_;
}

std::int64_t KerningEditorModel::definedPairCount() const { return static_cast<std::int64_t>(pairRows().size()); }

void KerningEditorModel::selectPair(const KerningPair& pair) {
  left = pair.left;
  right = pair.right;
}

void KerningEditorModel::selectClassPair(const KerningClassPair& pair) {
  const PixelFontDocument font = document();
  // A side without members keeps the character chosen before, as front() needs one.
  if (const auto members = font.expandKerningSide(pair.left); !members.empty()) left = members.front();
  if (const auto members = font.expandKerningSide(pair.right); !members.empty()) right = members.front();
  leftIsGroup = pair.left.starts_with("@");
  rightIsGroup = pair.right.starts_with("@");
}

void KerningEditorModel::removePair(const KerningPair& pair) {
  edit([&](PixelFontDocument& font) { font.setKerning(0, pair.left, pair.right); });
}

void KerningEditorModel::removeClassPair(const KerningClassPair& pair) {
  edit([&](PixelFontDocument& font) { font.setKerningEntry(0, pair.left, pair.right); });
}

std::string KerningEditorModel::removeLabel(const std::string& left, const std::string& right, bool groupPair) {
  return "Remove kerning for " + left + (groupPair ? " " : "") + right;
}

ProofPlacement KerningEditorModel::previewPlacement(double w, double h) const {
  const PixelFontDocument font = document();
  return centredProof(w, h, PixelTextRenderer::lineWidth(previewText(), font), gridHeightUnits(font), 200);
}

}  // namespace kadrill
