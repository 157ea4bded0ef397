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

// Commands alike but for one text, their key: "Glyph A", "Glyph B" … one per drawn glyph of a font,
// tens of thousands on a large one. The palette searches their texts without making them and
// makes a member only when something reads it: a result in view, a look-up of its id.
struct PaletteCommandFamily {
  std::string idPrefix;     // a member's id is this and its key; a look-up of another id makes none
  std::string titlePrefix;  // a member's title is this and its key
  std::string group;
  std::string symbol;
  std::vector<std::string> keywords;  // each member's keywords: its key, then these
  // The members' keys in order. Called at most once, the first time something reads the family,
  // with whatever it captured when the scope was registered.
  std::function<std::vector<std::string>()> keys;
  std::function<void(const std::string& key)> run;

  explicit operator bool() const { return static_cast<bool>(keys); }
  PaletteCommand member(const std::string& key) const {
    std::vector<std::string> all{key};
    all.insert(all.end(), keywords.begin(), keywords.end());
    return {idPrefix + key, titlePrefix + key, group, symbol, std::nullopt, std::move(all), [run = run, key] {
              if (run) run(key);
            }};
  }
};

// What a screen registers as its scope: its commands, then the members of its family after them.
// A plain list converts to it (no family).
struct PaletteCommandList {
  std::vector<PaletteCommand> commands;
  PaletteCommandFamily family;

  PaletteCommandList(std::vector<PaletteCommand> commands = {}, PaletteCommandFamily family = {})
      : commands(std::move(commands)), family(std::move(family)) {}
};

}  // namespace kadrill
