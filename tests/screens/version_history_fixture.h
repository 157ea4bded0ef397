#pragma once
// A font library and a version history on a temporary folder, a hand-moved scheduler and a clock
// the test sets: what the version history tests (model and widgets) work on.

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "../support/scratch_folder.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "model/pixel_font_document.h"
#include "platform/date.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"

namespace kadrill::test_support {

struct VersionHistoryWorld {
  // 2026-12-13T02:15:00Z.
  static constexpr double start = 1'797'128'100;

  VersionHistoryWorld() : clock([this] { return Date{now}; }) {
    store = std::make_unique<FontStore>(folder / "fonts", false, scheduler, settings);
    history = std::make_unique<FontVersionStore>(folder / "versions", FontVersionStore::defaultQuietPeriod, scheduler);
    store->setHistory(history.get());
    PixelFontDocument made = store->createFont("Probe", 8, 11, 2);
    fontID = made.id;
  }
  ~VersionHistoryWorld() {
    FileIO::failNextWriteForTesting(FileIO::FailureStep::none);
    history.reset();
    store.reset();
  }
  VersionHistoryWorld(const VersionHistoryWorld&) = delete;
  VersionHistoryWorld& operator=(const VersionHistoryWorld&) = delete;

  PixelFontDocument font() const { return *store->fontWithID(fontID); }
  FontBinding binding() { return store->binding(fontID); }

  // Draws one cell of a glyph through the library, a minute later, as an edit would; an
  // automatic version of the state before may be written in the background.
  void draw(const std::string& key, std::int64_t x, std::int64_t y) {
    now += 60;
    PixelFontDocument edited = font();
    PixelGrid grid = edited.glyph(key);
    grid.setInk(true, x, y);
    edited.setGlyph(grid, key);
    store->update(edited);
    finishBackgroundWrites();
  }
  void finishBackgroundWrites() {
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  }

  ScratchFolder scratch{"kadrill-versions"};
  std::filesystem::path folder = scratch.path();
  double now = start;
  ScopedClock clock;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
  Uuid fontID;
};

}  // namespace kadrill::test_support
