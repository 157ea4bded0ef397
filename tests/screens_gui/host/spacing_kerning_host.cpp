// A window "Kadrill Lab" with the font home screen whose spacing and kerning tabs hold the two
// editors, for screenshots under a virtual display (scripts/screenshot.sh with KADRILL_LAB set
// to this program): the starter alphabet with a few bearings, pairs and a group; the tab named
// by the first argument or by KADRILL_HOST_TAB ("spacing" by default, or "kerning") open.

#include <cstdlib>
#include <memory>

#include "../../support/screen_host.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/spacing/spacing_editor_view.h"
#include "ui/command_palette.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  ScreenHost host(argc, argv);
  if (!host.valid()) return 1;
  FontStore& store = host.library.store;
  Settings& settings = host.library.settings;
  PixelFontDocument font = host.library.starterFont();
  font.leftBearingQuarters["n"] = 2;
  font.rightBearingQuarters["n"] = -1;
  font.kerningQuarters["AV"] = -4;
  font.kerningGroups.push_back({.id = Uuid::random(), .name = "round", .members = "OQCG", .side = KerningSide::both});
  font.kerningClassPairs.push_back({"@round", "n", 2});
  store.update(font);
  CommandPalette palette;
  FontDetailView view(store, store.binding(font.id), &palette, settings, [] {});
  view.setInspectorPageFactory(FontInspectorTab::spacing, [&settings](const FontDetailView::InspectorPageContext& context,
                                                                      QWidget* parent) {
    auto* editor = new SpacingEditorView(context.font, context.spacing, settings, context.openKerning, nullptr, parent);
    return FontDetailView::InspectorPage{.widget = editor, .documentChanged = [editor](const PixelFontDocument&) { editor->refresh(); }};
  });
  view.setInspectorPageFactory(FontInspectorTab::kerning, [&view](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    auto* editor = new KerningEditorView(context.font, &view.sheets(), nullptr, parent);
    return FontDetailView::InspectorPage{.widget = editor, .documentChanged = [editor](const PixelFontDocument&) { editor->refresh(); }};
  });
  view.resize(1440, 900);
  ScreenHost::show(view);
  const char* tab = argc > 1 ? argv[1] : std::getenv("KADRILL_HOST_TAB");
  view.model().selectInspector(fontInspectorTabNamed(tab ? tab : "spacing"));
  return host.run();
}
