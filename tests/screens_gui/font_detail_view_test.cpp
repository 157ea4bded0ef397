// The font home screen as a widget on the offscreen platform, over a real library store: the
// inspector panel and the column's inset, the toolbar, the expanding titles, the command scope
// while the screen shows, the glyph editor pushed over it and back, the add field and the sheets.

#include "screens/font_detail/font_detail_view.h"

#include <gtest/gtest.h>

#include <QAbstractAnimation>
#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <set>

#include "font_detail_test_support.h"
#include "render_widgets/specimen_view.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/export/export_sheet.h"
#include "screens/font_detail/expanding_toolbar_title.h"
#include "screens/font_detail/glyph_tile_grid.h"
#include "support/accessibility_events.h"
#include "support/accessible_tree.h"
#include "support/event_count.h"
#include "ui/form_kit.h"
#include "ui/sheet_host.h"
#include "ui/symbols.h"

using namespace kadrill;
using test_support::FontDetailWorld;

namespace {

using Tab = FontInspectorTab;

// Reduced motion for one test (the shell's preference: the platform's general effects off).
struct MotionSetting {
  bool before = QApplication::isEffectEnabled(Qt::UI_General);
  explicit MotionSetting(bool reduce) { QApplication::setEffectEnabled(Qt::UI_General, !reduce); }
  ~MotionSetting() { QApplication::setEffectEnabled(Qt::UI_General, before); }
};

// Types text into a field as the user would, also characters beyond ASCII.
void type(QLineEdit* field, const char* text) { field->insert(QString::fromUtf8(text)); }

struct Shown {
  FontDetailWorld world;
  int backs = 0;
  std::unique_ptr<FontDetailView> view;
  explicit Shown(bool withBack = true, QSize size = {1440, 900}) {
    view = std::make_unique<FontDetailView>(*world.store, world.binding(), &world.palette, world.settings,
                                            withBack ? std::function<void()>([this] { ++backs; }) : std::function<void()>());
    view->resize(size);
    view->show();
    QApplication::processEvents();
  }
  void clickTab(Tab tab) { QTest::mouseClick(view->tabButton(tab), Qt::LeftButton); }
};

// Whether the panel, or anything drawn inside it, is still drawn through a graphics effect.
bool fading(QWidget* panel) {
  const QList<QWidget*> inside = panel->findChildren<QWidget*>();
  return panel->graphicsEffect() || std::any_of(inside.begin(), inside.end(), [](QWidget* widget) { return widget->graphicsEffect(); });
}

}  // namespace

TEST(FontDetailView, ATabOpensThePanelAndInsetsTheColumnAtOnce) {
  MotionSetting motion(false);  // animated: the inset must not wait for the panel
  Shown shown;
  FontDetailView& view = *shown.view;
  const int full = view.body()->width();
  EXPECT_EQ(view.scrollArea()->width(), full);
  EXPECT_EQ(view.inspectorPanel(), nullptr);

  shown.clickTab(Tab::settings);
  ASSERT_NE(view.inspectorPanel(), nullptr);
  EXPECT_EQ(view.model().inspector(), Tab::settings);
  EXPECT_EQ(view.scrollArea()->width(), full - 484);
  EXPECT_EQ(view.inspectorPanel()->width(), 484);  // the 468 panel with 8 on each side
  EXPECT_TRUE(view.tabAction(Tab::settings)->isChecked());
  auto* label = qobject_cast<QLabel*>(view.inspectorContent());
  ASSERT_NE(label, nullptr);  // no page factory: the tab's label
  EXPECT_EQ(label->text(), "Settings");

  // Another tab switches the content; the panel stays.
  QWidget* panel = view.inspectorPanel();
  shown.clickTab(Tab::export_);
  EXPECT_EQ(view.inspectorPanel(), panel);
  EXPECT_EQ(view.model().inspector(), Tab::export_);
  EXPECT_EQ(qobject_cast<QLabel*>(view.inspectorContent())->text(), "Export");
  EXPECT_FALSE(view.tabAction(Tab::settings)->isChecked());
  EXPECT_TRUE(view.tabAction(Tab::export_)->isChecked());
  EXPECT_EQ(view.scrollArea()->width(), full - 484);

  // The open tab's toggle closes: the column widens at once.
  shown.clickTab(Tab::export_);
  EXPECT_EQ(view.model().inspector(), std::nullopt);
  EXPECT_EQ(view.scrollArea()->width(), full);
  EXPECT_FALSE(view.tabAction(Tab::export_)->isChecked());
}

