#pragma once
// The glyph editor's state and operations for one character of one font, without a window: the
// working copy of the glyph, the gesture under way, the selection and area, the undo history,
// and the moments at which the working copy meets the font.
//
// The working copy reaches the font only through commitGrid, which writes through the font's
// binding to the library store. The store tells the session of every change of its fonts; the
// session then compares a fresh ExternalGlyphToken with the last one it saw and reloads the glyph
// when it changed outside the editor. Its own writes are taken as seen.
//
// Main thread only.

#include <QObject>
#include <QPointer>
#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "editor/editor_tool.h"
#include "editor/external_glyph_token.h"
#include "editor/gestures/editor_gesture.h"
#include "editor/glyph_hit_test.h"
#include "editor/glyph_inspector_action.h"
#include "editor/glyph_selection.h"
#include "editor/screen/glyph_navigation.h"
#include "editor/undo_stack.h"
#include "library/font_store_values.h"
#include "model/character_sections_memo.h"
#include "model/glyph_action.h"
#include "model/pixel_cuts.h"
#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"
#include "ui/palette_command.h"

namespace kadrill {

class FontStore;
class EditorClipboards;
class SelectGesture;
class Settings;

class GlyphEditorSession : public QObject {
  Q_OBJECT

 public:
  using RasterAxis = kadrill::RasterAxis;
  using RasterDrag = kadrill::RasterDrag;

  // One step of the history: a whole working grid, or the font's grid layout.
  struct UndoEntry {
    struct Pixels {
      PixelGrid grid;
      friend bool operator==(const Pixels&, const Pixels&) = default;
    };
    // The weights with the boundary shifts and gaps, so that undoing an even-grid reset brings
    // back the whole layout it replaced.
    struct GridWeights {
      std::vector<std::int64_t> columns;
      std::vector<std::int64_t> rows;
      std::vector<double> rowBoundaryShifts;
      std::vector<double> columnGaps;
      std::vector<double> rowGaps;
      static GridWeights of(const PixelFontDocument& font);
      void applyTo(PixelFontDocument& font) const;
      friend bool operator==(const GridWeights&, const GridWeights&) = default;
    };
    std::variant<Pixels, GridWeights> value;
    friend bool operator==(const UndoEntry&, const UndoEntry&) = default;
  };

  // What the editor shows and edits. The widgets read it; the session's operations and the
  // gesture under way change it. A gesture's own state stays in the gesture.
  struct State {
    std::string character;
    PixelGrid grid;  // 1 × 1 until the editor appears
    std::optional<GlyphSelection> selection;
    std::int64_t activeColor = 0;
    std::vector<GlyphHitTest::Lattice> pathDraft;
    std::optional<RasterDrag> rasterDrag;  // the stretch-grid drag under way, as the canvas shows it
    std::optional<std::string> canvasBadgeText;
    GlyphHitTest::Point canvasBadgePosition;
    std::optional<std::string> canvasNotice;
    std::int64_t canvasNoticeToken = 0;
    bool editingItalic = false;
    bool showSourcePicker = false;
    bool showUnderlayPicker = false;
    bool showGlyphList = false;
    std::string glyphListQuery;
    std::optional<std::string> underlayCharacter;
    bool underlayHidden = false;
    std::optional<CellRect> area;
    std::optional<std::string> toast;
    std::int64_t toastToken = 0;  // counts the toasts, so the same text twice shows twice
    UndoStack<UndoEntry> history;
    std::any referenceImage;  // whatever image the window shows; never stored in the font
    double referenceAspect = 1.0;
    double referenceOpacity = 0.35;
    double referenceScale = 1.0;
    GlyphHitTest::Point referenceOffset;
    bool adjustingReference = false;
    bool showReferenceImporter = false;
    double magnification = 1.0;
    std::string previewSample;
  };

  // The store and the selection of tools and the settings must outlive the session.
  // The scheduler runs the deferred half of Select All.
  GlyphEditorSession(FontStore& store, FontBinding font, std::string character, EditorToolSelection& tools, EditorClipboards& clipboards,
                     Settings& settings, Scheduler& scheduler, QObject* parent = nullptr);
  ~GlyphEditorSession() override;

  const State& state() const { return state_; }
  PixelFontDocument font() const { return font_.get(); }
  // The edited font's id, as it was when the session began.
  const Uuid& fontId() const { return fontId_; }
  // Whether a change of the library may concern the edited font.
  bool concerns(const FontChange& change) const { return change.concerns(fontId_); }
  EditorToolSelection& tools() const { return tools_; }
  EditorClipboards& clipboards() const { return clipboards_; }
  // What the inspector and the letter pickers work with beside the state.
  FontStore& store() const { return store_; }
  Settings& settings() const { return settings_; }
  const FontBinding& fontBinding() const { return font_; }
  Scheduler& scheduler() const { return scheduler_; }
  // The canvas geometry at a scale, rebuilt only when the font's shape or the scale changed.
  GlyphHitTest hitTest(double scale) { return hitTestCache_.get(font_.get(), scale); }
  const GlyphHitTestCache& hitTestCache() const { return hitTestCache_; }

