/*
 * Turns presses on the presets and steppers into font writes and shows the shift of each row
 * boundary. A press runs an operation through writeOperation on the bound font, then calls wrote_,
 * whether or not anything was stored. The rows are filled by showDocument, so new values appear
 * once it is called with the new document.
 */
#include "screens/font_settings/tilt_section.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "library/font_version_store.h"
#include "ui/form_kit.h"

namespace kadrill {

namespace font_settings {

namespace {

// The stored shift, or none for a boundary the list does not reach.
std::optional<double> shiftAt(const PixelFontDocument& font, std::int64_t index) {
  // The sign is checked before the cast, since a negative index would turn into a huge unsigned
  // one.
  if (index < 0 || static_cast<std::uint64_t>(index) >= font.rowBoundaryShifts.size()) return std::nullopt;
  return font.rowBoundaryShifts[static_cast<std::size_t>(index)];
}

void stepBoundaryShift(const FontBinding& font, std::int64_t index, double step) {
  writeOperation(font, [&](PixelFontDocument& d) {
    // Without an entry the document stays untouched, and writeOperation then stores nothing.
    if (auto shift = shiftAt(d, index)) d.setRowBoundaryShift(index, *shift + step);
  });
}

}  // namespace

std::string tiltPresetTitle(TiltPreset preset) {
  switch (preset) {
    case TiltPreset::straight:
      return "Straight";
    case TiltPreset::italic:
      return "Italic";
    case TiltPreset::zigzag:
      return "Zigzag";
    case TiltPreset::belly:
      return "Belly";
  }
  return {};
}

void straightenRows(PixelFontDocument& font) {
  // A grid of 8 rows has 9 boundaries, both edges included; a negative height counts as 0 and
  // leaves one.
  font.rowBoundaryShifts.assign(static_cast<std::size_t>(std::max<std::int64_t>(font.gridHeight, 0)) + 1, 0.0);
  font.touch();
}

void applyTiltPreset(const FontBinding& font, TiltPreset preset) {
  writeOperation(font, [preset](PixelFontDocument& d) {
    switch (preset) {
      case TiltPreset::straight:
        return straightenRows(d);
      case TiltPreset::italic:
        return d.rampRowShifts(0.25);
      case TiltPreset::zigzag:
        return d.alternateRowShifts(0.5);
      case TiltPreset::belly:
        return d.arcRowShifts(1.0);
    }
  });
}

std::string boundaryLabel(const PixelFontDocument& font, std::int64_t index) {
  // The order decides where names coincide: with no descender rows the baseline index equals
  // gridHeight and reads as the bottom edge. At height 10 with 2 descender rows, index 8 is the
  // baseline.
  if (index == 0) return "Top edge";
  if (index == font.gridHeight) return "Bottom edge";
  if (index == font.gridHeight - font.descenderRows) return "Baseline";
  return "Line " + std::to_string(index);
}

std::string boundaryValueText(const PixelFontDocument& font, std::int64_t index) {
  const std::optional<double> shift = shiftAt(font, index);
  if (!shift || *shift == 0) return "0";
  return (*shift > 0 ? "+" : "") + FontVersionStore::formatNumber(*shift);
}

bool boundaryShifted(const PixelFontDocument& font, std::int64_t index) { return shiftAt(font, index).value_or(0) != 0; }

void incrementBoundaryShift(const FontBinding& font, std::int64_t index) { stepBoundaryShift(font, index, 0.25); }
void decrementBoundaryShift(const FontBinding& font, std::int64_t index) { stepBoundaryShift(font, index, -0.25); }

}  // namespace font_settings

namespace fs = font_settings;

TiltSectionView::TiltSectionView(FontBinding font, std::function<void()> wrote, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), wrote_(std::move(wrote)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  QStringList titles;
  // Titles follow allTiltPresets, so a button's index leads back to its preset. presetButton looks
  // up by enum value instead, so the array has to keep the enum's order.
  for (fs::TiltPreset preset : fs::allTiltPresets) titles << QString::fromStdString(fs::tiltPresetTitle(preset));
  column->addWidget(presetButtonRow(
      titles,
      [this](int index) {
        fs::applyTiltPreset(font_, fs::allTiltPresets[static_cast<std::size_t>(index)]);
        wrote_();
      },
      &presets_));
  rowsBox_ = new QWidget(this);
  auto* rows = new QVBoxLayout(rowsBox_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(2);
  column->addWidget(rowsBox_);
  showDocument(font_.get());
}

void TiltSectionView::showDocument(const PixelFontDocument& font) {
  shown_ = static_cast<std::size_t>(std::max<std::int64_t>(font.gridHeight, 0)) + 1;
  // Only newly made rows take the step callback; older ones keep theirs, which works because it
  // reads font_ at each press. The show callback can hold font by reference, as it runs only
  // during this call.
  showLineRows(
      rows_, rowsBox_, shown_,
      [this](std::int64_t index, int direction) {
        if (direction > 0) {
          fs::incrementBoundaryShift(font_, index);
        } else {
          fs::decrementBoundaryShift(font_, index);
        }
        wrote_();
      },
      [&font](const LineRow& row, std::int64_t index) {
        showLine(row, fs::boundaryLabel(font, index), fs::boundaryValueText(font, index), fs::boundaryShifted(font, index));
      });
}

}  // namespace kadrill

#include "moc_tilt_section.cpp"
