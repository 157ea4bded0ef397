// The font settings form on a real library store: its two presentations, the sections that come
// and go with the document, the coverage alignment when it is shown, and controls that write the
// store (and never write back when they are set from it).

#include "screens/font_settings/font_settings_sheet.h"

#include <gtest/gtest.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include "font_detail_test_support.h"
#include "model/glyph_path.h"
#include "screens/font_settings/block_editor_view.h"
#include "support/wheel_notch.h"
#include "ui/form_kit.h"

using namespace kadrill;
using namespace kadrill::test_support;
namespace fs = kadrill::font_settings;

namespace {

template <class T>
T* control(const FontSettingsSheet& sheet, const char* name) {
  auto* widget = qobject_cast<T*>(sheet.control(QString::fromUtf8(name)));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

PixelGrid withPath(const PixelFontDocument& font) {
  PixelGrid grid(font.gridWidth, font.gridHeight);
  grid.addPath({{0, 0}, {2, 2}}, false, false);
  return grid;
}

}  // namespace

TEST(FontSettingsSheetView, SheetAndEmbeddedFormsDifferOnlyInTheirFrame) {
  FontDetailWorld world;
  FontSettingsSheet embedded(world.binding(), true);
  embedded.show();
  EXPECT_EQ(embedded.titleLabel(), nullptr);
  EXPECT_EQ(embedded.doneButton(), nullptr);
  EXPECT_EQ(embedded.previewPanel(), nullptr);
  EXPECT_NE(embedded.minimumSize(), embedded.maximumSize()) << "no fixed size";
  EXPECT_EQ(embedded.shownSections().size(), 11u);

  int dismissed = 0;
  FontSettingsSheet sheet(world.binding(), false, [&] { ++dismissed; });
  sheet.show();
  EXPECT_EQ(sheet.size(), QSize(460, 520));
  ASSERT_NE(sheet.titleLabel(), nullptr);
  EXPECT_EQ(sheet.titleLabel()->text(), "Font settings");
  ASSERT_NE(sheet.previewPanel(), nullptr);
  EXPECT_TRUE(sheet.previewPanel()->isVisible());
  QTest::mouseClick(sheet.doneButton(), Qt::LeftButton);
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(sheet.shownSections().size(), 11u);

  // The first upright path brings the Paths section after Pixel shape, in both forms.
  world.edit([](PixelFontDocument& font) { font.glyphs["a"] = withPath(font); });
  embedded.documentChanged();
  sheet.documentChanged();
  for (const FontSettingsSheet* form : {&embedded, &sheet}) {
    const auto shown = form->shownSections();
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown[4], fs::Section::pixelShape);
    EXPECT_EQ(shown[5], fs::Section::paths);
  }
  EXPECT_EQ(control<QLabel>(embedded, "glyphsWithPaths")->text(), "1");
}

