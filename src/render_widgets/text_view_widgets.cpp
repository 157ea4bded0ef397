#include "render_widgets/text_view_widgets.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>
#include <list>
#include <map>
#include <mutex>
#include <tuple>

#include "render/display_list_qt.h"
#include "runtime/scheduler.h"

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

// Pictures of drawn specimen lines, shared by every line widget up to a budget of memory: a
// repaint (the page scrolled or uncovered) draws the picture instead of laying out and filling
// the line's glyphs again. The picture used longest ago goes first; a widget's pictures go with
// the widget and with the text it showed. Used on the main thread only.
class LinePictures {
 public:
  // What one picture shows: a widget's drawing (renewed with its text), the wrapped line, and
  // the picture's size and pixel ratio.
  using Key = std::tuple<std::uint64_t, std::size_t, int, int, qreal>;
  static constexpr std::size_t budget = 24 * 1024 * 1024;

  static LinePictures& shared() {
    static LinePictures pictures;
    return pictures;
  }

  const QImage* find(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    order_.splice(order_.begin(), order_, found->second);
    return &found->second->second;
  }

  // A picture of the size in pixels to draw on. Once the budget is spent, the one used longest ago
  // goes to make room anyway: when it is of the size and nothing else holds it, its memory is
  // drawn on again, so scrolling down a long page does not ask the system for fresh memory at
  // every line.
  QImage blank(QSize pixels) {
    QImage image;
    const auto needed = static_cast<std::size_t>(pixels.width()) * static_cast<std::size_t>(pixels.height()) * 4;
    if (!order_.empty() && bytes_ + needed > budget) {
      const auto oldest = std::prev(order_.end());
      if (oldest->second.size() == pixels && oldest->second.isDetached()) {
        image = std::move(oldest->second);
        oldest->second = QImage();
        bytes_ -= static_cast<std::size_t>(image.sizeInBytes());
        index_.erase(oldest->first);
        order_.erase(oldest);
      }
    }
    if (image.isNull()) image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
  }

  void store(const Key& key, QImage image) {
    bytes_ += static_cast<std::size_t>(image.sizeInBytes());
    order_.emplace_front(key, std::move(image));
    index_[key] = order_.begin();
    while (bytes_ > budget && order_.size() > 1) erase(std::prev(order_.end()));
  }

  // Lets go of every picture of the drawing.
  void forget(std::uint64_t drawing) {
    for (auto entry = index_.lower_bound(Key{drawing, 0, 0, 0, 0}); entry != index_.end() && std::get<0>(entry->first) == drawing;)
      erase((entry++)->second);
  }

 private:
  using Order = std::list<std::pair<Key, QImage>>;
  void erase(Order::iterator entry) {
    bytes_ -= static_cast<std::size_t>(entry->second.sizeInBytes());
    index_.erase(entry->first);
    order_.erase(entry);
  }

  Order order_;  // the latest used first
  std::map<Key, Order::iterator> index_;
  std::size_t bytes_ = 0;
};

// A fresh number for a widget's drawing, never given before.
std::uint64_t newDrawing() {
  static std::uint64_t last = 0;
  return ++last;
}

// A specimen line's height: its point size, whole.
int lineHeightOf(const SpecimenLine& line) {
  const double size = std::isfinite(line.sizePt) ? line.sizePt : 0;
  return static_cast<int>(std::ceil(std::clamp(size, 0.0, 10000.0)));
}

// How many lines the measured text runs to at the width (a text that fits at half its size stays
// one line), up to a million.
int linesAt(const SpecimenLine& line, const PixelTextRenderer::CharacterWidths& widths, int width) {
  std::size_t count = line.lineCount(widths, width);
  if (count > 1 && line.lineCount(widths, 2.0 * width, 2) == 1) count = 1;
  return static_cast<int>(std::min<std::size_t>(count, 1'000'000));
}

// Sizing asks at widths the widget may never be drawn at: this many counts are kept.
constexpr std::size_t countsKept = 8;

}  // namespace

struct SpecimenLineWidget::AskedWidths {
  std::mutex lock;
  std::vector<int> widths;  // the latest first, at most countsKept

  void add(int width) {
    const std::lock_guard hold(lock);
    if (std::find(widths.begin(), widths.end(), width) != widths.end()) return;
    if (widths.size() == countsKept) widths.pop_back();
    widths.insert(widths.begin(), width);
  }
  std::vector<int> read() {
    const std::lock_guard hold(lock);
    return widths;
  }
};

PixelTextPreviewWidget::PixelTextPreviewWidget(PixelTextPreview preview, QWidget* parent) : QWidget(parent), preview_(std::move(preview)) {}

void PixelTextPreviewWidget::setPreview(PixelTextPreview preview) {
  preview_ = std::move(preview);
  previewChanged_ = true;
  update();
}

