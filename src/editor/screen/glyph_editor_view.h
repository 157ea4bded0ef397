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

#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "editor/glyph_editor_session.h"
#include "library/font_store_values.h"
#include "ui/at_rest.h"
#include "ui/edit_menu.h"

class QLabel;

namespace kadrill {

class CommandPalette;
class ConfirmationToast;
class EditorCanvasSide;
class EditorClipboards;
class EditorToolSelection;
class FontStore;
class GlyphEditorToolbar;
class GlyphListPopover;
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

  GlyphEditorView(Services services, FontBinding font, std::string character, Factories factories = {}, QWidget* parent = nullptr);
  ~GlyphEditorView() override;
  // Makes ahead, at rest, what the screen's first showing draws alike for every font and glyph
  // (the docks' shadows and symbols, the characters of its texts in its fonts), for a screen of
  // the pixel ratio.
  static StepsAhead prepareAhead(double pixelRatio);

  GlyphEditorSession& session();
  // Re-reads the session, the font and the settings into every part of the screen.
  void refresh();

  // ---- parts, for the application and the tests
  // The toolbar with the font's name and the glyph navigator; the app puts the way back first.
  GlyphEditorToolbar* toolbar() const;
  // The canvas with the hint over it and the offer, the proof line and the docks below it.
  EditorCanvasSide* canvasSide() const;
  QWidget* canvas() const;
  QWidget* inspector() const;
  // The glyph's key and the grid's caption, floating over the toolbar band.
  QWidget* glyphLabel() const;
  QLabel* glyphKeyLabel() const;
  // The glyph list while it is open.
  GlyphListPopover* glyphList() const;
  QAction* editAction(EditCommand command) const override;
  ConfirmationToast* toast() const;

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
  // The screen's state, its parts and what builds and refreshes them (glyph_editor_view.cpp).
  struct Parts;
  std::unique_ptr<Parts> d_;
};

}  // namespace kadrill
