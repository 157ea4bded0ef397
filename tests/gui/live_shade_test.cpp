// Colours that follow a switch between light and dark while the app runs: a label keeps the
// studio shade of the palette in force, worked out from its parent's palette, not its own; so do
// backgrounds, style sheets and the tinted pixels of symbols, in the helpers and in a banner.

#include "ui/live_shade.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/library/library_banner_view.h"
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

// The switch reaches every widget, and the followers run a turn later.
void switchTo(const QPalette& palette) {
  QApplication::setPalette(palette);
  QApplication::processEvents();
  QApplication::processEvents();
}

// The colour of the most opaque pixel: the ink of a tinted symbol.
QColor inkOf(const QImage& image) {
  QColor ink = Qt::transparent;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y).alpha() > ink.alpha()) ink = image.pixelColor(x, y);
  return ink;
}
QColor inkOf(const QLabel* label) { return inkOf(label->pixmap().toImage()); }
QColor inkOf(const QToolButton* button) { return inkOf(button->icon().pixmap(16, 16).toImage()); }

bool darkInk(QColor ink) { return ink.alpha() > 40 && ink.lightness() < 100; }
bool lightInk(QColor ink) { return ink.alpha() > 40 && ink.lightness() > 160; }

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

TEST(LiveShade, BackgroundsStyleSheetsAndTintedSymbolsFollowTheSwitch) {
  const QPalette light = QApplication::palette();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* panel = new QWidget(&window);
  auto* styled = new QLabel(QStringLiteral("Styled"), &window);
  auto* symbol = new QLabel(&window);
  auto* button = new QToolButton(&window);
  for (QWidget* widget : {panel, static_cast<QWidget*>(styled), static_cast<QWidget*>(symbol), static_cast<QWidget*>(button)})
    column->addWidget(widget);
  followRole(panel, QPalette::Window, shadeOf(StudioColor::panel));
  followStyleSheet(
      styled, [](const QPalette& palette) { return QStringLiteral("color: %1;").arg(studioColor(StudioColor::accent, palette).name()); });
  followSymbol(symbol, "magnifyingglass", QSize(16, 16), shadeOf(StudioForeground::primary));
  followIcon(button, "xmark.circle.fill", StudioForeground::primary);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(panel->palette().color(QPalette::Window), studioColor(StudioColor::panel, light));
  EXPECT_TRUE(styled->styleSheet().contains(studioColor(StudioColor::accent, light).name()));
  EXPECT_TRUE(darkInk(inkOf(symbol))) << inkOf(symbol).name().toStdString();
  EXPECT_TRUE(darkInk(inkOf(button))) << inkOf(button).name().toStdString();

  switchTo(darkPalette());
  EXPECT_EQ(panel->palette().color(QPalette::Window), studioColor(StudioColor::panel, darkPalette()));
  EXPECT_NE(panel->palette().color(QPalette::Window), studioColor(StudioColor::panel, light));
  EXPECT_TRUE(styled->styleSheet().contains(studioColor(StudioColor::accent, darkPalette()).name()));
  EXPECT_TRUE(lightInk(inkOf(symbol))) << inkOf(symbol).name().toStdString();
  EXPECT_TRUE(lightInk(inkOf(button))) << inkOf(button).name().toStdString();

  switchTo(light);
  EXPECT_EQ(panel->palette().color(QPalette::Window), studioColor(StudioColor::panel, light));
  EXPECT_TRUE(darkInk(inkOf(symbol)));
}

// A symbol in a part that is hidden (a note that does not apply) is drawn when the part shows, in
// the colours in force then; until then a clear picture of its size holds its room.
TEST(LiveShade, AHiddenSymbolIsDrawnWhenItShowsInTheShadeOfThen) {
  const QPalette light = QApplication::palette();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* note = new QWidget(&window);
  auto* inside = new QVBoxLayout(note);
  auto* symbol = new QLabel(note);
  inside->addWidget(symbol);
  column->addWidget(note);
  followSymbol(symbol, "magnifyingglass", QSize(16, 16), shadeOf(StudioForeground::primary));
  note->hide();
  window.show();
  QApplication::processEvents();
  const QSize room = symbol->sizeHint();
  EXPECT_EQ(symbol->pixmap().deviceIndependentSize().toSize(), QSize(16, 16));
  EXPECT_EQ(inkOf(symbol).alpha(), 0);

  switchTo(darkPalette());
  EXPECT_EQ(inkOf(symbol).alpha(), 0);
  note->show();
  EXPECT_TRUE(lightInk(inkOf(symbol))) << inkOf(symbol).name().toStdString();
  EXPECT_EQ(symbol->sizeHint(), room);

  // Shown, it follows the switch at once as before.
  switchTo(light);
  EXPECT_TRUE(darkInk(inkOf(symbol))) << inkOf(symbol).name().toStdString();
}

