// The specimen sheet on the offscreen platform: header counts, the sample mapped once when it
// comes on screen, every section, dividers, clearing the sample, and both ways of closing it.
// Also writes a grab of the sheet for an example font.

#include "render_widgets/specimen_view.h"

#include <gtest/gtest.h>
#include <qpa/qwindowsysteminterface.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>
#include <optional>
#include <utility>

#include "model/example_alphabets.h"
#include "platform/unicode.h"
#include "render_widgets/text_view_widgets.h"
#include "runtime/manual_scheduler.h"
#include "runtime/qt_scheduler.h"
#include "ui/focus_ring.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

// The line of the open sheet that shows the text, if any.
SpecimenLineWidget* lineShowing(const SpecimenView& view, const std::string& text) {
  for (SpecimenLineWidget* line : view.lines())
    if (line->line().text == text) return line;
  return nullptr;
}

struct SpecimenViewFixture : ::testing::Test {
  // The app's own scheduler: long sections are measured on its threads. Made first, so it
  // outlives every sheet.
  QtScheduler background;
  QWidget window;
  QPushButton* below = nullptr;
  SheetHost* host = nullptr;

  void SetUp() override {
    window.resize(1100, 900);
    below = new QPushButton(QStringLiteral("Below"), &window);
    below->setGeometry(0, 0, 60, 40);
    host = new SheetHost(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }

  struct Presented {
    SpecimenView* view = nullptr;
    SpecimenLineWidget* section = nullptr;  // the line showing the section's text
    QScrollArea* scroll = nullptr;
  };
  // The sheet of the font on the host, laid out, with the line of one section; long sections
  // measured on `measuring`, else on the app's scheduler.
  Presented presentWithSection(const PixelFontDocument& font, const std::string& text, Scheduler* measuring = nullptr) {
    SpecimenView* view = SpecimenView::present(*host, font, measuring ? *measuring : background);
    QCoreApplication::processEvents();
    return {view, lineShowing(*view, text), view->findChild<QScrollArea*>()};
  }

  // Whether the viewport as it stands on screen shows what the sheet drawn whole shows there.
  bool screenShowsTheSheet(SpecimenView& view, const QWidget& viewport) {
    // The focus ring lies over the sheet's edge: what is compared is the sheet's own drawing.
    if (QWidget* ring = focusRingOf(&window)) ring->hide();
    QTest::qWait(20);  // the window's update request comes on a timer
    const QRect inWindow(viewport.mapTo(&window, QPoint(0, 0)), viewport.size());
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(inWindow).convertToFormat(QImage::Format_RGB32);
    const QImage whole = view.grab(QRect(viewport.mapTo(&view, QPoint(0, 0)), viewport.size())).toImage().convertToFormat(QImage::Format_RGB32);
    return shown == whole;
  }

  // One notch of the wheel as the window system delivers it, over the middle of the viewport.
  void turnWheel(const QWidget& viewport, int direction) {
    const QPointF inWindow = viewport.mapTo(&window, QPointF(viewport.rect().center()));
    QWindowSystemInterface::handleWheelEvent(window.windowHandle(), inWindow, window.mapToGlobal(inWindow), QPoint(),
                                             QPoint(0, direction * QWheelEvent::DefaultDeltasPerStep));
    QCoreApplication::processEvents();
  }
};

PixelGrid bar() {
  PixelGrid grid(8, 11);
  for (std::int64_t y = 1; y <= 8; ++y) grid.setInk(true, 2, y);
  return grid;
}

// The lines a wrapping line shows, run together again.
std::string joined(const std::vector<std::string>& lines) {
  std::string result;
  for (const std::string& line : lines) result += line;
  return result;
}

// A font of `count` drawn ideographs from U+4E00, all in one inventory section, and that section's text.
std::pair<PixelFontDocument, std::string> ideographs(int count) {
  std::pair<PixelFontDocument, std::string> result{PixelFontDocument("Many", 8, 11, 2), {}};
  for (char32_t c = 0x4E00; c < 0x4E00 + static_cast<char32_t>(count); ++c) {
    result.first.setGlyph(bar(), Unicode::fromScalar(c));
    result.second += Unicode::fromScalar(c);
  }
  return result;
}

TEST_F(SpecimenViewFixture, FontWithoutDrawnGlyphsShowsEverythingAndCloses) {
  SpecimenView* view = SpecimenView::present(*host, PixelFontDocument("Empty", 8, 11, 2), background);
  QCoreApplication::processEvents();
  EXPECT_EQ(view->width(), SpecimenView::sheetWidth);
  EXPECT_GE(view->height(), SpecimenView::minimumSheetHeight);
  EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("0 GLYPHS   /   8×11 GRID"));
  EXPECT_EQ(view->sampleField()->text(), QString::fromUtf8(SpecimenSheet::defaultSample));
  // Proof, five scale rows, the inventory rows, three weight and four width and slant rows.
  const std::size_t inventory = view->sheet().inventoryRows({}).size();
  EXPECT_EQ(view->lines().size(), 1 + 5 + inventory + 3 + 4);
  // Every row but the 17-point row and the last inventory row has a divider below it.
  EXPECT_EQ(view->rowDividers().size(), 4 + inventory - 1);
  QTest::mouseClick(view->closeButton()->button(), Qt::LeftButton);
  EXPECT_EQ(host->sheetCount(), 0);
}

