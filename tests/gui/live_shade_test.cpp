// Text shades that follow a switch between light and dark while the app runs: a label keeps the
// studio shade of the palette in force, worked out from its parent's palette, not its own.

#include "ui/live_shade.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "ui/studio_colors.h"

namespace kadrill {
namespace {

QPalette darkPalette() {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, QColor(30, 30, 32));
  palette.setColor(QPalette::WindowText, Qt::white);
  palette.setColor(QPalette::ButtonText, Qt::white);
  return palette;
}

TEST(LiveShade, ALabelsShadeFollowsTheSwitchBetweenLightAndDark) {
  const QPalette light = QApplication::palette();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* secondary = new QLabel(QStringLiteral("Secondary"), &window);
  auto* accent = new QLabel(QStringLiteral("Accent"), &window);
  column->addWidget(secondary);
  column->addWidget(accent);
  followShade(secondary, StudioForeground::secondary);
  followShade(accent, [](const QPalette& palette) { return studioColor(StudioColor::accent, palette); });
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(secondary->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, light));
  EXPECT_EQ(accent->palette().color(QPalette::WindowText), studioColor(StudioColor::accent, light));

  QApplication::setPalette(darkPalette());
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(secondary->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, darkPalette()));
  EXPECT_EQ(accent->palette().color(QPalette::WindowText), studioColor(StudioColor::accent, darkPalette()));
  EXPECT_NE(accent->palette().color(QPalette::WindowText), studioColor(StudioColor::accent, light));

  // And back, without drifting: the shade is never taken of a shade.
  QApplication::setPalette(light);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(secondary->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, light));
  EXPECT_EQ(accent->palette().color(QPalette::WindowText), studioColor(StudioColor::accent, light));
}

}  // namespace
}  // namespace kadrill
