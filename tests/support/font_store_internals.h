#pragma once
// The tests' way to the library store's parts: what the store does on its own (a save once the
// edits are quiet, a look at the folder when it changes, a pass) a test asks of the part directly,
// and a test stands in for the sync folder through the sync engine's hooks.

#include "library/font_loader.h"
#include "library/font_saver.h"
#include "library/font_store.h"
#include "library/sync_engine.h"

namespace kadrill {

struct FontStoreInternals {
  static FontLoader& loader(FontStore& store) { return store.loader(); }
  static FontSaver& saver(FontStore& store) { return store.saver(); }
  static SyncEngine& sync(FontStore& store) { return store.syncEngine(); }
};

}  // namespace kadrill
