// The whole application at its default size, driven as a user drives it: every sheet, popover,
// picker and window it presents opens from its own control and leaves by its own button pressed
// where it shows, by Escape, and by a click outside where that is its way out, opens again, and
// leaves the screen beneath taking clicks; every button, segment and tool of every screen shows
// inside the window; and every way of zooming the editor leaves the canvas, the dock's percentage
// and the zoom buttons agreeing.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_menus.h"
#include "app/application_services.h"
#include "app/kadrill_lab_app.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_window.h"
#include "app/library/new_font_sheet.h"
#include "app/main_window.h"
#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/canvas/zoomable_scroll_view.h"
#include "editor/chrome/editor_chrome.h"
#include "editor/picker/glyph_source_picker.h"
#include "editor/screen/editor_canvas_side.h"
#include "editor/screen/editor_screen_texts.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view.h"
#include "editor/screen/glyph_list_popover.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "render_widgets/specimen_view.h"
#include "runtime/manual_scheduler.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/learning/lazy_grid.h"
#include "screens/learning/tips_view.h"
#include "ui/confirmation_toast.h"
#include "ui/sheet_host.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

// ---- driving the window as a user does

QPoint surfacesCentreInWindow(const QWidget* widget) { return widget->mapTo(widget->window(), widget->rect().center()); }

// A press and release at the widget's centre, delivered to its window, which hands it to whatever
// lies on top there: a control of no size, or one under something else, is not hit.
::testing::AssertionResult surfacesClick(QWidget* target) {
  // The null check comes first because the other checks use the pointer. Callers can therefore
  // pass the result of a failed lookup and get a test failure with a reason instead of a crash.
  if (target == nullptr) return ::testing::AssertionFailure() << "no control";
  if (!target->isVisible()) return ::testing::AssertionFailure() << "not shown";
  if (target->width() < 1 || target->height() < 1)
    return ::testing::AssertionFailure() << "of size " << target->width() << " x " << target->height();
  QWidget* window = target->window();
  const QPoint at = surfacesCentreInWindow(target);
  QWidget* hit = window->childAt(at);
  // childAt returns the innermost child at the point, so a label inside the target is a hit as
  // well; a sibling or an overlay on top is not.
  if (hit != target && !target->isAncestorOf(hit))
    return ::testing::AssertionFailure() << "covered at its centre by " << (hit ? hit->metaObject()->className() : "nothing");
  // The click goes to the window's handle, not to the widget, so Qt itself finds the receiver.
  // Sent straight to the widget it would arrive even through a sheet lying over it.
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
  QCoreApplication::processEvents();
  return ::testing::AssertionSuccess();
}

// A key as the platform sends it: to the open popup, else to the widget with the keyboard focus.
void surfacesPress(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  // An open popup takes the keyboard before the focus widget does. The active window comes last,
  // for the moments when nothing has the focus.
  QWidget* target = QApplication::activePopupWidget();
  if (!target) target = QApplication::focusWidget();
  if (!target) target = QApplication::activeWindow();
  // This leaves only the helper: the calling test goes on, with the failure recorded.
  ASSERT_NE(target, nullptr);
  QTest::keyClick(target, key, modifiers);
  QCoreApplication::processEvents();
}

// Lets dismissed sheets go, as the event loop would.
void surfacesSettle() {
  // Plain event processing does not reliably carry out deleteLater outside a running event loop,
  // so those deletions are sent explicitly. The first pass lets close handlers ask for them, and
  // the last one handles what the deletions posted in turn.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Scrolls the control into view in the scroll areas around it, as a user scrolls to it.
void surfacesScrollTo(QWidget* control) {
  // Starts at the parent and goes up to the top, so with nested scroll areas the inner one moves
  // first and then the outer ones. The control keeps a margin of 8 pixels where there is room.
  for (QWidget* up = control->parentWidget(); up; up = up->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(up)) scroll->ensureWidgetVisible(control, 8, 8);
}

// Compares the whole text and skips hidden buttons, so a button of the same name on a covered page
// that is hidden does not count. A null root gives null.
QAbstractButton* surfacesButtonTitled(QWidget* root, const QString& text) {
  if (!root) return nullptr;
  for (QAbstractButton* button : root->findChildren<QAbstractButton*>())
    if (button->text() == text && button->isVisible()) return button;
  return nullptr;
}

// Counts the presses that reach a widget or anything inside it.
class SurfacesPressCounter : public QObject {
 public:
  // A filter on the application sees the events of every widget, so presses on children of the
  // watched widget are noticed without a filter on each.
  explicit SurfacesPressCounter(QWidget* watched) : watched_(watched) { qApp->installEventFilter(this); }
  ~SurfacesPressCounter() override { qApp->removeEventFilter(this); }
  int presses = 0;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress && watched_) {
      auto* widget = qobject_cast<QWidget*>(object);
      // The native window gets the press too, but it is no QWidget, so the cast drops it. A press
      // that a child ignores is passed on to its parent by Qt and would count again there.
      if (widget && (widget == watched_ || watched_->isAncestorOf(widget))) ++presses;
    }
    // The event goes on to its receiver: counting must not change what the press does.
    return false;
  }

 private:
  // Becomes null when the widget is destroyed, so a counter that outlives its widget simply stops
  // counting.
  QPointer<QWidget> watched_;
};

