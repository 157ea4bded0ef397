// The screens as the application joins them: the library's font page is the font's home screen,
// a glyph opened there is the editor with its real canvas and inspector, the screen re-reading
// what the inspector changes, the window's path follows the editor, and Back or the open font's row
// returns to the home screen.

#include "app/screen_wiring.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolBar>

#include "../support/accessible_tree.h"
#include "../support/app_harness.h"
#include "app/library/library_window.h"
#include "editor/canvas/glyph_editor_canvas.h"
#include "editor/glyph_editor_session.h"
#include "editor/inspector/glyph_inspector_view.h"
#include "editor/screen/glyph_editor_toolbar.h"
#include "editor/screen/glyph_editor_view.h"
#include "screens/automation/automation_sheet.h"
#include "screens/character_sets/character_sets_sheet.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/font_detail_view.h"
#include "screens/font_settings/font_settings_sheet.h"
#include "screens/kerning/kerning_editor_view.h"
#include "screens/spacing/spacing_editor_view.h"
#include "screens/version_history/version_history_view.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

// The application over an empty library.
struct EmptyLibraryApp : test_support::AppHarness {
  EmptyLibraryApp() { start(); }
  // A new font "Alpha" of 8 × 11, opened on its home screen.
  PixelFontDocument openAlpha() {
    const PixelFontDocument font = store->createFont("Alpha", 8, 11, 2);
    library->model().openFont(font.id);
    return font;
  }
};

TEST(ScreenWiringTest, AGlyphOpensInTheEditorWhoseCanvasAndInspectorFollowEachOtherAndBackReturnsHome) {
  EmptyLibraryApp app;
  const PixelFontDocument font = app.openAlpha();
  FontDetailView* home = app.home();
  ASSERT_TRUE(home);

  home->openGlyph("a");
  EXPECT_EQ(app.library->navigation().path(), std::vector<std::string>{"a"});
  auto* editor = qobject_cast<GlyphEditorView*>(home->currentPage());
  ASSERT_TRUE(editor);
  auto* canvas = editor->findChild<GlyphEditorCanvas*>();
  auto* inspector = editor->findChild<GlyphInspectorView*>();
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas, editor->canvas());
  ASSERT_TRUE(inspector);
  QTest::qWait(0);

  // What the inspector changes, the screen re-reads (and with it the canvas).
  int refreshes = 0;
  QObject::connect(editor, &GlyphEditorView::refreshed, editor, [&] { ++refreshes; });
  emit inspector->sessionChanged();
  EXPECT_EQ(refreshes, 1);

  // The editor's toolbar leads with the way back, which returns to the home screen.
  const QList<QAction*> actions = editor->toolbar()->actions();
  ASSERT_FALSE(actions.isEmpty());
  EXPECT_EQ(actions.first()->text(), "Back");
  actions.first()->trigger();
  QTest::qWait(0);
  EXPECT_EQ(home->currentPage(), home->homePage());
  EXPECT_TRUE(app.library->navigation().path().empty());

  // The window emptying the path (a click on the open font's row) pops the editor too.
  home->openGlyph("b");
  ASSERT_NE(home->currentPage(), home->homePage());
  app.library->model().selectFont(font.id);
  QTest::qWait(0);
  EXPECT_EQ(home->currentPage(), home->homePage());
}

TEST(ScreenWiringTest, EachTabOfTheHomeScreenIsItsRealPage) {
  EmptyLibraryApp app;
  app.openAlpha();
  FontDetailView* home = app.home();
  ASSERT_TRUE(home);
  const auto shows = [&](FontInspectorTab tab) {
    home->model().selectInspector(tab);
    QTest::qWait(0);
    return home;
  };
  EXPECT_TRUE(shows(FontInspectorTab::settings)->findChild<FontSettingsSheet*>());
  EXPECT_TRUE(shows(FontInspectorTab::spacing)->findChild<SpacingEditorView*>());
  EXPECT_TRUE(shows(FontInspectorTab::kerning)->findChild<KerningEditorView*>());
  EXPECT_TRUE(shows(FontInspectorTab::automation)->findChild<AutomationSheet*>());
  EXPECT_TRUE(shows(FontInspectorTab::versions)->findChild<VersionHistoryView*>());
  EXPECT_TRUE(shows(FontInspectorTab::export_)->findChild<ExportSheet*>());
}

