#pragma once
// The Gaps section of the font settings form: four presets, then the "Columns" and "Rows"
// disclosure groups (their count word shows while closed) with one row per grid line, margins
// included. The cut width row beneath them is the form's own slider row (cutWidthValueText).

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "screens/font_settings/section_parts.h"

class QLabel;
class QPushButton;

namespace kadrill {

class FormDisclosureGroup;

namespace font_settings {

enum class GapPreset { none, seam, wide, pairs };
inline constexpr std::array<GapPreset, 4> allGapPresets = {GapPreset::none, GapPreset::seam, GapPreset::wide, GapPreset::pairs};
// "None", "Seam", "Wide", "Pairs".
std::string gapPresetTitle(GapPreset preset);
// None: every gap 0; Seam and Wide: a quarter or half cell on every inner line; Pairs: half a
// cell on every even inner line. Each replaces both directions, margins included.
void applyGapPreset(const FontBinding& font, GapPreset preset);
// Both lists as zeros of the grid's lengths, dated now.
void clearGaps(PixelFontDocument& font);

enum class GapAxis { columns, rows };
inline constexpr std::array<GapAxis, 2> allGapAxes = {GapAxis::columns, GapAxis::rows};
// "Columns", "Rows".
std::string gapGroupTitle(GapAxis axis);
const std::vector<double>& gapsOf(const PixelFontDocument& font, GapAxis axis);

// Line i of n in the group with the title: the margins at both ends, else "i | i + 1".
std::string gapLabel(std::int64_t index, std::int64_t count, std::string_view title);
// The lines with a gap, margins included: "ohne", "1 Fuge", "N Fugen".
std::string gapCountText(const std::vector<double>& gaps);
// "0", or the gap with up to two decimals.
std::string gapValueText(double gap);
// The stored gap ± a quarter through the document (its rounding and 0…2 limit).
void incrementGap(const FontBinding& font, GapAxis axis, std::int64_t index);
void decrementGap(const FontBinding& font, GapAxis axis, std::int64_t index);

// The cut width with two decimals in the user's locale ("0.12", "0,12").
std::string cutWidthValueText(const PixelFontDocument& font);

}  // namespace font_settings

class GapsSectionView : public QWidget {
  Q_OBJECT

 public:
  GapsSectionView(FontBinding font, std::function<void()> wrote, QWidget* parent = nullptr);
  void showDocument(const PixelFontDocument& font);

  QPushButton* presetButton(font_settings::GapPreset preset) const { return presets_.at(static_cast<std::size_t>(preset)); }
  FormDisclosureGroup* group(font_settings::GapAxis axis) const { return groups_[static_cast<std::size_t>(axis)].group; }
  QLabel* countLabel(font_settings::GapAxis axis) const { return groups_[static_cast<std::size_t>(axis)].count; }
  // The line rows of a group shown now, first line first: none until the group was first opened.
  std::vector<LineRow> shownRows(font_settings::GapAxis axis) const;

 private:
  struct Group {
    FormDisclosureGroup* group = nullptr;
    QLabel* count = nullptr;
    QWidget* rowsBox = nullptr;
    // Kept and reused when the grid changes size.
    std::vector<LineRow> rows;
    std::size_t shown = 0;
  };
  Group makeGroup(font_settings::GapAxis axis);

  FontBinding font_;
  std::function<void()> wrote_;
  std::vector<QPushButton*> presets_;
  std::array<Group, 2> groups_;
};

}  // namespace kadrill