// ---- the application

// The application on a manual clock at its default size, with one font whose "n" and "o" are
// drawn and whose "a" is empty.
class SurfacesApp {
 public:
  // Builds the whole application on the members below, then adds the font and shows the window.
  // When it returns, everything due at time zero has run and the library is on screen.
  SurfacesApp() {
    const fs::path base = root.path().toStdString();
    ServiceMakers makers;
    // The store and the version history are placed in the temporary directory, so a test neither
    // reads nor changes a user's fonts.
    makers.store = [&, base] { return std::make_unique<FontStore>(base / "KadrillFonts", false, scheduler, settings); };
    makers.history = [&, base] { return std::make_unique<FontVersionStore>(base / "KadrillVersionen", 300, scheduler); };
    makers.activation = [] { return std::make_unique<ActivationService>(); };
    makers.tools = [] { return std::make_unique<EditorToolSelection>(); };
    makers.palette = [] { return std::make_unique<CommandPalette>(); };
    makers.updates = [] { return std::make_unique<SoftwareUpdates>(QString(), QStringLiteral("1.0")); };
    app = std::make_unique<KadrillLabApp>(createServices(makers), settings, scheduler);
    PixelFontDocument font = store().createFont("Halle", 8, 11, 2);
    PixelGrid drawn(8, 11);
    // Inks columns 1 to 5 of rows 3 to 8, a block of 5 by 6 cells with empty space around it.
    for (std::int64_t y = 3; y < 9; ++y)
      for (std::int64_t x = 1; x < 6; ++x) drawn.setInk(true, x, y);
    font.setGlyph(drawn, "n");
    font.setGlyph(drawn, "o");
    // The document is a local object, so the two glyphs reach the store only with this call.
    store().update(font);
    fontId = font.id;
    window().show();
    // Activates the window explicitly instead of relying on the window system; the key helper
    // falls back on the active window when nothing has the focus.
    QApplication::setActiveWindow(&window());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window()));
    // The checks on positions are meant for the default size, so a platform that opened the window
    // at another size is reported here.
    EXPECT_EQ(window().size(), QSize(MainWindow::defaultWidth, MainWindow::defaultHeight));
    scheduler.advance(0);
    surfacesSettle();
  }

  FontStore& store() { return *app->services().store; }
  MainWindow& window() { return app->window(); }
  SheetHost& sheets() { return window().sheetHost(); }
  // Null while the window shows something other than the library.
  LibraryWindow* library() { return qobject_cast<LibraryWindow*>(window().content()); }
  // Finds the item by its visible title, so renaming a menu item means changing the tests that ask
  // for it. Gives null when there is none, and the callers here use the result without a check.
  QAction* fileItem(const QString& title) {
    for (QAction* action : app->menus().fileMenu()->actions())
      if (action->text() == title) return action;
    return nullptr;
  }

  // Needs the library as the window's content; the result is null while no font is open.
  FontDetailView* fontPage() { return qobject_cast<FontDetailView*>(library()->fontPage()); }
  GlyphEditorView* editor() { return window().findChild<GlyphEditorView*>(); }
  // The font's home screen, opened from the library.
  FontDetailView* openFontPage() {
    // A page that is already open is returned as it is, so the table's functions can call this on
    // every turn without leaving the screen.
    if (!fontPage()) {
      // Goes through the model, not through a click on the font; the clock and the event loop then
      // have to turn before the page exists.
      library()->model().openFont(fontId);
      scheduler.advance(0);
      surfacesSettle();
    }
    return fontPage();
  }
  // The editor of "a", opened from the home screen.
  GlyphEditorView* openEditor() {
    FontDetailView* home = openFontPage();
    if (!home) return nullptr;
    // Like the font page, an editor that is already open is kept.
    if (!editor()) {
      home->openGlyph("a");
      scheduler.advance(0);
      surfacesSettle();
    }
    return editor();
  }

  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  // Declared after the directory, the clock and the settings and so destroyed before them: the
  // services it holds refer to all three.
  std::unique_ptr<KadrillLabApp> app;
  Uuid fontId;
};

// ---- table 1: every presented surface