// Only the first screenful of sections is made at the opening; the rest come when the wheel
// brings them into view or the focus reaches them, and then show the font.
TEST(FontSettingsSheetView, TheSectionsFurtherDownComeWhenTheyComeIntoViewOrTheFocusReachesThem) {
  FontDetailWorld world;
  world.edit([](PixelFontDocument& font) { font.designer = "Ada"; });
  const auto made = [](const FontSettingsSheet& form) { return form.findChild<QLineEdit*>(QStringLiteral("designer")); };

  FontSettingsSheet wheeled(world.binding(), true);
  wheeled.resize(468, 420);
  wheeled.show();
  QApplication::processEvents();
  EXPECT_EQ(made(wheeled), nullptr);
  auto* area = wheeled.findChild<QAbstractScrollArea*>();
  ASSERT_NE(area, nullptr);
  const int estimated = area->verticalScrollBar()->maximum();
  for (int notch = 0; notch < 200 && !made(wheeled); ++notch) test_support::wheelNotch(area->viewport(), -1);
  ASSERT_NE(made(wheeled), nullptr) << "the wheel did not bring the credits";
  EXPECT_EQ(made(wheeled)->text(), "Ada");
  EXPECT_NEAR(area->verticalScrollBar()->maximum(), estimated, 100) << "the scroll bar keeps its scale";
  for (int notch = 0; notch < 200; ++notch) test_support::wheelNotch(area->viewport(), -1);
  EXPECT_TRUE(made(wheeled)->isVisible());
  const QRect inView = area->viewport()->rect();
  EXPECT_TRUE(inView.intersects(QRect(made(wheeled)->mapTo(area->viewport(), QPoint()), made(wheeled)->size())))
      << "the end of the form is the credits, not the place its later sections held";

  FontSettingsSheet tabbed(world.binding(), true);
  tabbed.resize(468, 420);
  tabbed.show();
  QApplication::setActiveWindow(&tabbed);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&tabbed));
  for (int presses = 0; presses < 200 && !(made(tabbed) && made(tabbed)->hasFocus()); ++presses) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &tabbed, Qt::Key_Tab);
    QApplication::processEvents();  // as the event loop runs between two presses
  }
  ASSERT_NE(made(tabbed), nullptr) << "Tab did not reach the sections further down";
  EXPECT_TRUE(made(tabbed)->hasFocus());

  // Backwards from the first field, the focus comes to the last field of the form.
  FontSettingsSheet backwards(world.binding(), true);
  backwards.resize(468, 420);
  backwards.show();
  QApplication::setActiveWindow(&backwards);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&backwards));
  backwards.findChild<QLineEdit*>(QStringLiteral("name"))->setFocus(Qt::TabFocusReason);  // not a look-up: that would make them all
  QWidget* last = nullptr;
  for (int presses = 0; presses < 10 && !last; ++presses) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QApplication::processEvents();
    if (QApplication::focusWidget() && QApplication::focusWidget()->objectName() == "licenseURL") last = QApplication::focusWidget();
  }
  EXPECT_NE(last, nullptr) << "Shift+Tab did not come to the licence URL";
}

TEST(FontSettingsSheetView, ShowingAlignsTheCoverageRangeAndAnAlignedFontSavesNothing) {
  FontDetailWorld world;
  world.store->flushPendingSaves();
  const PixelFontDocument before = world.font();
  {
    FontSettingsSheet aligned(world.binding(), true);
    aligned.show();
  }
  EXPECT_EQ(world.font(), before);
  EXPECT_FALSE(world.store->hasPendingSave(world.id));

  world.edit([](PixelFontDocument& font) {
    font.coverageMin = 0.8;
    font.pixelCoverage = 0.6;
    font.coverageMax = 1.3;
  });
  FontSettingsSheet sheet(world.binding(), false);
  EXPECT_DOUBLE_EQ(world.font().coverageMin, 0.8) << "construction alone writes nothing";
  sheet.show();
  EXPECT_DOUBLE_EQ(world.font().coverageMin, 0.6);
  EXPECT_DOUBLE_EQ(world.font().coverageMax, 1.3);
}

