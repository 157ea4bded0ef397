#include "screens/font_settings/section_parts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/form_kit.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace font_settings {

void writeOperation(const FontStore::Binding& font, const std::function<void(PixelFontDocument&)>& operation) {
  const PixelFontDocument current = font.get();
  PixelFontDocument changed = current;
  operation(changed);
  PixelFontDocument undated = changed;
  undated.modifiedAt = current.modifiedAt;
  if (undated == current) return;
  font.set(changed);
}

}  // namespace font_settings

QWidget* presetButtonRow(const QStringList& titles, const std::function<void(int)>& pressed, std::vector<QPushButton*>* buttons) {
  auto* widget = new QWidget;
  auto* row = new QHBoxLayout(widget);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  for (int index = 0; index < titles.size(); ++index) {
    auto* button = new QPushButton(titles[index], widget);
    button->setFont(studioFont(TextStyle::callout));
    QObject::connect(button, &QPushButton::clicked, widget, [pressed, index] { pressed(index); });
    row->addWidget(button);
    if (buttons) buttons->push_back(button);
  }
  row->addStretch(1);
  return widget;
}

LineRow makeLineRow(QWidget* parent) {
  LineRow row;
  row.widget = new QWidget(parent);
  auto* line = new QHBoxLayout(row.widget);
  line->setContentsMargins(0, 0, 0, 0);
  row.name = new QLabel(row.widget);
  row.name->setFont(studioFont(TextStyle::callout));
  row.value = new QLabel(row.widget);
  QFont digits = studioFont(TextStyle::callout);
  digits.setStyleHint(QFont::Monospace);
  row.value->setFont(digits);
  row.stepper = new FormStepButtons(row.widget);
  line->addWidget(row.name);
  line->addStretch(1);
  line->addWidget(row.value);
  line->addWidget(row.stepper);
  return row;
}

void showLine(const LineRow& row, const std::string& name, const std::string& value, bool accent) {
  const QString title = QString::fromStdString(name);
  row.name->setText(title);
  row.value->setText(QString::fromStdString(value));
  row.stepper->setAccessibleName(title);
  // The colours come from the row's own palette: the value's WindowText is the one being replaced.
  const QPalette& base = row.widget->palette();
  QPalette palette = row.value->palette();
  palette.setColor(QPalette::WindowText,
                   accent ? studioColor(StudioColor::accent, base) : studioForeground(StudioForeground::secondary, base));
  row.value->setPalette(palette);
}

}  // namespace kadrill