struct SurfaceRow {
  const char* name;
  // Opens the screen the surface comes from and returns a control there that takes clicks.
  std::function<QWidget*(SurfacesApp&)> prepare;
  // Opens the surface as a user does; returns it.
  std::function<QWidget*(SurfacesApp&)> open;
  // Its own way out ("Done", "Cancel", "Close"); none: it has no such button.
  std::function<QAbstractButton*(QWidget* surface)> ownButton;
  // False is checked too: the test then clicks outside and expects the surface to stay.
  bool outsideClickCloses = false;
  bool ownWindow = false;  // a window of its own: Escape and Ctrl+W close it
};

QWidget* surfacesTopSheet(SurfacesApp& app) { return app.sheets().topSheet(); }

// The "Done" or "Cancel" of a sheet: in the sheet, or in the title bar the host gives it.
std::function<QAbstractButton*(QWidget*)> surfacesTitled(const QString& text) {
  // The surface itself is searched first, then its parent, which also holds the title bar. The
  // text is captured by value because the returned function outlives this call.
  return [text](QWidget* surface) -> QAbstractButton* {
    if (QAbstractButton* inside = surfacesButtonTitled(surface, text)) return inside;
    return surfacesButtonTitled(surface ? surface->parentWidget() : nullptr, text);
  };
}

QWidget* surfacesLibraryBeneath(SurfacesApp& app) { return app.library()->sidebar()->newFontButton(); }
QWidget* surfacesFontPageBeneath(SurfacesApp& app) {
  FontDetailView* home = app.openFontPage();
  // A null goes back to the test, which stops there before using it.
  return home ? home->previewButton() : nullptr;
}
QWidget* surfacesEditorBeneath(SurfacesApp& app) {
  GlyphEditorView* editor = app.openEditor();
  return editor ? editor->canvasSide()->dockRow()->zoomInButton() : nullptr;
}

// For surfaces opened from a control inside the editor. The control is looked up anew on each
// call, since the editor may have rebuilt it after the previous surface closed; it is scrolled
// into view first because a click needs its centre uncovered.
QWidget* surfacesOpenEditorChild(SurfacesApp& app, const std::function<QWidget*(GlyphEditorView&)>& control) {
  GlyphEditorView* editor = app.editor();
  if (!editor) return nullptr;
  QWidget* button = control(*editor);
  if (button) surfacesScrollTo(button);
  EXPECT_TRUE(surfacesClick(button));
  surfacesSettle();
  return surfacesTopSheet(app);
}