// Half-way through its slide the column shows faded over the main column: its panel's colour lies
// between the two, nearer the panel's as the slide goes on; in place it is drawn as it is.
TEST(FontDetailView, ThePanelFadesInAsItSlides) {
  MotionSetting motion(false);
  Shown shown;
  FontDetailView& view = *shown.view;
  const QColor under = view.body()->grab().toImage().pixelColor(view.body()->width() - 200, 300);
  shown.clickTab(Tab::versions);
  auto* slide = view.findChild<QVariantAnimation*>();
  ASSERT_NE(slide, nullptr);
  slide->pause();
  QWidget* panel = view.inspectorPanel();
  EXPECT_TRUE(fading(panel));
  const auto panelColour = [&](int ms) {
    slide->setCurrentTime(ms);
    QApplication::processEvents();
    // A point of the panel's plain ground, clear of its edge and its content's controls.
    const QPoint inPanel = panel->mapTo(view.body(), QPoint(30, panel->height() - 40));
    return view.body()->grab().toImage().pixelColor(inPanel);
  };
  const int early = qGray(panelColour(40).rgb());
  const int later = qGray(panelColour(120).rgb());
  slide->setCurrentTime(slide->duration());
  QApplication::processEvents();
  EXPECT_FALSE(fading(panel));
  const QPoint inPanel = panel->mapTo(view.body(), QPoint(30, panel->height() - 40));
  const int full = qGray(view.body()->grab().toImage().pixelColor(inPanel).rgb());
  const int ground = qGray(under.rgb());
  ASSERT_NE(full, ground);
  const auto between = [&](int value) { return std::min(full, ground) < value && value < std::max(full, ground); };
  EXPECT_TRUE(between(early)) << early << " between " << ground << " and " << full;
  EXPECT_TRUE(between(later)) << later << " between " << ground << " and " << full;
  EXPECT_LT(std::abs(later - full), std::abs(early - full));
}

// The page slides in as a picture drawn once. In place, the column draws as itself again: a page
// that did not change meanwhile is not drawn a second time; one that did is.
TEST(FontDetailView, ThePageIsDrawnAgainAfterItsSlideOnlyWhenItChanged) {
  for (const bool changes : {false, true}) {
    SCOPED_TRACE(changes ? "changed during the slide" : "unchanged");
    MotionSetting motion(false);
    Shown shown;
    FontDetailView& view = *shown.view;
    const auto settle = [] {
      for (int i = 0; i < 3; ++i) QApplication::processEvents();
    };
    shown.clickTab(Tab::versions);
    auto* slide = view.findChild<QVariantAnimation*>();
    ASSERT_NE(slide, nullptr);
    slide->pause();
    auto* page = qobject_cast<QLabel*>(view.inspectorContent());
    ASSERT_NE(page, nullptr);
    const test_support::EventCount paints(page, QEvent::Paint);
    slide->setCurrentTime(40);
    settle();
    ASSERT_EQ(paints.count(), 1);
    if (changes) page->setText(QStringLiteral("Versions, changed"));
    slide->setCurrentTime(120);
    settle();
    EXPECT_EQ(paints.count(), 1);  // the slide draws its picture
    slide->setCurrentTime(slide->duration());
    settle();
    EXPECT_FALSE(fading(view.inspectorPanel()));
    EXPECT_EQ(paints.count(), changes ? 2 : 1);
  }
}

TEST(FontDetailView, UnderReducedMotionThePanelComesAndGoesAtOnce) {
  MotionSetting motion(true);
  Shown shown;
  FontDetailView& view = *shown.view;
  shown.clickTab(Tab::versions);
  ASSERT_NE(view.inspectorPanel(), nullptr);
  EXPECT_EQ(view.inspectorPanel()->geometry().right(), view.body()->width() - 1);
  EXPECT_FALSE(fading(view.inspectorPanel()));
  EXPECT_FALSE(view.tabButton(Tab::versions)->title()->isAnimating());
  EXPECT_EQ(view.tabButton(Tab::versions)->title()->progress(), 1.0);
  shown.clickTab(Tab::versions);
  EXPECT_EQ(view.inspectorPanel(), nullptr);
  EXPECT_EQ(view.tabButton(Tab::versions)->title()->progress(), 0.0);
}

TEST(FontDetailView, Toolbar) {
  Shown withBack;
  ASSERT_NE(withBack.view->backAction(), nullptr);
  EXPECT_EQ(withBack.view->backAction()->toolTip(), "Back to font library");
  withBack.view->backAction()->trigger();
  EXPECT_EQ(withBack.backs, 1);

  Shown without(false);
  FontDetailView& view = *without.view;
  EXPECT_EQ(view.backAction(), nullptr);
  // Preview, four tabs, the clear 10 × 1 item, two tabs, in this order and at the trailing end.
  std::vector<QWidget*> order = {view.previewButton()};
  for (Tab tab : {Tab::settings, Tab::spacing, Tab::kerning, Tab::automation}) order.push_back(view.tabButton(tab));
  order.push_back(view.groupSeparator());
  for (Tab tab : {Tab::versions, Tab::export_}) order.push_back(view.tabButton(tab));
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1]->x(), order[i]->x()) << i;
  EXPECT_EQ(view.groupSeparator()->size(), QSize(10, 1));
  // Screen readers pass over the clear item: nameless and invisible to them.
  QAccessibleInterface* separator = QAccessible::queryAccessibleInterface(view.groupSeparator());
  ASSERT_NE(separator, nullptr);
  EXPECT_TRUE(separator->state().invisible);
  EXPECT_TRUE(separator->text(QAccessible::Name).isEmpty());
  EXPECT_EQ(separator->role(), QAccessible::NoRole);
  EXPECT_FALSE(QAccessible::queryAccessibleInterface(view.tabButton(Tab::versions))->state().invisible);
  EXPECT_GT(view.tabButton(Tab::export_)->geometry().right(), view.toolbar()->width() - 60);

  EXPECT_EQ(view.tabGroup()->exclusionPolicy(), QActionGroup::ExclusionPolicy::ExclusiveOptional);
  EXPECT_EQ(view.tabAction(Tab::kerning)->toolTip(), "Adjust the spacing of individual letter pairs");
  EXPECT_EQ(view.tabButton(Tab::kerning)->accessibleName(), "Kerning");
  EXPECT_EQ(view.tabButton(Tab::export_)->labelShift(), 2);
  EXPECT_EQ(view.tabButton(Tab::settings)->labelShift(), 0);

  // The Preview button's title never opens; it shows the specimen sheet.
  ToolbarSymbolButton* preview = view.previewButton();
  ASSERT_NE(preview, nullptr);
  QTest::mouseClick(preview, Qt::LeftButton);
  EXPECT_EQ(preview->title()->width(), 0);
  EXPECT_TRUE(view.model().showsSpecimen());
  EXPECT_EQ(view.sheets().sheetCount(), 1);
  view.sheets().dismiss(view.sheets().topSheet());
  EXPECT_FALSE(view.model().showsSpecimen());
}

