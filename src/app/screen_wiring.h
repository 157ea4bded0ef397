#pragma once
// The screens made for one another. The library window's font page is the font's home screen;
// it pushes the glyph editor, whose canvas and inspector follow the editor's session, and shows
// the version history in its Versions tab. The damaged-files sheet and the project files road
// are the library window's. Each screen is built and tested alone; only here do they meet.

#include "ui/at_rest.h"

namespace kadrill {

class CommandPalette;
class EditorClipboards;
class EditorToolSelection;
class FontActivation;
class FontStore;
class FontVersionStore;
class LibraryWindow;
class ProjectTransferAlerts;
class Scheduler;
class Settings;
class SheetHost;

struct ScreenServices {
  FontStore& store;
  FontVersionStore* history;  // none: no Versions page
  EditorToolSelection& tools;
  EditorClipboards& clipboards;
  CommandPalette* palette;
  Settings& settings;
  Scheduler& scheduler;
  SheetHost& sheets;
  ProjectTransferAlerts& projects;
  FontActivation* activation = nullptr;  // none: the export tab offers no system-wide testing
};

// Everything must outlive the library window.
void connectScreens(LibraryWindow& library, const ScreenServices& services);

// Makes ahead, at rest, what the glyph editor's first showing would otherwise make after the click
// and draws alike for every font and glyph (the docks' shadows, the symbols of its buttons and
// tiles, the characters of its texts in its fonts), for a screen of the pixel ratio.
StepsAhead prepareGlyphEditorAhead(double pixelRatio);

}  // namespace kadrill
