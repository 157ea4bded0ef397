/*
 * Stacks a symbol, a bold title and a wrapped description between two equal stretches, so the
 * group stays in the vertical middle of whatever height it gets. The texts are set once at
 * construction. The symbol's picture and the description's shade depend on the palette, so
 * recolour makes them at the end of construction and again on each palette change.
 */
#include "screens/version_history/unavailable_notice.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {
constexpr int symbolSize = 40;
}

UnavailableNotice::UnavailableNotice(const QString& title, const QString& symbol, const QString& description, QWidget* parent)
    : QWidget(parent), symbol_(symbol) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(8);
  column->addStretch(1);
  icon_ = plainLabel(this);
  icon_->setAlignment(Qt::AlignCenter);
  column->addWidget(icon_);
  title_ = plainLabel(title, this);
  title_->setFont(studioFont(TextStyle::title2));
  QFont bold = title_->font();
  bold.setWeight(QFont::DemiBold);
  title_->setFont(bold);
  title_->setAlignment(Qt::AlignCenter);
  title_->setWordWrap(true);
  column->addWidget(title_);
  description_ = plainLabel(description, this);
  description_->setFont(studioFont(TextStyle::body));
  description_->setAlignment(Qt::AlignCenter);
  description_->setWordWrap(true);
  // A hidden label takes no room or spacing in the layout, so a notice without a description stays
  // centred on its symbol and title.
  description_->setVisible(!description.isEmpty());
  column->addWidget(description_);
  column->addStretch(1);
  setAccessibleName(title);
  setAccessibleDescription(description);
  recolour();
}

QString UnavailableNotice::title() const { return title_->text(); }
QString UnavailableNotice::description() const { return description_->text(); }

void UnavailableNotice::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) recolour();
}

void UnavailableNotice::recolour() {
  const QColor secondary = studioForeground(StudioForeground::secondary, palette());
  // Drawn in device pixels and then marked with the ratio: at a ratio of 2 the image is asked for
  // at 80 by 80 and shown at 40 by 40, sharp. When no image comes back, the label keeps what it
  // had.
  if (auto image = symbolImage(symbol_.toStdString(), secondary, QSize(symbolSize, symbolSize) * devicePixelRatio())) {
    QPixmap pixmap = QPixmap::fromImage(*image);
    pixmap.setDevicePixelRatio(devicePixelRatio());
    icon_->setPixmap(pixmap);
  }
  QPalette shades = palette();
  shades.setColor(QPalette::WindowText, secondary);
  description_->setPalette(shades);
}

}  // namespace kadrill

#include "moc_unavailable_notice.cpp"