// An open specimen sheet is handed the document when it changes.
TEST(FontDetailView, AnOpenSpecimenSheetFollowsTheDocument) {
  Shown shown;
  FontDetailView& view = *shown.view;
  QTest::mouseClick(view.previewButton(), Qt::LeftButton);
  auto* specimen = qobject_cast<SpecimenView*>(view.sheets().topSheet());
  ASSERT_NE(specimen, nullptr);
  EXPECT_FALSE(specimen->sheet().font.glyphs.contains("A"));
  shown.world.edit([](PixelFontDocument& font) {
    font.name = "Renamed";
    font.setGlyph(FontDetailWorld::inked(font), "A");
  });
  QApplication::processEvents();
  ASSERT_EQ(view.sheets().topSheet(), specimen);
  EXPECT_TRUE(specimen->sheet().font.glyphs.contains("A"));
  EXPECT_EQ(specimen->sheet().font.name, "Renamed");
}

// The specimen sheet the home page makes while the user rests opens with Preview; a font changed
// after it was made opens in a sheet made then, showing the change.
TEST(FontDetailView, TheSpecimenSheetMadeAtRestOpensOnTheFontAsItIsThen) {
  for (const bool editedAfter : {false, true}) {
    SCOPED_TRACE(editedAfter ? "edited after it was made" : "unchanged");
    Shown shown;
    FontDetailView& view = *shown.view;
    QPointer<SpecimenView> made;
    const auto madeAhead = [&made] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* specimen = qobject_cast<SpecimenView*>(widget); specimen && !specimen->isVisible()) made = specimen;
      return !made.isNull();
    };
    ASSERT_TRUE(QTest::qWaitFor(madeAhead, 20000)) << "no sheet made at rest";
    if (editedAfter) {
      shown.world.edit([](PixelFontDocument& font) {
        font.name = "Renamed";
        font.setGlyph(FontDetailWorld::inked(font), "A");
      });
      QApplication::processEvents();
    }
    QTest::mouseClick(view.previewButton(), Qt::LeftButton);
    auto* specimen = qobject_cast<SpecimenView*>(view.sheets().topSheet());
    ASSERT_NE(specimen, nullptr);
    EXPECT_EQ(specimen == made.data(), !editedAfter);
    EXPECT_EQ(specimen->sheet().font.glyphs.contains("A"), editedAfter);
    EXPECT_EQ(specimen->sheet().font.name == "Renamed", editedAfter);
    if (editedAfter) EXPECT_TRUE(made.isNull()) << "the sheet made before the change was kept";
  }
}

TEST(ExpandingToolbarTitle, CollapsedHasNoWidthAndOneLinesHeight) {
  MotionSetting motion(false);
  ExpandingToolbarTitle title("Automation");
  const int line = title.fontMetrics().height();
  EXPECT_EQ(title.sizeHint(), QSize(0, line));
  const int ideal = title.fontMetrics().horizontalAdvance("Automation");
  title.setExpanded(true, true);
  EXPECT_EQ(title.sizeHint(), QSize(ideal + 5, line));
  // A new text re-measures at once.
  title.setTitle("Automation and more");
  EXPECT_EQ(title.sizeHint().width(), title.fontMetrics().horizontalAdvance("Automation and more") + 5);
  // And so does a new font.
  QFont larger = title.font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  title.setFont(larger);
  EXPECT_EQ(title.sizeHint().width(), QFontMetrics(larger).horizontalAdvance("Automation and more") + 5);
  // Half way through an animation, half the width.
  title.setProgress(0.5);
  EXPECT_EQ(title.sizeHint().width(), static_cast<int>(std::ceil(0.5 * title.expandedWidth())));
  EXPECT_EQ(title.sizeHint().height(), line);
  // Animated unless motion is reduced.
  title.setExpanded(false, false);
  EXPECT_TRUE(title.isAnimating());
  title.setExpanded(true, true);
  EXPECT_FALSE(title.isAnimating());
  EXPECT_EQ(title.progress(), 1.0);
}

