#pragma once
// What the colour, tilt and gaps sections of the font settings form share: the way their
// operations write the font, the row of preset buttons and the row of one grid line (its name,
// its value and a stepper).

#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "ui/live_shade.h"
#include "ui/text_styles.h"

class QColor;
class QLabel;
class QPushButton;
class QWidget;

namespace kadrill {

class FormStepButtons;

namespace font_settings {

// An operation reads the whole current document, changes a copy and hands the copy back. A press
// that changes no value (a stepper at its end, "None" on a font without gaps) writes nothing, so
// it neither dates the font nor saves, versions or uploads it.
void writeOperation(const FontBinding& font, const std::function<void(PixelFontDocument&)>& operation);

}  // namespace font_settings

// A label in the text style, in the secondary colour when asked; tinted later with tintLabel.
QLabel* sectionLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent);
// The label's text in the shade, which follows a switch between light and dark.
void tintLabel(QLabel* label, ShadeOf shade);

// A row of bordered buttons 10 points apart in the callout style; `pressed` gets the index.
QWidget* presetButtonRow(const QStringList& titles, const std::function<void(int)>& pressed, std::vector<QPushButton*>* buttons);

// One grid line: its name, flexible space, its value (secondary when zero, else in the accent
// colour) and a stepper without a visible label.
struct LineRow {
  QWidget* widget = nullptr;
  QLabel* name = nullptr;
  QLabel* value = nullptr;
  FormStepButtons* stepper = nullptr;
};
void showLine(const LineRow& row, const std::string& name, const std::string& value, bool accent);
// Makes sure `rows` has `count` rows, adding new ones to the box with their steppers wired to
// `step` (the line's index and +1 or −1), and shows the first `count` of them through `show`,
// hiding the rest. Rows are kept for reuse: one is never deleted while its stepper is pressed.
void showLineRows(std::vector<LineRow>& rows, QWidget* box, std::size_t count, const std::function<void(std::int64_t, int)>& step,
                  const std::function<void(const LineRow&, std::int64_t)>& show);

}  // namespace kadrill