void PixelTextPreviewWidget::paintEvent(QPaintEvent*) {
  const QRect area = contentsRect();
  if (area.isEmpty()) return;
  const double ratio = devicePixelRatioF();
  const bool resized = !drawn_ || drawnSize_ != area.size() || drawn_->devicePixelRatio() != ratio;
  if (resized || previewChanged_) {
    DisplayList list;
    preview_.draw(list, area.width(), area.height());
    previewChanged_ = false;
    if (resized || !list_ || list.commands != list_->commands) {
      // Let go of the old pixels first: the allocator then hands their memory to the new ones,
      // where a second image beside them would be fresh pages, each a fault when first touched.
      drawn_.reset();
      QImage pixels(std::max(1, static_cast<int>(std::ceil(area.width() * ratio))),
                    std::max(1, static_cast<int>(std::ceil(area.height() * ratio))), QImage::Format_ARGB32_Premultiplied);
      pixels.setDevicePixelRatio(ratio);
      pixels.fill(Qt::transparent);
      {
        QPainter onto(&pixels);
        replay(list, onto);
      }
      drawn_ = std::move(pixels);
      drawnSize_ = area.size();
      list_ = std::move(list);
      ++renders_;
    }
  }
  QPainter painter(this);
  painter.drawImage(QPointF(area.topLeft()), *drawn_);
}

GlyphThumbnailWidget::GlyphThumbnailWidget(GlyphThumbnail thumbnail, QWidget* parent) : QWidget(parent), thumbnail_(std::move(thumbnail)) {}

void GlyphThumbnailWidget::setThumbnail(GlyphThumbnail thumbnail) {
  thumbnail_ = std::move(thumbnail);
  update();
}

void GlyphThumbnailWidget::paintEvent(QPaintEvent*) { paintView(*this, thumbnail_); }

SpecimenLineWidget::SpecimenLineWidget(SpecimenLine line, Scheduler* background, QWidget* parent)
    : QWidget(parent), line_(std::move(line)), background_(background), drawing_(newDrawing()) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  fixHeight();
}

SpecimenLineWidget::~SpecimenLineWidget() { LinePictures::shared().forget(drawing_); }

void SpecimenLineWidget::drawingChanged() {
  LinePictures::shared().forget(drawing_);
  drawing_ = newDrawing();
}

void SpecimenLineWidget::setLine(SpecimenLine line) {
  line_ = std::move(line);
  drawingChanged();
  measured_.reset();
  characters_.reset();
  starts_.clear();
  counts_.clear();
  measureLongTextInBackground();
  fixHeight();
  update();
}

void SpecimenLineWidget::setWraps(bool wraps) {
  if (wraps_ == wraps) return;
  wraps_ = wraps;
  drawingChanged();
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
  asked_.reset();
  // Below this a text is measured in a few milliseconds where it is first asked for.
  constexpr std::size_t longText = 16 * 1024;
  if (!background_ || !wraps_ || measured_ || line_.text.size() < longText) return;
  measuring_ = text;
  asked_ = std::make_shared<AskedWidths>();
  background_->runInBackground(
      lifetime_,
      [line = line_, asked = asked_] {
        auto widths = std::make_shared<const PixelTextRenderer::CharacterWidths>(PixelTextRenderer::characterWidths(line.text, line.font));
        // The widths the layout asked for by now, counted here rather than on the main thread.
        Counts counts;
        for (const int width : asked->read()) counts.emplace_back(width, linesAt(line, *widths, width));
        return std::pair{std::move(widths), std::move(counts)};
      },
      // Comes back on the main thread; dropped once the widget is gone or shows another text.
      [this, text](BackgroundResult<std::pair<std::shared_ptr<const PixelTextRenderer::CharacterWidths>, Counts>> measures) {
        if (texts_ != text) return;
        if (!measures) {
          // Measures that failed are taken where first asked, as a short text's are.
          measuring_ = 0;
          updateGeometry();
          update();
          return;
        }
        countInBackground(text, std::move(measures->first), std::move(measures->second));
      });
}

void SpecimenLineWidget::countInBackground(std::uint64_t text, std::shared_ptr<const PixelTextRenderer::CharacterWidths> widths,
                                           Counts counts, bool countMissing) {
  std::vector<int> missing;
  for (const int width : asked_->read())
    if (std::none_of(counts.begin(), counts.end(), [width](const auto& entry) { return entry.first == width; })) missing.push_back(width);
  if (countMissing && !missing.empty() && !measured_) {
    // The layout asked at widths the measuring had not yet seen: counted off this thread too.
    background_->runInBackground(
        lifetime_,
        [line = line_, widths, missing, counts = std::move(counts)]() mutable {
          for (const int width : missing) counts.emplace_back(width, linesAt(line, *widths, width));
          return counts;
        },
        [this, text, widths](BackgroundResult<Counts> counted) {
          if (texts_ != text) return;
          if (counted) return countInBackground(text, widths, std::move(*counted));
          countInBackground(text, widths, {}, false);
        });
    return;
  }
  measuring_ = 0;
  // Lines asked for meanwhile were measured where asked; the estimated height still stands
  // until the layout asks again.
  if (!measured_) {
    measured_ = std::move(widths);
    starts_.clear();
    counts_.clear();
    // The layout's latest width first, as it asked.
    for (const int width : asked_->read()) {
      const auto found = std::find_if(counts.begin(), counts.end(), [width](const auto& entry) { return entry.first == width; });
      if (found != counts.end()) counts_.push_back(*found);
    }
  }
  updateGeometry();
  update();
}

