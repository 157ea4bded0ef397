// The library window's state and handlers without widgets: opening and closing fonts, creation,
// the id handler, activation refreshes, the search, the header, both banner slots and the
// library's palette commands.

#include "app/library/library_window_model.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "app/library/library_banners.h"
#include "app/library/library_filter.h"
#include "app/library/library_texts.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "runtime/manual_scheduler.h"
#include "ui/command_palette.h"

namespace kadrill {
namespace {

// Each test builds its own copy, so no state passes from one test to the next. The member order
// matters: the store is built from the root, scheduler and settings, and the model from the store.
// Members are destroyed in reverse, so the temporary folder goes last, after everything that may
// use it.
struct Library {
  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  // The folder is a path below the temporary one that nothing here creates, so the store starts
  // without fonts.
  FontStore store{std::filesystem::path(root.path().toStdString()) / "KadrillFonts", false, scheduler, settings};
  LibraryWindowModel model{store};

  // Runs what construction may have queued, with no time passing, so that a test starts from a
  // settled store.
  Library() { settle(); }
  void settle() { scheduler.advance(0); }
  // The result is a copy. Its id stays good for lookups, but later updates in the store don't
  // reach it, so tests that need the current state ask fontWithID again.
  PixelFontDocument add(const std::string& name) { return store.createFont(name, 8, 11, 2); }
};

// Turns the pointers into plain strings that can be compared with literals. The fonts they point
// to must still be alive here.
std::vector<std::string> names(const std::vector<const PixelFontDocument*>& fonts) {
  std::vector<std::string> out;
  for (const PixelFontDocument* font : fonts) out.push_back(font->name);
  return out;
}

TEST(LibraryWindowModelTest, CreatingAFontTrimsItsNameOrUsesTheDefaultOpensItAndConfirms) {
  struct Case {
    std::string typed, created;
  };
  // A name of blanks alone counts as empty. In the last case the outer blanks, tabs and line
  // breaks go, while the two spaces inside the name stay.
  for (const Case& c : {Case{"", "New pixel font"}, Case{"   ", "New pixel font"}, Case{" \n Tabular  Mono \t\n", "Tabular  Mono"}}) {
    Library library;
    // Starts from a path that isn't empty, so that the check for an empty path below shows that
    // creation cleared it.
    library.model.setPath({"glyph"});
    library.model.newFontAction();
    EXPECT_TRUE(library.model.showNewFontDialog());
    EXPECT_EQ(library.model.newFontName(), "");
    library.model.setNewFontName(c.typed);
    library.model.createFont(12, 16, 3);
    // Must be fatal: the next line indexes the first font.
    ASSERT_EQ(library.store.fonts().size(), 1U);
    const PixelFontDocument& font = library.store.fonts()[0];
    EXPECT_EQ(font.name, c.created) << c.typed;
    EXPECT_EQ(font.gridWidth, 12);
    EXPECT_EQ(font.gridHeight, 16);
    EXPECT_EQ(library.model.selection(), font.id);
    EXPECT_TRUE(library.model.path().empty());
    EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::font);
    // U+2068 and U+2069 isolate the name's text direction, so a right-to-left name can't reorder
    // the quotation marks and words around it.
    EXPECT_EQ(library.model.toast(), "\u201C\u2068" + c.created + "\u2069\u201D created");
  }
}

TEST(LibraryWindowModelTest, NewFontAlwaysOpensWithAnEmptyNameAfterACancelledSheet) {
  Library library;
  library.model.newFontAction();
  library.model.setNewFontName("Left over");
  // Closes the sheet through its flag alone, with no font created. The empty name must then come
  // from the next newFontAction.
  library.model.setShowNewFontDialog(false);
  library.model.newFontAction();
  EXPECT_EQ(library.model.newFontName(), "");
}

TEST(LibraryWindowModelTest, OpeningTilesClosingAndTheDetailColumn) {
  Library library;
  EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::emptyLibrary);
  library.model.setSearch("zzz");  // a search never forces the start screen, nor keeps it away
  EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::emptyLibrary);
  const auto a = library.add("Alpha");
  const auto b = library.add("Beta");
  // The tests call the id handler by hand after changing the store. It returns true when the ids
  // differ from those it saw last.
  library.model.fontsChanged();
  EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::gallery);  // nothing matches, still the gallery

  library.model.selectFont(a.id);
  // The path is filled again before each step that should clear it, since otherwise the earlier
  // step would already have left it empty.
  library.model.setPath({"editor", "glyph A"});
  library.model.selectFont(b.id);  // another font opens at its home
  EXPECT_EQ(library.model.selection(), b.id);
  EXPECT_TRUE(library.model.path().empty());
  library.model.setPath({"editor"});
  library.model.selectFont(b.id);  // the open font's row returns to its home
  EXPECT_TRUE(library.model.path().empty());

  library.model.setPath({"editor"});
  library.model.selectTile(a.id);  // a tile sets the selection alone
  EXPECT_EQ(library.model.selection(), a.id);
  EXPECT_EQ(library.model.path(), NavigationPath{"editor"});

  // The path still holds "editor" from the tile step, so an empty path afterwards is the work of
  // openFont. This is the difference between opening a font and selecting its tile.
  library.model.openFont(b.id);
  EXPECT_EQ(library.model.selection(), b.id);
  EXPECT_TRUE(library.model.path().empty());

  // Going back to the gallery drops the selection but keeps the search, which has been "zzz" since
  // the start of the test.
  library.model.showLibrary();
  EXPECT_FALSE(library.model.selection());
  EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::gallery);
  EXPECT_EQ(library.model.search(), "zzz");
}