const std::vector<SurfaceRow>& surfaceRows() {
  // Built at the first call and kept. The rows hold only names, functions and flags, so filling
  // the table creates no widget.
  static const std::vector<SurfaceRow> rows{
      {"CommandPalette", surfacesLibraryBeneath,
       [](SurfacesApp& app) -> QWidget* {
         surfacesPress(Qt::Key_K, Qt::ControlModifier);
         return app.window().paletteView();
       },
       [](QWidget* surface) -> QAbstractButton* { return surface->findChild<QPushButton*>(QStringLiteral("paletteCloseButton")); }},
      {"McpServerSheet", surfacesLibraryBeneath,
       [](SurfacesApp& app) -> QWidget* {
         // The action is triggered directly: opening the menu itself is not part of this table.
         app.fileItem(QStringLiteral("MCP Server \u2026"))->trigger();
         return app.app->mcpSheet();
       },
       [](QWidget* surface) -> QAbstractButton* {
         auto* close = surface->findChild<SheetCloseButton*>();
         return close ? close->button() : nullptr;
       }},
      {"NewFontSheet", surfacesLibraryBeneath,
       [](SurfacesApp& app) -> QWidget* {
         EXPECT_TRUE(surfacesClick(app.library()->sidebar()->newFontButton()));
         return app.library()->newFontSheet();
       },
       surfacesTitled(QStringLiteral("Cancel"))},
      {"FieldGuide", surfacesLibraryBeneath,
       [](SurfacesApp& app) -> QWidget* {
         EXPECT_TRUE(surfacesClick(app.library()->sidebar()->learnButton()));
         return app.library()->tipsSheet();
       },
       surfacesTitled(QStringLiteral("Done")), true},
      {"FieldGuidePage", surfacesLibraryBeneath,
       [](SurfacesApp& app) -> QWidget* {
         // Opens the guide and goes one step further, into the page behind its first card, to show
         // that Escape and a click outside close the whole sheet from there too instead of only
         // going back.
         EXPECT_TRUE(surfacesClick(app.library()->sidebar()->learnButton()));
         auto* tips = qobject_cast<TipsView*>(app.library()->tipsSheet());
         if (!tips) return nullptr;
         QWidget* card = tips->starterGrid()->card(0);
         if (card) surfacesScrollTo(card);
         // The card may be a button itself or hold one; without either the click reports a missing
         // control.
         auto* open = card ? (qobject_cast<QAbstractButton*>(card) ? card : card->findChild<QAbstractButton*>()) : nullptr;
         EXPECT_TRUE(surfacesClick(open));
         // Without this check a card that did nothing would leave the overview open, and the row
         // would only repeat the one before it.
         EXPECT_NE(tips->stack()->currentWidget(), tips->overview());
         return tips;
       },
       nullptr, true},
      {"SettingsWindow", surfacesLibraryBeneath,
       [](SurfacesApp& app) -> QWidget* {
         app.fileItem(QStringLiteral("Settings \u2026"))->trigger();
         QWidget* window = app.app->settingsWindow();
         if (window) {
           // Activated and focused by hand, so that Escape and Ctrl+W, which go to the focus
           // widget, reach this window and not the main one.
           QApplication::setActiveWindow(window);
           window->setFocus();
         }
         return window;
       },
       nullptr, false, true},
      {"TypePreview", surfacesFontPageBeneath,
       [](SurfacesApp& app) -> QWidget* {
         EXPECT_TRUE(surfacesClick(app.openFontPage()->previewButton()));
         // The font page has a sheet host of its own, apart from the window's, so its sheets have
         // to be asked for there.
         return app.fontPage()->sheets().topSheet();
       },
       [](QWidget* surface) -> QAbstractButton* {
         auto* specimen = qobject_cast<SpecimenView*>(surface);
         return specimen ? specimen->closeButton()->button() : nullptr;
       },
       true},
      {"CharacterSets", surfacesFontPageBeneath,
       [](SurfacesApp& app) -> QWidget* {
         QWidget* button = app.openFontPage()->characterSetsButton();
         surfacesScrollTo(button);
         EXPECT_TRUE(surfacesClick(button));
         return app.fontPage()->sheets().topSheet();
       },
       surfacesTitled(QStringLiteral("Done"))},
      {"KerningNewGroup", surfacesFontPageBeneath,
       [](SurfacesApp& app) -> QWidget* {
         FontDetailView* home = app.openFontPage();
         // The kerning editor is looked for only after its tab is selected and the events have
         // run.
         home->model().selectInspector(FontInspectorTab::kerning);
         surfacesSettle();
         auto* kerning = home->findChild<KerningEditorView*>();
         if (!kerning) return nullptr;
         surfacesScrollTo(kerning->newGroupButton());
         EXPECT_TRUE(surfacesClick(kerning->newGroupButton()));
         // Opened from the font page, but shown by the window's host, unlike the preview and the
         // character sets.
         return surfacesTopSheet(app);
       },
       surfacesTitled(QStringLiteral("Done"))},
      {"StartFromAnotherLetter", surfacesEditorBeneath,
       [](SurfacesApp& app) {
         return surfacesOpenEditorChild(app, [](GlyphEditorView& editor) { return editor.canvasSide()->startOffer(); });
       },
       surfacesTitled(QStringLiteral("Cancel"))},
      {"UnderlayALetter", surfacesEditorBeneath,
       [](SurfacesApp& app) {
         return surfacesOpenEditorChild(app, [](GlyphEditorView& editor) -> QWidget* {
           // Found by its object name, so that name must stay the same here and in the inspector.
           return editor.inspector()->findChild<QPushButton*>(QStringLiteral("reference.chooseUnderlay"));
         });
       },
       surfacesTitled(QStringLiteral("Cancel"))},
      {"GlyphList", surfacesEditorBeneath,
       [](SurfacesApp& app) -> QWidget* {
         // The editor was opened by the row's first function; here it is only looked up.
         GlyphEditorView* editor = app.editor();
         if (!editor) return nullptr;
         EXPECT_TRUE(surfacesClick(editor->toolbar()->positionButton()));
         return editor->glyphList();
       },
       nullptr, true},
  };
  return rows;
}

class SurfaceTable : public ::testing::TestWithParam<SurfaceRow> {};

// Both deleted and merely hidden count as gone, so a surface is free to be kept for its next
// opening.
bool surfacesShown(const QPointer<QWidget>& surface) { return surface && surface->isVisible(); }

// A point of the main window outside the surface: on the backdrop of a sheet (which covers what
// its host covers), else near the content's lower left corner.
QPoint surfacesOutside(SurfacesApp& app, QWidget* surface) {
  // A sheet lies in a frame, and the frame in the layer that carries the backdrop. A surface that
  // is a window of its own, or whose layer belongs to another window, is measured against the main
  // window's content instead.
  QWidget* frame = surface->parentWidget();
  QWidget* layer = frame && !surface->isWindow() ? frame->parentWidget() : nullptr;
  QWidget* around = layer && layer->window() == &app.window() ? layer : app.window().content();
  // Six pixels in from the left and bottom edges, so that the point still lies inside the widget.
  return around->mapTo(&app.window(), QPoint(6, around->height() - 6));
}