TEST(FontDetailView, OnlyTheOpenTabShowsItsTitleAndTheToolbarKeepsItsHeight) {
  MotionSetting motion(true);
  Shown shown;
  FontDetailView& view = *shown.view;
  const int height = view.toolbar()->height();
  shown.clickTab(Tab::spacing);
  QApplication::processEvents();
  for (Tab tab : allFontInspectorTabs) EXPECT_EQ(view.tabButton(tab)->title()->progress(), tab == Tab::spacing ? 1.0 : 0.0);
  EXPECT_GT(view.tabButton(Tab::spacing)->width(), view.tabButton(Tab::kerning)->width());
  EXPECT_EQ(view.toolbar()->height(), height);
}

// Animation time that moves only when the test moves it: every frame of a slide is seen, however
// slowly the machine draws.
class SteppedAnimationClock final : public QAnimationDriver {
 public:
  SteppedAnimationClock() { install(); }
  ~SteppedAnimationClock() override { uninstall(); }
  qint64 elapsed() const override { return now_; }
  // One frame `milliseconds` after the last, with what it causes drawn.
  void step(int milliseconds) {
    now_ += milliseconds;
    advance();
    QApplication::processEvents();
  }

 private:
  qint64 now_ = 0;
};

// A title opening widens its button at every frame of the slide, and the toolbar's other buttons
// move over for it, the Preview button with the keyboard's focus and its ring among them; the
// screen around the toolbar is not laid out again for each frame. The toolbar keeps to the
// screen's width when the window changes.
TEST(FontDetailView, AnOpeningTitleMovesTheToolbarsButtonsWithoutLayingOutTheScreenAtEachFrame) {
  MotionSetting motion(false);
  Shown shown(false);
  FontDetailView& view = *shown.view;
  SteppedAnimationClock clock;
  test_support::EventCount requests(&view, QEvent::LayoutRequest);
  ExpandingToolbarTitle* title = view.tabButton(Tab::export_)->title();
  QSignalSpy frames(title, &ExpandingToolbarTitle::progressChanged);
  const int previewBefore = view.previewButton()->x();
  const QPoint exportButton = view.tabButton(Tab::export_)->rect().center();
  QTest::mouseClick(view.tabButton(Tab::export_), Qt::LeftButton, {}, exportButton);
  QApplication::processEvents();
  for (int frame = 0; frame < 12 && title->isAnimating(); ++frame) clock.step(16);
  EXPECT_FALSE(title->isAnimating());
  EXPECT_EQ(title->progress(), 1.0);
  EXPECT_GE(frames.count(), 10);
  EXPECT_LE(requests.count(), 2) << "over " << frames.count() << " frames";
  // The buttons before it moved over by the whole title.
  EXPECT_EQ(previewBefore - view.previewButton()->x(), title->expandedWidth());
  EXPECT_EQ(view.toolbar()->width(), view.width());

  view.resize(1000, 700);
  QApplication::processEvents();
  EXPECT_EQ(view.toolbar()->width(), 1000);
  EXPECT_GT(view.tabButton(Tab::export_)->geometry().right(), view.toolbar()->width() - 60);
}

// The export page slides in faded and at rest looks exactly as the same page shown without motion:
// the panel's ground, its shadow, the page's controls and the column beside it alike. Each frame
// of the slide already shows the page's own controls, not an empty panel.
TEST(FontDetailView, ASlidPageAtRestLooksAsThePageShownAtOnce) {
  const auto exportPage = [](Shown& shown) {
    shown.view->setInspectorPageFactory(Tab::export_, [&shown](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      auto* sheet = new ExportSheet(context.document, shown.world.scheduler, nullptr, nullptr, true, {}, parent);
      return FontDetailView::InspectorPage{sheet, {}};
    });
  };
  const auto atRest = [] {
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  };
  QImage still;
  {
    MotionSetting motion(true);
    Shown shown(false);
    exportPage(shown);
    shown.clickTab(Tab::export_);
    atRest();
    ASSERT_FALSE(fading(shown.view->inspectorPanel()));
    still = shown.view->grab().toImage();
  }
  MotionSetting motion(false);
  Shown shown(false);
  exportPage(shown);
  SteppedAnimationClock clock;
  shown.clickTab(Tab::export_);
  QWidget* panel = shown.view->inspectorPanel();
  ASSERT_NE(panel, nullptr);
  auto* save = shown.view->inspectorContent()->findChild<QPushButton*>();
  ASSERT_NE(save, nullptr);
  int frames = 0;
  int seen = 0;
  for (; frames < 40 && fading(panel); ++frames) {
    clock.step(16);
    const QRect place(save->mapTo(shown.view.get(), QPoint()), save->size());
    if (!fading(panel) || !shown.view->rect().contains(place)) continue;
    ++seen;
    // The page's button shows in the frame: its place holds its edge and its title, not one colour.
    const QImage button = shown.view->grab().toImage().copy(place);
    std::set<QRgb> colours;
    for (int y = 0; y < button.height(); ++y)
      for (int x = 0; x < button.width(); ++x) colours.insert(button.pixel(x, y));
    EXPECT_GT(colours.size(), 3U) << "frame " << frames;
  }
  EXPECT_GE(seen, 3);
  ASSERT_FALSE(fading(panel));
  atRest();
  const QImage slid = shown.view->grab().toImage();
  ASSERT_EQ(slid.size(), still.size());
  EXPECT_TRUE(slid == still);
}

