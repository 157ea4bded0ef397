/*
 * Stores font changes that alter more than the date, and builds the buttons, labels and grid lines
 * the sections show. A grid line takes two stages: showLineRows has makeLineRow build an empty row
 * and wires its stepper, then a callback fills it in. Later calls refill the same rows.
 */
#include "screens/font_settings/section_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "ui/announcement.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace font_settings {

void writeOperation(const FontBinding& font, const std::function<void(PixelFontDocument&)>& operation) {
  const PixelFontDocument current = font.get();
  PixelFontDocument changed = current;
  operation(changed);
  // An operation may set modifiedAt as it goes, so the comparison runs on a copy with the old date
  // put back. Otherwise a press that only dated the font would count as a change.
  PixelFontDocument undated = changed;
  undated.modifiedAt = current.modifiedAt;
  if (undated == current) return;
  font.set(changed);
}

}  // namespace font_settings

QWidget* presetButtonRow(const QStringList& titles, const std::function<void(int)>& pressed, std::vector<QPushButton*>* buttons) {
  // The row starts without a parent, so the caller has to place it in a layout or otherwise own
  // it.
  auto* widget = new QWidget;
  auto* row = new QHBoxLayout(widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (int index = 0; index < titles.size(); ++index) {
    auto* button = new QPushButton(titles[index], widget);
    button->setFont(studioFont(TextStyle::callout));
    QObject::connect(button, &QPushButton::clicked, widget, [pressed, index] { pressed(index); });
    row->addWidget(button);
    // Buttons are appended without clearing the list, so positions match the titles only if it
    // came in empty.
    if (buttons) buttons->push_back(button);
  }
  row->addStretch(1);
  return widget;
}

QLabel* sectionLabel(const QString& text, TextStyle style, bool secondary, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(studioFont(style));
  if (secondary) tintLabel(label, shadeOf(StudioForeground::secondary));
  return label;
}

void tintLabel(QLabel* label, ShadeOf shade) { followShade(label, std::move(shade)); }

namespace {

LineRow makeLineRow(QWidget* parent) {
  LineRow row;
  row.widget = new QWidget(parent);
  auto* line = new QHBoxLayout(row.widget);
  line->setContentsMargins(0, 0, 0, 0);
  row.name = sectionLabel(QString(), TextStyle::callout, false, row.widget);
  row.value = sectionLabel(QString(), TextStyle::callout, false, row.widget);
  QFont digits = row.value->font();
  digits.setStyleHint(QFont::Monospace);
  row.value->setFont(digits);
  row.stepper = new FormStepButtons(row.widget);
  line->addWidget(row.name);
  line->addStretch(1);
  line->addWidget(row.value);
  line->addWidget(row.stepper);
  return row;
}

}  // namespace

void showLine(const LineRow& row, const std::string& name, const std::string& value, bool accent) {
  const QString title = QString::fromStdString(name);
  row.name->setText(title);
  row.value->setText(QString::fromStdString(value));
  row.stepper->setAccessibleName(title);
  row.stepper->setAccessibleDescription(QString::fromStdString(value));
  tintLabel(row.value, accent ? shadeOf(StudioColor::accent) : shadeOf(StudioForeground::secondary));
}

void showLineRows(std::vector<LineRow>& rows, QWidget* box, std::size_t count, const std::function<void(std::int64_t, int)>& step,
                  const std::function<void(const LineRow&, std::int64_t)>& show) {
  while (rows.size() < count) {
    const LineRow row = makeLineRow(box);
    // Taken before the row is added: the first row gets 0, the third 2. The handlers keep this
    // number, which holds because rows are neither removed nor reordered here.
    const auto index = static_cast<std::int64_t>(rows.size());
    // The value shows in a label beside the buttons, which the keyboard never reaches: each step
    // says it.
    const auto stepAndSay = [step, index, stepper = row.stepper, value = QPointer<QLabel>(row.value)](int direction) {
      step(index, direction);
      // The text is read after the step, so a label refreshed by it is spoken with its new value.
      // The QPointer skips this if the step deleted the label.
      if (value) announce(stepper, value->text());
    };
    QObject::connect(row.stepper, &FormStepButtons::incremented, box, [stepAndSay] { stepAndSay(+1); });
    QObject::connect(row.stepper, &FormStepButtons::decremented, box, [stepAndSay] { stepAndSay(-1); });
    box->layout()->addWidget(row.widget);
    rows.push_back(row);
  }
  // Going from 9 lines to 6 hides rows 6 to 8 without calling show, as the data may no longer have
  // such lines.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].widget->setVisible(i < count);
    if (i < count) show(rows[i], static_cast<std::int64_t>(i));
  }
}

}  // namespace kadrill
