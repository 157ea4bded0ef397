#pragma once
// The Tilt section of the font settings form: four presets, then one row per row boundary (top
// edge first) with its name, its shift in cells and a stepper. The shifts are the document's;
// every write goes through its operations, which round to quarters, clamp to ±2 and date it.

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "screens/font_settings/section_parts.h"

class QPushButton;

namespace kadrill {

namespace font_settings {

enum class TiltPreset { straight, italic, zigzag, belly };
inline constexpr std::array<TiltPreset, 4> allTiltPresets = {TiltPreset::straight, TiltPreset::italic, TiltPreset::zigzag,
                                                             TiltPreset::belly};
// "Straight", "Italic", "Zigzag", "Belly".
std::string tiltPresetTitle(TiltPreset preset);
// Straight: every shift 0; Italic: a ramp of a quarter per line through the middle; Zigzag: half
// a cell on every odd line; Belly: a sine arc of one cell.
void applyTiltPreset(const FontBinding& font, TiltPreset preset);
// The shifts as gridHeight + 1 zeros, dated now.
void straightenRows(PixelFontDocument& font);

// "Top edge", "Bottom edge", "Baseline" (gridHeight − descenderRows), else "Line i".
std::string boundaryLabel(const PixelFontDocument& font, std::int64_t index);
// "0" for a zero or missing shift, else the shift with up to two decimals and "+" when positive.
std::string boundaryValueText(const PixelFontDocument& font, std::int64_t index);
bool boundaryShifted(const PixelFontDocument& font, std::int64_t index);
// The stored shift ± a quarter through the document; a boundary without an entry stays as it is.
void incrementBoundaryShift(const FontBinding& font, std::int64_t index);
void decrementBoundaryShift(const FontBinding& font, std::int64_t index);

}  // namespace font_settings

class TiltSectionView : public QWidget {
  Q_OBJECT

 public:
  TiltSectionView(FontBinding font, std::function<void()> wrote, QWidget* parent = nullptr);
  void showDocument(const PixelFontDocument& font);

  QPushButton* presetButton(font_settings::TiltPreset preset) const { return presets_.at(static_cast<std::size_t>(preset)); }
  // The boundary rows shown now, top edge first.
  std::vector<LineRow> shownRows() const { return {rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(shown_)}; }

 private:
  FontBinding font_;
  std::function<void()> wrote_;
  std::vector<QPushButton*> presets_;
  QWidget* rowsBox_ = nullptr;
  // Kept and reused when the grid changes height.
  std::vector<LineRow> rows_;
  std::size_t shown_ = 0;
};

}  // namespace kadrill
