#pragma once
// The glyph editor's screen: the canvas side (stretch-grid hint, canvas, and over it the glyph
// label and the bottom stack of offer, proof strip and docks), a divider and the inspector column
// of 264 pixels; above them the toolbar with the glyph navigator. It owns the editor session and
// shows it; every rule and text it shows comes from the plain models beside it.
//
// The canvas and the inspector come from factories, so the screen can be shown and tested with
// stand-ins. The screen re-reads the session after everything it runs itself, after every change
// of the store, the tools and the settings, and after input events that reach the canvas side.
// What the session announces (zoom, toasts, notices, the glyph list, the image importer) it
// follows the moment it is announced; a re-read never looks for such changes.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/editor_tool.h"
#include "editor/glyph_editor_session.h"
#include "editor/screen/canvas_notice_timer.h"
#include "editor/screen/glyph_list_popover.h"
#include "library/font_store_values.h"
#include "ui/edit_menu.h"
#include "ui/palette_registration.h"

class QAction;
class QLabel;
class QPushButton;
class QToolBar;

namespace kadrill {

class FontStore;
class CommandPalette;
class ConfirmationToast;
class DockCapsule;
class EditorChromeButton;
class FloatingPanel;
class ProofStrip;
class Scheduler;
class Settings;

// For the Edit menu it offers its undo and redo, Select All, and the inspector's Copy and Paste.
class GlyphEditorView : public QWidget, public EditCommandSource {
  Q_OBJECT

 public:
  // Builds the canvas or the inspector for the session, as a child of the given parent.
  using SideFactory = std::function<QWidget*(GlyphEditorSession& session, QWidget* parent)>;
  struct Factories {
    SideFactory canvas;     // none: a plain stand-in
    SideFactory inspector;  // none: a plain stand-in, 264 wide
  };
  // What the screen finds in the application; everything must outlive the screen.
  struct Services {
    FontStore& store;
    EditorToolSelection& tools;
    EditorClipboards& clipboards;
    Settings& settings;
    Scheduler& scheduler;
    CommandPalette* palette = nullptr;
  };

  static constexpr int inspectorWidth = 264;
  static constexpr int toolbarHeight = 52;
  // A longer font name is cut short with an ellipsis, so that it stays clear of the glyph label.
  static constexpr int maximumTitleWidth = 220;

  GlyphEditorView(Services services, FontBinding font, std::string character, Factories factories = {}, QWidget* parent = nullptr);
  ~GlyphEditorView() override;

  GlyphEditorSession& session() { return *session_; }
  // Re-reads the session, the font and the settings into every part of the screen.
  void refresh();

  // ---- what the screen's controls run
  void stepGlyph(int offset);
  void toggleGlyphList();
  void jumpToCharacter(const std::string& character);
  void zoomIn();
  void zoomOut();
  void resetZoom();
  // Starts decoding the picture file; it becomes the reference image when it arrives.
  void importReferenceImage(const QString& path);

  // ---- parts, for the application and the tests
  QToolBar* toolbar() const { return toolbar_; }
  // The navigation title: the font's name.
  QLabel* titleLabel() const { return title_; }
  QWidget* navigatorCapsule() const { return navigator_; }
  QWidget* toolbarSpacer() const { return toolbarSpacer_; }
  EditorChromeButton* previousButton() const { return previous_; }
  EditorChromeButton* positionButton() const { return position_; }
  EditorChromeButton* nextButton() const { return next_; }
  QWidget* canvasSide() const { return canvasSide_; }
  QWidget* canvas() const { return canvas_; }
  QWidget* inspector() const { return inspector_; }
  QWidget* glyphLabel() const { return glyphLabel_; }
  QLabel* glyphKeyLabel() const { return glyphKey_; }
  QLabel* gridCaptionLabel() const { return gridCaption_; }
  QWidget* stretchGridHint() const { return hint_; }
  QWidget* bottomStack() const { return bottomStack_; }
  QPushButton* startOffer() const { return offer_; }
  FloatingPanel* proofPanel() const { return proofPanel_; }
  // None until the proof strip is first shown: most editors never show it, and its controls cost
  // the editor's first showing a few milliseconds.
  ProofStrip* proofStrip() const { return proofStrip_; }
  QWidget* dockRow() const { return dockRow_; }
  DockCapsule* toolDock() const { return toolDock_; }
  DockCapsule* zoomDock() const { return zoomDock_; }
  DockCapsule* proofDock() const { return proofDock_; }
  EditorChromeButton* toolButton(EditorTool tool) const;
  const std::vector<EditorChromeButton*>& swatchButtons() const { return swatches_; }
  EditorChromeButton* zoomOutButton() const { return zoomOut_; }
  EditorChromeButton* zoomPercentButton() const { return zoomPercent_; }
  EditorChromeButton* zoomInButton() const { return zoomIn_; }
  EditorChromeButton* proofToggle() const { return proofToggle_; }
  GlyphListPopover* glyphList() const { return glyphList_; }
  QAction* undoAction() const { return undo_; }
  QAction* redoAction() const { return redo_; }
  QAction* selectAllAction() const { return selectAll_; }
  QAction* editAction(EditCommand command) const override;
  ConfirmationToast* toast() const { return toast_; }
  // The measured width of the dock row and height of the bottom stack; 0 before the first layout.
  double dockWidth() const { return dockWidth_; }
  double dockStackHeight() const { return dockStackHeight_; }