TEST(LibraryWindowModelTest, TheIdHandlerClosesAVanishedFontOnlyAndEditingKeepsThePath) {
  Library library;
  const auto a = library.add("Alpha");
  const auto b = library.add("Beta");
  library.model.fontsChanged();
  library.model.selectFont(a.id);
  library.model.setPath({"editor"});

  // Edits a copy and hands it back through update. The id stays the same, and the id is what the
  // handler compares, so a new name doesn't count as a change.
  PixelFontDocument edited = *library.store.fontWithID(a.id);
  edited.name = "Alpha Two";
  library.store.update(edited);
  EXPECT_FALSE(library.model.fontsChanged());  // same ids: the handler does not run
  EXPECT_EQ(library.model.path(), NavigationPath{"editor"});
  EXPECT_EQ(library.model.selection(), a.id);

  library.store.deleteFont(b);  // another font goes: the open one stays
  EXPECT_TRUE(library.model.fontsChanged());
  EXPECT_EQ(library.model.selection(), a.id);
  EXPECT_EQ(library.model.path(), NavigationPath{"editor"});

  // Reads the font again because the local copy still carries the name from before the edit.
  library.store.deleteFont(*library.store.fontWithID(a.id));  // the open font goes, the last one
  EXPECT_TRUE(library.model.fontsChanged());
  EXPECT_FALSE(library.model.selection());
  EXPECT_TRUE(library.model.path().empty());
  EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::emptyLibrary);
}

TEST(LibraryWindowModelTest, DeletingTheOpenFontShowsTheGalleryWhileOthersRemain) {
  Library library;
  const auto a = library.add("Alpha");
  library.add("Beta");
  library.model.fontsChanged();
  library.model.selectFont(a.id);
  // From here until fontsChanged runs, the store no longer has the font the model opened. The
  // detail column must already cope with that gap, so it can't rest on a selected id alone.
  library.store.deleteFont(a);
  // Before the handler runs the gone font is never shown.
  EXPECT_EQ(library.model.detail(), LibraryWindowModel::Detail::gallery);
  library.model.fontsChanged();
  EXPECT_FALSE(library.model.selection());
}

TEST(LibraryWindowModelTest, OnlyALaterChangeToActiveStartsOneRefresh) {
  Library library;
  int refreshes = 0;
  // Counts a signal only while a refresh is running, so that a signal for its end doesn't add a
  // second count.
  QObject::connect(&library.store, &FontStore::refreshTaskChanged, [&] {
    if (library.store.isRefreshing()) ++refreshes;
  });
  using Phase = LibraryWindowModel::ScenePhase;
  library.model.scenePhaseChanged(Phase::active);  // the phase the window starts with
  // Gives a refresh that was started by mistake the chance to run and be counted before the check
  // for zero.
  library.settle();
  EXPECT_EQ(refreshes, 0);
  // Leaving the active phase first makes the next call a real change to active.
  library.model.scenePhaseChanged(Phase::inactive);
  library.model.scenePhaseChanged(Phase::active);
  library.settle();
  EXPECT_EQ(refreshes, 1);
  library.model.scenePhaseChanged(Phase::background);
  library.settle();
  EXPECT_EQ(refreshes, 1);
}