  // ---- what the window reports
  void loadOnAppear();
  void setCharacter(const std::string& character);
  void setEditingItalic(bool italic);
  // The store's fonts changed: rebuilds the token and reacts to a change of the edited glyph.
  void documentChanged();
  // The characters of all sections of the font, in section order; valid until the next call.
  // Made again only when the font's glyph keys or its character sets changed.
  const CharacterList& allCharacters() const;
  // Where the edited character stands among them, with its neighbours.
  GlyphNavigation::Place navigationPlace() const;
  // Commits, then moves to the previous (−1) or next (+1) character; nothing at either end. A
  // character missing from the order steps as if it stood first.
  void stepGlyph(int direction);

  // ---- loading and committing
  PixelGrid loadGrid() const;
  // Writes the working grid as the upright or italic glyph when it differs from the grid last
  // loaded from or written to the font. A grid of another size than the font's is never written:
  // the glyph is reloaded from the font instead.
  void commitGrid();
  PixelGrid italicFromUpright() const;
  // Whether a gesture is under way that an outside change of the glyph waits for.
  bool isGestureActive() const;
  // Drops the gesture under way, but a stretch-grid drag, whose release still steps or ends it.
  void resetDragState();

  // ---- undo
  void pushUndo(UndoEntry entry);
  void undo();
  void redo();
  // Applies the entry and returns the one that restores what it replaced.
  UndoEntry applyUndoEntry(const UndoEntry& entry);

  // ---- actions
  void perform(GlyphInspectorAction action);
  void applyTransform(GlyphAction action);
  void copyGlyph();
  void pasteGlyph();
  void copyArea();
  void pasteArea();
  // Every cell style of the grid gone, shape regions kept; one undo entry.
  void resetShapes();
  // Every cut of the grid gone; one undo entry.
  void releaseCuts();
  void toggleSilhouette();
  void resetZoom();
  void toggleUnderlay();
  void setUnderlay(const std::optional<std::string>& letter);
  void startFromLetter(const std::string& letter);
  void pickTool(EditorTool tool);
  void finishPathDraft(bool closed);
  void showCanvasNotice(std::string text, GlyphHitTest::Point position);
  void setArea(std::optional<CellRect> area) { state_.area = area; }
  void setSelection(std::optional<GlyphSelection> selection) { state_.selection = std::move(selection); }
  void setPathDraft(std::vector<GlyphHitTest::Lattice> draft) { state_.pathDraft = std::move(draft); }
  void setActiveColor(std::int64_t slot) { state_.activeColor = slot; }
  // The view state below is announced as it changes (see the signals).
  void setMagnification(double magnification);
  void setReferenceImage(std::any image) { state_.referenceImage = std::move(image); }
  void setAdjustingReference(bool adjusting) { state_.adjustingReference = adjusting; }
  void setReferenceOpacity(double opacity) { state_.referenceOpacity = opacity; }
  void setReferenceScale(double scale) { state_.referenceScale = scale; }
  void setShowReferenceImporter(bool show);
  void setShowUnderlayPicker(bool show);
  void setShowSourcePicker(bool show);
  void clearCanvasNotice() { state_.canvasNotice.reset(); }
  void setShowGlyphList(bool shown);
  // A decoded reference image: shown centred at scale 1; opacity and adjusting stay.
  void applyReferenceImage(std::any image, double aspect);
  // Ends with the session: work for it in the background (a reference image's decoding) answers
  // only while it lives.
  const LifetimeToken<GlyphEditorSession>& lifetime() const { return lifetime_; }