TEST_P(SurfaceTable, OpensLeavesByEachOfItsWaysOpensAgainAndLeavesTheScreenTakingClicks) {
  const SurfaceRow& row = GetParam();
  SurfacesApp app;
  // The pointer is used again after all turns, so the screen beneath has to survive every opening
  // and closing.
  QWidget* beneath = row.prepare(app);
  ASSERT_NE(beneath, nullptr);

  enum class Way { ownButton, escape, outside, closeKey };
  // Each entry is one full turn of opening and closing. The field guide gets own button, Escape,
  // outside, Escape; the settings window gets Escape, Ctrl+W, Escape.
  std::vector<Way> ways;
  if (row.ownButton) ways.push_back(Way::ownButton);
  ways.push_back(Way::escape);
  if (row.outsideClickCloses) ways.push_back(Way::outside);
  if (row.ownWindow) ways.push_back(Way::closeKey);
  ways.push_back(Way::escape);  // once more: every way leaves it ready to open again

  for (const Way way : ways) {
    // Failures name the way by its number: 0 own button, 1 Escape, 2 outside, 3 Ctrl+W.
    SCOPED_TRACE(static_cast<int>(way));
    // Closing may delete the surface while events run, and a plain pointer would then dangle in
    // the checks below.
    const QPointer<QWidget> surface = row.open(app);
    app.scheduler.advance(0);
    surfacesSettle();
    ASSERT_TRUE(surfacesShown(surface)) << "it did not open";

    // Done only on Escape turns, because the surface has to stay open through the click and still
    // be closed by the turn's own way afterwards.
    if (!row.outsideClickCloses && !row.ownWindow && way == Way::escape) {
      // A click outside a sheet that does not leave that way changes nothing and reaches nothing.
      SurfacesPressCounter counter(beneath);
      QTest::mouseClick(app.window().windowHandle(), Qt::LeftButton, Qt::NoModifier, surfacesOutside(app, surface));
      surfacesSettle();
      EXPECT_TRUE(surfacesShown(surface)) << "a click outside closed it";
      // The click must stop at the backdrop: a surface that stayed open but let the press through
      // would still be wrong.
      EXPECT_EQ(counter.presses, 0);
    }

    switch (way) {
      case Way::ownButton:
        // The button is looked up only now, since it exists only once the surface is open. If it
        // is not found, the click fails with "no control".
        EXPECT_TRUE(surfacesClick(row.ownButton(surface)));
        break;
      case Way::escape:
        surfacesPress(Qt::Key_Escape);
        break;
      case Way::outside:
        QTest::mouseClick(app.window().windowHandle(), Qt::LeftButton, Qt::NoModifier, surfacesOutside(app, surface));
        break;
      case Way::closeKey:
        surfacesPress(Qt::Key_W, Qt::ControlModifier);
        break;
    }
    surfacesSettle();
    EXPECT_FALSE(surfacesShown(surface)) << "it is still open";
    if (!row.ownWindow) {
      // A sheet that is hidden but still held by its host would pass the visibility check, so the
      // counts of both hosts are compared as well.
      EXPECT_EQ(app.sheets().sheetCount(), 0);
      if (app.fontPage()) {
        EXPECT_EQ(app.fontPage()->sheets().sheetCount(), 0);
      }
    }
  }

  // Nothing is left over the screen: its controls take clicks again.
  QApplication::setActiveWindow(&app.window());
  SurfacesPressCounter counter(beneath);
  EXPECT_TRUE(surfacesClick(beneath));
  // Exactly one press, which shows that no leftover backdrop took it and that it was not delivered
  // twice.
  EXPECT_EQ(counter.presses, 1);
}

// The row's name becomes part of the test's name, so it may hold only letters, digits and
// underscores, and no two rows may share one.
INSTANTIATE_TEST_SUITE_P(EverySurface, SurfaceTable, ::testing::ValuesIn(surfaceRows()),
                         [](const ::testing::TestParamInfo<SurfaceRow>& info) { return std::string(info.param.name); });

// ---- the editor's own announcements

