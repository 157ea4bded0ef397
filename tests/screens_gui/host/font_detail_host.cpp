// A window "Kadrill Lab" that shows only the font home screen, for screenshots under a virtual
// display (scripts/screenshot.sh with KADRILL_LAB set to this program): a font with the drawn
// starter alphabet in a library in a temporary folder, and the inspector tab named by the first
// argument ("versions", "export", …; "none" for none) open, settings by default.

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

#include "library/font_store.h"
#include "library/manual_scheduler.h"
#include "library/settings.h"
#include "model/starter_alphabet.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/application_setup.h"
#include "ui/command_palette.h"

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
  store.update(font);
  CommandPalette palette;
  FontDetailView view(store, store.binding(font.id), &palette, settings, [] {});
  view.setWindowTitle(QStringLiteral("Kadrill Lab"));
  view.resize(1440, 900);
  view.show();
  view.setWindowTitle(QStringLiteral("Kadrill Lab"));
  // The settings tab unless another (or "none") is named.
  view.model().selectInspector(fontInspectorTabNamed(argc > 1 ? argv[1] : "settings"));
  return application.exec();
}