TEST(FontDetailView, HeaderAndWeight) {
  Shown shown;
  shown.world.draw("ABC");
  FontDetailView& view = *shown.view;
  EXPECT_EQ(view.nameLabel()->text(), "Test Sans");
  EXPECT_EQ(view.countLabel()->text(), "3 GLYPHS  /  8\u00D711 GRID");
  view.weightSlider()->setValue(437);
  EXPECT_EQ(view.model().previewWeight(), 425);
  EXPECT_EQ(view.weightLabel()->text(), "425");
  EXPECT_EQ(view.livePreview()->preview().weight, 425);
  EXPECT_EQ(view.weightSlider()->numericStep(), 25);
}

TEST(FontDetailView, CommandScopeWhileShownAndTheMenusIds) {
  MotionSetting motion(true);
  Shown shown;
  FontDetailWorld& world = shown.world;
  ASSERT_NE(world.fontScope(), nullptr);
  EXPECT_EQ(world.fontScope()->commands.size(), 8u);

  // The menu's Versions and Character sets items find their ids and act on the screen.
  ASSERT_TRUE(world.command("font.history"));
  world.command("font.history")->run();
  EXPECT_EQ(shown.view->model().inspector(), Tab::versions);
  ASSERT_NE(shown.view->inspectorPanel(), nullptr);
  ASSERT_TRUE(world.command("font.charactersets"));
  world.command("font.charactersets")->run();
  EXPECT_TRUE(shown.view->model().showsCharacterSets());
  EXPECT_EQ(shown.view->sheets().sheetCount(), 1);

  // A newly drawn glyph does not re-register; a rename does, with the glyph and the new group.
  world.draw("A");
  EXPECT_FALSE(world.command("font.glyph.A"));
  world.edit([](PixelFontDocument& font) { font.name = "Renamed"; });
  ASSERT_TRUE(world.command("font.glyph.A"));
  EXPECT_EQ(world.command("font.glyph.A")->group, "Renamed");
  EXPECT_EQ(shown.view->nameLabel()->text(), "Renamed");

  // A command that outlives the screen does nothing.
  const PaletteCommand late = *world.command("font.spacing");
  shown.view.reset();
  EXPECT_EQ(world.fontScope(), nullptr);
  late.run();
}

TEST(FontDetailView, GlyphEditorAndBackKeepTheScreensState) {
  MotionSetting motion(true);
  Shown shown;
  FontDetailWorld& world = shown.world;
  FontDetailView& view = *shown.view;
  std::vector<std::string> made;
  std::function<void()> back;
  view.setGlyphEditorFactory([&](FontBinding font, const std::string& character, std::function<void()> goBack, QWidget* parent) {
    made.push_back(character);
    back = goBack;
    // The editor draws through the same binding.
    PixelFontDocument document = font.get();
    document.glyphs[character] = FontDetailWorld::inked(document);
    font.set(document);
    return new QLabel("editor", parent);
  });

  shown.clickTab(Tab::kerning);
  view.previewField()->selectAll();
  QTest::keyClicks(view.previewField(), "Hxa b");
  EXPECT_EQ(view.model().previewText(), "Hxa b");
  type(view.characterField(), "\u20AC");
  EXPECT_TRUE(view.addButton()->isEnabled());

  // A tile opens the editor for its character.
  GlyphTileGrid* uppercase = view.tileGrids().front();
  QTest::mouseClick(uppercase, Qt::LeftButton, {}, uppercase->tileRect(7).center());
  EXPECT_EQ(made, std::vector<std::string>{"H"});
  EXPECT_EQ(view.path(), std::vector<std::string>{"H"});
  EXPECT_NE(view.currentPage(), view.homePage());
  EXPECT_EQ(world.fontScope(), nullptr);  // the screen is not shown: no font scope

  back();
  QApplication::processEvents();
  EXPECT_TRUE(view.path().empty());
  EXPECT_EQ(view.currentPage(), view.homePage());
  EXPECT_EQ(view.model().inspector(), Tab::kerning);
  EXPECT_NE(view.inspectorPanel(), nullptr);
  EXPECT_EQ(view.characterField()->text(), "\u20AC");
  EXPECT_EQ(view.model().newCharacter(), "\u20AC");
  // Mapped again onto what is drawn now: only H.
  EXPECT_EQ(view.model().previewText(), world.font().drawableText("Hxa b"));
  EXPECT_EQ(view.previewField()->text().toStdString(), view.model().previewText());
  EXPECT_NE(view.model().previewText(), "Hxa b");
  ASSERT_NE(world.fontScope(), nullptr);
  EXPECT_TRUE(world.command("font.glyph.H"));

  // The palette's glyph command pushes the editor for exactly that key.
  world.command("font.glyph.H")->run();
  EXPECT_EQ(made, (std::vector<std::string>{"H", "H"}));
  view.goBack();
  // Without a factory a placeholder page stands in.
  view.setGlyphEditorFactory({});
  view.openGlyph("Q");
  EXPECT_NE(view.currentPage(), view.homePage());
  view.goBack();
  EXPECT_EQ(view.currentPage(), view.homePage());
}