TEST_F(SpecimenViewFixture, SampleMappedOnShowingTypedTextKeptClearingEmptiesAllButTheInventory) {
  PixelFontDocument font("Bars", 8, 11, 2);
  for (const char* key : {"A", "B", "o"}) font.setGlyph(bar(), key);
  SpecimenView* view = SpecimenView::present(*host, font, background);
  QCoreApplication::processEvents();
  const std::string mapped = font.drawableText(SpecimenSheet::defaultSample);
  EXPECT_EQ(view->sampleField()->text().toStdString(), mapped);
  // Every line that shows the sample shows the mapped one, from the first moment.
  std::size_t showing = 0;
  for (SpecimenLineWidget* line : view->lines()) showing += line->line().text == mapped ? 1 : 0;
  EXPECT_EQ(showing, 1u + 5 + 3 + 4);
  view->sampleField()->clear();
  QTest::keyClicks(view->sampleField(), QStringLiteral("zz"));
  EXPECT_EQ(view->sheet().sample, "zz");
  view->sampleField()->selectAll();
  QTest::keyClick(view->sampleField(), Qt::Key_Backspace);
  std::size_t empty = 0, kept = 0;
  for (SpecimenLineWidget* line : view->lines()) (line->line().text.empty() ? empty : kept) += 1;
  EXPECT_EQ(empty, 1u + 5 + 3 + 4);
  EXPECT_EQ(kept, view->sheet().inventoryRows({}).size());
}

// A new copy of the font redraws every line with it and keeps the sample.
TEST_F(SpecimenViewFixture, ANewFontRedrawsTheLinesAndKeepsTheSample) {
  PixelFontDocument font("Bars", 8, 11, 2);
  for (const char* key : {"A", "B", "o"}) font.setGlyph(bar(), key);
  SpecimenView* view = SpecimenView::present(*host, font, background);
  QCoreApplication::processEvents();
  const std::string mapped = view->sheet().sample;
  font.setGlyph(bar(), "T");
  view->setFont(font);
  EXPECT_EQ(view->sheet().sample, mapped);
  EXPECT_EQ(view->sampleField()->text().toStdString(), mapped);
  EXPECT_EQ(view->countsLabel()->text(), QStringLiteral("4 GLYPHS   /   8×11 GRID"));
  for (SpecimenLineWidget* line : view->lines()) EXPECT_TRUE(line->line().font.glyphs.contains("T"));
}

