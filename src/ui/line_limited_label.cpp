/*
 * Lays out and paints a label's text itself so that it stops after a set number of lines. The
 * height asked of the layout and the painting both come from shownLines, so they agree as long as
 * both pass it the width inside the margins.
 */
#include "ui/line_limited_label.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "ui/plain_text.h"

namespace kadrill {

// A limit below one is raised to one. The text must be set before describe, which reads it back
// for the tooltip and the accessible description.
LineLimitedLabel::LineLimitedLabel(const QString& text, int maximumLines, QWidget* parent)
    : QLabel(parent), maximumLines_(std::max(1, maximumLines)) {
  showAsPlainText(this);
  setText(text);
  setWordWrap(true);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  describe();
}

QStringList LineLimitedLabel::shownLines(int width) const {
  const QString whole = text();
  QStringList lines;
  if (whole.isEmpty() || width <= 0) return lines;
  QTextLayout layout(whole, font());
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  int next = 0;
  while (lines.size() < maximumLines_) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(width);
    next = line.textStart() + line.textLength();
    // With a limit of 2, the second line comes here if text remains after it. The cut starts from
    // that line's own beginning, not from where it wrapped, so the ellipsis lands at the label's
    // edge.
    if (lines.size() + 1 == maximumLines_ && next < whole.size()) {
      // The last line allowed takes the rest of the text, cut with an ellipsis.
      const QString rest = whole.mid(line.textStart()).simplified();
      lines.append(QFontMetricsF(font()).elidedText(rest, Qt::ElideRight, width));
      break;
    }
    lines.append(whole.mid(line.textStart(), line.textLength()).trimmed());
  }
  layout.endLayout();
  return lines;
}

int LineLimitedLabel::heightForWidth(int width) const {
  const QMargins margins = contentsMargins();
  const auto lines = shownLines(width - margins.left() - margins.right());
  // Rounded up once, after multiplying: three lines of 14.4 make 43.2, so 44 plus the margins.
  // Empty text leaves only the margins.
  return static_cast<int>(std::ceil(lines.size() * QFontMetricsF(font()).lineSpacing())) + margins.top() + margins.bottom();
}

QSize LineLimitedLabel::sizeHint() const {
  // Only the width is taken from QLabel, whose height would count the lines beyond the limit.
  const QSize wide = QLabel::sizeHint();
  return {wide.width(), heightForWidth(wide.width())};
}

QSize LineLimitedLabel::minimumSizeHint() const {
  const QFontMetricsF metrics(font());
  return {static_cast<int>(std::ceil(metrics.averageCharWidth() * 4)), static_cast<int>(std::ceil(metrics.lineSpacing()))};
}

void LineLimitedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setFont(font());
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  const QFontMetricsF metrics(font());
  double y = area.top();
  for (const QString& line : shownLines(area.width())) {
    painter.drawText(QRectF(area.left(), y, area.width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignTop, line);
    y += metrics.lineSpacing();
  }
}

void LineLimitedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  // The line breaks and the height depend on the font, so the layout has to ask again.
  if (event->type() == QEvent::FontChange) updateGeometry();
}

void LineLimitedLabel::describe() {
  setToolTip(plainToolTip(text()));
  setAccessibleDescription(text());
}

}  // namespace kadrill

#include "moc_line_limited_label.cpp"
