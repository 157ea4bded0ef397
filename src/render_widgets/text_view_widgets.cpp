#include "render_widgets/text_view_widgets.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "render/display_list_qt.h"

namespace kadrill {

namespace {

template <typename View>
// Draws into the widget's contents rectangle: a widget given margins (a picker's thumbnail inside
// its rounded tile) keeps its drawing off its edges.
void paintView(QWidget& widget, const View& view) {
  const QRect area = widget.contentsRect();
  if (area.isEmpty()) return;
  DisplayList list;
  view.draw(list, area.width(), area.height());
  QPainter painter(&widget);
  painter.translate(area.topLeft());
  replay(list, painter);
}

}  // namespace

PixelTextPreviewWidget::PixelTextPreviewWidget(PixelTextPreview preview, QWidget* parent) : QWidget(parent), preview_(std::move(preview)) {}

void PixelTextPreviewWidget::setPreview(PixelTextPreview preview) {
  preview_ = std::move(preview);
  update();
}

void PixelTextPreviewWidget::paintEvent(QPaintEvent*) { paintView(*this, preview_); }

GlyphThumbnailWidget::GlyphThumbnailWidget(GlyphThumbnail thumbnail, QWidget* parent) : QWidget(parent), thumbnail_(std::move(thumbnail)) {}

void GlyphThumbnailWidget::setThumbnail(GlyphThumbnail thumbnail) {
  thumbnail_ = std::move(thumbnail);
  update();
}

void GlyphThumbnailWidget::paintEvent(QPaintEvent*) { paintView(*this, thumbnail_); }

SpecimenLineWidget::SpecimenLineWidget(SpecimenLine line, QWidget* parent) : QWidget(parent), line_(std::move(line)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fixHeight();
}

void SpecimenLineWidget::setLine(SpecimenLine line) {
  line_ = std::move(line);
  fixHeight();
  update();
}

QSize SpecimenLineWidget::sizeHint() const { return {0, height()}; }

void SpecimenLineWidget::fixHeight() {
  const double size = std::isfinite(line_.sizePt) ? line_.sizePt : 0;
  setFixedHeight(static_cast<int>(std::ceil(std::clamp(size, 0.0, 10000.0))));
}

void SpecimenLineWidget::paintEvent(QPaintEvent*) { paintView(*this, line_); }

}  // namespace kadrill