TEST(SurfacesEditor, StartingFromALetterToastsTheMomentTheLetterIsPicked) {
  SurfacesApp app;
  GlyphEditorView* editor = app.openEditor();
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(surfacesClick(editor->canvasSide()->startOffer()));
  auto* picker = qobject_cast<GlyphSourcePickerView*>(app.sheets().topSheet());
  ASSERT_NE(picker, nullptr);
  QPushButton* tile = nullptr;
  // Tiles are recognised by the end of their accessible name. If none matches, the pointer stays
  // null and the click below fails.
  for (QPushButton* candidate : picker->tiles())
    if (candidate->accessibleName().endsWith(QStringLiteral("o"))) tile = candidate;
  ASSERT_TRUE(surfacesClick(tile));
  EXPECT_EQ(app.sheets().sheetCount(), 0);
  // The clock is not moved after the click, so a toast that waited for a timer would be missed.
  // The ASSERT guards the dereference on the next check.
  ASSERT_TRUE(editor->toast()->message().has_value());
  EXPECT_EQ(*editor->toast()->message(), QString::fromUtf8("Started from \u201Co\u201D"));
  // The announcement alone is not enough: the editor must now hold the same cells as the stored
  // "o".
  EXPECT_EQ(editor->session().state().grid, app.store().fontWithID(app.fontId)->glyph("o"));
}

TEST(SurfacesEditor, TheEditorsTitleIsTheFontsNameAndFollowsIt) {
  SurfacesApp app;
  GlyphEditorView* editor = app.openEditor();
  ASSERT_NE(editor, nullptr);
  QLabel* title = editor->toolbar()->titleLabel();
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), "Halle");
  EXPECT_TRUE(title->isVisible());
  // A label squeezed to nothing still counts as visible, so its width is checked separately.
  EXPECT_GT(title->width(), 1);
  // The label's position is relative to its parent and is mapped to the window before the
  // comparison.
  EXPECT_TRUE(QRect(QPoint(0, 0), app.window().size()).contains(QRect(title->mapTo(&app.window(), QPoint(0, 0)), title->size())));
  // Nothing it shows lies under it: the way back and the glyph label stay clear of it.
  const QRect titleRect(title->mapTo(editor, QPoint(0, 0)), title->size());
  EXPECT_FALSE(titleRect.intersects(editor->glyphLabel()->geometry()));

  // A changed copy is handed back to the store. The label is not fetched again afterwards, so the
  // same label has to take the new name in place.
  PixelFontDocument renamed = *app.store().fontWithID(app.fontId);
  renamed.name = "Halle Fett";
  app.store().update(renamed);
  surfacesSettle();
  EXPECT_EQ(title->text(), "Halle Fett");
}

// ---- table 2: every control of every screen in the window

// Every shown button of the window: at least 1 × 1, and inside the window (inside the content of
// the scroll area around it, where there is one).
void expectSurfacesControlsInside(QWidget* window, const std::string& screen) {
  SCOPED_TRACE(screen);
  int checked = 0;
  for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
    // Buttons of popups and other windows can be children of this one too, but their positions do
    // not relate to it.
    if (!button->isVisible() || button->window() != window) continue;
    ++checked;
    const QString name = button->text().isEmpty() ? button->accessibleName() : button->text();
    EXPECT_GE(button->width(), 1) << name.toStdString() << " " << button->metaObject()->className();
    EXPECT_GE(button->height(), 1) << name.toStdString() << " " << button->metaObject()->className();
    // The rectangle that holds it: the content of the nearest scroll area, else the window.
    QWidget* frame = window;
    // Goes up from the button until it meets a widget whose parent is the viewport of a scroll
    // area. A button there may lie outside the visible part, since the user can scroll to it, but
    // not outside the scrolled content.
    for (QWidget* up = button->parentWidget(); up && up != window; up = up->parentWidget()) {
      auto* area = qobject_cast<QAbstractScrollArea*>(up->parentWidget() ? up->parentWidget()->parentWidget() : nullptr);
      // The grandparent being a scroll area is not enough: its scroll bars and corner widgets have
      // the same kind of ancestors, so the viewport is compared too.
      if (area && up->parentWidget() == area->viewport()) {
        frame = up;
        break;
      }
    }
    const QRect inFrame(button->mapTo(frame, QPoint(0, 0)), button->size());
    EXPECT_TRUE(frame->rect().contains(inFrame))
        << name.toStdString() << " " << button->metaObject()->className() << " at " << inFrame.x() << "," << inFrame.y() << " "
        << inFrame.width() << "x" << inFrame.height() << " outside " << frame->width() << "x" << frame->height();
  }
  // A screen without a single visible button would otherwise pass, because the loop would have
  // checked nothing.
  EXPECT_GT(checked, 0);
}

