// A window "Kadrill Lab" that shows only the font settings sheet, for screenshots under a virtual
// display (scripts/screenshot.sh with KADRILL_LAB set to this program): a font with the drawn
// starter alphabet in a library in a temporary folder. The first argument, or else the
// environment's KADRILL_SETTINGS_MODE, "embedded" shows the settings tab's form instead of the
// sheet; "custom" shows the sheet scrolled to the custom block with glyph corners on; "sections"
// shows the embedded form scrolled to the colour, tilt and gaps sections of a font with a
// palette, an italic tilt and seam gaps, the columns group open; "gaps" the same scrolled to the
// gaps section.

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <memory>
#include <string>

#include "../../support/screen_host.h"
#include "library/font_store.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "screens/font_settings/gaps_section.h"
#include "screens/font_settings/palette_section.h"
#include "ui/form_kit.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  ScreenHost host(argc, argv);
  if (!host.valid()) return 1;
  FontStore& store = host.library.store;
  PixelFontDocument font = host.library.starterFont();
  const std::string mode = argc > 1 ? argv[1] : qEnvironmentVariable("KADRILL_SETTINGS_MODE", QStringLiteral("sheet")).toStdString();
  const bool sectionsMode = mode == "sections" || mode == "gaps";
  if (mode == "custom") {
    font.pixelShape = PixelShapeKind::custom;
    font.silhouetteRadius = 1.5;
  }
  if (sectionsMode) {
    font.palette = {PixelColor(0x09, 0x00, 0xFF), PixelColor(0xFF, 0x3B, 0x30), PixelColor(0xFF, 0xCC, 0x00, 0x80)};
    font.rampRowShifts(0.25);
    font.setUniformGaps(0.25);
  }
  store.update(font);
  FontSettingsSheet sheet(store.binding(font.id), mode == "embedded" || sectionsMode, [] { QApplication::quit(); });
  if (mode == "embedded") sheet.resize(468, 800);
  if (sectionsMode) sheet.resize(468, 980);
  ScreenHost::show(sheet);
  if (mode == "custom") {
    QTimer::singleShot(200, &sheet, [&sheet] {
      QWidget* block = sheet.control(QStringLiteral("customBlock"));
      if (auto* scroll = sheet.findChild<QScrollArea*>(); scroll && block) scroll->ensureWidgetVisible(block, 0, 40);
    });
  }
  if (sectionsMode) {
    QTimer::singleShot(200, &sheet, [&sheet, mode] {
      auto* gaps = sheet.findChild<GapsSectionView*>();
      if (gaps) gaps->group(font_settings::GapAxis::columns)->setExpanded(true);
      QWidget* content = mode == "gaps" ? static_cast<QWidget*>(gaps) : sheet.findChild<PaletteSectionView*>();
      // The content sits in its section's box, the section in the form.
      if (auto* scroll = sheet.findChild<QScrollArea*>(); scroll && content) {
        scroll->verticalScrollBar()->setValue(content->parentWidget()->parentWidget()->y() - 8);
      }
    });
  }
  return host.run();
}