// Fixed labels are looked up for translation, the scale's sizes among them; inventory section
// titles are shown as they are.
TEST_F(SpecimenViewFixture, ScaleLabelsAreLookedUpForTranslation) {
  class Marking : public QTranslator {
   public:
    QString translate(const char*, const char* source, const char*, int) const override {
      return QStringLiteral("<%1>").arg(QString::fromUtf8(source));
    }
    bool isEmpty() const override { return false; }
  } marking;
  QCoreApplication::installTranslator(&marking);
  SpecimenView* view = SpecimenView::present(*host, PixelFontDocument("Empty", 8, 11, 2), background);
  QCoreApplication::removeTranslator(&marking);
  QStringList texts;
  for (QLabel* label : view->findChildren<QLabel*>()) texts << label->text();
  for (const char* size : {"<64>", "<46>", "<17>", "<LIVE PROOF>"}) EXPECT_TRUE(texts.contains(QString::fromUtf8(size))) << size;
  for (const auto& row : view->sheet().inventoryRows({})) EXPECT_TRUE(texts.contains(QString::fromStdString(row.label))) << row.label;
}

TEST_F(SpecimenViewFixture, PressOutsideClosesAndReachesNothing) {
  QSignalSpy clicked(below, &QPushButton::clicked);
  SpecimenView::present(*host, PixelFontDocument("Empty", 8, 11, 2), background);
  QCoreApplication::processEvents();
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(host->sheetCount(), 0);
  EXPECT_EQ(clicked.count(), 0);
}

// A section that needs up to half its size to fit on one line stays one line, shrunk as the
// sheet's other rows are; one that needs more runs on.
TEST_F(SpecimenViewFixture, ASectionThatFitsAtHalfItsSizeStaysOneShrunkLine) {
  const auto sectionOf = [&](int glyphs) -> SpecimenLineWidget* {
    const auto [font, custom] = ideographs(glyphs);
    while (host->sheetCount() > 0) host->dismiss(host->topSheet());
    SpecimenView* view = SpecimenView::present(*host, font, background);
    QCoreApplication::processEvents();
    return lineShowing(*view, custom);
  };
  SpecimenLineWidget* long_ = sectionOf(600);
  ASSERT_NE(long_, nullptr);
  const std::size_t perLine = Unicode::graphemes(long_->shownLines().front()).size();
  ASSERT_GT(perLine, 4u);
  for (const auto& [glyphs, lines] : {std::pair{static_cast<int>(perLine * 3 / 2), 1u}, std::pair{static_cast<int>(perLine * 5 / 2), 3u}}) {
    SpecimenLineWidget* section = sectionOf(glyphs);
    ASSERT_NE(section, nullptr) << glyphs;
    EXPECT_EQ(section->shownLines().size(), lines) << glyphs;
    if (lines == 1) {
      EXPECT_EQ(section->height(), 27) << glyphs;
    }
  }
}

