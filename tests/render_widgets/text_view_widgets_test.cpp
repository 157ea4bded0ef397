// The thin widgets paint their view into their contents rectangle (their whole area unless they
// are given margins); the specimen line is exactly its point size high.

#include "render_widgets/text_view_widgets.h"

#include <gtest/gtest.h>

#include <QImage>

namespace kadrill {
namespace {

PixelFontDocument barFont() {
  PixelFontDocument font("Bars", 5, 7, 1);
  PixelGrid grid(5, 7);
  for (std::int64_t y = 1; y <= 5; ++y) grid.setInk(true, 2, y);
  font.setGlyph(grid, "I");
  return font;
}

// Pixels with some opacity in a grab of the widget.
int inkedPixels(QWidget& widget) {
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) count += qRed(image.pixel(x, y)) < 128 ? 1 : 0;
  }
  return count;
}

TEST(TextViewWidgets, PaintTheirViews) {
  const RenderColor black{0, 0, 0, 1};
  PixelTextPreviewWidget preview(PixelTextPreview{barFont(), "I I", 400, black, HorizontalAlignment::center});
  preview.resize(200, 80);
  const int inked = inkedPixels(preview);
  EXPECT_GT(inked, 0);
  // Painted again for a new size (the text scales to the height), and for a new text.
  preview.resize(200, 40);
  EXPECT_GT(inkedPixels(preview), 0);
  EXPECT_LT(inkedPixels(preview), inked);
  PixelTextPreviewWidget fresh(preview.preview());
  fresh.resize(200, 40);
  EXPECT_EQ(preview.grab().toImage(), fresh.grab().toImage());
  preview.setPreview(PixelTextPreview{barFont(), "", 400, black, HorizontalAlignment::center});
  EXPECT_EQ(inkedPixels(preview), 0);

  GlyphThumbnailWidget thumbnail(GlyphThumbnail{barFont().glyph("I"), barFont(), black});
  thumbnail.resize(50, 70);
  EXPECT_GT(inkedPixels(thumbnail), 0);

  SpecimenLineWidget line(SpecimenLine{barFont(), "III", 27, 400, 100, 0, SpecimenLine::Fit::size, black});
  EXPECT_EQ(line.height(), 27);
  line.resize(300, 27);
  EXPECT_GT(inkedPixels(line), 0);
}

// A preview is drawn into pixels once for what it shows: a repaint, or another state of the font
// whose shown glyphs are as they were, shows the same pixels; a change of a shown glyph draws anew.
TEST(TextViewWidgets, APreviewIsDrawnAgainOnlyWhenWhatItShowsChanges) {
  const RenderColor black{0, 0, 0, 1};
  PixelFontDocument font = barFont();
  PixelTextPreviewWidget preview(PixelTextPreview{font, "II", 400, black, HorizontalAlignment::center});
  preview.resize(200, 80);
  const int inked = inkedPixels(preview);
  ASSERT_GT(inked, 0);
  EXPECT_EQ(preview.renders(), 1);
  preview.repaint();
  EXPECT_EQ(inkedPixels(preview), inked);
  EXPECT_EQ(preview.renders(), 1);

  PixelGrid other(5, 7);
  other.setInk(true, 0, 0);
  font.setGlyph(other, "X");  // not shown
  preview.setPreview(PixelTextPreview{font, "II", 400, black, HorizontalAlignment::center});
  EXPECT_EQ(inkedPixels(preview), inked);
  EXPECT_EQ(preview.renders(), 1);

  PixelGrid wider = font.glyph("I");
  wider.setInk(true, 3, 3);
  font.setGlyph(wider, "I");
  preview.setPreview(PixelTextPreview{font, "II", 400, black, HorizontalAlignment::center});
  EXPECT_GT(inkedPixels(preview), inked);
  EXPECT_EQ(preview.renders(), 2);
}

// The ink's bounding box in a grab of the widget; empty when nothing is drawn.
QRect inkBox(QWidget& widget) {
  const QImage image = widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  QRect box;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qRed(image.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
  return box;
}

TEST(TextViewWidgets, KeepTheirDrawingInsideTheirMargins) {
  // A glyph that fills its grid: a thumbnail with no margins touches the edges, one with margins
  // keeps clear of every edge by them (a picker's tile with rounded corners gives 10).
  PixelFontDocument font("Block", 5, 7, 1);
  PixelGrid block(5, 7);
  for (std::int64_t y = 0; y < 7; ++y)
    for (std::int64_t x = 0; x < 5; ++x) block.setInk(true, x, y);
  font.setGlyph(block, "B");
  const RenderColor black{0, 0, 0, 1};

  GlyphThumbnailWidget thumbnail(GlyphThumbnail{font.glyph("B"), font, black});
  thumbnail.resize(60, 70);
  const QRect whole = inkBox(thumbnail);
  EXPECT_TRUE(whole.top() == 0 || whole.left() == 0) << "fills its area without margins";

  thumbnail.setContentsMargins(10, 10, 10, 10);
  const QRect inside = inkBox(thumbnail);
  ASSERT_FALSE(inside.isEmpty());
  EXPECT_TRUE(thumbnail.contentsRect().contains(inside));
  PixelTextPreviewWidget preview(PixelTextPreview{font, "B", 400, black, HorizontalAlignment::center});
  preview.resize(80, 76);
  preview.setContentsMargins(10, 10, 10, 10);
  const QRect previewInk = inkBox(preview);
  ASSERT_FALSE(previewInk.isEmpty());
  EXPECT_TRUE(preview.contentsRect().contains(previewInk));
  // Centred between the margins, not flush with the left one.
  EXPECT_NEAR(previewInk.center().x(), preview.contentsRect().center().x(), 4);
}

}  // namespace
}  // namespace kadrill
