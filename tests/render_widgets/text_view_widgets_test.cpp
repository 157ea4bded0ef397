// The thin widgets paint their view into their whole area; the specimen line is exactly its
// point size high.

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
  EXPECT_GT(inkedPixels(preview), 0);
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

}  // namespace
}  // namespace kadrill
