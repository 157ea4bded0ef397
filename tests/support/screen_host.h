#pragma once
// What the screenshot hosts stand on: a library in a temporary folder, with its settings in
// memory and a scheduler that runs nothing by itself.

#include <QTemporaryDir>
#include <memory>

#include "library/font_store.h"
#include "library/settings.h"
#include "model/starter_alphabet.h"
#include "runtime/manual_scheduler.h"

namespace kadrill {

struct HostLibrary {
  QTemporaryDir folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  FontStore store{folder.path().toStdString(), false, scheduler, settings};

  bool valid() const { return folder.isValid(); }
  // A 12 × 16 font with the starter alphabet drawn, not stored yet.
  PixelFontDocument starterFont() {
    PixelFontDocument font = store.createFont("Pixel Grotesk", 12, 16, 3);
    StarterAlphabet::applyDrawn(font);
    return font;
  }
};

}  // namespace kadrill