 signals:
  // The screen has re-read the session (the canvas and the inspector may follow it).
  void refreshed();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void buildToolbar();
  void buildCanvasSide(Factories& factories);
  void buildProofStrip();
  void buildDocks();
  void buildShortcuts();
  void rebuildSwatches(const std::vector<PixelColor>& palette);
  // Where Tab stops, as the eye reads the screen: the toolbar, the canvas, the bottom stack (the
  // offer, the proof strip, the tools, the colours, the zoom and the proof toggle), then the
  // inspector.
  std::vector<QWidget*> tabStops() const;
  bool takesTabHere(const QWidget* widget) const;
  // The first stop from `index` on (or back, against `next`) that Tab can give the focus to.
  QWidget* stopFrom(const std::vector<QWidget*>& stops, std::ptrdiff_t index, bool next) const;
  // Tab or Shift+Tab from elsewhere in the window that reached a control of the editor.
  void enteredByTab(QWidget* old, QWidget* now);
  // Puts the Tab stops in the window's focus chain in the editor's order.
  void orderTabStops();
  void layOutCanvasSide();
  // The tool dock alone on the first row and the zoom and proof docks below it, or all three in one.
  void placeDocks(bool twoRows);
  void layOutGlyphLabel();
  void openGlyphList();
  void closeGlyphList();
  void scheduleRefresh();
  void syncHistoryActions() const;
  // Connects the screen to the session's announcements of its view state.
  void followSession();
  void refreshZoomDock();
  void openReferenceImporter();
  void writeProofText(const std::string& text);
  std::vector<PaletteCommand> paletteCommands();

  Services services_;
  FontBinding font_;
  std::unique_ptr<GlyphEditorSession> session_;
  PixelFontDocument document_;  // the font as last read
  CanvasNoticeTimer noticeTimer_;
  std::unique_ptr<PaletteRegistration<std::vector<std::string>>> registration_;

  QToolBar* toolbar_ = nullptr;
  QLabel* title_ = nullptr;
  QWidget* navigator_ = nullptr;
  QWidget* toolbarSpacer_ = nullptr;
  EditorChromeButton* previous_ = nullptr;
  EditorChromeButton* position_ = nullptr;
  EditorChromeButton* next_ = nullptr;
  QWidget* body_ = nullptr;
  QWidget* canvasSide_ = nullptr;
  QWidget* canvas_ = nullptr;
  QWidget* divider_ = nullptr;
  QWidget* inspector_ = nullptr;
  QWidget* glyphLabel_ = nullptr;
  QLabel* glyphKey_ = nullptr;
  QLabel* gridCaption_ = nullptr;
  QWidget* hint_ = nullptr;
  QWidget* bottomStack_ = nullptr;
  QPushButton* offer_ = nullptr;
  FloatingPanel* proofPanel_ = nullptr;
  ProofStrip* proofStrip_ = nullptr;
  QWidget* dockRow_ = nullptr;
  DockCapsule* toolDock_ = nullptr;
  DockCapsule* zoomDock_ = nullptr;
  DockCapsule* proofDock_ = nullptr;
  std::vector<std::pair<EditorTool, EditorChromeButton*>> toolButtons_;
  QWidget* colourSection_ = nullptr;
  std::vector<EditorChromeButton*> swatches_;
  std::optional<std::vector<PixelColor>> swatchPalette_;
  EditorChromeButton* zoomOut_ = nullptr;
  EditorChromeButton* zoomPercent_ = nullptr;
  EditorChromeButton* zoomIn_ = nullptr;
  EditorChromeButton* proofToggle_ = nullptr;
  QPointer<GlyphListPopover> glyphList_;
  QAction* undo_ = nullptr;
  QAction* redo_ = nullptr;
  QAction* selectAll_ = nullptr;
  QAction* previousKey_ = nullptr;
  QAction* nextKey_ = nullptr;
  QAction* zoomOutKey_ = nullptr;
  QAction* zoomInKey_ = nullptr;
  ConfirmationToast* toast_ = nullptr;
  bool appeared_ = false;
  Qt::FocusReason focusReason_ = Qt::OtherFocusReason;  // of the latest focus change in the application
  bool refreshPending_ = false;
  bool positionLabelSet_ = false;
  std::optional<std::int64_t> toolIconSignature_;  // the font shape the tool icons were drawn in
  bool refreshing_ = false;
  double dockWidth_ = 0;
  bool docksInTwoRows_ = false;
  double dockStackHeight_ = 0;
  // The glyph last shown, to say when another one comes.
  std::optional<std::string> shownCharacter_;
};

}  // namespace kadrill