TEST(LibraryWindowModelTest, SheetsFlagsAndTheirActions) {
  Library library;
  library.model.openGuide("spacing");
  EXPECT_TRUE(library.model.showTips());
  EXPECT_EQ(library.model.learnTopic(), "spacing");
  library.model.setShowTips(false);
  // The topic "spacing" is still set from the guide opened above, so this must clear it as well as
  // show the sheet.
  library.model.openTips();  // "Learn" opens the guide at its start
  EXPECT_FALSE(library.model.learnTopic());
  library.model.importAction();
  EXPECT_TRUE(library.model.showProjectImporter());
  library.model.openTroubleSheet();
  EXPECT_TRUE(library.model.showTrouble());
  const auto recovered = library.add("Salvaged");
  // One call both closes the trouble sheet and opens the recovered font.
  library.model.fontRecovered(recovered);
  EXPECT_FALSE(library.model.showTrouble());
  EXPECT_EQ(library.model.selection(), recovered.id);
  const auto example = library.add("Example");
  library.model.setPath({"x"});
  library.model.examplePicked(example);
  EXPECT_EQ(library.model.toast(), "\u201C\u2068Example\u2069\u201D added");
  EXPECT_EQ(library.model.selection(), example.id);
  EXPECT_TRUE(library.model.path().empty());
}

TEST(LibraryFilterTest, TrimsSpacesAndTabsFoldsCaseKeepsAccentsAndOrder) {
  std::vector<PixelFontDocument> fonts;
  // The filter returns pointers into this vector, so it is filled once and not changed while
  // results are in use.
  for (const char* name : {"Tabular", "LAB", "Grotesk", "Émile", "emile", "Straße"}) fonts.emplace_back(name, 8, 11, 2);
  struct Case {
    std::string search;
    std::vector<std::string> shown;
  };
  const std::vector<std::string> all{"Tabular", "LAB", "Grotesk", "Émile", "emile", "Straße"};
  // "ab" is found inside "Tabular" and "LAB" whatever the case, and the results keep the order of
  // the input. The no-break space U+00A0 is trimmed like a plain one. "STRASSE" finds "Straße"
  // because folding turns ß into ss, which lowercasing alone would not do. A search that is blank
  // after trimming shows every font.
  for (const Case& c : {
           Case{"  ab  ", {"Tabular", "LAB"}}, Case{"\tAB\u00A0", {"Tabular", "LAB"}}, Case{"   ", all}, Case{"", all},
           Case{"ÉM", {"Émile"}},                               // accents kept: "ém" finds only the accented name
           Case{"Em", {"emile"}}, Case{"STRASSE", {"Straße"}},  // full case folding
           Case{"ab\n", {}},                                    // a line break is not trimmed
       }) {
    EXPECT_EQ(names(filteredFonts(fonts, c.search)), c.shown) << c.search;
  }
  // Only the ends are trimmed: the space between the letters stays, and the em space U+2003 at the
  // end goes.
  EXPECT_EQ(trimmedSearch(" \t a b \u2003"), "a b");
}

TEST(LibraryTextsTest, HeaderCountsEveryFontAndMarksLocal) {
  // Sync being off is what adds the LOCAL mark; the loop below checks that the other states leave
  // it out.
  EXPECT_EQ(libraryHeaderTitle(12, CloudSyncStatus::off), "PROJECTS (12) · LOCAL");
  EXPECT_EQ(libraryHeaderTitle(0, CloudSyncStatus::available), "PROJECTS (0)");
  for (auto status : {CloudSyncStatus::checking, CloudSyncStatus::unavailable, CloudSyncStatus::available})
    EXPECT_EQ(libraryHeaderTitle(5, status), "PROJECTS (5)");
  Library library;
  // The search "ab" matches "Ab" and "Lab", so the filter yields 2 fonts while the header still
  // counts all 5.
  for (const char* name : {"One", "Two", "Three", "Ab", "Lab"}) library.add(name);
  library.model.setSearch("ab");
  EXPECT_EQ(library.model.filteredFonts().size(), 2U);
  EXPECT_EQ(libraryHeaderTitle(library.store.fonts().size(), CloudSyncStatus::available), "PROJECTS (5)");
}