// Walks through the screens in one running application, each step starting from where the last one
// ended, so the order matters: tabs and sheets belong to the font page and come before the editor.
TEST(SurfacesControls, EveryButtonSegmentAndToolShowsInsideTheWindowAtTheDefaultSize) {
  SurfacesApp app;
  expectSurfacesControlsInside(&app.window(), "library");
  FontDetailView* home = app.openFontPage();
  ASSERT_NE(home, nullptr);
  expectSurfacesControlsInside(&app.window(), "font home");
  for (const FontInspectorTab tab : {FontInspectorTab::settings, FontInspectorTab::spacing, FontInspectorTab::kerning,
                                     FontInspectorTab::automation, FontInspectorTab::versions, FontInspectorTab::export_}) {
    home->model().selectInspector(tab);
    surfacesSettle();
    expectSurfacesControlsInside(&app.window(), "font tab " + std::to_string(static_cast<int>(tab)));
  }
  // Closes the last tab so that the sheets are measured over the plain home screen.
  home->model().selectInspector(std::nullopt);
  surfacesSettle();

  // The sheets of the library and the home screen, each over the window.
  const auto overSheet = [&](const std::string& name, SheetHost& host, const std::function<void()>& open) {
    open();
    app.scheduler.advance(0);
    surfacesSettle();
    // Without this a sheet that failed to open would go unnoticed, and the screen beneath would be
    // checked once more under the sheet's name.
    ASSERT_EQ(host.sheetCount(), 1) << name;
    expectSurfacesControlsInside(&app.window(), name);
    surfacesPress(Qt::Key_Escape);
    surfacesSettle();
    ASSERT_EQ(host.sheetCount(), 0) << name;
  };
  overSheet("MCP server", app.sheets(), [&] { app.fileItem(QStringLiteral("MCP Server \u2026"))->trigger(); });
  // Uses click(), which does not care whether the button is covered; reaching it with the mouse is
  // the surface table's business.
  overSheet("type preview", home->sheets(), [&] { home->previewButton()->click(); });
  overSheet("character sets", home->sheets(), [&] { home->characterSetsButton()->click(); });

  GlyphEditorView* editor = app.openEditor();
  ASSERT_NE(editor, nullptr);
  expectSurfacesControlsInside(&app.window(), "editor");
  // Picked through the shared tool selection, as the menus do, and the editor is checked again
  // because its controls may change with the tool.
  app.app->services().tools->pick(EditorTool::raster);
  surfacesSettle();
  expectSurfacesControlsInside(&app.window(), "editor, stretch grid");
  // The loop above skips hidden buttons, so a tool missing from the dock would escape it. Here
  // each tool is asked for by name.
  for (const EditorTool tool : allEditorTools) {
    EditorChromeButton* button = editor->canvasSide()->dockRow()->toolButton(tool);
    ASSERT_NE(button, nullptr) << editorToolName(tool);
    EXPECT_TRUE(button->isVisible()) << editorToolName(tool);
  }

  app.fileItem(QStringLiteral("Settings \u2026"))->trigger();
  ASSERT_NE(app.app->settingsWindow(), nullptr);
  // A window of its own, so it is passed as the frame; checked through the main window its buttons
  // would be skipped.
  expectSurfacesControlsInside(app.app->settingsWindow(), "settings window");
}

// ---- table 3: zoom

struct ZoomStep {
  const char* name;
  std::function<void(GlyphEditorView&, ZoomableScrollView&)> run;
  // Counted from the start of the whole sequence, not from the step before.
  double expected;  // the magnification after the step
};

void surfacesWheel(ZoomableScrollView& host, int delta) {
  // The middle of the viewport is surely inside it, and both gesture helpers use it as the point
  // to zoom around.
  const QPointF at(host.viewport()->width() / 2.0, host.viewport()->height() / 2.0);
  // A delta of 120 is one notch of an ordinary wheel. Ctrl is what makes it a zoom instead of a
  // scroll.
  QWheelEvent wheel(at, host.viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(host.viewport(), &wheel);
}

void surfacesPinch(ZoomableScrollView& host, double value) {
  const QPointF at(host.viewport()->width() / 2.0, host.viewport()->height() / 2.0);
  // A gesture is sent whole, from begin to end, with half of the value in one step and then a step
  // of zero, which must change nothing. A value of 1.0 therefore multiplies the zoom by 1.5, and
  // -0.5 multiplies it by 0.75.
  for (const auto& [type, amount] : {std::pair{Qt::BeginNativeGesture, 0.0}, std::pair{Qt::ZoomNativeGesture, value / 2},
                                     std::pair{Qt::ZoomNativeGesture, 0.0}, std::pair{Qt::EndNativeGesture, 0.0}}) {
    QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, at, at, host.viewport()->mapToGlobal(at), amount,
                              QPointF());
    QApplication::sendEvent(host.viewport(), &event);
  }
}

