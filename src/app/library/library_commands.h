#pragma once
// The library window's palette commands: the fixed commands of the group "Library", then one
// "Open font" command per font of the library, in library order.

#include <functional>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/uuid.h"
#include "ui/palette_command.h"

namespace kadrill {

struct LibraryCommandActions {
  std::function<void()> newFont;
  std::function<void()> importProject;
  std::function<void()> loadExamples;
  std::function<void()> openTips;
  std::function<void()> showLibrary;
  std::function<void()> syncNow;
  std::function<void()> openTrouble;
  std::function<void(const Uuid&)> openFont;
};

inline const std::string libraryScopeId = "library";

// `troubleTitle`, the title of the sheet of the files the library lists rather than loads while
// it lists any, adds the command that shows that sheet, as the banner at the sidebar's foot does.
std::vector<PaletteCommand> libraryPaletteCommands(const std::vector<PixelFontDocument>& fonts, const LibraryCommandActions& actions,
                                                   const std::string& troubleTitle = {});

}  // namespace kadrill