TEST(LibraryTextsTest, RowAndTileTexts) {
  PixelFontDocument font("Sixteen", 16, 12, 2);
  EXPECT_EQ(sidebarRowDetails(font), "0 glyphs · 16×12");
  EXPECT_EQ(galleryTileGridSize(font), "16×12");
  EXPECT_EQ(galleryTileFacts(font), "0 GLYPHS · PROPORTIONAL");
  // The last word of the tile text follows this flag alone; the glyph count before it stays the
  // same.
  font.monospaced = true;
  EXPECT_EQ(galleryTileFacts(font), "0 GLYPHS · MONO");
}

// Values out of range are clamped rather than refused: width to 3 through 24, height to at least
// 4, and descenders to at most the height less 2.
TEST(LibraryTextsTest, NewFontGridKeepsItsRangesAndLowersDescendersWithTheHeight) {
  NewFontGrid grid;
  EXPECT_EQ(std::tuple(grid.width(), grid.height(), grid.descenders()), std::tuple(8, 11, 2));
  grid.setWidth(2);
  EXPECT_EQ(grid.width(), 3);
  grid.setWidth(30);
  EXPECT_EQ(grid.width(), 24);
  grid.setHeight(1);
  EXPECT_EQ(grid.height(), 4);
  // The height is 4 at this point, so 9 is cut to 4 - 2 = 2. With height 11 the limit is 9, and
  // the same call below goes through whole.
  grid.setDescenders(9);
  EXPECT_EQ(grid.descenders(), 2);
  grid.setHeight(11);
  grid.setDescenders(9);
  EXPECT_EQ(grid.descenders(), 9);
  // Lowers the limit to 5 - 2 = 3 and takes the stored 9 down with it. The 9 is not remembered,
  // which is why raising the height afterwards leaves 3.
  grid.setHeight(5);
  EXPECT_EQ(grid.descenders(), 3);
  grid.setHeight(20);  // raising the height keeps the descenders
  EXPECT_EQ(grid.descenders(), 3);
}

TEST(LibraryTextsTest, GridPreviewGeometry) {
  // The cell is the smaller of width / columns and height / rows. Here 378 / 8 = 47.25 and 150 /
  // 11 = 13.64, so the height decides: the grid fills it, top is 0, and the spare width is split
  // evenly left and right. The baseline lies 11 - 2 = 9 cells down.
  auto g = GridPreviewGeometry::compute(8, 11, 2, 378, 150);
  EXPECT_DOUBLE_EQ(g.cell, 150.0 / 11);
  EXPECT_NEAR(g.gridWidth, 109.09, 0.01);
  EXPECT_NEAR(g.left, (378 - g.gridWidth) / 2, 1e-9);
  EXPECT_DOUBLE_EQ(g.top, 0);
  EXPECT_DOUBLE_EQ(g.baseline, 9 * g.cell);
  // Now the width decides: 378 / 24 = 15.75 against 150 / 4 = 37.5. The grid is 4 * 15.75 = 63
  // high, which leaves (150 - 63) / 2 = 43.5 above it.
  g = GridPreviewGeometry::compute(24, 4, 1, 378, 150);
  EXPECT_DOUBLE_EQ(g.cell, 15.75);
  EXPECT_DOUBLE_EQ(g.gridWidth, 378);
  EXPECT_DOUBLE_EQ(g.gridHeight, 63);
  EXPECT_DOUBLE_EQ(g.top, 43.5);
  EXPECT_DOUBLE_EQ(g.left, 0);
  // Without descender rows the baseline falls on the bottom edge of the grid.
  g = GridPreviewGeometry::compute(8, 11, 0, 378, 150);
  EXPECT_DOUBLE_EQ(g.baseline, g.top + g.gridHeight);
  EXPECT_EQ(gridPreviewCaption(0), "Letters stand on the red line. No room below it for g, j, p and y.");
  EXPECT_EQ(gridPreviewCaption(2), "Letters stand on the red line. The shaded rows below are for g, j, p and y.");
  EXPECT_EQ(gridPreviewLabel(8, 11, 1), "Grid of 8 by 11 cells, 1 rows below the baseline");
}

