#pragma once
// The glyph editor screen's state and parts, shared by the files that build, run and focus it
// (glyph_editor_view*.cpp); nothing outside the screen includes it.

#include <QPointer>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editor/editor_commands.h"
#include "editor/screen/canvas_notice_timer.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/glyph_editor_view.h"
#include "ui/palette_registration.h"

class QAction;
class QLabel;

namespace kadrill {

class ConfirmationToast;
class GlyphEditorToolbar;
class GlyphListPopover;

struct GlyphEditorView::Parts {
  Parts(GlyphEditorView& view, Services services, FontBinding font, std::string character)
      : view(view),
        services(services),
        font(font),
        session(std::make_unique<GlyphEditorSession>(services.store, std::move(font), std::move(character), services.tools,
                                                     services.clipboards, services.settings, services.scheduler)),
        document(session->font()),
        noticeTimer(services.scheduler, [this] {
          session->clearCanvasNotice();
          this->view.refresh();
        }) {}

  void buildGlyphLabel();
  void buildShortcuts();
  EditorCanvasSide::Setup canvasSideSetup(Factories& factories);
  void layOutGlyphLabel();
  void scheduleRefresh();
  void syncHistoryActions() const;
  // Connects the screen to the session's announcements of its view state.
  void followSession();

  // ---- what the screen's controls run
  // Runs the command as the session stands now, if it may run, and shows what it changed.
  void runCommand(EditorOperation operation);
  // Enables each of the screen's keys as its command's rule says, as a key comes.
  void syncKeys();
  void jumpToCharacter(const std::string& character);
  void openGlyphList();
  void closeGlyphList();
  void writeProofText(const std::string& text);
  std::vector<PaletteCommand> paletteCommands();

  // Where Tab stops, as the eye reads the screen: the toolbar, the canvas, the bottom stack (the
  // offer, the proof strip, the tools, the colours, the zoom and the proof toggle), then the
  // inspector.
  std::vector<QWidget*> tabStops() const;
  // Tab or Shift+Tab from elsewhere in the window that reached a control of the editor.
  void enteredByTab(QWidget* old, QWidget* now);

  GlyphEditorView& view;
  Services services;
  FontBinding font;
  std::unique_ptr<GlyphEditorSession> session;
  PixelFontDocument document;  // the font as last read
  CanvasNoticeTimer noticeTimer;
  std::unique_ptr<PaletteRegistration<std::vector<std::string>>> registration;

  GlyphEditorToolbar* toolbar = nullptr;
  QWidget* body = nullptr;
  EditorCanvasSide* side = nullptr;
  QWidget* inspector = nullptr;
  QWidget* glyphLabel = nullptr;
  QLabel* glyphKey = nullptr;
  QLabel* gridCaption = nullptr;
  QPointer<GlyphListPopover> glyphList;
  QAction* undo = nullptr;
  QAction* redo = nullptr;
  QAction* selectAll = nullptr;
  // The screen's keys from the command table, by the operation each runs.
  std::vector<std::pair<EditorOperation, QAction*>> keys;
  ConfirmationToast* toast = nullptr;
  bool appeared = false;
  Qt::FocusReason focusReason = Qt::OtherFocusReason;  // of the latest focus change in the application
  bool refreshPending = false;
  bool refreshing = false;
  // The glyph last shown, to say when another one comes.
  std::optional<std::string> shownCharacter;
};

}  // namespace kadrill
