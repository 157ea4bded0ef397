// A window "Kadrill Lab" that shows the character sets sheet or the automation screen, for
// screenshots under a virtual display (scripts/screenshot.sh with KADRILL_LAB set to this
// program): a font with the drawn starter alphabet in a library in a temporary folder. The first
// argument, or else the environment's KADRILL_HOST_MODE: "sets" (the default) shows the
// character sets sheet with Greek on; "automation" the automation sheet after "Derive accented
// letters"; "tab" the automation tab's form.

#include <QApplication>
#include <QPushButton>
#include <memory>
#include <string>

#include "../../support/screen_host.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "screens/automation/automation_sheet.h"
#include "screens/character_sets/character_sets_sheet.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  ScreenHost host(argc, argv);
  if (!host.valid()) return 1;
  FontStore& store = host.library.store;
  PixelFontDocument font = host.library.starterFont();
  font.enabledCharacterSets.insert("greek");
  store.update(font);
  const std::string mode = argc > 1 ? argv[1] : qEnvironmentVariable("KADRILL_HOST_MODE", QStringLiteral("sets")).toStdString();
  std::unique_ptr<QWidget> window;
  if (mode == "sets") {
    window = std::make_unique<CharacterSetsSheet>(store.binding(font.id), [] { QApplication::quit(); });
  } else {
    auto sheet = std::make_unique<AutomationSheet>(store.binding(font.id), mode == "tab", [] { QApplication::quit(); });
    if (mode == "tab") sheet->resize(468, 800);
    sheet->deriveAccentsButton()->click();
    window = std::move(sheet);
  }
  ScreenHost::show(*window);
  return host.run();
}
