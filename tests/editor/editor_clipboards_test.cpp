/*
 * Counts the signals of one clipboards object through lambdas that hold references to local
 * counters, so the expected numbers are running totals.
 */
#include "editor/editor_clipboards.h"

#include <gtest/gtest.h>

namespace kadrill {
namespace {

TEST(EditorClipboards, TheGlyphIsAnnouncedOnlyWhenItChangesAndTheAreaOnEveryStore) {
  EditorClipboards clipboards;
  int glyphSignals = 0, areaSignals = 0;
  QObject::connect(&clipboards, &EditorClipboards::glyphClipboardChanged, [&] { ++glyphSignals; });
  QObject::connect(&clipboards, &EditorClipboards::areaClipboardChanged, [&] { ++areaSignals; });

  clipboards.setGlyphClipboard(PixelGrid(8, 11));
  // An equal grid raises no second signal, so the total stays 1; emptying the clipboard afterwards
  // is a change and makes it 2.
  clipboards.setGlyphClipboard(PixelGrid(8, 11));
  EXPECT_EQ(glyphSignals, 1);
  clipboards.setGlyphClipboard(std::nullopt);
  EXPECT_EQ(glyphSignals, 2);

  clipboards.setAreaClipboard(EditorClipboards::AreaClip{PixelGrid(2, 2), 1, 1});
  clipboards.setAreaClipboard(EditorClipboards::AreaClip{PixelGrid(2, 2), 1, 1});
  EXPECT_EQ(areaSignals, 2);
}

}  // namespace
}  // namespace kadrill
