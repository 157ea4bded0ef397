// A window "Kadrill Lab" that shows only the font settings sheet, for screenshots under a virtual
// display (scripts/screenshot.sh with KADRILL_LAB set to this program): a font with the drawn
// starter alphabet in a library in a temporary folder. The first argument "embedded" shows the
// settings tab's form instead of the sheet; "custom" shows the sheet with the custom block.

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "library/font_store.h"
#include "library/manual_scheduler.h"
#include "library/settings.h"
#include "model/starter_alphabet.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "ui/application_setup.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  QApplication application(argc, argv);
  setUpApplication(application);
  QTemporaryDir folder;
  if (!folder.isValid()) return 1;
  ManualScheduler scheduler;
  Settings settings(std::make_unique<MemorySettingsStorage>());
  FontStore store(folder.path().toStdString(), false, scheduler, settings);
  PixelFontDocument font = store.createFont("Pixel Grotesk", 12, 16, 3);
  StarterAlphabet::applyDrawn(font);
  const std::string mode = argc > 1 ? argv[1] : "sheet";
  if (mode == "custom") {
    font.pixelShape = PixelShapeKind::custom;
    font.silhouetteRadius = 1.5;
  }
  store.update(font);
  FontSettingsSheet sheet(store.binding(font.id), mode == "embedded", [&] { application.quit(); });
  if (mode == "embedded") sheet.resize(468, 800);
  sheet.setWindowTitle(QStringLiteral("Kadrill Lab"));
  sheet.show();
  return application.exec();
}