TEST(SurfacesZoom, EveryWayOfZoomingLeavesCanvasDockAndButtonsAgreeing) {
  SurfacesApp app;
  GlyphEditorView* editor = app.openEditor();
  ASSERT_NE(editor, nullptr);
  auto* canvas = dynamic_cast<GlyphEditorCanvas*>(editor->canvas());
  ASSERT_NE(canvas, nullptr);
  ZoomableScrollView& host = *canvas->host();
  // Steps that click a button can move the focus away, so it is put back on the canvas before each
  // key.
  const auto key = [&](Qt::Key k) {
    host.setFocus(Qt::MouseFocusReason);
    surfacesPress(k, Qt::ControlModifier);
  };
  // The steps build on each other and cannot be reordered. From 1 the zoom goes to 1.1, 1.21,
  // 1.815, 2.7225, 4.08375 and 6.125625; the next factor of 1.5 would give about 9.19 and is held
  // at 8. Ctrl+Minus makes that about 5.33, the pinch 4, and the percentage button 1. The last
  // steps stay at 1, the lower limit.
  const std::vector<ZoomStep> steps{
      {"Ctrl+wheel up", [](GlyphEditorView&, ZoomableScrollView& h) { surfacesWheel(h, 120); }, 1.1},
      {"Ctrl+wheel up again", [](GlyphEditorView&, ZoomableScrollView& h) { surfacesWheel(h, 120); }, 1.21},
      {"pinch open", [](GlyphEditorView&, ZoomableScrollView& h) { surfacesPinch(h, 1.0); }, 1.21 * 1.5},
      {"zoom-in button",
       [](GlyphEditorView& e, ZoomableScrollView&) { EXPECT_TRUE(surfacesClick(e.canvasSide()->dockRow()->zoomInButton())); },
       1.21 * 1.5 * 1.5},
      {"Ctrl+Plus", [&](GlyphEditorView&, ZoomableScrollView&) { key(Qt::Key_Plus); }, 1.21 * 1.5 * 1.5 * 1.5},
      {"zoom-in button again",
       [](GlyphEditorView& e, ZoomableScrollView&) { EXPECT_TRUE(surfacesClick(e.canvasSide()->dockRow()->zoomInButton())); },
       1.21 * 1.5 * 1.5 * 1.5 * 1.5},
      {"zoom-in button to the top",
       [](GlyphEditorView& e, ZoomableScrollView&) { EXPECT_TRUE(surfacesClick(e.canvasSide()->dockRow()->zoomInButton())); }, 8},
      {"Ctrl+Minus", [&](GlyphEditorView&, ZoomableScrollView&) { key(Qt::Key_Minus); }, 8 * 2.0 / 3.0},
      {"pinch closed", [](GlyphEditorView&, ZoomableScrollView& h) { surfacesPinch(h, -0.5); }, 8 * 2.0 / 3.0 * 0.75},
      {"percentage button",
       [](GlyphEditorView& e, ZoomableScrollView&) { EXPECT_TRUE(surfacesClick(e.canvasSide()->dockRow()->zoomPercentButton())); }, 1},
      {"Ctrl+wheel down at the bottom", [](GlyphEditorView&, ZoomableScrollView& h) { surfacesWheel(h, -120); }, 1},
      {"Ctrl+wheel up, then Ctrl+0",
       [&](GlyphEditorView&, ZoomableScrollView& h) {
         // Two notches at once move the zoom away from 1, so that the key has something to reset.
         surfacesWheel(h, 240);
         key(Qt::Key_0);
       },
       1},
      {"zoom-out button, disabled at the bottom",
       [](GlyphEditorView& e, ZoomableScrollView&) { e.canvasSide()->dockRow()->zoomOutButton()->click(); }, 1},
  };
  for (const ZoomStep& step : steps) {
    SCOPED_TRACE(step.name);
    step.run(*editor, host);
    // What each step stored stays through every refresh and timer it set off.
    for (int turn = 0; turn < 2; ++turn) {
      // Two turns, because the first may set off a refresh or timer that shows its effect only in
      // the second.
      surfacesSettle();
      app.scheduler.advance(0.5);
      // The session's value is the reference: canvas, percentage and buttons are each compared
      // with it, not with one another.
      const double stored = editor->session().state().magnification;
      // The expected values are products of decimal fractions, so an exact comparison would fail
      // on rounding.
      EXPECT_NEAR(stored, step.expected, 1e-9);
      EXPECT_NEAR(host.shownMagnification(), stored, 1e-9);
      EXPECT_EQ(editor->canvasSide()->dockRow()->zoomPercentButton()->text(),
                QString::fromStdString(EditorScreenText::Zoom::percentText(stored)));
      // The expected state comes from the same stored value, so a button that missed an update at
      // either limit is caught.
      EXPECT_EQ(editor->canvasSide()->dockRow()->zoomInButton()->isEnabled(), EditorScreenText::Zoom::canZoomIn(stored));
      EXPECT_EQ(editor->canvasSide()->dockRow()->zoomOutButton()->isEnabled(), EditorScreenText::Zoom::canZoomOut(stored));
    }
  }
}

}  // namespace
}  // namespace kadrill