TEST(FontSettingsSheetView, ControlsWriteTheStoreAndSettingThemWritesNothingBack) {
  FontDetailWorld world;
  world.edit([](PixelFontDocument& font) {
    font.coverageMin = 0.2;  // below the Light slider's range
    font.widthMinPercent = 30;
  });
  FontSettingsSheet sheet(world.binding(), true);
  sheet.show();
  EXPECT_DOUBLE_EQ(world.font().coverageMin, 0.2);
  EXPECT_EQ(control<QLabel>(sheet, "coverageMinValue")->text(), "20 %");
  EXPECT_EQ(control<FormStepper>(sheet, "widthMinPercent")->labelText(), "Width narrow: 30 %");
  EXPECT_EQ(control<FormStepper>(sheet, "widthMaxPercent")->labelText(), "Width wide: 125 %");

  QLineEdit* name = control<QLineEdit>(sheet, "name");
  name->selectAll();
  QTest::keyClicks(name, "Probe Sans");
  EXPECT_EQ(world.font().name, "Probe Sans");
  QTest::keyClicks(control<QLineEdit>(sheet, "designer"), "Ada Pixel");
  EXPECT_EQ(world.font().designer, "Ada Pixel");
  EXPECT_EQ(control<QLineEdit>(sheet, "copyrightNotice")->placeholderText(),
            QString::fromStdString(fs::copyrightPlaceholder(QDate::currentDate().year())));

  // Steppers: descender range follows the height.
  auto* height = control<FormStepper>(sheet, "gridHeight");
  auto* descenders = control<FormStepper>(sheet, "descenderRows");
  height->setValue(4);
  EXPECT_EQ(world.font().gridHeight, 4);
  EXPECT_EQ(descenders->numericMaximum(), 2);
  EXPECT_FALSE(control<QPushButton>(sheet, "resetToEven")->isEnabled());

  // The glyph-corner picker runs the operation; the corner size row follows.
  control<FormSegmentedPicker>(sheet, "glyphCorners")->setCurrentIndex(2);
  EXPECT_EQ(world.font().silhouetteStyle, SilhouetteStyle::chamfer);
  EXPECT_EQ(world.font().silhouetteRadius, 1);
  EXPECT_TRUE(control<FormSlider>(sheet, "silhouetteRadius")->isVisible());

  // A dragged slider keeps its grab while each of its values is written.
  auto* coverage = control<FormSlider>(sheet, "pixelCoverage");
  QSlider* handle = coverage->slider();
  handle->setSliderDown(true);
  handle->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  handle->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_DOUBLE_EQ(world.font().pixelCoverage, 1.1);
  EXPECT_EQ(control<QLabel>(sheet, "pixelCoverageValue")->text(), "110 %");
  EXPECT_TRUE(handle->isSliderDown());
  EXPECT_EQ(sheet.control(QStringLiteral("pixelCoverage")), coverage);
  handle->setSliderDown(false);

  // A slider writes its field; the cap note follows the coverage.
  control<FormSlider>(sheet, "pixelCoverage")->setValue(0.6);
  control<FormSlider>(sheet, "outlineWidth")->setValue(0.3);
  EXPECT_DOUBLE_EQ(world.font().outlineWidth, 0.3);
  EXPECT_EQ(control<QLabel>(sheet, "outlineCapNote")->text(), "Capped by the pixel coverage: 0.27 cells take effect.");
  EXPECT_DOUBLE_EQ(world.font().coverageMin, 0.2) << "moving other controls leaves the out-of-range value alone";

  // Custom block: the editor shows with the shape and its presets write the block.
  control<QComboBox>(sheet, "pixelShape")->setCurrentIndex(3);
  EXPECT_EQ(world.font().pixelShape, PixelShapeKind::custom);
  auto* block = control<BlockEditorView>(sheet, "customBlock");
  EXPECT_TRUE(block->isVisible());
  // The canvas is a square as wide as the row offers, up to 280; "Clear" wears the destructive red.
  QApplication::processEvents();
  EXPECT_EQ(block->panel()->width(), block->panel()->height());
  EXPECT_EQ(block->panel()->width(), std::min(block->width(), BlockEditorView::maximumSide));
  EXPECT_GT(block->panel()->width(), 240);
  EXPECT_EQ(block->presetButton(2)->palette().color(QPalette::ButtonText), QColor(Qt::red));
  EXPECT_NE(block->presetButton(0)->palette().color(QPalette::ButtonText), QColor(Qt::red));
  {
    BlockEditorView narrow([] { return PixelGrid(8, 8); }, [](const PixelGrid&) {});
    narrow.resize(270, 400);  // narrower than 280, wider than the preset row needs
    narrow.show();
    QApplication::processEvents();
    EXPECT_EQ(narrow.width(), 270);
    EXPECT_EQ(narrow.panel()->size(), QSize(270, 270));
  }
  QTest::mouseClick(block->presetButton(2), Qt::LeftButton);
  EXPECT_TRUE(world.font().customBlock.isEmpty());
  QTest::mouseClick(block->canvas(), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_TRUE(world.font().customBlock.isInk(0, 0));

  // A canvas without area draws nothing and takes no pointer.
  const PixelGrid stored = world.font().customBlock;
  block->canvas()->setFixedSize(0, 0);
  QTest::mousePress(block->canvas(), Qt::LeftButton, {}, QPoint(0, 0));
  QTest::mouseMove(block->canvas(), QPoint(3, 3));
  QTest::mouseRelease(block->canvas(), Qt::LeftButton, {}, QPoint(3, 3));
  block->canvas()->repaint();
  EXPECT_EQ(world.font().customBlock, stored);
}