TEST(FontDetailView, ThePageScrollsByKeysFromItsControlsAndBringsTheFocusedTileIntoView) {
  Shown shown;
  FontDetailView& view = *shown.view;
  view.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  GlyphTileGrid* first = view.tileGrids().front();
  first->setFocus(Qt::TabFocusReason);
  QTest::keyClick(first, Qt::Key_PageDown);
  EXPECT_GT(bar->value(), 0);
  QTest::keyClick(first, Qt::Key_PageUp);
  EXPECT_EQ(bar->value(), 0);
  // The last section, reached by Tab: its current tile comes into view.
  GlyphTileGrid* last = view.tileGrids().back();
  last->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  const QRect tile = last->tileRect(last->currentTile());
  EXPECT_TRUE(
      view.scrollArea()->viewport()->rect().intersects(QRect(last->mapTo(view.scrollArea()->viewport(), tile.topLeft()), tile.size())));
}

TEST(FontDetailView, UnderAGlyphEditorTheHomeWaitsAndCatchesUpOnReturn) {
  Shown shown;
  shown.world.draw("A");
  FontDetailView& view = *shown.view;
  const QString one = view.countLabel()->text();
  view.openGlyph("A");
  ASSERT_NE(view.currentPage(), view.homePage());

  // Edits made while the editor is on show leave the hidden home page as it was…
  shown.world.draw("BC");
  EXPECT_EQ(view.countLabel()->text(), one);
  // …and it shows them as soon as it is back.
  view.goBack();
  EXPECT_EQ(view.countLabel()->text(), "3 GLYPHS  /  8\u00D711 GRID");
}

TEST(FontDetailView, AddField) {
  Shown shown;
  FontDetailView& view = *shown.view;
  EXPECT_FALSE(view.addButton()->isEnabled());
  QTest::keyClicks(view.characterField(), "   ");
  EXPECT_FALSE(view.addButton()->isEnabled());
  QTest::keyClick(view.characterField(), Qt::Key_Return);
  EXPECT_EQ(shown.world.font().customCharacters, "");
  EXPECT_EQ(view.characterField()->text(), "   ");

  view.characterField()->clear();
  QTest::keyClicks(view.characterField(), "A");
  EXPECT_FALSE(view.addButton()->isEnabled());  // listed already

  view.characterField()->clear();
  type(view.characterField(), "\u20ACx");
  ASSERT_TRUE(view.addButton()->isEnabled());
  QTest::mouseClick(view.addButton(), Qt::LeftButton);
  EXPECT_EQ(shown.world.font().customCharacters, "\u20AC");
  EXPECT_EQ(view.characterField()->text(), "");
  EXPECT_FALSE(view.addButton()->isEnabled());
  // The new character is an undrawn tile of the Custom section.
  EXPECT_EQ(view.tileGrids().back()->characters(), std::vector<std::string>{"\u20AC"});

  type(view.characterField(), "\u00A7");
  QTest::keyClick(view.characterField(), Qt::Key_Return);
  EXPECT_EQ(shown.world.font().customCharacters, "\u20AC\u00A7");
}

// Scrolled down to the field by the wheel, "Add" leaves the page where it was and shows the new
// tile: it does not jump back to the top.
// The keyboard stays in the field and the new tile shows elsewhere on the page: each character
// added is said once, by Return and by the button alike; one refused says nothing.
TEST(FontDetailView, ACharacterAddedIsSaidOnce) {
  Shown shown;
  FontDetailView& view = *shown.view;
  test_support::AccessibilityEvents heard;
  type(view.characterField(), "\u20AC");
  QTest::keyClick(view.characterField(), Qt::Key_Return);
  type(view.characterField(), "\u2603");
  QTest::mouseClick(view.addButton(), Qt::LeftButton);
  QTest::keyClicks(view.characterField(), "A");  // listed already
  QTest::keyClick(view.characterField(), Qt::Key_Return);
  EXPECT_EQ(heard.announcements(), (std::vector<std::string>{"\u201C\u20AC\u201D added", "\u201C\u2603\u201D added"}));
}

TEST(FontDetailView, AddingACharacterKeepsThePlaceAndShowsTheNewTile) {
  Shown shown(true, {1440, 700});
  FontDetailView& view = *shown.view;
  QScrollBar* bar = view.scrollArea()->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  QWidget* viewport = view.scrollArea()->viewport();
  for (int notch = 0; notch < 200 && bar->value() < bar->maximum(); ++notch) {
    const QPointF at = QRectF(viewport->rect()).center();
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
  }
  ASSERT_EQ(bar->value(), bar->maximum());
  const int place = bar->value();

  for (const char* character : {"\u20AC", "\u2603"}) {
    SCOPED_TRACE(character);
    QTest::mouseClick(view.characterField(), Qt::LeftButton);
    type(view.characterField(), character);
    QTest::keyClick(view.characterField(), Qt::Key_Return);
    QTest::qWait(0);
    EXPECT_GE(bar->value(), place) << "the page keeps its place";
    GlyphTileGrid* custom = view.tileGrids().back();
    ASSERT_FALSE(custom->characters().empty());
    EXPECT_EQ(custom->characters().back(), character);
    const QRect tile = custom->tileRect(custom->characters().size() - 1);
    const QRect shownTile(custom->mapTo(viewport, tile.topLeft()), tile.size());
    EXPECT_TRUE(viewport->rect().contains(shownTile)) << "the new tile is in view";
  }
}

