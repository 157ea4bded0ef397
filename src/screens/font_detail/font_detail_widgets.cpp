/*
 * Builds the font screen's labels and fields and paints its cards, taking colours as functions of
 * the palette so that a card asks for them again at every paint. The toolbar's row works without a
 * layout: it gives the bar its own rectangle on each resize, and compares the bar's hints with the
 * last ones passed on before it troubles the layout above.
 */
#include "screens/font_detail/font_detail_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>

#include "ui/plain_text.h"
#include "ui/text_styles.h"

namespace kadrill::FontDetailWidgets {

namespace {

QString rgba(const QColor& colour) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(colour.red()).arg(colour.green()).arg(colour.blue()).arg(colour.alpha());
}

}  // namespace

QFont monospaced(double pixelSize, QFont::Weight weight) {
  QFont font = studioFont(pixelSize, weight);
  font.setStyleHint(QFont::Monospace);
  font.setFamily(QStringLiteral("monospace"));
  return font;
}

QLabel* makeLabel(const QString& text, const QFont& font, ShadeOf colour, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(font);
  followShade(label, std::move(colour));
  return label;
}

void styleField(QLineEdit& field, ShadeOf fill, ShadeOf outline, double lineWidth, int horizontalMargin) {
  field.setFrame(false);
  followStyleSheet(&field, [=](const QPalette& palette) {
    // The border is cut to whole pixels and is at least 1: 0.5 gives 1, 2.7 gives 2.
    return QStringLiteral("QLineEdit { background: %1; border: %2px solid %3; border-radius: 8px; padding: 0 %4px; }")
        .arg(rgba(fill(palette)))
        .arg(lineWidth < 1 ? 1 : static_cast<int>(lineWidth))
        .arg(rgba(outline(palette)))
        .arg(horizontalMargin);
  });
}

RoundedCard::RoundedCard(double radius, ShadeOf fill, ShadeOf outline, double lineWidth, QWidget* parent)
    : QWidget(parent), radius_(radius), fill_(std::move(fill)), outline_(std::move(outline)), lineWidth_(lineWidth) {}

void RoundedCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect()), radius_, radius_);
  painter.fillPath(path, fill_(palette()));
  // The outline may be left empty, but the fill is called untested and must be given.
  if (outline_) {
    // A pen straddles its path, so the path moves in by half the line: at width 2 and radius 12 it
    // runs 1 pixel inside with radius 11, and the stroke ends flush with the card's edge.
    const double half = lineWidth_ / 2;
    QPainterPath inner;
    inner.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_ - half, radius_ - half);
    painter.setPen(QPen(outline_(palette()), lineWidth_));
    painter.drawPath(inner);
  }
}

ToolbarRow::ToolbarRow(QToolBar* bar, QWidget* parent) : QWidget(parent), bar_(bar) {
  // The row becomes the bar's parent, so it owns the bar and receives its layout requests.
  bar_->setParent(this);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ToolbarRow::sizeHint() const { return bar_->sizeHint(); }
QSize ToolbarRow::minimumSizeHint() const { return barHints(); }

bool ToolbarRow::event(QEvent* event) {
  // The toolbar asks its parent to lay out anew whenever its hints may have changed; one not
  // shown yet does not ask, and is looked at when it shows.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show) {
    const QSize hints = barHints();
    // A new row holds an invalid size, so its first look passes the hints on. Later, a preferred
    // width going from 300 to 340 at the same height and least width stops here.
    if (hints != passedOn_) {
      passedOn_ = hints;
      updateGeometry();
    }
  }
  return QWidget::event(event);
}

void ToolbarRow::resizeEvent(QResizeEvent*) { bar_->setGeometry(rect()); }

QSize ToolbarRow::barHints() const { return {bar_->minimumSizeHint().width(), bar_->sizeHint().height()}; }

}  // namespace kadrill::FontDetailWidgets
