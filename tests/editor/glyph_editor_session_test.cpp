/*
 * Tests the editor session without pointer events: its working copy of one glyph, the history of
 * that copy, and what it writes to the store. Edits made through the session are committed to the
 * font, while changeOutside plays another screen writing to the same font. The tests follow both
 * directions, checking when an outside change replaces the copy and empties the history, when a
 * running gesture holds it back, and when nothing may be written. Inspector actions, italics and
 * the grid layout go through the same checks.
 */
#include "editor/glyph_editor_session.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

#include "editor/editor_commands.h"
#include "editor_test_support.h"

namespace kadrill {
namespace {

using test_support::EditorWorld;
using test_support::gridFromRows;
using Entry = GlyphEditorSession::UndoEntry;

// An "a" with ink, one shaped cell, one cut and no paths, on the 8 × 10 probe font.
PixelGrid drawnA() {
  // Other tests rely on these positions: the ink fills columns 0 to 4 and rows 3 to 7, cell 0,6
  // stands free of its neighbours to the left and right, and rows 8 and 9 are empty.
  PixelGrid grid = gridFromRows(8, 10, {"", "", "", ".####...", "....#...", ".####...", "#...#...", ".####..."});
  grid.setStyle(1, 1, 3);
  grid.cuts[PixelGrid::cellKey(2, 3)] = PixelCuts::left.rawValue;
  return grid;
}

TEST(GlyphEditorSession, LifecycleOfTheWorkingCopyAndItsHistory) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(drawnA(), "a"); });
  // Built by hand because the world's open() loads the glyph at once, and the state before loading
  // is checked first.
  GlyphEditorSession session(*world.store, world.store->binding(world.id), "a", world.tools, world.clipboards, world.settings,
                             world.scheduler);
  EXPECT_EQ(session.state().grid, PixelGrid());  // 1 × 1 before appearing
  session.loadOnAppear();
  EXPECT_EQ(session.state().grid, drawnA());
  session.setCharacter("b");
  EXPECT_EQ(session.state().grid, PixelGrid(8, 10));  // never drawn, still the font's size
  session.setCharacter("a");

  // The editor's own commit keeps the history, although the stored glyph changed.
  session.applyTransform(GlyphAction::embolden);
  // The commit reaches this session as a change of the font too. If it were taken for an outside
  // change, the entry just made would be lost.
  ASSERT_EQ(session.state().history.undoEntries.size(), 1u);
  EXPECT_EQ(world.font().glyph("a"), session.state().grid);

  // A change of another glyph leaves everything alone.
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"#"}), "z"); });
  EXPECT_EQ(session.state().history.undoEntries.size(), 1u);

  // Another glyph and the italic switch each empty it.
  session.setCharacter("b");
  EXPECT_TRUE(session.state().history.undoEntries.empty());
  session.setCharacter("a");
  session.applyTransform(GlyphAction::shiftRight);
  // Undoing leaves an entry to redo, so the italic switch below is shown to empty both lists.
  session.undo();
  ASSERT_EQ(session.state().history.redoEntries.size(), 1u);
  session.setEditingItalic(true);
  EXPECT_TRUE(session.state().history.undoEntries.empty());
  EXPECT_TRUE(session.state().history.redoEntries.empty());
  session.setEditingItalic(false);

  // Each session keeps its own hit-test model, rebuilt when the font's shape changes.
  EXPECT_EQ(session.hitTest(0.1), session.hitTest(0.1));
  // Two calls at the same scale share one build; only the resize below makes a second.
  EXPECT_EQ(session.hitTestCache().builds(), 1);

  // An outside resize from 8 × 10 to 10 × 12 replaces the working copy and empties the history.
  session.applyTransform(GlyphAction::shiftUp);
  session.setArea(CellRect{0, 0, 2, 2});
  world.changeOutside([](PixelFontDocument& font) { font.setGridSize(10, 12, 2); });
  EXPECT_EQ(session.state().grid.width, 10);
  EXPECT_EQ(session.state().grid.height, 12);
  EXPECT_EQ(session.state().grid, world.font().glyph("a"));
  EXPECT_TRUE(session.state().history.undoEntries.empty());
  // Emptying the history must not reset its limit.
  EXPECT_EQ(session.state().history.limit, 200);
  EXPECT_EQ(session.state().area, std::nullopt);
  EXPECT_EQ(session.hitTest(0.1).columns, 10);
  EXPECT_EQ(session.hitTestCache().builds(), 2);
}