TEST(FontDetailView, InspectorPagesComeFromTheirFactories) {
  MotionSetting motion(true);
  Shown shown;
  FontDetailView& view = *shown.view;
  shown.world.settings.setValue("spacingControl", "HOH");
  std::optional<FontDetailView::InspectorPageContext> spacing;
  view.setInspectorPageFactory(Tab::spacing, [&](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    spacing = context;
    return FontDetailView::InspectorPage{new QLabel("spacing page", parent), {}};
  });
  std::vector<std::string> exportNames;
  int exportPages = 0;
  view.setInspectorPageFactory(Tab::export_, [&](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
    ++exportPages;
    exportNames.push_back(context.document.name);
    return FontDetailView::InspectorPage{new QLabel("export page", parent),
                                         [&](const PixelFontDocument& font) { exportNames.push_back(font.name); }};
  });

  shown.clickTab(Tab::spacing);
  ASSERT_TRUE(spacing);
  EXPECT_EQ(spacing->spacing, (SpacingPanelStart{"n", "HOH", "Hamburgefonts minimum", std::nullopt}));
  EXPECT_EQ(qobject_cast<QLabel*>(view.inspectorContent())->text(), "spacing page");
  // The spacing editor's request to kern switches the panel.
  spacing->openKerning();
  EXPECT_EQ(view.model().inspector(), Tab::kerning);
  EXPECT_EQ(view.tabButton(Tab::kerning)->title()->progress(), 1.0);
  EXPECT_EQ(view.tabButton(Tab::spacing)->title()->progress(), 0.0);

  shown.clickTab(Tab::export_);
  shown.world.edit([](PixelFontDocument& font) { font.name = "Next"; });
  EXPECT_EQ(exportNames, (std::vector<std::string>{"Test Sans", "Next"}));
  // The page is made when its tab becomes shown, and replaced on a switch.
  shown.clickTab(Tab::settings);
  shown.world.edit([](PixelFontDocument& font) { font.name = "Later"; });
  EXPECT_EQ(exportNames.size(), 2u);
  shown.clickTab(Tab::export_);
  EXPECT_EQ(exportPages, 2);
}

namespace {

// A page with a control, counted as it is made.
FontDetailView::InspectorPageFactory countedPage(int& made, const char* name) {
  return [&made, name](const FontDetailView::InspectorPageContext&, QWidget* parent) {
    ++made;
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(new QPushButton(QString::fromUtf8(name), page));
    layout->addStretch(1);
    return FontDetailView::InspectorPage{page, {}};
  };
}

}  // namespace

// The pointer or the keyboard resting on a tab's button makes the page before the click, off the
// screen and out of the assistive tree; the click shows that very page. A click on the button
// makes nothing more while the pointer stays, and a change to the font drops a page made ahead.
TEST(FontDetailView, APageIsMadeWhileThePointerOrTheKeyboardRestsOnItsTab) {
  MotionSetting motion(true);
  Shown shown(false);
  FontDetailView& view = *shown.view;
  int exportPages = 0;
  int settingsPages = 0;
  view.setInspectorPageFactory(Tab::export_, countedPage(exportPages, "Export page"));
  view.setInspectorPageFactory(Tab::settings, countedPage(settingsPages, "Settings page"));

  QTest::mouseMove(view.tabButton(Tab::export_));
  QTRY_COMPARE(view.preparedInspectorTab(), std::optional<Tab>(Tab::export_));
  QWidget* made = view.preparedInspectorPage();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(exportPages, 1);
  EXPECT_FALSE(made->isVisible());
  EXPECT_EQ(made->windowHandle(), nullptr);
  EXPECT_FALSE(test_support::accessibleFromApplication(made));

  QTest::mouseClick(view.tabButton(Tab::export_), Qt::LeftButton);
  ASSERT_EQ(view.inspectorContent(), made);
  EXPECT_EQ(exportPages, 1);
  EXPECT_TRUE(made->isVisible());
  EXPECT_EQ(made->window(), view.window());
  EXPECT_EQ(made->width(), FontDetailView::inspectorWidth - 2);
  EXPECT_EQ(view.preparedInspectorTab(), std::nullopt);
  // Closed by a click, with the pointer still on the button: nothing is made again.
  QTest::mouseClick(view.tabButton(Tab::export_), Qt::LeftButton);
  QTest::qWait(4 * FontDetailView::restBeforePreparing);
  EXPECT_EQ(view.preparedInspectorTab(), std::nullopt);
  EXPECT_EQ(exportPages, 1);

  // By keys: Tab from the Preview button onto Settings, which then opens by Space.
  view.previewButton()->setFocus(Qt::OtherFocusReason);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), view.tabButton(Tab::settings));
  QTRY_COMPARE(view.preparedInspectorTab(), std::optional<Tab>(Tab::settings));
  made = view.preparedInspectorPage();
  QTest::keyClick(view.tabButton(Tab::settings), Qt::Key_Space);
  EXPECT_EQ(view.model().inspector(), Tab::settings);
  EXPECT_EQ(view.inspectorContent(), made);
  EXPECT_EQ(settingsPages, 1);

  // A page made ahead shows the font as it was: a change to the font drops it, and the click then
  // makes the page anew.
  QTest::mouseMove(view.tabButton(Tab::export_));
  QTRY_COMPARE(view.preparedInspectorTab(), std::optional<Tab>(Tab::export_));
  QPointer<QWidget> dropped = view.preparedInspectorPage();
  shown.world.edit([](PixelFontDocument& font) { font.name = "Renamed"; });
  EXPECT_EQ(view.preparedInspectorTab(), std::nullopt);
  EXPECT_TRUE(dropped.isNull());
  QTest::mouseClick(view.tabButton(Tab::export_), Qt::LeftButton);
  EXPECT_EQ(exportPages, 3);
  EXPECT_EQ(view.model().inspector(), Tab::export_);
}

