#include "render_widgets/text_view_widgets.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>

#include "library/scheduler.h"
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

// A specimen line's height: its point size, whole.
int lineHeightOf(const SpecimenLine& line) {
  const double size = std::isfinite(line.sizePt) ? line.sizePt : 0;
  return static_cast<int>(std::ceil(std::clamp(size, 0.0, 10000.0)));
}

}  // namespace

PixelTextPreviewWidget::PixelTextPreviewWidget(PixelTextPreview preview, QWidget* parent) : QWidget(parent), preview_(std::move(preview)) {}

void PixelTextPreviewWidget::setPreview(PixelTextPreview preview) {
  preview_ = std::move(preview);
  drawn_.reset();
  update();
}

void PixelTextPreviewWidget::paintEvent(QPaintEvent*) {
  const QRect area = contentsRect();
  if (area.isEmpty()) return;
  if (!drawn_ || drawnSize_ != area.size()) {
    drawn_.emplace();
    preview_.draw(*drawn_, area.width(), area.height());
    drawnSize_ = area.size();
  }
  QPainter painter(this);
  painter.translate(area.topLeft());
  replay(*drawn_, painter);
}

GlyphThumbnailWidget::GlyphThumbnailWidget(GlyphThumbnail thumbnail, QWidget* parent) : QWidget(parent), thumbnail_(std::move(thumbnail)) {}

void GlyphThumbnailWidget::setThumbnail(GlyphThumbnail thumbnail) {
  thumbnail_ = std::move(thumbnail);
  update();
}

void GlyphThumbnailWidget::paintEvent(QPaintEvent*) { paintView(*this, thumbnail_); }

SpecimenLineWidget::SpecimenLineWidget(SpecimenLine line, Scheduler* background, QWidget* parent)
    : QWidget(parent), line_(std::move(line)), background_(background) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fixHeight();
}

void SpecimenLineWidget::setLine(SpecimenLine line) {
  line_ = std::move(line);
  measured_.reset();
  starts_.clear();
  measureLongTextInBackground();
  fixHeight();
  update();
}

