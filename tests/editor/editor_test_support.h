#pragma once
// A library store on a temporary folder, driven by a manual clock, with settings in memory and
// one shared tool selection and pair of clipboards: the world an editor session lives in.

#include <memory>
#include <string>

#include "../library/test_support.h"
#include "editor/editor_clipboards.h"
#include "editor/editor_tool.h"
#include "editor/glyph_editor_session.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"

namespace kadrill::test_support {

// Cells of a grid from rows of '#' and '.', top row first.
inline PixelGrid gridFromRows(std::int64_t width, std::int64_t height, const std::vector<std::string>& rows) {
  PixelGrid grid(width, height);
  for (std::size_t y = 0; y < rows.size(); ++y)
    for (std::size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') grid.setInk(true, static_cast<std::int64_t>(x), static_cast<std::int64_t>(y));
  return grid;
}

class EditorWorld {
 public:
  EditorWorld(std::int64_t width = 8, std::int64_t height = 10, std::int64_t descenders = 2) {
    store = std::make_unique<FontStore>(folder.path(), false, scheduler, settings);
    id = store->createFont("Probe", width, height, descenders).id;
    scheduler.advance(1);
  }

  PixelFontDocument font() const { return *store->fontWithID(id); }
  // Changes the font as another screen would.
  template <class Change>
  void changeOutside(Change change) {
    PixelFontDocument document = font();
    change(document);
    store->update(document);
  }
  std::unique_ptr<GlyphEditorSession> open(const std::string& character, bool italic = false) {
    auto session = std::make_unique<GlyphEditorSession>(*store, store->binding(id), character, tools, clipboards, settings, scheduler);
    session->setEditingItalic(italic);
    session->loadOnAppear();
    return session;
  }

  TemporaryFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  EditorToolSelection tools;
  EditorClipboards clipboards;
  std::unique_ptr<FontStore> store;
  Uuid id;
};

}  // namespace kadrill::test_support
