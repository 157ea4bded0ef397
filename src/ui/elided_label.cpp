/*
 * Draws a label's text cut to the width it is given, keeping the last cut text so that repaints
 * with nothing changed need not elide it again.
 */
#include "ui/elided_label.h"

#include <QPainter>

#include "ui/plain_text.h"

namespace kadrill {

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : MeasuredLabel(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Plain before the text arrives: a text read as markup even once may load what it names.
  showAsPlainText(this);
  setText(text);
}

QSize ElidedLabel::minimumSizeHint() const { return {0, MeasuredLabel::minimumSizeHint().height()}; }

void ElidedLabel::setShade(std::optional<StudioForeground> shade) {
  shade_ = shade;
  update();
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect area = contentsRect();
  painter.setPen(shade_ ? studioForeground(*shade_, palette()) : palette().color(foregroundRole()));
  painter.setFont(font());
  // Width, text and font decide the cut; the shade does not, so changing it only repaints. The
  // stored width starts at -1, so a first paint at 80 pixels elides.
  if (elided_.width != area.width() || elided_.text != text() || !(elided_.font == font())) {
    elided_ = Elided{text(), font(), area.width(), fontMetrics().elidedText(text(), Qt::ElideRight, area.width())};
  }
  painter.drawText(area, static_cast<int>(alignment()), elided_.shown);
}

}  // namespace kadrill
