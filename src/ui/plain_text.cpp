#include "ui/plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <algorithm>

#include "platform/isolated_name.h"
#include "platform/unicode.h"

namespace kadrill {

QString userText(std::string_view text) { return QString::fromStdString(Unicode::visibleText(text)); }

QString userText(const QString& text) { return userText(text.toStdString()); }

QString userLine(std::string_view text) {
  QString line = userText(text);
  line.replace(QLatin1Char('\t'), QStringLiteral("U+0009"));
  line.replace(QLatin1Char('\n'), QStringLiteral("U+000A"));
  return line;
}

QString isolatedName(std::string_view text, int maximumCharacters) {
  return QString::fromStdString(Unicode::isolatedName(text, static_cast<std::size_t>(std::max(maximumCharacters, 1))));
}

QString isolatedName(const QString& text, int maximumCharacters) { return isolatedName(text.toStdString(), maximumCharacters); }

void showAsPlainText(QLabel* label) {
  label->setTextFormat(Qt::PlainText);
  label->setOpenExternalLinks(false);
}

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(parent);
  showAsPlainText(label);
  label->setText(text);
  return label;
}

QLabel* plainLabel(QWidget* parent) { return plainLabel(QString(), parent); }

void setPlainTexts(QMessageBox* box, const QString& text, const QString& informativeText) {
  box->setTextFormat(Qt::PlainText);
  box->setText(text);
  if (informativeText.isEmpty()) return;
  // The informative text's label is made by its first text: made with a harmless one, set to
  // plain text, then given the real one.
  box->setInformativeText(QStringLiteral(" "));
  for (QLabel* label : box->findChildren<QLabel*>()) showAsPlainText(label);
  box->setInformativeText(informativeText);
}

QString plainToolTip(const QString& text) {
  // A name may be 100,000 characters long: its tooltip would cover the screen and more.
  const QString shown =
      text.size() <= toolTipCharacters ? text : QString::fromStdString(Unicode::shortened(text.toStdString(), toolTipCharacters));
  // A text that Qt would not take for markup is shown as it is already.
  return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown;
}

}  // namespace kadrill
