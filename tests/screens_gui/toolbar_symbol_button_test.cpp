// The font screen's tab buttons lift their symbol towards its optical centre: by a fractional
// lift in units that grow with the body text size, the symbol alone and not its title.

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <cstdlib>

#include "screens/font_detail/expanding_toolbar_title.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

// The ink's vertical centre of mass in the button's symbol column, in pixels: each pixel weighs
// as much as it differs from the background (the window's, in the corner).
double symbolInkCentre(ToolbarSymbolButton& button) {
  const QImage image = button.grab().toImage().convertToFormat(QImage::Format_ARGB32);
  const QRgb background = image.pixel(0, 0);
  double mass = 0;
  double moment = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = ToolbarSymbolButton::padding; x < ToolbarSymbolButton::padding + ToolbarSymbolButton::symbolSize; ++x) {
      const QRgb pixel = image.pixel(x, y);
      const int ink = std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background)) +
                      std::abs(qBlue(pixel) - qBlue(background)) + std::abs(qAlpha(pixel) - qAlpha(background));
      mass += ink;
      moment += ink * (y + 0.5);
    }
  }
  return mass > 0 ? moment / mass : -1;
}

struct BodySize {
  explicit BodySize(double pixels) : saved(QApplication::font()) {
    QFont font = saved;
    font.setPixelSize(static_cast<int>(pixels));
    QApplication::setFont(font);
  }
  ~BodySize() { QApplication::setFont(saved); }
  QFont saved;
};

TEST(ToolbarSymbolButtonTest, TheSymbolRisesByItsFractionalLiftAndTheTitleStays) {
  struct Case {
    const char* symbol;
    double units;
  };
  for (const double body : {13.0, 26.0}) {
    const BodySize size(body);
    const double unit = body / bodyPixelSize;
    for (const Case c : {Case{"square.and.arrow.up", 1.62}, Case{"square.and.arrow.down", 2.12}, Case{"paintpalette", 1.0}}) {
      ToolbarSymbolButton button(c.symbol, QStringLiteral("Export"));
      button.title()->setExpanded(true, true);
      button.resize(button.sizeHint());
      const double flat = symbolInkCentre(button);
      const QRect titleBefore = button.title()->geometry();
      ASSERT_GT(flat, 0) << c.symbol;
      EXPECT_EQ(button.lift(), 0);

      button.setOpticallyCentred(true);
      EXPECT_NEAR(button.lift(), c.units * unit, 1e-9) << c.symbol << " " << body;
      EXPECT_NEAR(flat - symbolInkCentre(button), c.units * unit, 0.08) << c.symbol << " " << body;
      EXPECT_EQ(button.title()->geometry(), titleBefore) << c.symbol;
    }
  }
}

}  // namespace
}  // namespace kadrill