void SpecimenLineWidget::setWraps(bool wraps) {
  if (wraps_ == wraps) return;
  wraps_ = wraps;
  QSizePolicy policy(QSizePolicy::Expanding, wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(wraps);
  setSizePolicy(policy);
  measureLongTextInBackground();
  fixHeight();
  update();
}

QSize SpecimenLineWidget::sizeHint() const { return {0, wraps_ ? heightForWidth(width()) : height()}; }

int SpecimenLineWidget::linePitch() const {
  const int height = lineHeightOf(line_);
  return height + static_cast<int>(std::lround(height / 3.0));
}

void SpecimenLineWidget::fixHeight() {
  if (!wraps_) {
    setFixedHeight(lineHeightOf(line_));
    return;
  }
  setMinimumHeight(0);
  setMaximumHeight(QWIDGETSIZE_MAX);
  updateGeometry();
}

void SpecimenLineWidget::measureLongTextInBackground() {
  const std::uint64_t text = ++texts_;
  measuring_ = 0;
  // Below this a text is measured in a few milliseconds where it is first asked for.
  constexpr std::size_t longText = 16 * 1024;
  if (!background_ || !wraps_ || measured_ || line_.text.size() < longText) return;
  measuring_ = text;
  using Widths = std::optional<PixelTextRenderer::CharacterWidths>;
  background_->runInBackground(
      [text = line_.text, font = line_.font]() -> Widths {
        try {
          return PixelTextRenderer::characterWidths(text, font);
        } catch (const std::exception&) {
          return std::nullopt;  // measured where first asked, as a short text is
        }
      },
      // Comes back on the main thread; dropped once the widget is gone or shows another text.
      [widget = QPointer<SpecimenLineWidget>(this), text](Widths widths) {
        if (!widget || widget->texts_ != text) return;
        widget->measuring_ = 0;
        // Lines asked for meanwhile were measured where asked; the estimated height still stands
        // until the layout asks again.
        if (!widget->measured_ && widths) {
          widget->measured_ = std::move(*widths);
          widget->starts_.clear();
        }
        widget->updateGeometry();
        widget->update();
      });
}

bool SpecimenLineWidget::stillMeasuring() const { return !measured_ && measuring_ != 0 && measuring_ == texts_; }

const std::vector<std::size_t>& SpecimenLineWidget::lineStarts(int width) const {
  // A layout pass asks at a few widths in turn (the row's share, its minimum, the width it
  // settles on): the last few are kept, the latest first.
  constexpr std::size_t kept = 4;
  const auto found = std::find_if(starts_.begin(), starts_.end(), [width](const auto& entry) { return entry.first == width; });
  if (found != starts_.end()) {
    std::rotate(starts_.begin(), found, found + 1);
  } else {
    // Asked before the background measures came: measured here, and theirs are dropped.
    if (!measured_) measured_ = PixelTextRenderer::characterWidths(line_.text, line_.font);
    measuring_ = 0;
    if (starts_.size() == kept) starts_.pop_back();
    std::vector<std::size_t> starts = line_.lineStarts(*measured_, width);
    // A text that fits at no less than half its size stays one line, shrunk to fit as an
    // unwrapped line is; only a longer one, which would shrink past reading, runs on.
    if (starts.size() > 1 && line_.lineStarts(*measured_, 2.0 * width).size() == 1) starts = {0};
    starts_.insert(starts_.begin(), {width, std::move(starts)});
  }
  return starts_.front().second;
}

int SpecimenLineWidget::lineCount(int width) const { return wraps_ ? static_cast<int>(lineStarts(width).size()) : 1; }

bool SpecimenLineWidget::hasHeightForWidth() const { return wraps_; }

int SpecimenLineWidget::heightForWidth(int width) const {
  if (!wraps_) return -1;
  const QMargins margins = contentsMargins();
  const int inside = std::max(0, width - margins.left() - margins.right());
  int lines = 0;
  if (stillMeasuring()) {
    // Square characters of the line's height, one per code point: near enough for a few
    // milliseconds, and never a measure on this thread.
    const auto characters = std::count_if(line_.text.begin(), line_.text.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
    const long long perLine = std::max(1, inside / std::max(1, lineHeightOf(line_)));
    lines = static_cast<int>(std::clamp<long long>((characters + perLine - 1) / perLine, 1, 1'000'000));
  } else {
    lines = lineCount(inside);
  }
  // Far beyond any screen; keeps the sum inside a widget's greatest height.
  const long long total = static_cast<long long>(lines - 1) * linePitch() + lineHeightOf(line_) + margins.top() + margins.bottom();
  return static_cast<int>(std::min<long long>(total, QWIDGETSIZE_MAX));
}

std::vector<std::string> SpecimenLineWidget::shownLines() const {
  if (!wraps_) return {line_.text};
  const std::vector<std::size_t>& starts = lineStarts(contentsRect().width());
  std::vector<std::string> result;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    // An empty text is measured as no characters and stays one empty line.
    const std::size_t from = starts[i] < measured_->starts.size() ? measured_->starts[starts[i]] : line_.text.size();
    const std::size_t to = i + 1 < starts.size() ? measured_->starts[starts[i + 1]] : line_.text.size();
    result.push_back(line_.text.substr(from, to - from));
  }
  return result;
}

void SpecimenLineWidget::paintEvent(QPaintEvent* event) {
  if (stillMeasuring()) return;
  const QRect area = contentsRect();
  if (!wraps_ || area.isEmpty() || lineCount(area.width()) == 1) {
    paintView(*this, line_);
    return;
  }
  const std::vector<std::size_t>& starts = lineStarts(area.width());
  const int pitch = std::max(1, linePitch());
  const int height = lineHeightOf(line_);
  const QRect exposed = event->rect() & area;
  if (exposed.isEmpty()) return;
  const auto first = static_cast<std::size_t>(std::max(0, (exposed.top() - area.top()) / pitch));
  const auto last = std::min(starts.size() - 1, static_cast<std::size_t>(std::max(0, (exposed.bottom() - area.top()) / pitch)));
  SpecimenLine piece{line_.font, {}, line_.sizePt, line_.weight, line_.widthPercent, line_.slantDegrees, line_.fit, line_.color};
  QPainter painter(this);
  for (std::size_t i = first; i <= last; ++i) {
    const std::size_t from = measured_->starts[starts[i]];
    const std::size_t to = i + 1 < starts.size() ? measured_->starts[starts[i + 1]] : line_.text.size();
    piece.text.assign(line_.text, from, to - from);
    DisplayList list;
    piece.draw(list, area.width(), height);
    painter.save();
    painter.translate(area.left(), area.top() + static_cast<int>(i) * pitch);
    replay(list, painter);
    painter.restore();
  }
}

}  // namespace kadrill