TEST(GlyphEditorSession, UndoAndRedoOfTheGrid) {
  EditorWorld world;
  auto session = world.open("a");
  session->startFromLetter("a");  // an unconditional entry that changes nothing
  session->setPathDraft({{1, 1}, {4, 1}});
  // Turns the two waiting points into a path, the second entry after the one that changed nothing.
  session->perform(GlyphInspectorAction::Kind::finishPath);
  const PixelGrid withPath = session->state().grid;
  ASSERT_EQ(withPath.paths.size(), 1u);
  session->undo();
  // The first undo removes the path and the second takes back the entry without a change, so both
  // are gone.
  session->undo();
  EXPECT_EQ(world.font().glyph("a"), PixelGrid(8, 10));
  session->redo();
  // The first redo replays the entry that changed nothing, and the one with the path is still to
  // come.
  EXPECT_EQ(session->state().history.redoEntries.size(), 1u);
  session->redo();
  EXPECT_EQ(world.font().glyph("a"), withPath);
  session->redo();  // nothing left
  session->undo();
  // The undo before this leaves one entry to redo. A new edit has to drop it, because it no longer
  // follows from the drawing.
  session->applyTransform(GlyphAction::invert);
  EXPECT_TRUE(session->state().history.redoEntries.empty());
}

// What the inspector's controls run: an action of its own, or a command of the editor's table.
using InspectorRequest = std::variant<GlyphInspectorAction, EditorOperation, GlyphAction>;
// Runs a request the way its control would: the session performs its own actions, and the other
// two kinds are looked up as commands and run. The last branch needs no check, since the variant
// holds one of three types.
void request(GlyphEditorSession& session, InspectorRequest what) {
  if (const auto* action = std::get_if<GlyphInspectorAction>(&what)) {
    session.perform(*action);
  } else if (const auto* operation = std::get_if<EditorOperation>(&what)) {
    editorCommand(session, *operation).run();
  } else {
    editorTransformCommand(session, std::get<GlyphAction>(what)).run();
  }
}