TEST(LibraryTextsTest, GalleryColumnsFitAtLeastThreeHundredWithEighteenBetween) {
  struct Case {
    double width;
    int columns;
  };
  // With n columns the width must hold 300n + 18(n - 1), so the steps lie at 618, 936 and 1254. At
  // 617 a second column would be one unit short.
  for (const Case& c : {Case{100, 1}, Case{299, 1}, Case{617, 1}, Case{618, 2}, Case{935, 2}, Case{936, 3}, Case{1254, 4}}) {
    EXPECT_EQ(GalleryColumns::count(c.width), c.columns) << c.width;
    // Below 300 there is still one column, narrower than the minimum, so the bound is checked only
    // from 300 up.
    if (c.width >= 300) {
      EXPECT_GE(GalleryColumns::columnWidth(c.width), 300) << c.width;
    }
  }
}

// ---- banners

SaveFailure saveFailure(std::string name, std::string message) { return {std::move(name), std::move(message)}; }

// Every cause for a banner is set at the start and then removed from the top of the ranking down:
// failed saves, sync that isn't working, unreadable files, failed uploads. Each step so shows
// which cause wins over those that remain. The ids are random, so a text picked by id order would
// change between runs.
TEST(LibraryBannersTest, StatusSlotPrecedenceAndTexts) {
  const Uuid a = Uuid::random(), b = Uuid::random();
  LibraryStatusFacts facts;
  facts.status = CloudSyncStatus::unavailable;
  facts.diagnostic = "The sync folder is not responding.";
  facts.unreadableFiles = 3;
  facts.pushFailures[a] = {"Zeta", "No connection."};
  facts.saveFailures[a] = saveFailure("Zeta", "b: the disk is full.");
  facts.saveFailures[b] = saveFailure("Alpha", "a: permission denied.");

  auto banner = statusBanner(facts);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->title, "2 fonts could not be saved");
  EXPECT_EQ(banner->detail, "a: permission denied.");
  EXPECT_EQ(banner->tint, BannerTint::red);
  EXPECT_TRUE(banner->strong);
  // With one failure left the title gives the font's name instead of a count.
  facts.saveFailures.erase(b);
  EXPECT_EQ(statusBanner(facts)->title, "Not saved: \u2068Zeta\u2069");

  facts.saveFailures.clear();
  banner = statusBanner(facts);
  EXPECT_EQ(banner->title, "Sync isn't working — your fonts are safe on this computer");
  EXPECT_EQ(banner->detail, "The sync folder is not responding.");
  EXPECT_FALSE(banner->actionTitle);

  facts.status = CloudSyncStatus::available;
  banner = statusBanner(facts);
  EXPECT_EQ(banner->title, "3 files could not be read");
  EXPECT_EQ(banner->detail, "Nothing was deleted. Click to see what can be recovered.");
  EXPECT_TRUE(banner->opensTrouble);
  facts.unreadableFiles = 1;
  EXPECT_EQ(statusBanner(facts)->title, "1 file could not be read");
  // Copies of fonts read fine: they are not counted as files that could not be read.
  facts.unreadableFiles = 3;
  // The copies are part of the file count, so the title subtracts them: 3 - 1 = 2.
  facts.copiesOfFonts = 1;
  EXPECT_EQ(statusBanner(facts)->title, "2 files could not be read");
  for (const auto& [copies, title] :
       std::vector<std::pair<std::size_t, std::string>>{{1, "1 copy of a font is not loaded"}, {2, "2 copies of fonts are not loaded"}}) {
    // Equal counts mean that nothing is left but copies, for example 2 - 2 = 0 unreadable files,
    // and the banner changes to the text about copies.
    facts.unreadableFiles = facts.copiesOfFonts = copies;
    banner = statusBanner(facts);
    EXPECT_EQ(banner->title, title);
    EXPECT_EQ(banner->detail, "Nothing was deleted. Click to see them.");
    EXPECT_TRUE(banner->opensTrouble);
  }
  // The copies go back to zero before the file count does, so that they never exceed the total
  // they are part of.
  facts.copiesOfFonts = 0;

  facts.unreadableFiles = 0;
  banner = statusBanner(facts);
  EXPECT_EQ(banner->title, "Not uploaded yet: \u2068Zeta\u2069");
  EXPECT_EQ(banner->actionTitle, "Sync now");
  EXPECT_FALSE(banner->actionBusy);
  // A running check keeps the banner and only turns its action into a busy one.
  facts.status = CloudSyncStatus::checking;
  banner = statusBanner(facts);
  EXPECT_EQ(banner->actionTitle, "Syncing …");
  EXPECT_TRUE(banner->actionBusy);
  // The detail follows the order of the messages, not of the names: "No connection." comes before
  // "Quota.", although "Alpha" comes before "Zeta".
  facts.pushFailures[b] = {"Alpha", "Quota."};
  EXPECT_EQ(statusBanner(facts)->title, "2 fonts not uploaded yet");
  EXPECT_EQ(statusBanner(facts)->detail, "No connection.");

  // The status is still checking and the diagnostic text is still set, but neither fills the slot
  // by itself.
  facts.pushFailures.clear();
  EXPECT_FALSE(statusBanner(facts));
}

