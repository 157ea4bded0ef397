/*
 * Joins separately built screens into the library window by handing out factories and connecting
 * signals. connectScreens gives the window its factories; the font page one of them makes gets
 * factories of its own for the glyph editor, the inspector tabs and the character sets sheet, so a
 * screen is built when its owner calls for it. Those that need the services hold a copy of
 * ScreenServices, which is a set of references and pointers: the copy outlasts the call, but the
 * objects behind it must still be alive whenever a factory runs. Guarded pointers cover callbacks
 * that may come after their widget has gone.
 */
#include "app/screen_wiring.h"

#include <QAction>
#include <QObject>
#include <QPointer>
#include <QToolBar>
#include <memory>

#include "app/library/library_window.h"
#include "app/project_transfer.h"
#include "app/project_transfer_alerts.h"
#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/picker/glyph_source_picker.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view.h"
#include "library/font_store.h"
#include "screens/automation/automation_sheet.h"
#include "screens/character_sets/character_sets_sheet.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/kerning/kerning_pair_rows.h"
#include "screens/library_trouble_sheet.h"
#include "screens/spacing/spacing_editor_view.h"
#include "screens/version_history/version_history_view.h"
#include "ui/live_shade.h"
#include "ui/symbols.h"

namespace kadrill {
namespace {

// A letter picker comes up each time the session asks for it; the sheet going clears the
// request, so the next ask opens it again.
void followPicker(GlyphEditorView* view, SheetHost& sheets, void (GlyphEditorSession::*asked)(bool),
                  SheetHost::Dismiss (*present)(SheetHost&, GlyphEditorSession&)) {
  // The view is the connection's receiver, so nothing is presented once the view has gone. A
  // signal carrying false is let pass: it only tells that the request was cleared.
  GlyphEditorSession* session = &view->session();
  QObject::connect(session, asked, view, [session, &sheets, present](bool shown) {
    if (shown) present(sheets, *session);
  });
}

// Builds the editor view together with its canvas and inspector, connects the three, hooks up the
// letter pickers and puts a Back action in the toolbar. The caller's `back` runs only after the
// session has committed its grid.
QWidget* makeGlyphEditor(const ScreenServices& services, FontBinding font, const std::string& character, std::function<void()> back,
                         QWidget* parent) {
  // The two factories below write to these locals by reference, so they may be called only while
  // this function runs. The connections further down count on the view's constructor having called
  // them; a pointer still null there is left unconnected.
  GlyphEditorCanvas* canvas = nullptr;
  GlyphInspectorView* inspector = nullptr;
  GlyphEditorView::Factories factories;
  factories.canvas = [&canvas](GlyphEditorSession& session, QWidget* side) { return canvas = new GlyphEditorCanvas(session, side); };
  factories.inspector = [&inspector](GlyphEditorSession& session, QWidget* column) {
    return inspector = new GlyphInspectorView(session, column);
  };
  auto* view =
      new GlyphEditorView({services.store, services.tools, services.clipboards, services.settings, services.scheduler, services.palette},
                          std::move(font), character, std::move(factories), parent);
  // The session announces its view state (zoom, toasts, sheets) itself; its edits reach the canvas
  // and the inspector through the screen's re-reading, which whoever changes the session asks for.
  if (canvas) QObject::connect(view, &GlyphEditorView::refreshed, canvas, &GlyphEditorCanvas::refresh);
  // A change made in the inspector takes the way through the view: sessionChanged asks the view to
  // refresh, and its refreshed signal is what brings canvas and inspector up to date. Connecting
  // the inspector straight to the canvas would leave the rest of the view behind.
  if (inspector) {
    QObject::connect(view, &GlyphEditorView::refreshed, inspector, &GlyphInspectorView::refresh);
    QObject::connect(inspector, &GlyphInspectorView::sessionChanged, view, &GlyphEditorView::refresh);
  }
  followPicker(view, services.sheets, &GlyphEditorSession::sourcePickerShownChanged, presentSourcePicker);
  followPicker(view, services.sheets, &GlyphEditorSession::underlayPickerShownChanged, presentUnderlayPicker);
  // The pickers' list of drawn letters looks at every glyph of the font once: done off the main
  // thread as the editor opens, a picker's first opening finds it made. (One that comes sooner
  // counts it itself.)
  services.scheduler.runInBackground(
      view->session().lifetime(), [font = view->session().font()] { GlyphSourcePicker::prepare(font); },
      [](const BackgroundResult<void>&) {});

  // The way back to the font's home screen leads the editor's toolbar.
  auto* backAction = new QAction(QStringLiteral("Back"), view);
  // The icon is tinted with the button text colour, so it has to be made again for another
  // palette. When no symbol comes back, the action keeps the icon it has.
  followPalette(view, "backIcon", [backAction](const QPalette& natural) {
    if (auto icon = symbolIcon("chevron.left", natural.color(QPalette::ButtonText))) backAction->setIcon(*icon);
  });
  backAction->setToolTip(QStringLiteral("Back"));
  QObject::connect(backAction, &QAction::triggered, view, [view, back = std::move(back)] {
    view->session().commitGrid();  // what is drawn is kept before the editor goes
    if (back) back();
  });
  // Back goes in front of the first action. In an empty toolbar there is none to stand before, and
  // insertAction with null appends.
  QToolBar* toolbar = view->toolbar();
  const QList<QAction*> actions = toolbar->actions();
  toolbar->insertAction(actions.isEmpty() ? nullptr : actions.first(), backAction);
  return view;
}

// Makes the font page first and then gives it its factories. An inspector tab's factory returns
// the widget together with a function that tells it of a changed document; the Versions tab leaves
// that function empty. Only the export sheet is handed the document itself, the other tabs are
// just told to update, as they were built on the font binding.
QWidget* makeFontPage(const ScreenServices& services, FontBinding font, LibraryNavigation& path, std::function<void()> back,
                      QWidget* parent) {
  // Has to come before the page is made: `font` is moved into the page on the next line and may
  // not be read after that.
  KerningPairRows::countAhead(services.scheduler, font.get());
  auto* page = new FontDetailView(services.store, std::move(font), services.palette, services.settings, std::move(back), parent);
  // The `font` and `back` in here are the ones the page passes for this editor. The outer ones of
  // the same names were moved into the page and are spent.
  page->setGlyphEditorFactory([services](FontBinding font, const std::string& character, std::function<void()> back, QWidget* parent) {
    return makeGlyphEditor(services, std::move(font), character, std::move(back), parent);
  });
  // The test also covers the dereference inside the factory: `services` is captured by value, so
  // the pointer tested here is the very one used when the tab is built.
  if (services.history) {
    page->setInspectorPageFactory(
        FontInspectorTab::versions, [services](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
          auto* versions = new VersionHistoryView(context.font, *services.history, services.store, services.sheets, parent);
          versions->model().setBackgroundWork(true);
          return FontDetailView::InspectorPage{versions, {}};
        });
  }
  page->setInspectorPageFactory(FontInspectorTab::settings, [](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    auto* settings = new FontSettingsSheet(context.font, true, {}, parent);
    return FontDetailView::InspectorPage{settings, [settings](const PixelFontDocument&) { settings->documentChanged(); }};
  });
  page->setInspectorPageFactory(FontInspectorTab::automation, [](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    auto* automation = new AutomationSheet(context.font, true, {}, parent);
    return FontDetailView::InspectorPage{automation, [automation](const PixelFontDocument&) { automation->documentChanged(); }};
  });
  page->setCharacterSetsSheetFactory([services](FontBinding font, std::function<void()> dismiss, QWidget* parent) -> QWidget* {
    auto* sheet = new CharacterSetsSheet(std::move(font), std::move(dismiss), parent);
    // The sheet shows the font as the library holds it, whatever changed it.
    QObject::connect(&services.store, &FontStore::fontsChanged, sheet, &CharacterSetsSheet::documentChanged);
    return sheet;
  });
  page->setInspectorPageFactory(
      FontInspectorTab::export_, [services](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
        auto* sheet = new ExportSheet(context.document, services.scheduler, services.activation, nullptr, true, {}, parent);
        // This sheet is built on a document, not on the font binding, so it shows a later state
        // only when setFont hands it one. The guard turns an update that comes after the sheet's
        // deletion into nothing.
        QPointer<ExportSheet> guarded(sheet);
        return FontDetailView::InspectorPage{sheet, [guarded](const PixelFontDocument& document) {
                                               if (guarded) guarded->setFont(document);
                                             }};
      });
  page->setInspectorPageFactory(
      FontInspectorTab::spacing, [services](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
        auto* spacing =
            new SpacingEditorView(context.font, context.spacing, services.settings, context.openKerning, &services.scheduler, parent);
        return FontDetailView::InspectorPage{spacing, [spacing](const PixelFontDocument&) { spacing->refresh(); }};
      });
  page->setInspectorPageFactory(
      FontInspectorTab::kerning, [services](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
        auto* kerning = new KerningEditorView(context.font, &services.sheets, &services.scheduler, parent);
        return FontDetailView::InspectorPage{kerning, [kerning](const PixelFontDocument&) { kerning->refresh(); }};
      });
  // The window's path and the page's stack are one: an editor pushed shows in the path, and the
  // path emptied by the window (a click on the open font's row) pops every editor.
  QPointer<FontDetailView> guarded(page);
  // Each of the two connections has the other side as its receiver, so both end as soon as the
  // page or the path goes. A path already equal to the page's is not set again, which keeps the
  // two from answering each other without end.
  QObject::connect(page, &FontDetailView::pathChanged, &path, [guarded, &path] {
    if (guarded && path.path() != guarded->path()) path.setPath(guarded->path());
  });
  // Only a window path shorter than the page's acts on the page; one of equal or greater length
  // pops nothing here.
  QObject::connect(&path, &LibraryNavigation::pathChanged, page, [guarded, &path] {
    while (guarded && path.path().size() < guarded->path().size()) guarded->goBack();
  });
  return page;
}

}  // namespace

void connectScreens(LibraryWindow& library, const ScreenServices& services) {
  library.setFontPageFactory([services](FontBinding font, LibraryNavigation& path, std::function<void()> back, QWidget* parent) {
    return makeFontPage(services, std::move(font), path, std::move(back), parent);
  });
  // The project transfer keeps its callback for as long as it lives, which is longer than the
  // window does. The guard makes such a late call do nothing.
  QPointer<LibraryWindow> window(&library);
  library.setTroubleSheetFactory(
      [services, window](std::function<void(const PixelFontDocument&)> onRecovered, QWidget* parent) -> QWidget* {
        return new LibraryTroubleSheet(
            services.store, std::move(onRecovered),
            [window] {
              if (window) window->model().setShowTrouble(false);
            },
            parent);
      });
  // The window's own request is put back to false before the chooser is asked for; whether the
  // chooser is shown is state of the transfer behind `projects`, not of the window's model.
  library.setProjectImporter([services, window] {
    if (window) window->model().setShowProjectImporter(false);
    services.projects.showImporter();
  });
  library.setExportProject([services](const PixelFontDocument& document) { services.projects.exportProject(document); });
  services.projects.transfer().setOpenFont([window](const PixelFontDocument& document) {
    if (window) window->model().openFont(document.id);
  });
}

// Gathers the view's steps first and the inspector's after them in one list. None of the gathered
// steps is run here; that is left to the caller.
StepsAhead prepareGlyphEditorAhead(double pixelRatio) {
  StepsAhead steps = GlyphEditorView::prepareAhead(pixelRatio);
  for (auto& step : GlyphInspectorView::prepareAhead(pixelRatio)) steps.push_back(std::move(step));
  return steps;
}

}  // namespace kadrill