TEST(GlyphEditorSession, EveryInspectorAction) {
  using Kind = GlyphInspectorAction::Kind;
  // One action on a fresh world with drawnA() as the glyph "a", so the number of entries is the
  // total, not a difference. The area is the one expected afterwards, whether kept, moved or
  // dropped.
  struct Case {
    const char* name;
    std::function<void(EditorWorld&, GlyphEditorSession&)> prepare;
    InspectorRequest action;
    std::size_t entries;  // undo entries afterwards
    bool written;         // the stored glyph changed
    std::optional<CellRect> area;
  };
  // The inner function keeps its own copy of the area, because it runs long after the outer call
  // has returned.
  const auto withArea = [](CellRect area) { return [area](EditorWorld&, GlyphEditorSession& s) { s.setArea(area); }; };
  const auto nothing = [](EditorWorld&, GlyphEditorSession&) {};
  // The areas are chosen against drawnA(): 0,5 with 3 × 2 cells holds ink, 5,0 with 3 × 3 does
  // not, and column 9 is past the right edge of the 8 columns. A duplicate of 0,6 with 2 × 2 cells
  // lands right beside it, at 2,6.
  const std::vector<Case> cases = {
      {"transform", nothing, GlyphAction::embolden, 1, true, std::nullopt},
      {"transform without change",
       [](EditorWorld& w, GlyphEditorSession&) {
         // Two cells with three empty columns on either side are already centred, so the transform
         // has nothing to change.
         w.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 10, {"", "...##..."}), "a"); });
       },
       GlyphAction::centerHorizontal, 0, false, std::nullopt},
      {"copy glyph", nothing, EditorOperation::copyGlyph, 0, false, std::nullopt},
      {"paste glyph", [](EditorWorld& w, GlyphEditorSession&) { w.clipboards.setGlyphClipboard(gridFromRows(8, 10, {"########"})); },
       EditorOperation::pasteGlyph, 1, true, std::nullopt},
      {"paste the glyph itself", [](EditorWorld& w, GlyphEditorSession&) { w.clipboards.setGlyphClipboard(drawnA()); },
       EditorOperation::pasteGlyph, 0, false, std::nullopt},
      {"remove area", withArea({0, 5, 3, 2}), Kind::removeSelection, 1, true, std::nullopt},
      {"remove empty area", withArea({5, 0, 3, 3}), Kind::removeSelection, 0, false, std::nullopt},
      {"remove selection",
       [](EditorWorld&, GlyphEditorSession& s) {
         s.setSelection(GlyphSelection::shape(ShapeRegion{0, 6, 1, 1, PixelStyle()}));
       },
       Kind::removeSelection, 1, true, std::nullopt},
      {"remove nothing", nothing, Kind::removeSelection, 0, false, std::nullopt},
      {"duplicate area", withArea({0, 6, 2, 2}), Kind::duplicateArea, 1, true, CellRect{2, 6, 2, 2}},
      {"duplicate without area", nothing, Kind::duplicateArea, 0, false, std::nullopt},
      {"flip area", withArea({0, 5, 3, 2}), Kind::flipAreaHorizontally, 1, true, CellRect{0, 5, 3, 2}},
      {"flip area off the grid", withArea({9, 0, 3, 3}), Kind::flipAreaVertically, 0, false, CellRect{9, 0, 3, 3}},
      {"copy area", withArea({0, 3, 8, 2}), Kind::copyArea, 0, false, CellRect{0, 3, 8, 2}},
      {"paste area",
       [](EditorWorld& w, GlyphEditorSession& s) {
         // The clip is 3 wide and the area asks for column 6, which would reach past the edge. The
         // paste is pushed back to 8 - 3 = 5, and it takes its row from the area, not from the
         // clip.
         w.clipboards.setAreaClipboard(EditorClipboards::AreaClip{gridFromRows(3, 1, {"###"}), 6, 0});
         s.setArea(CellRect{6, 8, 1, 1});
       },
       Kind::pasteArea, 1, true, CellRect{5, 8, 3, 1}},
      {"choose underlay", nothing, Kind::chooseUnderlay, 0, false, std::nullopt},
      {"remove underlay", nothing, Kind::removeUnderlay, 0, false, std::nullopt},
      {"toggle underlay", nothing, EditorOperation::toggleUnderlay, 0, false, std::nullopt},
      {"remove paths", nothing, Kind::removePaths, 1, false, std::nullopt},  // always recorded; nothing to write
      {"close path",
       [](EditorWorld&, GlyphEditorSession& s) {
         s.setPathDraft({{5, 1}, {7, 1}, {7, 3}});
       },
       Kind::closePath, 1, true, std::nullopt},
      {"finish a one-point path",
       [](EditorWorld&, GlyphEditorSession& s) {
         // A single point makes no path, so it is dropped without an entry or a write.
         s.setPathDraft({{5, 1}});
       },
       Kind::finishPath, 0, false, std::nullopt},
      {"discard path",
       [](EditorWorld&, GlyphEditorSession& s) {
         s.setPathDraft({{5, 1}, {7, 1}});
       },
       Kind::discardPath, 0, false, std::nullopt},
      {"centre reference", nothing, Kind::centreReference, 0, false, std::nullopt},
      {"remove reference", nothing, Kind::removeReference, 0, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EditorWorld world;
    world.changeOutside([](PixelFontDocument& font) { font.setGlyph(drawnA(), "a"); });
    auto session = world.open("a");
    c.prepare(world, *session);
    // Taken after the preparation, which may itself store another glyph; otherwise that write
    // would be counted as the action's.
    const PixelGrid before = world.font().glyph("a");
    request(*session, c.action);
    EXPECT_EQ(session->state().history.undoEntries.size(), c.entries);
    EXPECT_EQ(world.font().glyph("a") != before, c.written);
    // Holds for each case, changed or not: the working copy and the stored glyph never drift apart
    // once an action is done.
    EXPECT_EQ(session->state().grid, world.font().glyph("a"));
    EXPECT_EQ(session->state().area, c.area);
    EXPECT_TRUE(session->state().pathDraft.empty());
  }
}