// The export page the home page makes while the user rests opens with its tab; a font changed after
// it was made opens on a page made then, showing the change.
TEST(FontDetailView, TheExportPageMadeAtRestOpensOnTheFontAsItIsThen) {
  for (const bool editedAfter : {false, true}) {
    SCOPED_TRACE(editedAfter ? "edited after it was made" : "unchanged");
    MotionSetting motion(true);
    Shown shown(false);
    FontDetailView& view = *shown.view;
    std::vector<std::string> madeFor;  // the name of the font each page was made with
    view.setInspectorPageFactory(Tab::export_, [&madeFor](const FontDetailView::InspectorPageContext& context, QWidget* parent) {
      madeFor.push_back(context.document.name);
      auto* page = new QWidget(parent);
      auto* layout = new QVBoxLayout(page);
      layout->addWidget(new QLabel(QString::fromStdString(context.document.name), page));
      return FontDetailView::InspectorPage{page, {}};
    });
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.preparedInspectorTab() == std::optional<Tab>(Tab::export_); }, 20000))
        << "no page made at rest";
    QPointer<QWidget> made = view.preparedInspectorPage();
    ASSERT_EQ(madeFor.size(), 1U);
    EXPECT_FALSE(made->isVisible());
    EXPECT_FALSE(test_support::accessibleFromApplication(made));
    if (editedAfter) {
      shown.world.edit([](PixelFontDocument& font) { font.name = "Renamed"; });
      QApplication::processEvents();
    }
    shown.clickTab(Tab::export_);
    EXPECT_EQ(view.inspectorContent() == made.data(), !editedAfter);
    EXPECT_EQ(madeFor.size(), editedAfter ? 2U : 1U);
    EXPECT_EQ(madeFor.back() == "Renamed", editedAfter);
    if (editedAfter) EXPECT_TRUE(made.isNull()) << "the page made before the change was kept";
  }
}

TEST(FontDetailView, EverySymbolTheScreenNamesResolves) {
  FontDetailWorld world;
  world.draw("A");
  FontDetailModel model(world.binding(), {});
  std::vector<std::string> names = {"chevron.left", "textformat", "character.book.closed"};
  for (Tab tab : allFontInspectorTabs) names.emplace_back(fontInspectorTabInfo(tab).symbol);
  for (const PaletteCommand& command : model.paletteCommands()) names.push_back(command.symbol);
  for (const std::string& name : names) {
    const auto image = symbolImage(name, Qt::red, QSize(16, 16));
    ASSERT_TRUE(image) << name;
    EXPECT_GT(std::count_if(image->constBits(), image->constBits() + image->sizeInBytes(), [](uchar byte) { return byte != 0; }), 0)
        << name;
  }
}

// A single-key shortcut of the window (the tool keys) does not fire while the preview or the add
// field has the keyboard: the key is typed into the field instead.
TEST(FontDetailView, SingleKeyShortcutsDoNotFireInTheTextFields) {
  Shown shown;
  FontDetailView& view = *shown.view;
  QApplication::setActiveWindow(&view);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
  QAction tool("Round", &view);
  tool.setShortcut(QKeySequence(Qt::Key_2));
  view.addAction(&tool);
  QSignalSpy fired(&tool, &QAction::triggered);

  // Elsewhere the key runs the shortcut.
  view.tileGrids().front()->setFocus();
  QTest::keyClick(view.tileGrids().front(), Qt::Key_2);
  ASSERT_EQ(fired.count(), 1);

  for (QLineEdit* field : {view.previewField(), view.characterField()}) {
    field->setFocus();
    field->clear();
    QTest::keyClick(field, Qt::Key_2);
    EXPECT_EQ(fired.count(), 1);
    EXPECT_EQ(field->text(), "2");
  }
}