bool SpecimenLineWidget::stillMeasuring() const { return !measured_ && measuring_ != 0 && measuring_ == texts_; }

void SpecimenLineWidget::measure() const {
  // Asked before the background measures came: measured here, and theirs are dropped.
  if (!measured_) measured_ = std::make_shared<const PixelTextRenderer::CharacterWidths>(PixelTextRenderer::characterWidths(line_.text, line_.font));
  measuring_ = 0;
}

bool SpecimenLineWidget::fitsAtHalfSize(int width) const { return line_.lineCount(*measured_, 2.0 * width, 2) == 1; }

const std::vector<std::size_t>& SpecimenLineWidget::lineStarts(int width) const {
  // A layout pass asks at a few widths in turn (the row's share, its minimum, the width it
  // settles on): the last few are kept, the latest first.
  constexpr std::size_t kept = 4;
  const auto found = std::find_if(starts_.begin(), starts_.end(), [width](const auto& entry) { return entry.first == width; });
  if (found != starts_.end()) {
    std::rotate(starts_.begin(), found, found + 1);
  } else {
    measure();
    if (starts_.size() == kept) starts_.pop_back();
    std::vector<std::size_t> starts = line_.lineStarts(*measured_, width);
    // A text that fits at no less than half its size stays one line, shrunk to fit as an
    // unwrapped line is; only a longer one, which would shrink past reading, runs on.
    if (starts.size() > 1 && fitsAtHalfSize(width)) starts = {0};
    starts_.insert(starts_.begin(), {width, std::move(starts)});
  }
  return starts_.front().second;
}

int SpecimenLineWidget::lineCount(int width) const {
  if (!wraps_) return 1;
  const auto starts = std::find_if(starts_.begin(), starts_.end(), [width](const auto& entry) { return entry.first == width; });
  if (starts != starts_.end()) return static_cast<int>(starts->second.size());
  // Sizing asks at widths the widget may never be drawn at, some of them narrow enough for a
  // line per character: those lines are counted, not kept.
  const auto found = std::find_if(counts_.begin(), counts_.end(), [width](const auto& entry) { return entry.first == width; });
  if (found != counts_.end()) return found->second;
  measure();
  const int lines = linesAt(line_, *measured_, width);
  if (counts_.size() == countsKept) counts_.pop_back();
  counts_.insert(counts_.begin(), {width, lines});
  return lines;
}

bool SpecimenLineWidget::hasHeightForWidth() const { return wraps_; }

int SpecimenLineWidget::heightForWidth(int width) const {
  if (!wraps_) return -1;
  const QMargins margins = contentsMargins();
  const int inside = std::max(0, width - margins.left() - margins.right());
  int lines = 0;
  if (stillMeasuring()) {
    if (asked_) asked_->add(inside);
    // Square characters of the line's height, one per code point: near enough for a few
    // milliseconds, and never a measure on this thread.
    if (!characters_) characters_ = std::count_if(line_.text.begin(), line_.text.end(), [](char byte) { return (byte & 0xC0) != 0x80; });
    const long long characters = *characters_;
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

QImage SpecimenLineWidget::picture(std::size_t index, QSize size, const SpecimenLine& piece, int drawnHeight) const {
  const qreal ratio = devicePixelRatioF();
  const LinePictures::Key key{drawing_, index, size.width(), size.height(), ratio};
  LinePictures& pictures = LinePictures::shared();
  if (const QImage* found = pictures.find(key)) return *found;
  QImage image =
      pictures.blank(QSize(static_cast<int>(std::ceil(size.width() * ratio)), static_cast<int>(std::ceil(size.height() * ratio))));
  image.setDevicePixelRatio(ratio);
  {
    DisplayList list;
    piece.draw(list, size.width(), drawnHeight);
    QPainter painter(&image);
    replay(list, painter);
  }
  ++picturesDrawn_;
  pictures.store(key, image);
  return image;
}

void SpecimenLineWidget::paintEvent(QPaintEvent* event) {
  if (stillMeasuring()) return;
  const QRect area = contentsRect();
  if (area.isEmpty()) return;
  if (!wraps_ || lineStarts(area.width()).size() == 1) {
    QPainter painter(this);
    painter.drawImage(area.topLeft(), picture(0, area.size(), line_, area.height()));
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
    // Each line's picture reaches down to the next line, as its drawing may.
    painter.drawImage(QPoint(area.left(), area.top() + static_cast<int>(i) * pitch),
                      picture(i + 1, QSize(area.width(), pitch), piece, height));
  }
}

}  // namespace kadrill

#include "moc_text_view_widgets.cpp"