TEST(GlyphEditorSession, ActionSideEffects) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    font.setGlyph(drawnA(), "a");
    font.setGlyph(gridFromRows(8, 10, {"", "", "", "####", "#..#", "#..#"}), "n");
  });
  auto session = world.open("a");
  EXPECT_EQ(session->state().previewSample, "aa  na");

  request(*session, EditorOperation::copyGlyph);
  EXPECT_EQ(world.clipboards.glyphClipboard(), drawnA());
  EXPECT_EQ(session->state().toast, "\u201Ca\u201D copied");
  session->setArea(CellRect{0, 0, 8, 10});
  request(*session, EditorOperation::copyGlyph);  // with an area: the area
  EXPECT_EQ(session->state().toast, "Area copied");
  EXPECT_EQ(world.clipboards.areaClipboard()->x, 0);
  // The area covered the whole grid, but the clip is trimmed to the ink: rows 3 to 7, so it starts
  // at 3 and is 5 high.
  EXPECT_EQ(world.clipboards.areaClipboard()->y, 3);
  EXPECT_EQ(world.clipboards.areaClipboard()->content.height, 5);

  session->perform(GlyphInspectorAction::Kind::chooseUnderlay);
  EXPECT_TRUE(session->state().showUnderlayPicker);
  request(*session, EditorOperation::toggleUnderlay);  // no letter: nothing to hide
  EXPECT_FALSE(session->state().underlayHidden);
  session->setUnderlay("o");
  request(*session, EditorOperation::toggleUnderlay);
  EXPECT_TRUE(session->state().underlayHidden);
  // The letter and its hidden state are kept outside the session, so a second session on the same
  // glyph starts with both.
  auto reopened = world.open("a");
  EXPECT_EQ(reopened->state().underlayCharacter, "o");
  EXPECT_TRUE(reopened->state().underlayHidden);
  session->setUnderlay("e");  // a new letter shows again
  EXPECT_FALSE(session->state().underlayHidden);

  session->toggleSilhouette();
  EXPECT_EQ(world.settings.boolValue(SettingsKey::editorHideSilhouette), true);
  session->toggleSilhouette();
  EXPECT_EQ(world.settings.boolValue(SettingsKey::editorHideSilhouette), false);
  session->pickTool(EditorTool::quarter);
  // The first pick chose the tool at its first corner, and this one turns it from NE to SE.
  session->pickTool(EditorTool::quarter);
  EXPECT_EQ(world.tools.styleForTool(EditorTool::quarter), PixelStyle::quarterCircle(PixelCorner::se));
  session->setArea(CellRect{0, 0, 1, 1});
  session->showCanvasNotice("Nope", {3, 4});
  world.tools.setTool(EditorTool::select);  // a tool change drops the area and the notice
  EXPECT_EQ(session->state().area, std::nullopt);
  EXPECT_EQ(session->state().canvasNotice, std::nullopt);
  // The token still stands at 1 after the notice is gone, so dropping a notice does not count as
  // showing one.
  EXPECT_EQ(session->state().canvasNoticeToken, 1);
  world.tools.setTool(EditorTool::toggle);

  // Pasting a taller glyph keeps its rows on the baseline.
  world.clipboards.setGlyphClipboard(gridFromRows(8, 12, {"#", "", "", "..#"}));
  session->setArea(std::nullopt);
  // The area clip copied earlier is still there, but without an area and with the Square tool the
  // glyph clip is the one pasted.
  request(*session, EditorOperation::pasteGlyph);
  // Twelve rows into ten lose the top two: row 3 lands on row 1, and the ink in row 0 is gone.
  EXPECT_EQ(session->state().grid, gridFromRows(8, 10, {"", "..#"}));

  // With the Select tool an area clip wins over the glyph clip.
  world.tools.setTool(EditorTool::select);
  request(*session, EditorOperation::pasteGlyph);
  EXPECT_EQ(session->state().area, (CellRect{0, 3, 5, 5}));  // the trimmed clip at its own origin
  EXPECT_TRUE(session->state().grid.isInk(4, 4));
}

TEST(GlyphEditorSession, ItalicStartsFromTheSlantedUpright) {
  EditorWorld world(8, 9, 2);
  world.changeOutside([](PixelFontDocument& font) {
    // At 10 degrees a stem leans by one cell in about 5.7 rows, which is close to the step of 6
    // rows used below.
    font.slantMaxDegrees = 10;
    font.setGlyph(gridFromRows(8, 9, {"...#", "...#", "...#", "...#", "...#", "...#", "...#", "...#", "...#"}), "l");
  });
  auto session = world.open("l", true);
  // Pivot row 6, step 6: row 0 one right, rows 1 to 6 in place, the descender rows one left.
  EXPECT_EQ(session->state().grid, gridFromRows(8, 9, {"....#", "...#", "...#", "...#", "...#", "...#", "...#", "..#", "..#"}));
  EXPECT_EQ(session->italicFromUpright(), session->state().grid);
  // The slanted drawing is only shown. Opening the italic must not store it.
  EXPECT_TRUE(world.font().italicGlyphs.empty());

  // Starting from another letter while in italic copies its upright drawing into the italic.
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(gridFromRows(8, 9, {"#"}), "i"); });
  session->startFromLetter("i");
  // The letter is copied as drawn, without a slant: its cell stays at 0,0, although the slant
  // moves row 0 one column to the right.
  EXPECT_EQ(world.font().drawnGlyph("l"), gridFromRows(8, 9, {"#"}));
}

