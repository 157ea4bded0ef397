#pragma once
// Widgets that show a text preview, a glyph thumbnail or a specimen line: each holds its view
// value, paints it through a display list into its whole area, and has no background of its own.

#include <QImage>
#include <QSize>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "render/text_views.h"
#include "runtime/lifetime_token.h"

namespace kadrill {

class Scheduler;

class PixelTextPreviewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PixelTextPreviewWidget(PixelTextPreview preview, QWidget* parent = nullptr);
  const PixelTextPreview& preview() const { return preview_; }
  void setPreview(PixelTextPreview preview);
  // How many times the preview has been drawn into pixels (instrumentation).
  int renders() const { return renders_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PixelTextPreview preview_;
  // The preview as last drawn, as a list and in pixels, and the size it was drawn for: a repaint
  // at that size (the page around it laid out again, scrolled, uncovered), or of a preview that
  // draws the same (another state of the font whose shown glyphs did not change), shows those
  // pixels again rather than drawing a large glyph's thousands of cells once more.
  std::optional<DisplayList> list_;
  std::optional<QImage> drawn_;
  QSize drawnSize_;
  bool previewChanged_ = false;
  int renders_ = 0;
};

class GlyphThumbnailWidget : public QWidget {
  Q_OBJECT

 public:
  explicit GlyphThumbnailWidget(GlyphThumbnail thumbnail, QWidget* parent = nullptr);
  const GlyphThumbnail& thumbnail() const { return thumbnail_; }
  void setThumbnail(GlyphThumbnail thumbnail);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GlyphThumbnail thumbnail_;
};

// Exactly `sizePt` high, as wide as its container makes it. A wrapping line instead runs a text
// that would have to shrink below half its size to fit on over as many lines as it needs, each
// at `sizePt`, a third of that apart; its height follows its width, and a paint draws only the lines it exposes, so a text of
// any length costs what is in view. A text of tens of thousands of characters is measured in the
// background on the given scheduler (without one, where first asked): until the measures come the
// line takes an estimated height and draws nothing, so the sheet opens at once; asking for its shown
// lines measures them at once. The line counts the layout asked for meanwhile are counted there
// too, so the measured height costs the main thread no pass over the text. Lines drawn once are kept as pictures, within a budget shared by
// every specimen line, so a repaint of the page scrolled or uncovered only copies them.
class SpecimenLineWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SpecimenLineWidget(SpecimenLine line, Scheduler* background = nullptr, QWidget* parent = nullptr);
  ~SpecimenLineWidget() override;
  const SpecimenLine& line() const { return line_; }
  void setLine(SpecimenLine line);
  QSize sizeHint() const override;

  bool wraps() const { return wraps_; }
  void setWraps(bool wraps);
  // The texts of the lines the widget shows at its present width, in order.
  std::vector<std::string> shownLines() const;
  // The distance from the top of one wrapped line to the top of the next.
  int linePitch() const;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  // How many pictures of its lines the widget has drawn; a repaint of a line drawn before draws
  // none.
  std::size_t picturesDrawn() const { return picturesDrawn_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fixHeight();
  // What the widget draws changed: its pictures are dropped.
  void drawingChanged();
  // The picture of one line (the whole widget's when it does not wrap) at the size, drawn the
  // first time; `drawnHeight` is the height the line is laid out in.
  QImage picture(std::size_t index, QSize size, const SpecimenLine& piece, int drawnHeight) const;
  // The widths the layout asked for while the text was being measured, shared with the measuring.
  struct AskedWidths;
  // Line counts by width, the latest first.
  using Counts = std::vector<std::pair<int, int>>;
  // Starts measuring a long wrapping text off the main thread; a short one is measured when first asked.
  void measureLongTextInBackground();
  // Counts the lines off the main thread at the widths asked for that `counts` lacks (unless
  // counting failed before), then takes the measures; `text` names the text they are for.
  void countInBackground(std::uint64_t text, std::shared_ptr<const PixelTextRenderer::CharacterWidths> widths, Counts counts,
                         bool countMissing = true);
  // Whether the present text's measures are still on their way from the background.
  bool stillMeasuring() const;
  // Measures the text where it has no measures yet.
  void measure() const;
  // Whether the measured text would fit on one line at half its size.
  bool fitsAtHalfSize(int width) const;
  // The first character of every line at the width, measuring the text the first time.
  const std::vector<std::size_t>& lineStarts(int width) const;
  int lineCount(int width) const;

  SpecimenLine line_;
  Scheduler* background_;
  bool wraps_ = false;
  mutable std::shared_ptr<const PixelTextRenderer::CharacterWidths> measured_;
  // Counts the texts given: measures that come for an earlier one are dropped.
  std::uint64_t texts_ = 0;
  // The text whose measures are on their way from the background; 0 when none are.
  mutable std::uint64_t measuring_ = 0;
  // The line starts at the widths asked for last, the latest first.
  mutable std::vector<std::pair<int, std::vector<std::size_t>>> starts_;
  // The line counts at the widths sizing asked for last, the latest first.
  mutable Counts counts_;
  // Where the layout's widths go while the text is measured in the background.
  std::shared_ptr<AskedWidths> asked_;
  // The text's characters, counted for its estimated height.
  mutable std::optional<long long> characters_;
  // Names the present drawing among the shared pictures of lines.
  std::uint64_t drawing_;
  mutable std::size_t picturesDrawn_ = 0;
  LifetimeToken<SpecimenLineWidget> lifetime_{*this};
};

}  // namespace kadrill
