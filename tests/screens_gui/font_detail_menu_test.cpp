// The Font menu over the screen's command scope: while the home screen shows, every item of the
// menu finds its command and acts on the screen; while a glyph editor is pushed over it, none does.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/menu_commands.h"
#include "font_detail_test_support.h"
#include "screens/font_detail/font_detail_view.h"

using namespace kadrill;
using test_support::FontDetailWorld;

TEST(FontDetailMenu, TheFontMenuRunsTheScreensCommandsWhileItShows) {
  // Transitions off for this test; whatever they were comes back after it, as the tests that run
  // later in this process expect.
  struct NoTransitions {
    const bool before = QApplication::isEffectEnabled(Qt::UI_General);
    NoTransitions() { QApplication::setEffectEnabled(Qt::UI_General, false); }
    ~NoTransitions() { QApplication::setEffectEnabled(Qt::UI_General, before); }
  } noTransitions;
  FontDetailWorld world;
  FontDetailView view(*world.store, world.binding(), &world.palette, world.settings);
  view.resize(1440, 900);
  view.show();
  QApplication::processEvents();

  const auto item = [&](std::string_view id) {
    for (const CommandRow& entry : fontMenuItems())
      if (entry.id == id) return lookUpMenuItem(world.palette.allCommands(), entry);
    ADD_FAILURE() << "no Font menu item " << id;
    return PaletteMenuState{};
  };
  for (const CommandRow& entry : fontMenuItems()) {
    if (entry.id.empty()) continue;
    EXPECT_TRUE(lookUpMenuItem(world.palette.allCommands(), entry).enabled) << entry.id;
  }
  item("font.history").run();
  EXPECT_EQ(view.model().inspector(), FontInspectorTab::versions);
  item("font.charactersets").run();
  EXPECT_TRUE(view.model().showsCharacterSets());
  item("font.export").run();
  EXPECT_EQ(view.model().inspector(), FontInspectorTab::export_);

  view.openGlyph("A");
  for (const CommandRow& entry : fontMenuItems()) {
    if (entry.id.empty()) continue;
    EXPECT_FALSE(lookUpMenuItem(world.palette.allCommands(), entry).enabled) << entry.id;
  }
}