TEST(LibraryBannersTest, NamesAndMessagesSortByCodePointsAfterComposition) {
  // "É" composed (U+00C9) sorts after "Z"; written decomposed it sorts the same way.
  std::vector<PixelFontDocument> fonts{PixelFontDocument("Zeta", 8, 11, 2), PixelFontDocument("E\u0301cole", 8, 11, 2),
                                       PixelFontDocument("Alpha", 8, 11, 2)};
  LibraryActivationFacts facts;
  std::vector<const PixelFontDocument*> all;
  for (const auto& font : fonts) all.push_back(&font);
  // Compared as written, the decomposed name starts with a plain E, U+0045, and would come before
  // "Zeta". Composed for sorting it starts with U+00C9, after Z at U+005A. The output keeps the
  // name's own spelling.
  EXPECT_EQ(activeFontNames(all, facts), "Alpha, Zeta, E\u0301cole");
  // A registered family name replaces the document's name in the list, and the fonts without one
  // keep theirs.
  facts.familyNames[fonts[2].id] = "Registered Family";
  EXPECT_EQ(activeFontNames(all, facts), "Registered Family, Zeta, E\u0301cole");
}

TEST(LibraryBannersTest, ActivationSlot) {
  std::vector<PixelFontDocument> fonts{PixelFontDocument("Alpha", 8, 11, 2), PixelFontDocument("Beta", 8, 11, 2)};
  LibraryActivationFacts facts;
  EXPECT_FALSE(activationBanner(facts, fonts));
  // Two ids are active but only one belongs to a font in the list, so the banner uses the wording
  // for a single font and names it.
  facts.active = {fonts[0].id, Uuid::random()};  // a deleted font is not counted
  auto banner = activationBanner(facts, fonts);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->title, "Active system-wide: \u2068Alpha\u2069");
  EXPECT_FALSE(banner->detail);
  facts.familyNames[fonts[0].id] = "Alpha Test";
  EXPECT_EQ(activationBanner(facts, fonts)->title, "Active system-wide: \u2068Alpha Test\u2069");
  facts.lastRefreshed = Date{1700000000};
  // Builds the expected text with the same helper, so the check doesn't depend on how the time is
  // written out. The next line only asks that it contain a colon.
  EXPECT_EQ(activationBanner(facts, fonts)->detail, "Updated " + mediumTimeText(Date{1700000000}));
  EXPECT_NE(mediumTimeText(Date{1700000000}).find(':'), std::string::npos);
  // Three ids are in the set now, and the two that match fonts make the count.
  facts.active.insert(fonts[1].id);
  EXPECT_EQ(activationBanner(facts, fonts)->title, "2 fonts active system-wide");
  facts.lastError = "The font could not be registered.";
  banner = activationBanner(facts, fonts);  // the error hides the active fonts
  EXPECT_EQ(banner->title, "A font could not be registered with the system");
  EXPECT_EQ(banner->detail, "The font could not be registered.");
  EXPECT_TRUE(banner->dismissable);
  EXPECT_EQ(banner->tint, BannerTint::red);
}

