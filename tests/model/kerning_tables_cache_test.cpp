// The kerning tables of a document are built once per state of its kerning: copies and repeated
// draws share them, any edit of pairs, groups or class pairs gets new ones, and an edit of
// anything else does not.

#include "model/kerning_tables_cache.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace kadrill;

namespace {

PixelFontDocument kernedFont() {
  PixelFontDocument font("Kerned", 5, 7, 1);
  font.setKerning(-2, "A", "V");
  font.setKerning(3, "T", "o");
  return font;
}

TEST(KerningTablesCacheTest, EachStateOfTheKerningIsBuiltOnceAndSharedByItsCopies) {
  KerningTablesCache cache;
  const PixelFontDocument font = kernedFont();
  // The cache returns a shared pointer, and the checks below compare pointers: they prove that one
  // build is shared, not merely that the contents agree.
  const auto first = cache.tables(font);
  EXPECT_EQ(KerningGroup::lookupKerning("A", "V", *first), -2);
  PixelFontDocument copy = font;
  copy.setGlyph(PixelGrid(5, 7), "A");  // not the kerning
  copy.name = "Renamed";
  EXPECT_EQ(cache.tables(copy), first);
  EXPECT_EQ(cache.tables(font), first);
  EXPECT_EQ(cache.builds(), 1u);

  struct Edit {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*apply)(PixelFontDocument&);
    const char* left;
    const char* right;
    std::int64_t expected;
  };
  const std::vector<Edit> edits = {
      {"a pair", [](PixelFontDocument& f) { f.setKerning(5, "A", "V"); }, "A", "V", 5},
      {"a pair removed", [](PixelFontDocument& f) { f.setKerning(0, "T", "o"); }, "T", "o", 0},
      {"a group and a class pair",
       [](PixelFontDocument& f) {
         // This edit changes the public vectors directly, with no setter involved, and the cache
         // still has to notice. The side keeps its default, which must classify on the right for T
         // then e to give -4.
         KerningGroup round;
         round.name = "round";
         round.members = "oe";
         f.kerningGroups.push_back(round);
         f.kerningClassPairs.push_back(KerningClassPair{"T", "@round", -4});
       },
       "T", "e", -4},
  };
  std::size_t builds = cache.builds();
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.name);
    // Each edit starts from the unedited font, so edits do not add up.
    PixelFontDocument edited = font;
    edit.apply(edited);
    const auto tables = cache.tables(edited);
    EXPECT_NE(tables, first);
    EXPECT_EQ(KerningGroup::lookupKerning(edit.left, edit.right, *tables), edit.expected);
    // The expected count rises inside the check, to 2, 3 and 4 over the three rows. A rebuild for
    // the original font at the end of a row would upset the next row's count.
    EXPECT_EQ(cache.builds(), ++builds);
    EXPECT_EQ(cache.tables(edited), tables);  // the next draw shares them
    EXPECT_EQ(cache.builds(), builds);
    // The original keeps its own.
    EXPECT_EQ(KerningGroup::lookupKerning("A", "V", *cache.tables(font)), -2);
  }
}

TEST(KerningTablesCacheTest, AFontWithoutKerningNeedsNoTablesAndOldStatesMakeRoom) {
  KerningTablesCache cache(2);
  EXPECT_TRUE(cache.tables(PixelFontDocument("Plain", 5, 7, 1))->pairs.empty());
  EXPECT_EQ(cache.builds(), 0u);

  PixelFontDocument font = kernedFont();
  std::vector<std::shared_ptr<const KerningLookupTables>> held;
  // Each amount makes a new kerning state, so three states pass through a cache created with 2.
  for (int quarters = 1; quarters <= 3; ++quarters) {
    font.setKerning(quarters, "L", "T");
    held.push_back(cache.tables(font));
  }
  EXPECT_EQ(cache.builds(), 3u);
  // Tables handed out stay valid after their entry has gone.
  EXPECT_EQ(KerningGroup::lookupKerning("L", "T", *held.front()), 1);
  // The newest state is still held: the same pointer comes back and the count stays at 3.
  EXPECT_EQ(cache.tables(font), held.back());
  EXPECT_EQ(cache.builds(), 3u);
}

TEST(KerningTablesCacheTest, ReadersOnSeveralThreadsGetTheSameAnswers) {
  KerningTablesCache cache;
  const PixelFontDocument font = kernedFont();
  std::vector<std::thread> readers;
  // Sized before the threads start, and each thread writes only its own element, so the results
  // need no lock.
  std::vector<std::int64_t> found(8, 0);
  for (std::size_t i = 0; i < found.size(); ++i) {
    readers.emplace_back([&, i] {
      for (int round = 0; round < 200; ++round) found[i] = KerningGroup::lookupKerning("T", "o", *cache.tables(font));
    });
  }
  // Joining first makes every thread's last write visible to the checks below.
  for (std::thread& reader : readers) reader.join();
  for (std::int64_t value : found) EXPECT_EQ(value, 3);
}

}  // namespace
