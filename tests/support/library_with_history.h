#pragma once
// A font library in a temporary folder with its version history beside it, on a scheduler the
// test moves by hand and settings in memory: what the tests of a project file's way into a real
// library stand on. A failed write a test planned and never reached does not outlive it.

#include <gtest/gtest.h>

#include <memory>

#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"
#include "scratch_folder.h"

namespace kadrill::test_support {

class LibraryWithHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store = std::make_unique<FontStore>(folder.path() / "KadrillFonts", false, scheduler, settings);
    history = std::make_unique<FontVersionStore>(folder.path() / "Versions", 60, scheduler);
    store->setHistory(history.get());
  }
  void TearDown() override { FileIO::failNextWriteForTesting(FileIO::FailureStep::none); }

  ScratchFolder folder;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::unique_ptr<FontStore> store;
  std::unique_ptr<FontVersionStore> history;
};

}  // namespace kadrill::test_support