// ---- commands

TEST(LibraryCommandsTest, SixFixedCommandsThenOneOpenCommandPerFontInLibraryOrder) {
  Library library;
  EXPECT_EQ(library.model.paletteCommands().size(), 6U);
  const auto a = library.add("Alpha");
  // The store puts the newest font first, so this one's open command comes before the other's.
  // With equal names only the ids tell the two apart.
  const auto b = library.add("Alpha");  // same name: two commands, two ids
  auto commands = library.model.paletteCommands();
  std::vector<std::string> ids;
  for (const auto& command : commands) ids.push_back(command.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"lib.new", "lib.import", "lib.examples", "lib.tips", "lib.gallery", "lib.sync",
                                           "lib.open." + b.id.string(), "lib.open." + a.id.string()}));
  EXPECT_EQ(commands[1].shortcut, "Ctrl+O");
  EXPECT_EQ(commands[5].shortcut, "Ctrl+Shift+R");
  EXPECT_EQ(commands[6].title, "Alpha");
  EXPECT_EQ(commands[6].group, "Open font");
  // The command ids contain the font id as text, so its letter case is part of them: no lowercase
  // letters.
  const std::string upper = b.id.string();
  EXPECT_TRUE(std::none_of(upper.begin(), upper.end(), [](char c) { return c >= 'a' && c <= 'z'; }));

  library.model.setPath({"editor"});
  // Index 7 is the older font, after six fixed commands and the newer font. Commands act on the
  // model when run, so the model must outlive the list.
  commands[7].run();
  EXPECT_EQ(library.model.selection(), a.id);
  EXPECT_TRUE(library.model.path().empty());
  commands[4].run();
  EXPECT_FALSE(library.model.selection());
  commands[0].run();
  EXPECT_TRUE(library.model.showNewFontDialog());
  commands[3].run();
  EXPECT_TRUE(library.model.showTips());
}

TEST(LibraryCommandsTest, ThePaletteFindsSyncByKeywordsAndEveryOpenCommandByGoTo) {
  Library library;
  library.add("Alpha");
  library.add("Beta");
  CommandPalette palette;
  palette.registerScope("library", Uuid::random(), library.model.paletteCommands());
  // Collects titles in the order of the results. The queries below don't occur in the titles they
  // must find, so the palette has to match other text of a command too.
  auto titlesFor = [&](const std::string& query) {
    std::vector<std::string> titles;
    for (const auto& command : palette.results(query)) titles.push_back(command.title);
    return titles;
  };
  for (const char* query : {"icloud", "pull"}) {
    auto titles = titlesFor(query);
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Sync with the sync folder now"), titles.end()) << query;
  }
  auto goTo = titlesFor("go to");
  // Adds up both names, so the order in which the palette ranks them doesn't matter.
  EXPECT_EQ(std::count(goTo.begin(), goTo.end(), "Alpha") + std::count(goTo.begin(), goTo.end(), "Beta"), 2);
}

TEST(LibraryCommandsTest, ARenamedFontKeepsItsOldTitleUntilTheIdsChange) {
  Library library;
  const auto a = library.add("Alpha");
  EXPECT_TRUE(library.model.fontsChanged());
  auto built = library.model.paletteCommands();
  PixelFontDocument renamed = *library.store.fontWithID(a.id);
  renamed.name = "Omega";
  library.store.update(renamed);
  // The false result tells the caller that its command list may stay as it is.
  EXPECT_FALSE(library.model.fontsChanged());  // nothing rebuilds the list
  EXPECT_EQ(built[6].title, "Alpha");
  library.add("Beta");
  EXPECT_TRUE(library.model.fontsChanged());  // the ids changed: rebuilt with the new name
  auto rebuilt = library.model.paletteCommands();
  // Six fixed commands come first, then the newer "Beta" at index 6, which puts the renamed font
  // at 7.
  EXPECT_EQ(rebuilt[7].title, "Omega");
}

}  // namespace
}  // namespace kadrill
