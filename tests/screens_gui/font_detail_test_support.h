#pragma once
// A library store in a temporary folder with one font, a command palette and memory settings:
// what the font home screen needs around it in the widget tests and the benchmark.

#include <QApplication>
#include <memory>
#include <string>

#include "../library/test_support.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "ui/command_palette.h"

namespace kadrill::test_support {

struct FontDetailWorld {
  TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  CommandPalette palette;
  Uuid id;

  explicit FontDetailWorld(const std::string& name = "Test Sans") {
    store = std::make_unique<FontStore>(folder.path(), false, scheduler, settings);
    id = store->createFont(name, 8, 11, 2).id;
  }
  FontBinding binding() { return store->binding(id); }
  PixelFontDocument font() { return *store->fontWithID(id); }
  // Changes the font through the store, as an editor would.
  template <class Change>
  void edit(Change change) {
    PixelFontDocument font = this->font();
    change(font);
    store->update(font);
  }
  static PixelGrid inked(const PixelFontDocument& font, std::int64_t x = 2, std::int64_t y = 3) {
    PixelGrid grid(font.gridWidth, font.gridHeight);
    for (std::int64_t row = y; row < font.gridHeight - 2; ++row) grid.setInk(true, x, row);
    grid.setInk(true, x + 1, y);
    grid.setInk(true, x + 2, y + 1);
    return grid;
  }
  // Gives every character of the text a drawn glyph.
  void draw(const std::string& characters) {
    edit([&](PixelFontDocument& font) {
      for (const std::string& character : Unicode::graphemes(characters)) font.glyphs[character] = inked(font);
    });
  }
  const CommandPalette::Scope* fontScope() const {
    for (const CommandPalette::Scope& scope : palette.scopes())
      if (scope.id == "font") return &scope;
    return nullptr;
  }
  // The first registered command with the id, as the menus look it up.
  std::optional<PaletteCommand> command(const std::string& id) const {
    for (const PaletteCommand& command : palette.allCommands())
      if (command.id == id) return command;
    return std::nullopt;
  }
};

}  // namespace kadrill::test_support
