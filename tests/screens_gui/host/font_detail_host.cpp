// A window "Kadrill Lab" that shows only the font home screen, for screenshots under a virtual
// display (scripts/screenshot.sh with KADRILL_LAB set to this program): a font with the drawn
// starter alphabet in a library in a temporary folder, and the inspector tab named by the first
// argument ("versions", "export", …; "none" for none) open, settings by default.

#include <memory>

#include "../../support/screen_host.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "screens/font_detail/font_detail_view.h"
#include "ui/command_palette.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  ScreenHost host(argc, argv);
  if (!host.valid()) return 1;
  FontStore& store = host.library.store;
  Settings& settings = host.library.settings;
  PixelFontDocument font = host.library.starterFont();
  store.update(font);
  CommandPalette palette;
  FontDetailView view(store, store.binding(font.id), &palette, settings, [] {});
  view.resize(1440, 900);
  ScreenHost::show(view);
  // The settings tab unless another (or "none") is named.
  view.model().selectInspector(fontInspectorTabNamed(argc > 1 ? argv[1] : "settings"));
  return host.run();
}
