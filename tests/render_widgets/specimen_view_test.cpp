// The specimen sheet on the offscreen platform: header counts, the sample mapped once when it
// comes on screen, every section, dividers, clearing the sample, and both ways of closing it.
// Also writes a grab of the sheet for an example font.

#include "render_widgets/specimen_view.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTranslator>

#include "model/example_alphabets.h"
#include "render_widgets/text_view_widgets.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

struct SpecimenViewFixture : ::testing::Test {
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
};

PixelGrid bar() {
  PixelGrid grid(8, 11);
  for (std::int64_t y = 1; y <= 8; ++y) grid.setInk(true, 2, y);
  return grid;
}

TEST_F(SpecimenViewFixture, FontWithoutDrawnGlyphsShowsEverythingAndCloses) {
  SpecimenView* view = SpecimenView::present(*host, PixelFontDocument("Empty", 8, 11, 2));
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
  SpecimenView* view = SpecimenView::present(*host, font);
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
  SpecimenView* view = SpecimenView::present(*host, font);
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
  SpecimenView* view = SpecimenView::present(*host, PixelFontDocument("Empty", 8, 11, 2));
  QCoreApplication::removeTranslator(&marking);
  QStringList texts;
  for (QLabel* label : view->findChildren<QLabel*>()) texts << label->text();
  for (const char* size : {"<64>", "<46>", "<17>", "<LIVE PROOF>"}) EXPECT_TRUE(texts.contains(QString::fromUtf8(size))) << size;
  for (const auto& row : view->sheet().inventoryRows({})) EXPECT_TRUE(texts.contains(QString::fromStdString(row.label))) << row.label;
}

TEST_F(SpecimenViewFixture, PressOutsideClosesAndReachesNothing) {
  QSignalSpy clicked(below, &QPushButton::clicked);
  SpecimenView::present(*host, PixelFontDocument("Empty", 8, 11, 2));
  QCoreApplication::processEvents();
  QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(host->sheetCount(), 0);
  EXPECT_EQ(clicked.count(), 0);
}

TEST_F(SpecimenViewFixture, GrabOfAnExampleFont) {
  const auto examples = ExampleAlphabets::fonts();
  ASSERT_FALSE(examples.empty());
  SpecimenView* view = SpecimenView::present(*host, examples.front());
  view->resize(SpecimenView::sheetWidth, 900);
  QCoreApplication::processEvents();
  const QPixmap grab = view->grab();
  EXPECT_FALSE(grab.isNull());
  grab.save(QStringLiteral(KADRILL_BINARY_DIR "/specimen-sheet.png"));
}

}  // namespace
}  // namespace kadrill
