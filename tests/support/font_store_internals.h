#pragma once
// The tests' way to the library store's parts: what the store does on its own (a save once the
// edits are quiet, a look at the folder when it changes) a test asks of the part directly.

#include "library/font_saver.h"
#include "library/font_store.h"

namespace kadrill {

struct FontStoreInternals {
  static FontSaver& saver(FontStore& store) { return *store.saver_; }
};

}  // namespace kadrill