// ---- the mends

TEST(GlyphEditorSession, BrowsingInItalicStoresNothing) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    for (const char* c : {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K"}) font.setGlyph(gridFromRows(8, 10, {"", "#.#", "###"}), c);
  });
  // Moves the clock past the setup's write and gives its save a chance to run, so that a later
  // write would show up as a new time or a pending save.
  world.scheduler.advance(1);
  const Date stamped = world.font().modifiedAt;
  auto session = world.open("A", true);
  // Ten steps from A reach K, and each passes a letter that has an upright drawing but no italic
  // of its own.
  for (int i = 0; i < 10; ++i) session->stepGlyph(+1);
  EXPECT_EQ(session->state().character, "K");
  EXPECT_TRUE(world.font().italicGlyphs.empty());
  EXPECT_FALSE(world.store->hasPendingSave(world.id));
  EXPECT_EQ(world.font().modifiedAt, stamped);
  // A gesture that changes nothing writes nothing either.
  session->finishGesture();
  EXPECT_FALSE(world.store->hasPendingSave(world.id));
}

TEST(GlyphEditorSession, ErasingTheLastItalicCellShowsTheSlantedUprightAgain) {
  EditorWorld world;
  const PixelGrid italic = gridFromRows(8, 10, {"", "", "....#"});
  world.changeOutside([&](PixelFontDocument& font) {
    font.setGlyph(gridFromRows(8, 10, {"", "", "", "###"}), "a");
    font.setItalicGlyph(italic, "a");
  });
  auto session = world.open("a", true);
  ASSERT_EQ(session->state().grid, italic);
  request(*session, GlyphAction::clear);
  EXPECT_FALSE(world.font().italicGlyphs.contains("a"));  // the empty drawing removes the entry
  EXPECT_FALSE(session->state().grid.isEmpty());
  EXPECT_EQ(session->state().grid, session->italicFromUpright());  // what the italic now is
  // The working copy was replaced by the slanted upright, and the history went with the drawing it
  // belonged to.
  EXPECT_FALSE(session->state().history.canUndo());
  // Browsing on stores no italic of the reloaded drawing.
  session->stepGlyph(+1);
  // The copy now holds ink that was never drawn as an italic, so leaving the glyph must not commit
  // it.
  EXPECT_FALSE(world.font().italicGlyphs.contains("a"));

  // Without an upright drawing the empty copy is already what the font holds.
  EditorWorld bare;
  bare.changeOutside([&](PixelFontDocument& font) { font.setItalicGlyph(italic, "a"); });
  auto lone = bare.open("a", true);
  request(*lone, GlyphAction::clear);
  EXPECT_EQ(lone->state().grid, PixelGrid(8, 10));
  // Nothing had to be reloaded here, so the history survives and the clearing can still be undone.
  EXPECT_TRUE(lone->state().history.canUndo());
}

TEST(GlyphEditorSession, AResizeDuringAGestureIsAppliedWhenItEnds) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(drawnA(), "a"); });
  auto session = world.open("a");
  // A single plain cell is selected as a 1 × 1 shape with the default style.
  const auto cell = GlyphSelection::shape(ShapeRegion{0, 6, 1, 1, PixelStyle()});
  session->beginSelectionGrab(std::nullopt, cell, {0, 6});
  // From 0,6 to 2,8 moves the cell two columns and two rows, into a row that was empty before.
  session->dragSelectionGrab({2, 8});
  ASSERT_TRUE(session->state().grid.isInk(2, 8));

  world.changeOutside([](PixelFontDocument& font) { font.setGridSize(10, 12, 2); });
  const PixelGrid resized = world.font().glyph("a");
  EXPECT_EQ(resized, drawnA().resized(10, 12, 2, 2));
  EXPECT_EQ(session->state().grid.width, 8);  // ignored while the gesture runs

  session->finishGesture();
  // The moved cell is given up: an 8 × 10 copy has no place in a font that is now 10 × 12, so the
  // stored glyph wins and the session loads it.
  EXPECT_EQ(world.font().glyph("a"), resized);  // stored as resized, not written over
  EXPECT_EQ(session->state().grid, resized);
  EXPECT_TRUE(session->state().history.undoEntries.empty());
  EXPECT_EQ(session->state().selection, std::nullopt);
}