// A page made ahead of its opening, in a hidden holder, draws the symbols that will show with it;
// a note hidden within the page keeps waiting for its own showing.
TEST(LiveShade, APageMadeAheadDrawsTheSymbolsThatWillShowWithIt) {
  QWidget holder;
  auto* page = new QWidget(&holder);
  auto* column = new QVBoxLayout(page);
  auto* shown = new QLabel(page);
  auto* note = new QWidget(page);
  auto* inNote = new QLabel(note);
  column->addWidget(shown);
  column->addWidget(note);
  note->hide();
  followSymbol(shown, "magnifyingglass", QSize(16, 16), shadeOf(StudioForeground::primary));
  followSymbol(inNote, "magnifyingglass", QSize(16, 16), shadeOf(StudioForeground::primary));
  drawSymbolsAhead(page);
  EXPECT_FALSE(holder.isVisible());
  EXPECT_TRUE(darkInk(inkOf(shown))) << inkOf(shown).name().toStdString();
  EXPECT_EQ(inkOf(inNote).alpha(), 0);
  holder.show();
  note->show();
  EXPECT_TRUE(darkInk(inkOf(inNote))) << inkOf(inNote).name().toStdString();
}

// A style sheet holds its widget's palette, and so its children's, as it was when it was set; the
// application's palette change (sent to the application while it runs) sets the sheet again.
TEST(LiveShade, WidgetsUnderAStyleSheetTakeTheNewPalette) {
  const QPalette light = QApplication::palette();
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* bar = new QWidget(&window);
  bar->setObjectName(QStringLiteral("bar"));
  bar->setStyleSheet(QStringLiteral("QWidget#bar { background: transparent; }"));
  auto* inside = new QWidget(bar);
  auto* label = new QLabel(QStringLiteral("Shade"), &window);
  column->addWidget(bar);
  column->addWidget(label);
  followShade(label, StudioForeground::secondary);
  window.show();
  QApplication::processEvents();
  EXPECT_EQ(inside->palette().color(QPalette::Window), light.color(QPalette::Window));

  QApplication::setPalette(darkPalette());
  QEvent changed(QEvent::ApplicationPaletteChange);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &changed);
  QApplication::processEvents();
  QApplication::processEvents();
  EXPECT_EQ(inside->palette().color(QPalette::Window), darkPalette().color(QPalette::Window));
  switchTo(light);
}

// A library banner: its symbol, title, detail and dismiss control, all tinted when it was made.
TEST(LiveShade, ABannersSymbolAndTextsFollowTheSwitch) {
  const QPalette light = QApplication::palette();
  LibraryBannerModel model;
  model.icon = "icloud.slash";
  model.title = "Sync is off";
  model.detail = "Choose a sync folder in Settings.";
  model.dismissable = true;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  auto* banner = new LibraryBannerView(
      model, {}, [] {}, {}, &window);
  column->addWidget(banner);
  window.show();
  QApplication::processEvents();
  auto* icon = banner->findChild<QLabel*>(QStringLiteral("bannerIcon"));
  ASSERT_NE(icon, nullptr);
  auto* dismiss = banner->findChild<QPushButton*>();
  ASSERT_NE(dismiss, nullptr);
  const auto ink = [](const QIcon& symbol) { return inkOf(symbol.pixmap(10, 10).toImage()); };
  EXPECT_TRUE(darkInk(inkOf(icon))) << inkOf(icon).name().toStdString();
  EXPECT_TRUE(darkInk(ink(dismiss->icon())));
  EXPECT_EQ(banner->titleLabel()->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, light));

  switchTo(darkPalette());
  EXPECT_TRUE(lightInk(inkOf(icon))) << inkOf(icon).name().toStdString();
  EXPECT_TRUE(lightInk(ink(dismiss->icon())));
  EXPECT_EQ(banner->titleLabel()->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, darkPalette()));
  switchTo(light);
}

}  // namespace
}  // namespace kadrill
