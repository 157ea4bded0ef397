#include "ui/plain_text.h"

#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <algorithm>
#include <vector>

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

namespace {

// A label that lays out its wrapped text once per width: while a screen comes up its layouts ask
// a wrapping label's height for the same width many times over, and each asking shapes the whole
// text again.
class PlainLabel final : public QLabel {
 public:
  using QLabel::QLabel;

  int heightForWidth(int width) const override {
    if (!wordWrap()) return QLabel::heightForWidth(width);
    Measure measure{text(), font(), contentsMargins(), margin(), indent(), width, 0};
    for (const Measure& known : measured_)
      if (known.sameAs(measure)) return known.height;
    measure.height = QLabel::heightForWidth(width);
    if (measured_.size() == 4) measured_.erase(measured_.begin());
    measured_.push_back(measure);
    return measure.height;
  }

 private:
  // What the height depends on, and the height.
  struct Measure {
    QString text;
    QFont font;
    QMargins contents;
    int margin, indent, width, height;
    bool sameAs(const Measure& other) const {
      return width == other.width && margin == other.margin && indent == other.indent && contents == other.contents &&
             text == other.text && font == other.font;
    }
  };
  mutable std::vector<Measure> measured_;
};

}  // namespace

QLabel* plainLabel(const QString& text, QWidget* parent) {
  auto* label = new PlainLabel(parent);
  showAsPlainText(label);
  label->setText(text);
  return label;
}

QLabel* plainLabel(QWidget* parent) { return plainLabel(QString(), parent); }

QString boundedMessage(const QString& text) { return QString::fromStdString(Unicode::boundedMessage(text.toStdString())); }

void setPlainTexts(QMessageBox* box, const QString& text, const QString& informativeText) {
  box->setTextFormat(Qt::PlainText);
  box->setText(boundedMessage(text));
  if (informativeText.isEmpty()) return;
  // The informative text's label is made by its first text: made with a harmless one, set to
  // plain text, then given the real one.
  box->setInformativeText(QStringLiteral(" "));
  for (QLabel* label : box->findChildren<QLabel*>()) showAsPlainText(label);
  box->setInformativeText(boundedMessage(informativeText));
}

QString plainToolTip(const QString& text) {
  // A name may be 100,000 characters long: its tooltip would cover the screen and more.
  const QString shown =
      text.size() <= toolTipCharacters ? text : QString::fromStdString(Unicode::shortened(text.toStdString(), toolTipCharacters));
  // A text that Qt would not take for markup is shown as it is already.
  return Qt::mightBeRichText(shown) ? Qt::convertFromPlainText(shown, Qt::WhiteSpaceNormal) : shown;
}

}  // namespace kadrill
