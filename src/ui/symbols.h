#pragma once
// The symbol images the screens name (by their names in the design: "checkmark.circle.fill",
// "square.and.arrow.up", …), mapped once, here, to an icon of the Adwaita icon theme or to a
// small icon drawn by our own code. Either way the icon is recoloured to the colour the screen
// asks for, the way the design tints its symbols.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QSize>
#include <optional>
#include <span>
#include <string_view>

class QPainter;

namespace kadrill {

struct SymbolEntry {
  std::string_view name;
  // An icon of the Adwaita theme, or empty when `draw` makes the icon.
  std::string_view themeName;
  // Draws the icon in opaque black into the square (0, 0)–(16, 16).
  void (*draw)(QPainter& painter) = nullptr;
};

std::span<const SymbolEntry> symbolTable();
const SymbolEntry* findSymbol(std::string_view name);

// Sets the icon theme the table relies on, Adwaita, whatever the desktop says, and makes sure
// its folder is searched. Called once after the QApplication is made.
void installSymbolTheme();

// The symbol as an icon in the colour at any size (disabled: at 40 % opacity). Nothing when the
// name is not in the table.
std::optional<QIcon> symbolIcon(std::string_view name, const QColor& color);
// The symbol drawn into an image of the size (pixels). Nothing when the name is not in the table
// or its theme icon cannot be found.
std::optional<QImage> symbolImage(std::string_view name, const QColor& color, QSize size);

}  // namespace kadrill
