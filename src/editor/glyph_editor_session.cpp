/*
 * Keeps the glyph being edited in step with the font it belongs to. An edit changes state_.grid
 * and goes through commitGrid, which writes only if the grid differs from fontGrid_, the last one
 * known to match the font. Changes made elsewhere arrive in documentChanged, which compares tokens
 * of this glyph and has the grid loaded again through startOver, or later if a gesture holds the
 * glyph. Undo entries hold either a whole grid or the font's layout, and must be taken before the
 * change they undo. Nothing from the font is followed until loadOnAppear has run.
 */
#include "editor/glyph_editor_session.h"

#include <algorithm>

#include "editor/editor_clipboards.h"
#include "editor/editor_commands.h"
#include "editor/gestures/tool_gestures.h"
#include "editor/glyph_underlay.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "model/glyph_action.h"
#include "platform/unicode.h"

namespace kadrill {

// ---- undo entries

GlyphEditorSession::UndoEntry::GridWeights GlyphEditorSession::UndoEntry::GridWeights::of(const PixelFontDocument& font) {
  // Filled by position, so the order must match the struct's fields. A layout value added to the
  // font needs a place both here and in applyTo, or undo would restore only part of the layout.
  return GridWeights{font.columnWeights, font.rowWeights, font.rowBoundaryShifts, font.columnGaps, font.rowGaps};
}

void GlyphEditorSession::UndoEntry::GridWeights::applyTo(PixelFontDocument& font) const {
  font.columnWeights = columns;
  font.rowWeights = rows;
  font.rowBoundaryShifts = rowBoundaryShifts;
  font.columnGaps = columnGaps;
  font.rowGaps = rowGaps;
  // The fields are assigned directly, not through setters such as setRowWeight, so the font is
  // touched by hand.
  font.touch();
}

// ---- construction and what the window reports

GlyphEditorSession::GlyphEditorSession(FontStore& store, FontBinding font, std::string character, EditorToolSelection& tools,
                                       EditorClipboards& clipboards, Settings& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      store_(store),
      font_(std::move(font)),
      tools_(tools),
      clipboards_(clipboards),
      settings_(settings),
      scheduler_(scheduler) {
  // Set before noteFontSeen, whose token is made for this character.
  state_.character = std::move(character);
  const PixelFontDocument seen = font_.get();
  fontId_ = seen.id;
  noteFontSeen(seen);
  // Passing this as the context ends the connection with the session, so the lambda cannot run on
  // a destroyed one.
  QObject::connect(&store_, &FontStore::fontsChanged, this, [this](const FontChange& change) {
    if (concerns(change)) documentChanged();
  });
  QObject::connect(&tools_, &EditorToolSelection::toolChanged, this, [this] { toolChanged(); });
}

GlyphEditorSession::~GlyphEditorSession() = default;

void GlyphEditorSession::loadOnAppear() {
  // From here on documentChanged no longer returns at its first check.
  appeared_ = true;
  loadUnderlay();
  const PixelGrid loaded = loadGrid();
  // The grid as loaded counts as the font's, so a commit without an edit writes nothing.
  fontGrid_ = loaded;
  setGrid(loaded);
  // The font may have changed since the constructor noted it, and documentChanged ignored that.
  // Without a fresh token the next unrelated change would look like one to this glyph.
  noteFontSeen(font_.get());
  refreshPreviewSample();
}

void GlyphEditorSession::setCharacter(const std::string& character) {
  if (character == state_.character) return;
  state_.character = character;
  // Replaces the grid without committing it; a caller with unsaved edits commits first, as
  // stepGlyph does.
  characterChanged();
  // Renews the seen token for the new character. The grid has just been loaded, so
  // externalGlyphChanged normally finds it equal and resets nothing more.
  documentChanged();
}

void GlyphEditorSession::setEditingItalic(bool italic) {
  if (italic == state_.editingItalic) return;
  state_.editingItalic = italic;
  // The flag is already switched, as loadGrid reads it to choose between the upright and the
  // italic.
  italicToggled();
  documentChanged();
}

void GlyphEditorSession::applyReferenceImage(std::any image, double aspect) {
  state_.referenceImage = std::move(image);
  state_.referenceAspect = aspect;
  state_.referenceScale = 1.0;
  state_.referenceOffset = {};
}

void GlyphEditorSession::documentChanged() {
  if (!appeared_) return;  // the glyph is loaded when the editor appears
  if (writing_) return;    // the editor's own write; it is taken as seen once it has been made
  const PixelFontDocument font = font_.get();
  // The preview also shows the font's "n", so a glyph added or removed elsewhere can alter it even
  // when this glyph stays the same.
  if (font.glyphs.size() != seenGlyphCount_) {
    seenGlyphCount_ = font.glyphs.size();
    refreshPreviewSample();
  }
  ExternalGlyphToken token = ExternalGlyphToken::make(font, state_.character, state_.editingItalic);
  // A change to another glyph alone ends here, and the history and the selection survive it.
  if (seenToken_ && token == *seenToken_) return;
  seenToken_ = std::move(token);
  externalGlyphChanged();
}

const CharacterList& GlyphEditorSession::allCharacters() const { return sections_.characters(font_.get()); }

GlyphNavigation::Place GlyphEditorSession::navigationPlace() const {
  const PixelFontDocument font = font_.get();
  const CharacterSections& sections = *sections_.shared(font);
  if (const std::optional<std::size_t> position = sections.position(state_.character))
    return GlyphNavigation::Place::at(sections.characters(), *position, state_.character);
  // Not listed (a glyph the font listed for its key alone, cleared here): still on screen, it
  // keeps its place among the neighbours it had.
  return GlyphNavigation::Place::outside(sections.characters(), sections.placeOf(state_.character), state_.character);
}

void GlyphEditorSession::stepGlyph(int direction) {
  const GlyphNavigation::Place place = navigationPlace();
  // Any direction that is not negative, 0 included, steps forward.
  const std::optional<std::string> target = direction < 0 ? place.previous : place.next;
  if (!target) return;  // a refused step commits nothing
  // Must come before setCharacter, which loads the next glyph over the current grid.
  commitGrid();
  setCharacter(*target);
}

// ---- handlers

void GlyphEditorSession::setGrid(PixelGrid grid) {
  state_.grid = std::move(grid);
  // Every grid set through here is checked against the selection, since an undo or a reload may
  // have removed the selected shape.
  dropStaleSelection();
}

void GlyphEditorSession::characterChanged() {
  // The running gesture goes first, so that it cannot carry on over the newly loaded glyph.
  resetDragState();
  loadUnderlay();
  startOver(loadGrid());
}

void GlyphEditorSession::italicToggled() {
  resetDragState();
  // The underlay stays as it is: it is looked up by character and font, not by style.
  startOver(loadGrid());
}

void GlyphEditorSession::startOver(PixelGrid loaded) {
  // Copied before the next line moves the grid away.
  fontGrid_ = loaded;
  setGrid(std::move(loaded));
  // A pixel entry holds a grid but not the character it came from, so an undo across a change of
  // glyph would write the old glyph into the new one.
  state_.history.clear();
  state_.selection.reset();
  state_.area.reset();
  refreshPreviewSample();
}

void GlyphEditorSession::refreshPreviewSample() {
  const std::string& c = state_.character;
  // For "a", with "n" drawn as itself, the sample reads "aa  na".
  state_.previewSample = c + c + "  " + font_.get().drawableText("n") + c;
}

void GlyphEditorSession::dropStaleSelection() {
  // A selection being moved is not in the grid until the move lands.
  if (gesture_ && gesture_->movesSelection()) return;
  if (state_.selection && !state_.selection->exists(state_.grid)) state_.selection.reset();
}

void GlyphEditorSession::toolChanged() {
  resetDragState();
  state_.selection.reset();
  state_.area.reset();
  state_.canvasNotice.reset();
}

void GlyphEditorSession::externalGlyphChanged() {
  if (isGestureActive()) {
    // Handled when the gesture ends: its commit wins over a change of the same size, and a
    // change of size makes that commit reload instead.
    changeDuringGesture_ = true;
    return;
  }
  changeDuringGesture_ = false;
  PixelGrid loaded = loadGrid();
  // The font holds what is on screen, so the history, the selection and the area are kept.
  if (loaded == state_.grid) {
    fontGrid_ = std::move(loaded);
    return;
  }
  startOver(std::move(loaded));
}

void GlyphEditorSession::reloadFromFont() {
  // Cleared first, so that finishGesture does not handle the same change a second time after a
  // commit that ended here.
  changeDuringGesture_ = false;
  noteFontSeen(font_.get());
  startOver(loadGrid());
}

void GlyphEditorSession::loadUnderlay() {
  const Uuid id = font_.get().id;
  state_.underlayCharacter = GlyphUnderlay::letter(settings_, state_.character, id);
  state_.underlayHidden = GlyphUnderlay::isHidden(settings_, state_.character, id);
}

// ---- loading and committing

PixelGrid GlyphEditorSession::loadGrid() const {
  const PixelFontDocument font = font_.get();
  if (!state_.editingItalic) return font.glyph(state_.character);
  // A drawn italic wins; only without one is the upright slanted. The slanted grid is made for the
  // screen and is not stored by loading it.
  if (auto drawn = font.drawnGlyph(state_.character)) return *drawn;
  return italicFromUpright();
}

PixelGrid GlyphEditorSession::italicFromUpright() const {
  const PixelFontDocument font = font_.get();
  PixelGrid grid = font.glyph(state_.character);
  // With nothing to slant, the empty grid is returned as it is.
  if (grid.isEmpty()) return grid;
  // With 16 rows, 4 of them for descenders, the slant gets row 11, the last one above the
  // descenders when counting from 0.
  grid.slant(font.gridHeight - font.descenderRows - 1, +1, PixelFontDocument::italicSlantStep(font.slantMaxDegrees));
  return grid;
}

void GlyphEditorSession::commitGrid() {
  PixelFontDocument font = font_.get();
  if (state_.grid.width != font.gridWidth || state_.grid.height != font.gridHeight) {
    // The font was resized under the editor: a grid of the old size would read as no glyph.
    reloadFromFont();
    return;
  }
  if (fontGrid_ && state_.grid == *fontGrid_) {
    // Nothing to write: browsing or a gesture that changed nothing must not store a slanted
    // upright as a drawn italic, nor stamp the font.
    refreshPreviewSample();
    return;
  }
  if (state_.editingItalic) {
    font.setItalicGlyph(state_.grid, state_.character);
  } else {
    font.setGlyph(state_.grid, state_.character);
  }
  // The font is written before fontGrid_ takes the grid, so fontGrid_ does not run ahead of what
  // was stored.
  writeFont(font);
  fontGrid_ = state_.grid;
  if (state_.editingItalic && state_.grid.isEmpty()) {
    // An empty italic drawing is no drawing: the italic falls back to the slanted upright, and
    // the editor shows what the font now holds, with a history of its own.
    PixelGrid loaded = loadGrid();
    // If the upright is empty too, the loaded grid equals the one on screen and the history stays.
    if (loaded != state_.grid) {
      startOver(std::move(loaded));
      return;
    }
  }
  refreshPreviewSample();
}

void GlyphEditorSession::writeFont(const PixelFontDocument& font) {
  // While the flag is up, documentChanged ignores the change signal that this write sets off;
  // otherwise the editor would answer its own edit as one from outside.
  writing_ = true;
  font_.set(font);
  writing_ = false;
  // Notes the written state as seen. With the old token, the next change to any other glyph would
  // be taken for a change to this one.
  noteFontSeen(font_.get());
}

void GlyphEditorSession::noteFontSeen(const PixelFontDocument& font) {
  // Token and glyph count are renewed together, as documentChanged compares both.
  seenToken_ = ExternalGlyphToken::make(font, state_.character, state_.editingItalic);
  seenGlyphCount_ = font.glyphs.size();
}

// ---- undo

void GlyphEditorSession::pushUndo(UndoEntry entry) { state_.history.push(std::move(entry)); }

void GlyphEditorSession::undo() {
  if (!state_.history.canUndo()) return;
  const UndoEntry entry = state_.history.takeUndo();
  // Applying an entry returns the state it replaced, and that goes to the redo side. Redo mirrors
  // this, so one entry can be walked back and forth.
  UndoEntry inverse = applyUndoEntry(entry);
  state_.history.recordRedo(std::move(inverse));
}

void GlyphEditorSession::redo() {
  if (!state_.history.canRedo()) return;
  const UndoEntry entry = state_.history.takeRedo();
  UndoEntry inverse = applyUndoEntry(entry);
  state_.history.recordUndo(std::move(inverse));
}

GlyphEditorSession::UndoEntry GlyphEditorSession::applyUndoEntry(const UndoEntry& entry) {
  if (const auto* pixels = std::get_if<UndoEntry::Pixels>(&entry.value)) {
    // Taken before setGrid replaces the grid, or the inverse would hold the new state.
    UndoEntry inverse{UndoEntry::Pixels{state_.grid}};
    setGrid(pixels->grid);
    commitGrid();
    return inverse;
  }
  // The entry is one of two kinds, and std::get throws on anything but a layout here; a third kind
  // would need a branch of its own above.
  const auto& layout = std::get<UndoEntry::GridWeights>(entry.value);
  PixelFontDocument font = font_.get();
  // Read from the font before applyTo overwrites it. This branch leaves the pixel grid alone, as
  // weights and gaps belong to the whole font.
  UndoEntry inverse{UndoEntry::GridWeights::of(font)};
  layout.applyTo(font);
  writeFont(font);
  return inverse;
}

// ---- actions

void GlyphEditorSession::replaceGrid(PixelGrid grid) {
  // The old grid is recorded before setGrid, and without comparing the two. Where an edit may
  // change nothing, replaceGridIfChanged avoids an empty undo step.
  pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
  setGrid(std::move(grid));
  commitGrid();
}

void GlyphEditorSession::replaceGridIfChanged(PixelGrid grid) {
  if (grid == state_.grid) return;
  replaceGrid(std::move(grid));
}

void GlyphEditorSession::perform(GlyphInspectorAction action) {
  using Kind = GlyphInspectorAction::Kind;
  const std::int64_t width = state_.grid.width;
  const std::int64_t height = state_.grid.height;
  switch (action.kind) {
    case Kind::removeSelection:
      removeSelected();
      break;
    case Kind::duplicateArea: {
      if (!state_.area) break;
      const CellRect area = *state_.area;
      const PixelGrid copy = state_.grid.copyArea(area);
      const GridCell target = PixelGrid::duplicatePosition(width, height, area);
      PixelGrid edited = state_.grid;
      edited.paste(copy, target.x, target.y);
      replaceGridIfChanged(std::move(edited));
      // The area moves on to the copy, so duplicating again starts from there. It is cut to the
      // grid, as the copy may reach past the edge.
      state_.area = CellRect::clampedToGrid(
          width, height, CellRect{target.x, target.y, std::max<std::int64_t>(1, area.width), std::max<std::int64_t>(1, area.height)});
      break;
    }
    case Kind::flipAreaHorizontally:
    case Kind::flipAreaVertically: {
      if (!state_.area) break;
      // The area may stick out of the grid. Only the part inside is mirrored, and without such a
      // part nothing happens.
      const auto inside = CellRect::clampedToGrid(width, height, *state_.area);
      if (!inside) break;
      // Copied before the area is cleared below; the mirrored part then goes back to the same
      // corner.
      PixelGrid part = state_.grid.copyArea(*inside);
      PixelGrid edited = state_.grid;
      edited.clearArea(*inside);
      if (action.kind == Kind::flipAreaHorizontally) {
        part.flipHorizontal();
      } else {
        part.flipVertical();
      }
      edited.paste(part, inside->x, inside->y);
      // A part that is its own mirror image gives the same grid and leaves no undo step.
      replaceGridIfChanged(std::move(edited));
      break;
    }
    case Kind::copyArea:
      copyArea();
      break;
    case Kind::pasteArea:
      pasteArea();
      break;
    case Kind::chooseUnderlay:
      setShowUnderlayPicker(true);
      break;
    case Kind::removeUnderlay:
      setUnderlay(std::nullopt);
      break;
    case Kind::removePaths: {
      PixelGrid edited = state_.grid;
      edited.paths.clear();
      replaceGrid(std::move(edited));
      break;
    }
    case Kind::closePath:
      finishPathDraft(true);
      break;
    case Kind::finishPath:
      finishPathDraft(false);
      break;
    case Kind::discardPath:
      state_.pathDraft.clear();
      break;
    case Kind::centreReference:
      state_.referenceScale = 1.0;
      state_.referenceOffset = GlyphHitTest::Point{};
      break;
    case Kind::removeReference:
      state_.referenceImage.reset();
      // Adjusting ends with the image, so a later image does not start out being moved by the
      // pointer.
      state_.adjustingReference = false;
      break;
  }
}

void GlyphEditorSession::removeSelected() {
  // An area goes before a selected shape or path; when both are set, only the area is cleared.
  if (state_.area) {
    PixelGrid cleared = state_.grid;
    cleared.clearArea(*state_.area);
    replaceGridIfChanged(std::move(cleared));
    state_.area.reset();
  } else if (state_.selection && state_.selection->exists(state_.grid)) {
    const GlyphSelection selection = *state_.selection;
    PixelGrid edited = state_.grid;
    selection.deleteFrom(edited);
    pushUndo(UndoEntry{UndoEntry::Pixels{state_.grid}});
    setGrid(std::move(edited));
    // setGrid drops a selection only when it no longer exists in the new grid, so it is reset here
    // in any case.
    state_.selection.reset();
    commitGrid();
  }
}

void GlyphEditorSession::applyTransform(GlyphAction action) {
  PixelGrid edited = state_.grid;
  applyGlyphAction(action, edited, font_.get());
  // A transform that leaves the glyph as it was writes nothing and records nothing.
  replaceGridIfChanged(std::move(edited));
}

void GlyphEditorSession::showToast(std::string text) {
  state_.toast = std::move(text);
  // Rises with each toast, so the same text shown twice in a row can still be told apart.
  ++state_.toastToken;
  emit toastPosted(*state_.toast);
}

void GlyphEditorSession::copyGlyph() {
  // An area with something drawn in it copies the area; an empty one (left over after an undo, or
  // a click on an empty cell) copies the glyph, as the command says.
  if (state_.area && state_.grid.copyAreaTrimmed(*state_.area)) {
    copyArea();
    return;
  }
  clipboards_.setGlyphClipboard(state_.grid);
  // The next paste brings back what was copied last, not an older area.
  clipboards_.setAreaClipboard(std::nullopt);
  showToast("\u201C" + Unicode::visibleKey(state_.character) + "\u201D copied");
}

void GlyphEditorSession::pasteGlyph() {
  // A copied area is pasted only under the Select tool; under any other tool the glyph clipboard
  // is used, even when an area was copied.
  if (tools_.tool() == EditorTool::select && clipboards_.areaClipboard()) {
    pasteArea();
    return;
  }
  const auto& clip = clipboards_.glyphClipboard();
  if (!clip) return;
  const PixelFontDocument font = font_.get();
  // The copied glyph may come from a font of another size. Unless it is fitted to this one,
  // commitGrid would see a size mismatch and reload instead of storing it.
  replaceGridIfChanged(clip->resized(font.gridWidth, font.gridHeight, font.descenderRows, font.descenderRows));
}

void GlyphEditorSession::copyArea() {
  if (!state_.area) return;
  // Trimmed to what is drawn, so blank margins of the area are not copied.
  const auto held = state_.grid.copyAreaTrimmed(*state_.area);
  if (!held) {
    showToast("Nothing drawn in the area to copy");
    return;
  }
  // The position of the trimmed part goes along, so a paste without an area puts it back where it
  // came from.
  clipboards_.setAreaClipboard(EditorClipboards::AreaClip{state_.grid.copyArea(*held), held->x, held->y});
  showToast("Area copied");
}

void GlyphEditorSession::pasteArea() {
  const auto clip = clipboards_.areaClipboard();
  if (!clip) return;
  const std::int64_t width = state_.grid.width;
  const std::int64_t height = state_.grid.height;
  // Lands at the current area's corner, or at the place it was copied from when there is no area.
  std::int64_t x = state_.area ? state_.area->x : clip->x;
  std::int64_t y = state_.area ? state_.area->y : clip->y;
  // Keeps the whole clip inside: 5 columns wide in a grid of 16, it starts at column 11 at the
  // latest, so 14 becomes 11. A clip wider than the grid starts at 0.
  x = std::clamp<std::int64_t>(x, 0, std::max<std::int64_t>(0, width - clip->content.width));
  y = std::clamp<std::int64_t>(y, 0, std::max<std::int64_t>(0, height - clip->content.height));
  PixelGrid edited = state_.grid;
  edited.paste(clip->content, x, y);
  replaceGrid(std::move(edited));
  state_.selection.reset();
  // The pasted part becomes the area, ready to be moved, mirrored or copied again.
  state_.area = CellRect::clampedToGrid(
      width, height, CellRect{x, y, std::max<std::int64_t>(1, clip->content.width), std::max<std::int64_t>(1, clip->content.height)});
}

void GlyphEditorSession::resetShapes() {
  PixelGrid edited = state_.grid;
  // Only the cell styles go; the pixels, paths and cuts of the copied grid stay.
  edited.styles.clear();
  replaceGrid(std::move(edited));
}

void GlyphEditorSession::releaseCuts() {
  PixelGrid edited = state_.grid;
  edited.cuts.clear();
  replaceGrid(std::move(edited));
}

// The qualified name is needed: inside this method the bare one would find the member itself,
// which takes no argument.
void GlyphEditorSession::toggleSilhouette() { kadrill::toggleSilhouette(settings_); }

void GlyphEditorSession::resetZoom() { setMagnification(1.0); }

namespace {
// Stores the value; whether it differs from the one it replaced, so that only a change is told.
template <typename Value>
bool sessionFieldChanged(Value& field, Value value) {
  // Setting the value already held sends no signal, so a view that answers a signal by setting the
  // same value back does not start a loop.
  if (field == value) return false;
  field = value;
  return true;
}
}  // namespace

void GlyphEditorSession::setMagnification(double magnification) {
  if (sessionFieldChanged(state_.magnification, magnification)) emit magnificationChanged(magnification);
}

void GlyphEditorSession::setShowReferenceImporter(bool show) {
  if (sessionFieldChanged(state_.showReferenceImporter, show)) emit referenceImporterShownChanged(show);
}

void GlyphEditorSession::setShowUnderlayPicker(bool show) {
  if (sessionFieldChanged(state_.showUnderlayPicker, show)) emit underlayPickerShownChanged(show);
}

void GlyphEditorSession::setShowSourcePicker(bool show) {
  if (sessionFieldChanged(state_.showSourcePicker, show)) emit sourcePickerShownChanged(show);
}

void GlyphEditorSession::setShowGlyphList(bool shown) {
  if (sessionFieldChanged(state_.showGlyphList, shown)) emit glyphListShownChanged(shown);
}

void GlyphEditorSession::toggleUnderlay() {
  // Without a letter there is nothing to hide, and no hidden mark is stored.
  if (!state_.underlayCharacter) return;
  state_.underlayHidden = !state_.underlayHidden;
  GlyphUnderlay::setHidden(settings_, state_.underlayHidden, state_.character, font_.get().id);
}

void GlyphEditorSession::setUnderlay(const std::optional<std::string>& letter) {
  state_.underlayCharacter = letter;
  // A newly chosen letter shows at once, even if the one before it was hidden.
  state_.underlayHidden = false;
  GlyphUnderlay::setLetter(settings_, letter, state_.character, font_.get().id);
}

void GlyphEditorSession::startFromLetter(const std::string& letter) {
  // Takes the letter's upright drawing even while the italic is edited. The grid it replaces can
  // be brought back with undo.
  replaceGrid(font_.get().glyph(letter));
  showToast("Started from \u201C" + Unicode::visibleKey(letter) + "\u201D");
}

void GlyphEditorSession::pickTool(EditorTool tool) { tools_.pick(tool); }

void GlyphEditorSession::finishPathDraft(bool closed) {
  const std::vector<GlyphHitTest::Lattice> draft = std::move(state_.pathDraft);
  // A moved-from vector has no promised content, so the draft is emptied explicitly before any
  // return.
  state_.pathDraft.clear();
  // One point makes no segment; such a draft is dropped with no path and no undo entry.
  if (draft.size() < 2) return;
  std::vector<GlyphPath::Point> points;
  points.reserve(draft.size());
  for (const auto& p : draft) points.push_back(GlyphPath::Point{p.x, p.y});
  PixelGrid edited = state_.grid;
  // An open path is never filled; for a closed one the setting decides.
  edited.addPath(points, closed, closed && settings_.boolValue(SettingsKey::editorPathFills, true));
  replaceGrid(std::move(edited));
}

void GlyphEditorSession::showCanvasNotice(std::string text, GlyphHitTest::Point position) {
  state_.canvasNotice = std::move(text);
  state_.canvasBadgePosition = position;
  // Counts up like the toast's token, so a repeated notice with the same text still counts as a
  // new one.
  ++state_.canvasNoticeToken;
  emit canvasNoticePosted();
}

}  // namespace kadrill

#include "moc_glyph_editor_session.cpp"
