#pragma once
// Everything the font settings form says and does, apart from its widgets: the sections shown,
// the label and footer texts, the operations its buttons and pickers run, the grid-shape drawing
// and the custom block editor's pointer handling. The widgets only bind these to controls.
//
// Writes go through a FontBinding: a control bound to one field writes that field alone,
// an operation reads the whole document, changes it and writes it back.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"

namespace kadrill::font_settings {

using Binding = FontBinding;

// ---- sections
enum class Section { name, grid, gridShape, metrics, pixelShape, paths, colour, tilt, gaps, coverage, widthSlant, credits };

// The sections in order; Paths only while an upright glyph has a path.
std::vector<Section> visibleSections(const PixelFontDocument& font);
std::string sectionHeader(Section section);
// The footer placed under a section; empty for none.
std::string sectionFooter(Section section, const PixelFontDocument& font);

// Lowers coverageMin and raises coverageMax to the standard coverage where they lie on its wrong
// side; two writes every time, modifiedAt untouched.
void alignCoverageRange(const Binding& font);

// ---- grid, grid shape, metrics
std::string gridWidthLabel(std::int64_t value);
std::string gridHeightLabel(std::int64_t value);
std::string descenderLabel(std::int64_t value);
std::string spaceLabel(std::int64_t value);
// The upper end of the descender stepper: the larger of 0 and height − 2.
std::int64_t descenderMaximum(const PixelFontDocument& font);
void setGridWidth(const Binding& font, std::int64_t width);
void setGridHeight(const Binding& font, std::int64_t height);
void setDescenderRows(const Binding& font, std::int64_t rows);
std::string gridShapeSummaryText(const PixelFontDocument& font);
// "Reset to even" is enabled unless every column and row weight is 1.
bool canResetToEven(const PixelFontDocument& font);
void resetToEven(const Binding& font);

// ---- pixel shape and glyph corners
std::string pixelShapeLabel(PixelShapeKind kind);
std::string pixelShapeFooter(const PixelFontDocument& font);
// value × 100 rounded halves away from zero, then " %".
std::string percentText(double value);
std::string cornerRadiusValueText(const PixelFontDocument& font);
std::string cornerSizeValueText(const PixelFontDocument& font);
// No value: "Off".
std::optional<SilhouetteStyle> glyphCornerChoice(const PixelFontDocument& font);
void setGlyphCornerChoice(const Binding& font, std::optional<SilhouetteStyle> choice);
std::string glyphCornerLabel(std::optional<SilhouetteStyle> choice);
std::string glyphCornersNote(const PixelFontDocument& font);

// ---- outline and paths
double effectiveOutlineWidth(const PixelFontDocument& font);
std::string outlineValueText(const PixelFontDocument& font);
// The cap note, only while the coverage lets less of the outline take effect than is set.
std::optional<std::string> outlineCapNote(const PixelFontDocument& font);
std::string strokeWidthText(const PixelFontDocument& font);
std::int64_t glyphsWithPathsCount(const PixelFontDocument& font);

// ---- coverage, balance, width and slant
std::string balanceValueText(const PixelFontDocument& font);
std::optional<std::string> balanceNote(const PixelFontDocument& font);
std::string widthNarrowLabel(std::int64_t value);
std::string widthWideLabel(std::int64_t value);
std::string slantLabel(std::int64_t value);
std::string widthSlantFooter(const PixelFontDocument& font);

// ---- credits
std::string copyrightPlaceholder(int year);

// ---- grid shape summary drawing
struct Line {
  double x1 = 0;
  double y1 = 0;
  double x2 = 0;
  double y2 = 0;
  friend bool operator==(const Line&, const Line&) = default;
};
struct GridShapeLines {
  std::vector<Line> vertical;
  std::vector<Line> horizontal;
};
// The lines of the grid in its laid-out proportions, fitted and centred in width × height;
// nothing when an axis has no length.
GridShapeLines gridShapeLines(const PixelFontDocument& font, double width, double height);

// ---- custom block editor
struct BlockCell {
  std::int64_t x = 0;
  std::int64_t y = 0;
  friend bool operator==(const BlockCell&, const BlockCell&) = default;
};
class BlockEditorModel {
 public:
  static constexpr int cellsPerSide = 8;
  // The cell side for a canvas: the smaller side over 8.
  static double cellSize(double width, double height);
  // The cell under a pointer, truncating toward zero; none outside the block or on a canvas
  // without area.
  static std::optional<BlockCell> cellAt(const PixelGrid& block, double x, double y, double cellSize);

  // One change event of a drag; the first cell inside the block decides paint or erase.
  // Writes the block once per event that falls on a cell, also when the cell already has the
  // drag's state.
  void paintCell(const std::function<PixelGrid()>& get, const std::function<void(const PixelGrid&)>& set, double x, double y,
                 double cellSize);
  void endDrag() { dragValue_.reset(); }
  std::optional<bool> dragValue() const { return dragValue_; }

  static PixelGrid fillPreset();
  static PixelGrid diamondPreset();
  static PixelGrid clearPreset();

 private:
  std::optional<bool> dragValue_;
};

}  // namespace kadrill::font_settings