// A font with far more glyphs in one section than a line holds. The inventory runs the section
// on over lines that each fit the page at the inventory's size, none wider than the view. Wheel
// turns over the page reach its end and come back; what each turn leaves on screen is what a
// full drawing of the sheet shows, and every line of the section in view is drawn in its place.
TEST_F(SpecimenViewFixture, ALongSectionRunsOnOverLinesThatFitAndScrollsByTheWheel) {
  const auto [font, custom] = ideographs(3000);
  // Named pointers, not a structured binding: the checks below capture them in lambdas.
  const Presented presented = presentWithSection(font, custom);
  SpecimenView* const view = presented.view;
  SpecimenLineWidget* const section = presented.section;
  QScrollArea* const scroll = presented.scroll;
  ASSERT_NE(section, nullptr);
  QWidget* viewport = scroll->viewport();
  EXPECT_LE(section->mapTo(viewport, QPoint(section->width(), 0)).x(), viewport->width());

  const std::vector<std::string> lines = section->shownLines();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(joined(lines), custom);
  EXPECT_EQ(section->height(), static_cast<int>(lines.size() - 1) * section->linePitch() + 27);
  SpecimenLine atSize = section->line();
  atSize.fit = SpecimenLine::Fit::size;
  const double sizeScale = atSize.layout(section->width())->scale;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SpecimenLine piece = section->line();
    piece.text = lines[i];
    const auto at = piece.layout(section->width());
    EXPECT_DOUBLE_EQ(at->scale, sizeScale) << i;
    EXPECT_FALSE(at->fade) << i;
    // Full: the next line's first glyph would not have fitted.
    if (i + 1 < lines.size()) {
      piece.text += Unicode::graphemes(lines[i + 1]).front();
      EXPECT_LT(piece.layout(section->width())->scale, sizeScale) << i;
    }
  }

  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), section->height());
  const auto turn = [&](int direction) { turnWheel(*viewport, direction); };
  // The window as it stands on screen, the page drawn as it moved: it shows what the sheet drawn
  // whole shows, and every line of the section in view has ink on its own band (the bars' rows)
  // and none in the room below it.
  const auto inked = [](const QImage& image, const QRect& area) {
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (qGray(image.pixel(x, y)) < 128) return true;
    return false;
  };
  const auto checkOnScreen = [&] {
    // The focus ring lies over the sheet's edge: what is compared is the sheet's own drawing.
    if (QWidget* ring = focusRingOf(&window)) ring->hide();
    QTest::qWait(20);  // the window's update request comes on a timer
    const QRect inView(viewport->mapTo(view, QPoint(0, 0)), viewport->size());
    const QRect inWindow(viewport->mapTo(&window, QPoint(0, 0)), viewport->size());
    const QImage shown = window.screen()->grabWindow(window.winId()).toImage().copy(inWindow).convertToFormat(QImage::Format_RGB32);
    const QImage whole = view->grab(inView).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown != whole) return false;
    // The left half of the lines: the close button lies over the sheet's top trailing corner.
    const int pitch = section->linePitch();
    const int half = section->width() / 2;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
      const QPoint top = section->mapTo(viewport, QPoint(0, i * pitch));
      if (top.y() < 0 || top.y() + pitch > viewport->height()) continue;
      if (!inked(shown, QRect(top.x(), top.y(), half, 27))) return false;
      if (i + 1 < static_cast<int>(lines.size()) && inked(shown, QRect(top.x(), top.y() + 27, half, pitch - 27))) return false;
    }
    return true;
  };
  int turns = 0;
  bool sectionSeen = false;
  while (bar->value() < bar->maximum() && turns < 2000) {
    turn(-1);
    ++turns;
    const QRect visible = QRect(section->mapTo(viewport, QPoint(0, 0)), section->size()) & viewport->rect();
    if (!visible.isEmpty() && turns % 5 == 0) {
      sectionSeen = true;
      ASSERT_TRUE(checkOnScreen()) << "turn " << turns;
    }
  }
  EXPECT_TRUE(sectionSeen);
  EXPECT_EQ(bar->value(), bar->maximum());
  for (int back = 0; bar->value() > 0 && back < 2000; ++back) turn(1);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(checkOnScreen());
}

