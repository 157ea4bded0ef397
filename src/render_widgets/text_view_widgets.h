#pragma once
// Widgets that show a text preview, a glyph thumbnail or a specimen line: each holds its view
// value, paints it through a display list into its whole area, and has no background of its own.

#include <QWidget>

#include "render/text_views.h"

namespace kadrill {

class PixelTextPreviewWidget : public QWidget {
  Q_OBJECT

 public:
  explicit PixelTextPreviewWidget(PixelTextPreview preview, QWidget* parent = nullptr);
  const PixelTextPreview& preview() const { return preview_; }
  void setPreview(PixelTextPreview preview);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  PixelTextPreview preview_;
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

// Exactly `sizePt` high, as wide as its container makes it.
class SpecimenLineWidget : public QWidget {
  Q_OBJECT

 public:
  explicit SpecimenLineWidget(SpecimenLine line, QWidget* parent = nullptr);
  const SpecimenLine& line() const { return line_; }
  void setLine(SpecimenLine line);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void fixHeight();
  SpecimenLine line_;
};

}  // namespace kadrill
