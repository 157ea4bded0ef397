/*
 * Turns the glyph editor's session into a snapshot of plain values and derives the inspector's
 * texts, tiles and figures from it. of() copies the font and the state once; the other members
 * work on that copy or on their arguments, so a model does not follow later edits and has to be
 * made anew. The InspectorWrites functions go the other way: each takes a font by value, changes
 * one setting and returns the result, which takes effect only when the caller puts it to use.
 */
#include "editor/inspector/glyph_inspector_model.h"

#include <algorithm>
#include <cmath>

#include "editor/editor_clipboards.h"
#include "editor/glyph_editor_session.h"
#include "editor/glyph_selection.h"
#include "editor/picker/glyph_source_picker.h"
#include "geometry/document_path_extent.h"
#include "platform/date.h"
#include "ui/key_text.h"
#include "ui/qt_text.h"

namespace kadrill {

namespace {

const QString times = QStringLiteral("\u00D7");

// A missing entry reads as 0, which matches setEntry below: it erases an entry instead of storing
// 0.
std::int64_t entryOf(const TextKeyedMap<std::int64_t>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? 0 : found->second;
}

}  // namespace

// A copied area counts only while the select tool is active; a copied glyph counts with every
// tool.
bool GlyphInspectorModel::pasteAvailable(const EditorClipboards& clipboards, EditorTool tool) {
  return clipboards.glyphClipboard().has_value() || (tool == EditorTool::select && clipboards.areaClipboard().has_value());
}

// The order matters in places: the font and the tool are filled in first because the summary, the
// tool style, the underlay test and the paste test read them back from the model.
GlyphInspectorModel GlyphInspectorModel::of(const GlyphEditorSession& session) {
  const auto& state = session.state();
  const EditorClipboards& clipboards = session.clipboards();
  GlyphInspectorModel model;
  model.font = session.font();
  model.character = state.character;
  model.tool = session.tools().tool();
  model.toolStyle = session.tools().styleForTool(model.tool);
  model.summary = GlyphGridSummary::make(state.grid, model.font);
  // A second width, taken from the drawing's measured extent instead of whole columns. It is
  // skipped when the summary found neither ink nor path points, and the field then keeps its
  // default.
  if (model.summary.inkUnits > 0) model.readoutInkUnits = measuredInkUnits(state.grid, model.font);
  model.selectionSummary = selectionSummaryText(state.grid, state.area, state.selection);
  model.hasArea = areaHoldsDrawing(state.grid, state.area);
  // Tells only whether an area was copied, whatever the tool, and drives the area's own paste
  // tile; hasClipboard below also depends on the tool.
  model.hasAreaClipboard = clipboards.areaClipboard().has_value();
  model.underlayCharacter = state.underlayCharacter;
  model.underlayHidden = state.underlayHidden;
  model.canUnderlay = GlyphSourcePicker::hasOtherDrawnGlyph(model.font, state.character);
  model.pathDraftCount = static_cast<std::int64_t>(state.pathDraft.size());
  model.hasClipboard = pasteAvailable(clipboards, model.tool);
  model.previewSample = state.previewSample;
  model.hasReferenceImage = state.referenceImage.has_value();
  model.editingItalic = state.editingItalic;
  model.adjustingReference = state.adjustingReference;
  model.referenceOpacity = state.referenceOpacity;
  model.referenceScale = state.referenceScale;
  model.showReferenceImporter = state.showReferenceImporter;
  return model;
}

// Tests a copy of the area's content, so an area drawn over blank cells counts as holding nothing:
// it gets neither a summary nor the tiles for flipping and copying.
bool GlyphInspectorModel::areaHoldsDrawing(const PixelGrid& grid, const std::optional<CellRect>& area) {
  if (!area) return false;
  return !grid.copyArea(*area).isEmpty();
}

std::optional<std::string> GlyphInspectorModel::selectionSummaryText(const PixelGrid& grid, const std::optional<CellRect>& area,
                                                                     const std::optional<GlyphSelection>& selection) {
  // An area takes precedence: once one is set the picked-up selection is not looked at, even if
  // the area is empty and the result is no text.
  if (area) {
    if (!areaHoldsDrawing(grid, area)) return std::nullopt;
    return std::to_string(area->width) + "\u00D7" + std::to_string(area->height) + " area";
  }
  // The selection may be older than the grid, for example after its shape was erased, so it is
  // checked against the grid before it is described.
  if (!selection || !selection->exists(grid)) return std::nullopt;
  if (const ShapeRegion* region = selection->region()) {
    if (region->width * region->height == 1) return "One cell";
    return std::to_string(region->width) + "\u00D7" + std::to_string(region->height) + " cells";
  }
  const auto index = selection->pathIndex();
  if (!index || *index >= grid.paths.size()) return std::nullopt;
  return "Path \u00B7 " + std::to_string(grid.paths[*index].points.size()) + " points";
}

// There is no default case, so a compiler that checks switches over enums can point out a tool
// added without a text. A value outside the enum gets the empty text at the end.
std::string_view GlyphInspectorModel::toolHelpText(EditorTool tool) {
  switch (tool) {
    case EditorTool::toggle:
      return "Sets the full cell. Clicking a set cell clears it, and a drag keeps that decision \u2014 so starting on ink erases.";
    case EditorTool::round:
    case EditorTool::chamfer:
    case EditorTool::quarter:
    case EditorTool::triangle:
    case EditorTool::half:
    case EditorTool::inverted:
      return "Clicking sets the shape, dragging across several cells makes one large shape over all of them \u2014 a triangle becomes "
             "a diagonal that runs the whole way, without steps. The tool keeps its rotation: pick it again (or press its key "
             "again) to turn it, and the toolbar shows which way it points.";
    case EditorTool::erase:
      return "Dragging clears cells.";
    case EditorTool::line:
      return "Drag from start to end. On a slope the steps are cut to triangles, so the stairs read as an angle.";
    case EditorTool::stroke:
      return "Click from intersection to intersection; clicking the first point again closes the path and fills it, clicking the "
             "last one finishes it open. A drag draws a single line. Paths run across the cells instead of filling them, so a "
             "closed one can hold a diagonal edge no cell can. The eraser removes them; the weight is set for the whole font.";
    case EditorTool::cut:
      return "Clicking an edge between two cells slits it open, clicking again closes it. Dragging paints a seam. The slit is the "
             "two sides stepping back, so it needs an edge between two set cells: an outer edge of the glyph has nothing to slit, "
             "and inside a shape drawn across several cells there are no cell edges left. Its border can be slit, though \u2014 and "
             "because such a shape only ever steps back as a whole, one click there opens its whole border at once.";
    case EditorTool::select:
      return "Click anything drawn to pick it up \u2014 a single cell, a shape across many, or a path. Drag it to move, pull a "
             "corner to resize, press backspace to remove it. Click or drag on empty cells to select an area \u2014 paste lands "
             "there: Shift-click extends it, Alt-drag pulls out a copy, Ctrl+A selects the whole glyph, Esc lets go.";
    case EditorTool::raster:
      return "Dragging across changes the column width, dragging down the row height \u2014 for the whole font. A click steps the "
             "column through 1\u20134\u00D7; the handles above and beside the grid show every weight and respond the same way.";
  }
  return {};
}

// Empty weight lists count as even, in line with the summary, where a column without a weight is
// taken as 1.
bool GlyphInspectorModel::gridWeightsEven(const PixelFontDocument& font) {
  const auto one = [](std::int64_t weight) { return weight == 1; };
  return std::all_of(font.columnWeights.begin(), font.columnWeights.end(), one) &&
         std::all_of(font.rowWeights.begin(), font.rowWeights.end(), one);
}

// Works on a copy because number options are set on the locale object itself. The decimal sign
// follows the locale, so 0.5 reads 0.50 in English and 0,50 in German, and large values get no
// thousands separator.
QString GlyphInspectorModel::strokeWidthText(double width, const QLocale& locale) {
  QLocale plain = locale;
  plain.setNumberOptions(QLocale::OmitGroupSeparator);
  return plain.toString(width, 'f', 2);
}

std::int64_t GlyphInspectorModel::leftBearing() const { return entryOf(font.leftBearingQuarters, character); }
std::int64_t GlyphInspectorModel::rightBearing() const { return entryOf(font.rightBearingQuarters, character); }
// A shift stored for the glyph reads as 0 while the font is not monospaced, but it stays in the
// font and counts again once monospacing is on.
std::int64_t GlyphInspectorModel::nudge() const { return font.monospaced ? entryOf(font.monospaceShifts, character) : 0; }

QString GlyphInspectorModel::nudgeText(std::int64_t nudge) {
  if (nudge > 0) return QString::number(nudge) + QStringLiteral(" right");
  if (nudge < 0) return QString::number(-nudge) + QStringLiteral(" left");
  return QStringLiteral("Centred");
}

QString GlyphInspectorModel::bearingText(std::int64_t quarters) {
  return QString::fromStdString(PixelFontDocument::quarterCellsText(quarters));
}

// Bearings and tracking come in quarter cells, ink in hundredths, hence the factor 25. Ink 500
// with left 2, right -1 and tracking 1 gives left 50, right -25 and an advance of 500 + 50 - 25 +
// 25 = 550, captioned "Advance 5.5 cells".
GlyphInspectorModel::AdvanceReadout GlyphInspectorModel::advanceReadout(std::int64_t inkUnits, std::int64_t leftQuarters,
                                                                        std::int64_t rightQuarters, std::int64_t trackingQuarters) {
  AdvanceReadout readout;
  readout.left = 25 * leftQuarters;
  readout.right = 25 * rightQuarters;
  readout.ink = inkUnits;
  readout.advance = inkUnits + readout.left + readout.right + 25 * trackingQuarters;
  // A negative bearing takes no length from the bar but adds 3 to the reserve. In the example
  // above barTotal is 50 + 500 + 0 = 550 and the reserve 3; with both bearings negative it would
  // be 6.
  readout.barTotal = std::max<std::int64_t>(readout.left, 0) + inkUnits + std::max<std::int64_t>(readout.right, 0);
  readout.reserve = (readout.left < 0 ? 3 : 0) + (readout.right < 0 ? 3 : 0);
  // Without ink only the caption changes: advance still holds the sum of bearings and tracking, so
  // callers should not read it as a sign of ink.
  if (inkUnits > 0) {
    readout.caption = QStringLiteral("Advance ") + advanceCellsText(readout.advance) +
                      (readout.advance == 100 ? QStringLiteral(" cell") : QStringLiteral(" cells"));
  } else {
    readout.caption = QStringLiteral("No ink \u2014 no width");
  }
  return readout;
}

// Rounds the extent to the nearest hundredth of a cell. A drawing without an extent gives 0, and
// the result is never negative.
std::int64_t GlyphInspectorModel::measuredInkUnits(const PixelGrid& grid, const PixelFontDocument& font) {
  const auto extent = horizontalInkExtent(font, grid);
  return extent ? std::max<std::int64_t>(0, std::llround(extent->maxX - extent->minX)) : 0;
}

QString GlyphInspectorModel::advanceCellsText(std::int64_t advance) {
  // Whole hundredths: the integer part and up to two digits, trailing zeros dropped.
  const bool negative = advance < 0;
  // Negated as an unsigned number, because the smallest 64-bit value has no positive counterpart
  // and negating it signed would overflow.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(advance) : static_cast<std::uint64_t>(advance);
  // The sign is written separately since the integer part alone can lose it: -50 has the integer
  // part 0 and must still read -0.5.
  QString text = (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
  const std::uint64_t fraction = magnitude % 100;
  if (fraction != 0) {
    // Padding to two digits keeps the place value: 105 leaves a fraction of 5, written 05, so the
    // text is 1.05 and not 1.5.
    QString digits = QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
    // One chop is enough, as a fraction of 00 was ruled out above: 150 gives 50, then 5, and reads
    // 1.5.
    if (digits.endsWith(QLatin1Char('0'))) digits.chop(1);
    text += QLatin1Char('.') + digits;
  }
  return text;
}

// Tiles are filled by position, so a change to the order of Tile's fields has to be followed here
// and in areaTiles. Paste leaves the trailing fields at their defaults.
std::vector<GlyphInspectorModel::Tile> GlyphInspectorModel::glyphTiles() const {
  return {
      Tile{"doc.on.doc", QStringLiteral("Copy"), EditorOperation::copyGlyph, QString(),
           QStringLiteral("Copy glyph \u201C") + keyText(character) + QStringLiteral("\u201D")},
      Tile{"doc.on.clipboard", QStringLiteral("Paste"), EditorOperation::pasteGlyph},
      Tile{"trash", QStringLiteral("Clear"), GlyphAction::clear, QStringLiteral("Clear glyph"), QStringLiteral("Clear glyph"), true},
  };
}

// Built afresh from two flags, in display order. Paste depends on the clipboard alone and so
// appears without an area; with neither flag set the list is empty.
std::vector<GlyphInspectorModel::Tile> GlyphInspectorModel::areaTiles() const {
  using Kind = GlyphInspectorAction::Kind;
  std::vector<Tile> tiles;
  if (hasArea) {
    tiles.push_back(
        Tile{"plus.square.on.square", QStringLiteral("Duplicate"), EditorOperation::duplicateArea, QString(), QStringLiteral("Duplicate")});
    tiles.push_back(Tile{"arrow.left.and.right.righttriangle.left.righttriangle.right",
                         toQString(glyphActionTitle(GlyphAction::flipHorizontal)), Kind::flipAreaHorizontally,
                         QStringLiteral("Mirror the area left to right")});
    tiles.push_back(Tile{"arrow.up.and.down.righttriangle.up.righttriangle.down", toQString(glyphActionTitle(GlyphAction::flipVertical)),
                         Kind::flipAreaVertically, QStringLiteral("Mirror the area top to bottom")});
    tiles.push_back(Tile{"doc.on.doc", QStringLiteral("Copy"), EditorOperation::copyArea, QString(), QStringLiteral("Copy")});
  }
  if (hasAreaClipboard) {
    tiles.push_back(Tile{"doc.on.clipboard", QStringLiteral("Paste"), EditorOperation::pasteArea, QString(), QStringLiteral("Paste")});
  }
  return tiles;
}

GlyphInspectorModel::Tile GlyphInspectorModel::transformTile(GlyphAction action) {
  const QString title = toQString(glyphActionTitle(action));
  return Tile{glyphActionSystemImage(action), title, action, title, QStringLiteral("Transform glyph: ") + title};
}

QString GlyphInspectorModel::underlayButtonTitle() const {
  return QStringLiteral("Underlay: ") + QString::fromStdString(underlayCharacter.value_or(std::string())) + QStringLiteral(" \u2026");
}

namespace InspectorWrites {

namespace {

// Zero is the value of a missing entry, so it is erased and the map holds only glyphs that differ.
// Other values are held within the limit on both sides: with a limit of 8, 12 becomes 8 and -12
// becomes -8. The limit must not be negative, as std::clamp needs its bounds in order.
void setEntry(TextKeyedMap<std::int64_t>& map, const std::string& key, std::int64_t value, std::int64_t limit) {
  if (value == 0) {
    map.erase(key);
  } else {
    map.insert_or_assign(key, std::clamp(value, -limit, limit));
  }
}

}  // namespace

// The font is a copy, so the caller's own stays as it was. The time stamp is renewed even when the
// bearing already had this value.
PixelFontDocument setLeftBearing(PixelFontDocument font, const std::string& character, std::int64_t quarters) {
  setEntry(font.leftBearingQuarters, character, quarters, PixelFontDocument::maxBearingQuarters);
  font.modifiedAt = Clock::stamp();
  return font;
}

// Hands the value to the font's own setter instead of setEntry, so nothing is clamped or stamped
// here.
PixelFontDocument setRightBearing(PixelFontDocument font, const std::string& character, std::int64_t quarters) {
  font.setRightBearingQuarters(quarters, character);
  return font;
}

// Shifts are limited to 8 cells either way, and 0 puts the glyph back to centred by removing its
// entry.
PixelFontDocument setNudge(PixelFontDocument font, const std::string& character, std::int64_t cells) {
  setEntry(font.monospaceShifts, character, cells, 8);
  font.modifiedAt = Clock::stamp();
  return font;
}

// A width of 0 becomes 0.05, so this setting cannot make strokes vanish; anything above 1 becomes
// 1.
PixelFontDocument setStrokeWidth(PixelFontDocument font, double width) {
  font.strokeWidth = std::clamp(width, 0.05, 1.0);
  return font;
}

}  // namespace InspectorWrites

}  // namespace kadrill