// The page moved by the wheel copies the lines it drew before: a notch down and back draws only
// the lines that came into view, and what is shown matches the page drawn whole.
TEST_F(SpecimenViewFixture, ScrollingBackOverDrawnLinesDrawsThemNoMore) {
  const auto [font, custom] = ideographs(3000);
  const auto [view, section, scroll] = presentWithSection(font, custom);
  ASSERT_NE(section, nullptr);
  QWidget* viewport = scroll->viewport();
  QScrollBar* bar = scroll->verticalScrollBar();
  // The section's top well inside the viewport.
  bar->setValue(section->mapTo(scroll->widget(), QPoint(0, 0)).y() - 40);
  const auto settle = [] { QTest::qWait(20); };  // the window's update request comes on a timer
  settle();
  const std::size_t drawn = section->picturesDrawn();
  ASSERT_GT(drawn, 5u);
  const auto turn = [&](int direction) {
    turnWheel(*viewport, direction);
    settle();
  };
  const int top = bar->value();
  turn(-1);
  ASSERT_GT(bar->value(), top);
  const int moved = bar->value() - top;
  turn(1);
  ASSERT_EQ(bar->value(), top);
  EXPECT_LE(section->picturesDrawn() - drawn, static_cast<std::size_t>(moved / section->linePitch() + 2));
  EXPECT_TRUE(screenShowsTheSheet(*view, *viewport));
}

// A section of tens of thousands of bytes is measured off the main thread: a sheet closed while
// it is measured takes the measures with it, and one left open takes the section's wrapped height
// when they come, showing the whole section.
TEST_F(SpecimenViewFixture, AVeryLongSectionTakesItsHeightWhenMeasuredInTheBackground) {
  const auto [font, custom] = ideographs(7000);
  ASSERT_GT(custom.size(), 16u * 1024);
  SpecimenView::present(*host, font, background);
  host->dismiss(host->topSheet());
  SpecimenView* view = SpecimenView::present(*host, font, background);
  QCoreApplication::processEvents();
  SpecimenLineWidget* section = lineShowing(*view, custom);
  ASSERT_NE(section, nullptr);
  const std::vector<std::string> lines = section->shownLines();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(joined(lines), custom);
  const int wrapped = static_cast<int>(lines.size() - 1) * section->linePitch() + 27;
  EXPECT_TRUE(QTest::qWaitFor([&] { return section->height() == wrapped; }, 5000)) << section->height() << " for " << wrapped;
}

TEST_F(SpecimenViewFixture, MeasuresThatComeAfterTheSheetClosedOrTheTextChangedAreDropped) {
  ManualScheduler later;
  // Delivers the oldest background measures and lets the page lay itself out after them.
  const auto deliverNext = [&] {
    ASSERT_TRUE(later.runNextBackgroundJob());
    later.advance(0);
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  };
  const auto [font, custom] = ideographs(7000);
  SpecimenView::present(*host, font, later);
  ASSERT_EQ(later.waitingBackgroundJobs(), 1u);
  host->dismiss(host->topSheet());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  deliverNext();  // for a sheet that is gone

  SpecimenView* view = SpecimenView::present(*host, font, later);
  QCoreApplication::processEvents();
  SpecimenLineWidget* section = lineShowing(*view, custom);
  ASSERT_NE(section, nullptr);
  const int estimated = section->height();
  view->setFont(font);  // the page is built anew: the first page's measures are for lines gone
  section = lineShowing(*view, custom);
  ASSERT_NE(section, nullptr);
  ASSERT_EQ(later.waitingBackgroundJobs(), 2u);
  deliverNext();
  EXPECT_EQ(section->height(), estimated) << "measures of a page that was built again reached its successor";
  deliverNext();
  EXPECT_TRUE(QTest::qWaitFor([&] { return section->height() != estimated; }, 5000)) << "its own measures never came";
}

TEST_F(SpecimenViewFixture, ASectionWhoseLinesWereAskedForBeforeItsMeasuresCameTakesItsHeightWhenTheyCome) {
  ManualScheduler later;
  const auto [font, custom] = ideographs(7000);
  SpecimenView* view = SpecimenView::present(*host, font, later);
  QCoreApplication::processEvents();
  SpecimenLineWidget* section = lineShowing(*view, custom);
  ASSERT_NE(section, nullptr);
  const std::size_t lines = section->shownLines().size();  // measured here, before the background's
  ASSERT_TRUE(later.runNextBackgroundJob());
  later.advance(0);
  const int wrapped = static_cast<int>(lines - 1) * section->linePitch() + 27;
  EXPECT_TRUE(QTest::qWaitFor([&] { return section->height() == wrapped; }, 5000)) << section->height() << " for " << wrapped;
}

