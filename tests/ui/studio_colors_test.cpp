/*
 * Checks the studio colours at two levels: the raw fractions stored for each appearance, and the
 * QColor values resolved through a QPalette. The palette's window and text colours select the dark
 * or light set, and the text colour is also the base of the foreground shades.
 */
#include "ui/studio_colors.h"

#include <gtest/gtest.h>

namespace kadrill {
namespace {

// setColor without a group writes the active, inactive and disabled groups alike, so the result
// does not depend on which one is read.
QPalette paletteWith(QColor window, QColor text) {
  QPalette palette;
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  return palette;
}

TEST(StudioColorsTest, ComponentsAreTheExactFractionsInBothAppearances) {
  struct Case {
    StudioColor color;
    StudioComponents dark;
    StudioComponents light;
  };
  const Case cases[] = {
      {StudioColor::accent, {0.4588235294117647, 0.4392156862745098, 1.0}, {0.03529411764705882, 0.0, 1.0}},
      {StudioColor::background, {0.075, 0.078, 0.09}, {0.9294117647058824, 0.9294117647058824, 0.9372549019607843}},
      {StudioColor::panel, {0.095, 0.1, 0.115}, {0.9803921568627451, 0.9803921568627451, 0.9803921568627451}},
      {StudioColor::control, {0.15, 0.155, 0.175}, {0.9294117647058824, 0.9294117647058824, 0.9372549019607843}},
      {StudioColor::surface, {0.115, 0.12, 0.135}, {0.985, 0.98, 0.965}},
  };
  for (const Case& c : cases) {
    // Compared without tolerance, so a fraction rounded to fewer digits fails here.
    EXPECT_EQ(studioComponents(c.color, true), c.dark) << studioColorName(c.color);
    EXPECT_EQ(studioComponents(c.color, false), c.light) << studioColorName(c.color);
  }
}

TEST(StudioColorsTest, DarkWhenTheWindowIsDarkerThanItsText) {
  EXPECT_TRUE(isDarkPalette(paletteWith(QColor(30, 30, 30), Qt::white)));
  EXPECT_FALSE(isDarkPalette(paletteWith(QColor(239, 239, 239), Qt::black)));
  // Equal colours are not darker.
  EXPECT_FALSE(isDarkPalette(paletteWith(Qt::gray, Qt::gray)));

  const QPalette dark = paletteWith(Qt::black, Qt::white);
  const QPalette light = paletteWith(Qt::white, Qt::black);
  // The fractions times 255 give the channels: 0.4588… is 117, 0.4392… is 112 and 1.0 is 255.
  EXPECT_EQ(studioColor(StudioColor::accent, dark), QColor(117, 112, 255));
  EXPECT_EQ(studioColor(StudioColor::accent, light), QColor(9, 0, 255));
  EXPECT_EQ(studioColor(StudioColor::background, light).alpha(), 255);
}

TEST(StudioColorsTest, ForegroundShadesAreWindowTextAtFullHalfAndAQuarter) {
  const QPalette palette = paletteWith(Qt::white, QColor(10, 20, 30));
  EXPECT_EQ(studioForeground(StudioForeground::primary, palette), QColor(10, 20, 30));
  // The tolerance leaves room for 8-bit alpha: 128 / 255 is about 0.50196, within 0.002 of a half.
  EXPECT_NEAR(studioForeground(StudioForeground::secondary, palette).alphaF(), 0.5, 0.002);
  EXPECT_NEAR(studioForeground(StudioForeground::tertiary, palette).alphaF(), 0.26, 0.002);
  // rgb() reports alpha as opaque, so this compares only the colour channels.
  EXPECT_EQ(studioForeground(StudioForeground::tertiary, palette).rgb(), QColor(10, 20, 30).rgb());
}

}  // namespace
}  // namespace kadrill