TEST(GlyphEditorSession, SameSizeChangesDuringAGesture) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) { font.setGlyph(drawnA(), "a"); });
  auto session = world.open("a");
  const PixelGrid outside = gridFromRows(8, 10, {"#"});
  const auto cell = GlyphSelection::shape(ShapeRegion{0, 6, 1, 1, PixelStyle()});

  // A gesture that moved something: its commit wins.
  session->beginSelectionGrab(std::nullopt, cell, {0, 6});
  // Moves the cell one column to the right, so the gesture has something to commit when it ends.
  session->dragSelectionGrab({1, 6});
  world.changeOutside([&](PixelFontDocument& font) { font.setGlyph(outside, "a"); });
  session->finishGesture();
  const PixelGrid edited = session->state().grid;
  // The outside drawing is replaced by the edited one, as the size still fits.
  EXPECT_EQ(world.font().glyph("a"), edited);
  EXPECT_EQ(session->state().history.undoEntries.size(), 1u);

  // A gesture that changed nothing leaves the outside change in place and shows it.
  session->beginSelectionGrab(std::nullopt, GlyphSelection::shape(ShapeRegion{1, 6, 1, 1, PixelStyle()}), {1, 6});
  // This time the cell is held but not dragged, so the gesture has nothing of its own to set
  // against the outside change.
  world.changeOutside([&](PixelFontDocument& font) { font.setGlyph(outside, "a"); });
  session->finishGesture();
  EXPECT_EQ(world.font().glyph("a"), outside);
  EXPECT_EQ(session->state().grid, outside);
  // Showing the outside drawing empties the history, including the entry of the first gesture.
  EXPECT_TRUE(session->state().history.undoEntries.empty());
}

TEST(GlyphEditorSession, UndoingTheEvenGridResetRestoresTheWholeLayout) {
  EditorWorld world;
  world.changeOutside([](PixelFontDocument& font) {
    // Each of the five layout lists gets at least one uneven value, so a list left out of the undo
    // entry would show in the comparison below.
    font.setColumnWeight(3, 2);
    font.setRowWeight(2, 4);
    font.setRowBoundaryShift(5, 0.5);
    font.setColumnGap(3, 0.25);
    font.setRowGap(6, 0.25);
  });
  const PixelFontDocument shaped = world.font();
  auto session = world.open("a");
  session->resetGridWeights();
  PixelFontDocument even = world.font();
  EXPECT_EQ(even.columnWeights, std::vector<std::int64_t>(8, 1));
  // Ten rows have eleven boundaries and eight columns have nine, counting the outer edges, hence
  // the lengths 11 and 9.
  EXPECT_EQ(even.rowBoundaryShifts, std::vector<double>(11, 0.0));
  EXPECT_EQ(even.columnGaps, std::vector<double>(9, 0.0));
  EXPECT_EQ(even.rowGaps, std::vector<double>(11, 0.0));

  // One undo has to bring back all five lists, not only the weights.
  session->undo();
  const PixelFontDocument restored = world.font();
  EXPECT_EQ(restored.columnWeights, shaped.columnWeights);
  EXPECT_EQ(restored.rowWeights, shaped.rowWeights);
  EXPECT_EQ(restored.rowBoundaryShifts, shaped.rowBoundaryShifts);
  EXPECT_EQ(restored.columnGaps, shaped.columnGaps);
  EXPECT_EQ(restored.rowGaps, shaped.rowGaps);
  EXPECT_EQ(session->state().grid, PixelGrid(8, 10));  // the grid is not touched
  ASSERT_EQ(session->state().history.redoEntries.size(), 1u);
  // Redo evens the layout again, gaps as well as weights.
  session->redo();
  EXPECT_EQ(world.font().rowGaps, even.rowGaps);
  EXPECT_EQ(world.font().columnWeights, even.columnWeights);
}

}  // namespace
}  // namespace kadrill