// The line counts the page's layout asks for while a very long section is measured are counted
// with the measures, off the main thread: once they come, the section takes the height of the
// lines it shows, with no measuring left to do.
TEST_F(SpecimenViewFixture, AVeryLongSectionsLineCountsComeWithItsMeasures) {
  ManualScheduler later;
  const auto [font, custom] = ideographs(7000);
  SpecimenLineWidget* const section = presentWithSection(font, custom, &later).section;
  ASSERT_NE(section, nullptr);
  const int estimated = section->height();
  ASSERT_TRUE(later.runNextBackgroundJob());
  later.advance(0);
  for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
  EXPECT_EQ(later.waitingBackgroundJobs(), 0u);
  EXPECT_NE(section->height(), estimated);
  const std::vector<std::string> lines = section->shownLines();
  ASSERT_GT(lines.size(), 10u);
  EXPECT_EQ(joined(lines), custom);
  EXPECT_EQ(section->height(), static_cast<int>(lines.size() - 1) * section->linePitch() + 27);
}

// A section that takes its measured height lengthens the page; whether the page is at its top or
// the section's top is in view, the screen then shows what the sheet drawn whole shows.
TEST_F(SpecimenViewFixture, ASectionTakingItsMeasuredHeightLeavesNothingStaleOnScreen) {
  for (const bool sectionInView : {false, true}) {
    SCOPED_TRACE(sectionInView ? "section in view" : "page at its top");
    ManualScheduler later;
    const auto [font, custom] = ideographs(7000);
    const Presented presented = presentWithSection(font, custom, &later);
    ASSERT_NE(presented.section, nullptr);
    QWidget* viewport = presented.scroll->viewport();
    if (sectionInView)
      presented.scroll->verticalScrollBar()->setValue(presented.section->mapTo(presented.scroll->widget(), QPoint(0, 0)).y() - 40);
    ASSERT_TRUE(screenShowsTheSheet(*presented.view, *viewport));
    const int estimated = presented.section->height();
    ASSERT_TRUE(later.runNextBackgroundJob());
    later.advance(0);
    for (int round = 0; round < 5; ++round) QCoreApplication::processEvents();
    ASSERT_NE(presented.section->height(), estimated);
    EXPECT_TRUE(screenShowsTheSheet(*presented.view, *viewport));
    host->dismiss(presented.view);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A sheet made ahead of its opening (while the user rests) opens as one made at the opening
// does, in the colours of the appearance in force then, also when the appearance changed after it
// was made; made and opened in one appearance, it opens on the lines it drew ahead.
TEST_F(SpecimenViewFixture, ASheetMadeAheadOpensAsOneMadeAtItsOpening) {
  PixelFontDocument font("Bars", 8, 11, 2);
  for (const char* key : {"A", "B", "T", "h", "e", "o"}) font.setGlyph(bar(), key);
  const QPalette original = QApplication::palette();
  struct Case {
    const char* name;
    std::optional<std::pair<QColor, QColor>> switchedTo;  // the window and text colours switched to after making
  };
  for (const Case& c : {Case{"same appearance", std::nullopt}, Case{"switched to dark", std::pair{QColor(30, 30, 30), QColor(Qt::white)}},
                        Case{"switched to light", std::pair{QColor(239, 239, 239), QColor(Qt::black)}}}) {
    SCOPED_TRACE(c.name);
    auto* ahead = new SpecimenView(font, {}, background);
    runAll(SpecimenView::prepareAhead([ahead] { return ahead; }));
    std::size_t drawnAhead = 0;
    for (SpecimenLineWidget* line : ahead->lines()) drawnAhead += line->picturesDrawn();
    EXPECT_GT(drawnAhead, 0u);
    // Made without a window of its own: the host's window takes it as a plain child.
    EXPECT_FALSE(ahead->testAttribute(Qt::WA_WState_Created));
    if (c.switchedTo) {
      QPalette palette = original;
      palette.setColor(QPalette::Window, c.switchedTo->first);
      palette.setColor(QPalette::WindowText, c.switchedTo->second);
      QApplication::setPalette(palette);
      QCoreApplication::processEvents();
    }
    SpecimenView* made = SpecimenView::present(*host, font, background);
    QCoreApplication::processEvents();
    const QImage expected = made->grab().toImage();
    host->dismiss(made);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    ASSERT_EQ(SpecimenView::present(*host, ahead), ahead);
    QCoreApplication::processEvents();
    QTest::qWait(20);  // the window's update request comes on a timer
    EXPECT_EQ(ahead->sampleField()->text().toStdString(), font.drawableText(SpecimenSheet::defaultSample));
    EXPECT_EQ(ahead->grab().toImage(), expected);
    std::size_t drawn = 0;
    for (SpecimenLineWidget* line : ahead->lines()) drawn += line->picturesDrawn();
    if (!c.switchedTo) EXPECT_EQ(drawn, drawnAhead) << "lines drawn ahead were drawn again on opening";
    QTest::mouseClick(ahead->closeButton()->button(), Qt::LeftButton);
    EXPECT_EQ(host->sheetCount(), 0);
    QApplication::setPalette(original);
    QCoreApplication::processEvents();
  }
}

// The cards keep their fills through a change of appearance: the proof card its fixed dark one,
// the variable behaviour cards the panel colour of the appearance in force, inside their edges.
TEST_F(SpecimenViewFixture, TheCardsFillsFollowTheAppearance) {
  PixelFontDocument font("Bars", 8, 11, 2);
  for (const char* key : {"A", "B", "o"}) font.setGlyph(bar(), key);
  SpecimenView* view = SpecimenView::present(*host, font, background);
  QScrollBar* scrolled = view->findChild<QScrollArea*>()->verticalScrollBar();
  // The sheet drawn with the page scrolled to `at`, and the colour in a card's padding, half way
  // down its leading edge.
  const auto fillOf = [&](const char* card, int at) {
    scrolled->setValue(at);
    QCoreApplication::processEvents();
    QWidget* backdrop = view->findChild<QWidget*>(card);
    if (!backdrop) return QColor();
    return view->grab().toImage().pixelColor(backdrop->mapTo(view, QPoint(9, backdrop->height() / 2)));
  };
  const QPalette original = QApplication::palette();
  for (const auto& [window, text] :
       {std::pair{QColor(30, 30, 30), QColor(Qt::white)}, std::pair{QColor(239, 239, 239), QColor(Qt::black)}}) {
    SCOPED_TRACE(window.name().toStdString());
    QPalette palette = original;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    QApplication::setPalette(palette);
    for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    EXPECT_EQ(fillOf("proofCard", 0).rgb(), QColor(14, 15, 17).rgb());
    EXPECT_EQ(fillOf("variableCard", scrolled->maximum()).rgb(), studioColor(StudioColor::panel, view->palette()).rgb());
  }
  QApplication::setPalette(original);
  QCoreApplication::processEvents();
}

TEST_F(SpecimenViewFixture, GrabOfAnExampleFont) {
  const auto examples = ExampleAlphabets::fonts();
  ASSERT_FALSE(examples.empty());
  SpecimenView* view = SpecimenView::present(*host, examples.front(), background);
  view->resize(SpecimenView::sheetWidth, 900);
  QCoreApplication::processEvents();
  const QPixmap grab = view->grab();
  EXPECT_FALSE(grab.isNull());
  grab.save(QStringLiteral(KADRILL_BINARY_DIR "/specimen-sheet.png"));
}

}  // namespace
}  // namespace kadrill