  // ---- pointer gestures and canvas keys
  // One event of a running gesture: the point in grid coordinates (canvas points, y down), the
  // keys held and the canvas scale in points per unit. The first event starts the current tool's
  // gesture (or moves the reference image while it is being adjusted); the others go to it.
  void handleDrag(GlyphHitTest::Point point, DragKeys keys, double scale);
  // The last event of a gesture: finishes what the tool left pending and commits.
  void endDrag(GlyphHitTest::Point point);
  // A click of the Path tool on an intersection: closes, finishes or extends the draft.
  void clickPathPoint(GlyphHitTest::Lattice point);
  // Delete: the area's cells or the selected object, only with the Select tool.
  void deleteSelection();
  // Shift+arrows of the keyboard cursor with Select: the area between the cells, as a drag of
  // Select spans it.
  void extendArea(GlyphHitTest::Cell from, GlyphHitTest::Cell to);
  // Escape: drops the selection and the area.
  void clearSelection();
  // Switches to Select and, on the next turn of the scheduler, selects the whole grid.
  void selectAll();
  void selectWholeGrid();
  // Every column and row weight back to 1, shifts and gaps to 0, without an undo entry.
  void evenGrid();
  // The same with an undo entry holding the layout it replaced.
  void resetGridWeights();
  // The accessible step of one weight handle: one up (to at most 4) or one down (to at least 1),
  // with one gridWeights undo entry; nothing when the weight stays or the index is outside.
  void adjustWeight(RasterAxis axis, std::int64_t index, bool increment);

  // ---- the command palette
  // The palette's rows of the editor's command table; each runs an operation of this session
  // while it lives.
  std::vector<PaletteCommand> paletteCommands();
  // The value whose change calls for a new command list: the character and whether the glyph
  // clipboard holds a glyph ("filled" or "empty").
  std::vector<std::string> paletteKey() const;

 signals:
  // The view state that no change of the store carries, announced the moment it changes, so
  // that the screens follow it without looking for edges in the state they re-read.
  void magnificationChanged(double magnification);
  void sourcePickerShownChanged(bool shown);
  void underlayPickerShownChanged(bool shown);
  void glyphListShownChanged(bool shown);
  void referenceImporterShownChanged(bool shown);
  // A confirmation to show now; the same text twice is two toasts.
  void toastPosted(const std::string& text);
  // A canvas notice was posted; it stays until the screen's wait clears it.
  void canvasNoticePosted();

 public:
  // ---- selection grabs and the end of a gesture
  // Starts moving (no anchor) or resizing the selection: one undo entry, the grid as base.
  void beginSelectionGrab(std::optional<GridCell> anchor, const GlyphSelection& selection, GlyphHitTest::Cell pressCell);
  // Moves or resizes the grabbed selection to the pointer cell, always from the base grid.
  void dragSelectionGrab(GlyphHitTest::Cell cell);
  // The close of every gesture but a path click: the gesture takes back an entry that changed
  // nothing and ends, the grid is committed, and then an outside change of the glyph that arrived
  // while the gesture ran is applied.
  void finishGesture();

 private:
  friend class GestureContext;

  void setGrid(PixelGrid grid);
  void characterChanged();
  void italicToggled();
  void refreshPreviewSample();
  void dropStaleSelection();
  void toolChanged();
  void externalGlyphChanged();
  // Replaces the working copy with the glyph as the font holds it and starts a new history.
  void reloadFromFont();
  // The loaded grid becomes the working copy: empty history, no selection or area.
  void startOver(PixelGrid loaded);
  void loadUnderlay();
  // Writes the font through the binding; the change this causes is the editor's own.
  void writeFont(const PixelFontDocument& font);
  void noteFontSeen(const PixelFontDocument& font);
  // Pushes a pixels entry of the working grid, stores the new grid and commits.
  void replaceGrid(PixelGrid grid);
  void replaceGridIfChanged(PixelGrid grid);
  void showToast(std::string text);
  // Removes the area's cells or the selected object, whichever is there.
  void removeSelected();

  void writeWeight(RasterAxis axis, std::int64_t index, std::int64_t weight);
  // The context of the gesture's steps, over the canvas geometry of the last pointer event.
  GestureContext gestureContext();
  // Runs the step of the gesture under way (if any) with its context.
  template <typename Step>
  void withGesture(Step step);
  // The Select gesture under way, made when there is none.
  SelectGesture& selectGesture();

  FontStore& store_;
  FontBinding font_;
  EditorToolSelection& tools_;
  EditorClipboards& clipboards_;
  Settings& settings_;
  Scheduler& scheduler_;
  State state_;
  GlyphHitTestCache hitTestCache_;

  std::optional<ExternalGlyphToken> seenToken_;
  std::size_t seenGlyphCount_ = 0;
  mutable CharacterSectionsMemo sections_;
  Uuid fontId_;
  // The grid last loaded from or written to the font for this character and drawing.
  std::optional<PixelGrid> fontGrid_;
  bool appeared_ = false;
  bool writing_ = false;
  bool changeDuringGesture_ = false;
  std::unique_ptr<EditorGesture> gesture_;  // the gesture under way
  std::optional<GlyphHitTest> gestureHit_;  // the canvas geometry of the last pointer event
  LifetimeToken<GlyphEditorSession> lifetime_{*this};
};

}  // namespace kadrill