// Each real page, made while the pointer rests on its tab's button, stays off the screen and out
// of the assistive tree until the click shows it, and its making changes nothing in the font.
TEST(ScreenWiringTest, EveryRealPageMadeAheadStaysHiddenUntilItsTabOpens) {
  EmptyLibraryApp app;
  const PixelFontDocument font = app.openAlpha();
  FontDetailView* home = app.home();
  ASSERT_TRUE(home);
  for (FontInspectorTab tab : allFontInspectorTabs) {
    SCOPED_TRACE(fontInspectorTabInfo(tab).label);
    QTest::mouseMove(home->tabButton(tab));
    QTRY_COMPARE(home->preparedInspectorTab(), std::optional<FontInspectorTab>(tab));
    QWidget* page = home->preparedInspectorPage();
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->isVisible());
    EXPECT_EQ(page->windowHandle(), nullptr);
    EXPECT_FALSE(test_support::accessibleFromApplication(page));
    // Made ahead, it changed nothing in the font.
    EXPECT_EQ(*app.store->fontWithID(font.id), font);
    QTest::mouseClick(home->tabButton(tab), Qt::LeftButton);
    QTest::qWait(0);
    EXPECT_EQ(home->inspectorContent(), page);
    EXPECT_TRUE(page->isVisible());
    EXPECT_TRUE(test_support::accessibleFromApplication(page));
    QTest::mouseClick(home->tabButton(tab), Qt::LeftButton);
  }
}

TEST(ScreenWiringTest, TheCharacterSetsSheetIsTheRealSheetAndFollowsTheFont) {
  EmptyLibraryApp app;
  const PixelFontDocument font = app.openAlpha();
  FontDetailView* home = app.home();
  ASSERT_TRUE(home);
  QTest::mouseClick(home->characterSetsButton(), Qt::LeftButton);
  QTest::qWait(0);
  auto* sheet = qobject_cast<CharacterSetsSheet*>(home->sheets().topSheet());
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->totalLabel()->text(), "93");

  // A change from elsewhere shows at once; a switch reaches the library.
  PixelFontDocument edited = *app.store->fontWithID(font.id);
  edited.enabledCharacterSets.insert("greek");
  app.store->update(edited);
  EXPECT_TRUE(sheet->toggle(CharacterSetGroup::greek)->isChecked());
  EXPECT_EQ(sheet->totalLabel()->text(), "142");
  QTest::mouseClick(sheet->toggle(CharacterSetGroup::symbols), Qt::LeftButton);
  EXPECT_TRUE(app.store->fontWithID(font.id)->enabledCharacterSets.contains("symbols"));

  QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
  QTest::qWait(0);
  EXPECT_EQ(home->sheets().sheetCount(), 0);
  EXPECT_FALSE(home->model().showsCharacterSets());
}

// A button whose press takes it away (the Reference section's two "Remove") leaves the focus on
// the editor's canvas, so the arrows still step through the glyphs and the next stroke lands on
// the glyph shown.
TEST(ScreenWiringTest, AnInspectorButtonThatRemovesItselfLeavesTheArrowsWithTheEditor) {
  struct Case {
    const char* button;
    std::function<void(GlyphEditorSession&)> setUp;
  };
  const std::vector<Case> cases = {
      {"reference.removeUnderlay", [](GlyphEditorSession& session) { session.setUnderlay("b"); }},
      {"reference.removeImage",
       [](GlyphEditorSession& session) {
         QImage image(4, 4, QImage::Format_ARGB32);
         image.fill(Qt::black);
         session.applyReferenceImage(image, 1.0);
       }},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.button);
    EmptyLibraryApp app;
    PixelFontDocument font = app.store->createFont("Alpha", 8, 11, 2);
    PixelGrid drawn(font.gridWidth, font.gridHeight);
    drawn.setInk(true, 2, 2);
    font.setGlyph(drawn, "b");
    app.store->update(font);
    app.library->model().openFont(font.id);
    QTest::qWait(0);
    FontDetailView* home = app.home();
    ASSERT_TRUE(home);
    home->openGlyph("a");
    auto* editor = qobject_cast<GlyphEditorView*>(home->currentPage());
    ASSERT_TRUE(editor);
    QTest::qWait(0);
    each.setUp(editor->session());
    emit editor->findChild<GlyphInspectorView*>()->sessionChanged();
    auto* remove = editor->findChild<QPushButton*>(QString::fromLatin1(each.button));
    ASSERT_TRUE(remove);
    ASSERT_TRUE(remove->isVisible());
    remove->setFocus(Qt::TabFocusReason);  // as a keyboard user reaches it
    QTest::mouseClick(remove, Qt::LeftButton);
    QTest::qWait(0);
    ASSERT_FALSE(editor->findChild<QPushButton*>(QString::fromLatin1(each.button)) &&
                 editor->findChild<QPushButton*>(QString::fromLatin1(each.button))->isVisible());

    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    // The canvas, or the part of it that takes its keys.
    EXPECT_TRUE(focus == editor->canvas() || focus == editor->canvas()->focusProxy());
    QTest::keyClick(focus, Qt::Key_Right);
    EXPECT_EQ(editor->session().state().character, "b");
  }
}

}  // namespace
}  // namespace kadrill
