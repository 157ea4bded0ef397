#pragma once
// One entry of the command palette. A plain value with no Qt in it, so that the screens' plain
// session classes can build their command lists without widgets.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kadrill {

struct PaletteCommand {
  // Dotted lowercase id ("lib.sync", "font.settings"); the key of every lookup. Ids need not be
  // unique: equal ids are separate entries, and a lookup takes the first in registry order.
  std::string id;
  std::string title;   // the row's main text; searched
  std::string group;   // shown under the title; searched
  std::string symbol;  // symbol image name shown at the start of the row ("plus")
  // The shortcut as shown beside the title, written as Qt writes key sequences ("Ctrl+K"). Shown
  // only: the menu item that runs the command owns the binding.
  std::optional<std::string> shortcut;
  std::vector<std::string> keywords;  // further search texts; never shown
  // Performs the command. It captures what it needs; actions that reach a screen go through a
  // guard (palette_registration.h), so a late run after the screen is gone does nothing.
  std::function<void()> run;
};

// Commands of a scope that are made only when something reads them: a scope of one command per
// glyph holds tens of thousands on a large font, and most showings of its screen never search
// them. `make` is called at most once, with whatever it captured when the scope was registered, so
// the commands are those of that moment whenever they are made.
struct DeferredPaletteCommands {
  // Every id `make` gives starts with this, so a look-up of another id need not make them.
  std::string idPrefix;
  std::function<std::vector<PaletteCommand>()> make;

  explicit operator bool() const { return static_cast<bool>(make); }
};

// What a screen registers as its scope: the commands made now, then the deferred ones after them.
// A plain list converts to it (nothing deferred).
struct PaletteCommandList {
  std::vector<PaletteCommand> commands;
  DeferredPaletteCommands deferred;

  PaletteCommandList(std::vector<PaletteCommand> commands = {}, DeferredPaletteCommands deferred = {})
      : commands(std::move(commands)), deferred(std::move(deferred)) {}
};

}  // namespace kadrill
