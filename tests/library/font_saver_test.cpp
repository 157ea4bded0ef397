// The saver alone, on a stand-in for the store's list: what it tells of its saves.

#include <gtest/gtest.h>

#include "../support/fake_font_list.h"
#include "../support/scratch_folder.h"
#include "library/document_file_coding.h"
#include "library/font_saver.h"
#include "platform/file_io.h"
#include "runtime/manual_scheduler.h"

using namespace kadrill;

namespace {

// What shows the failures is redrawn when they change: a clean save says nothing of them, a
// failure says it once however often the save fails alike, the clean save after it says it again.
TEST(FontSaverTest, SaveFailuresAreToldOnlyWhenTheyChange) {
  test_support::ScratchFolder folder("kadrill-saver");
  ManualScheduler scheduler;
  test_support::FakeFontList list;
  FontSaver saver(list, scheduler, DocumentFileCoding::shared(), folder.path(),
                  FontSaver::Neighbours{[](const PixelFontDocument&) {}, [] { return false; }});
  PixelFontDocument font("Grotesk", 8, 11, 2);
  list.list.push_back(font);
  struct Save {
    bool fails;
    int failuresTold;  // so far
  };
  for (const Save save : {Save{false, 0}, Save{false, 0}, Save{true, 1}, Save{true, 1}, Save{false, 2}}) {
    if (save.fails) FileIO::failNextWriteForTesting(FileIO::FailureStep::create);
    font.designer += "x";
    list.list[0] = font;
    saver.persist(font);
    EXPECT_EQ(list.told[StoreState::saveFailures], save.failuresTold) << font.designer;
    EXPECT_EQ(saver.saveFailures().count(font.id), save.fails ? 1U : 0U) << font.designer;
  }
  EXPECT_EQ(list.told[StoreState::saveEnded], 5);
}

}  // namespace
