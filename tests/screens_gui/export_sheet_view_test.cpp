// The export tab's widgets offscreen: the format list, the line-height picker, which rows show,
// the Save bar, the toast and the alert, and the system-wide section with a registration.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "platform/test_font_folders.h"
#include "runtime/manual_scheduler.h"
#include "screens/export/export_sheet.h"
#include "screens/export_sheet_test_support.h"
#include "ui/confirmation_toast.h"
#include "ui/form_kit.h"

namespace kadrill {
namespace {

using export_test::drawnFont;
using export_test::FakeSaveDialog;

class AcceptingRegistrar final : public FontRegistrar {
 public:
  RegistrationResult registerFont(const std::filesystem::path& file) override {
    return std::filesystem::is_regular_file(file) ? RegistrationResult::success() : RegistrationResult::failure("missing");
  }
  void unregisterFont(const std::filesystem::path&) override {}
};

struct ExportSheetViewTest : ::testing::Test {
  QTemporaryDir home;
  ManualScheduler scheduler;
  FakeSaveDialog dialog;
  AcceptingRegistrar registrar;
  FontActivation activation{scheduler, registrar, TestFontFolders::under(home.path().toStdString())};
  std::unique_ptr<ExportSheet> sheet;

  void make(PixelFontDocument font = drawnFont()) {
    sheet = std::make_unique<ExportSheet>(std::move(font), scheduler, &activation, &dialog);
    sheet->resize(468, 900);
    sheet->show();
    QApplication::setActiveWindow(sheet.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
  }
  void runBuilds() {
    scheduler.advance(0);
    while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  }
  // The visible labels' texts, in one string.
  std::string shownText() const {
    std::string text;
    for (QLabel* label : sheet->findChildren<QLabel*>()) {
      if (label->isVisibleTo(sheet.get())) text += label->text().toStdString() + "\n";
    }
    return text;
  }
};

TEST_F(ExportSheetViewTest, FormatsInOrderAndTheRowsEachShows) {
  make();
  FormInlinePicker* picker = sheet->formatPicker();
  const std::vector<QString> labels{"TrueType (.ttf)",
                                    "OpenType (.otf, TrueType outlines)",
                                    "Web font (.woff)",
                                    "Web preview (.html)",
                                    "Bitmap font (.bdf)",
                                    "Sprite atlas (.fnt + .png)",
                                    "Layered fonts (one .ttf per colour)"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(picker->option(static_cast<int>(i))->text(), labels[i]);
  EXPECT_EQ(sheet->familyNameField()->placeholderText(), "Pixel Grotesk");
  EXPECT_TRUE(sheet->weightBlock()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->lineHeightPicker()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->italicToggle()->isVisibleTo(sheet.get()));
  EXPECT_FALSE(sheet->findingsSection() && sheet->findingsSection()->isVisibleTo(sheet.get()) && sheet->model().hasBlockingIssue());

  picker->option(4)->click();  // BDF: no weight row
  EXPECT_EQ(sheet->model().format(), FontFormat::bdf);
  EXPECT_FALSE(sheet->weightBlock()->isVisibleTo(sheet.get()));
  picker->option(0)->click();
  sheet->variableToggle()->click();
  EXPECT_FALSE(sheet->weightBlock()->isVisibleTo(sheet.get()));
  EXPECT_NE(shownText().find("the axis moves the outer contour"), std::string::npos);

  PixelFontDocument italic = drawnFont();
  PixelGrid grid(italic.gridWidth, italic.gridHeight);
  grid.setInk(true, 2, 2);
  italic.setItalicGlyph(grid, "A");
  sheet->setFont(italic);
  EXPECT_TRUE(sheet->italicToggle()->isVisibleTo(sheet.get()));
}

// The notes' card goes with its last note: a weight that names no pixel-exact sizes, in a font
// without colours exported as TrueType, leaves no empty card; with a colour note the card stays.
TEST_F(ExportSheetViewTest, TheNotesCardGoesWithItsLastNote) {
  for (const bool coloured : {false, true}) {
    SCOPED_TRACE(coloured ? "coloured" : "plain");
    make(coloured ? export_test::colouredFont() : drawnFont());
    auto* exact = sheet->findChild<QWidget*>(QStringLiteral("pixelExactNote"));
    ASSERT_NE(exact, nullptr);
    QWidget* notes = exact->parentWidget();
    while (notes && !qobject_cast<FormSection*>(notes)) notes = notes->parentWidget();
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(exact->isVisibleTo(sheet.get()));
    EXPECT_TRUE(notes->isVisibleTo(sheet.get()));

    QTest::keyClick(sheet->weightSlider()->slider(), Qt::Key_End);
    ASSERT_EQ(sheet->model().exportWeight(), 900);
    EXPECT_FALSE(exact->isVisibleTo(sheet.get()));
    EXPECT_EQ(notes->isVisibleTo(sheet.get()), coloured);
    EXPECT_EQ(sheet->colorNote()->isVisibleTo(sheet.get()), coloured);
  }
}

// A note hidden while the sheet was drawn off screen (as the inspector draws a page for its slide,
// which sends every widget its first resize) lays out in full when it shows, each time it shows:
// its heading and its lines take their height for the note's width, one below the other.
TEST_F(ExportSheetViewTest, AHiddenNoteLaysOutWhenItShows) {
  PixelFontDocument font = drawnFont();
  PixelGrid b = font.glyph("B");
  b.addPath({{0, 0}, {4, 4}}, false, false);  // lost in a bitmap font: the note shows with BDF
  font.setGlyph(b, "B");
  make(font);
  QImage picture(sheet->size(), QImage::Format_ARGB32_Premultiplied);
  sheet->render(&picture);
  QPushButton* bitmap = sheet->formatPicker()->option(4);
  QPushButton* trueType = sheet->formatPicker()->option(0);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_FALSE(sheet->bitmapNote()->isVisibleTo(sheet.get()));
    QTest::mouseClick(bitmap, Qt::LeftButton, {}, bitmap->rect().center());
    runBuilds();
    QApplication::processEvents();
    QWidget* note = sheet->bitmapNote();
    ASSERT_TRUE(note->isVisible());
    int below = 0;
    int shown = 0;
    for (QLabel* label : note->findChildren<QLabel*>()) {
      if (!label->isVisible() || !label->wordWrap() || label->text().isEmpty()) continue;
      SCOPED_TRACE(label->text().toStdString());
      ++shown;
      const QRect place(label->mapTo(note, QPoint()), label->size());
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
      EXPECT_GT(label->width(), note->width() / 2);
      EXPECT_TRUE(note->rect().contains(place));
      EXPECT_GE(place.top(), below);
      below = place.bottom();
    }
    EXPECT_GE(shown, 2);
    QTest::mouseClick(trueType, Qt::LeftButton, {}, trueType->rect().center());
    runBuilds();
    QApplication::processEvents();
  }
}

TEST_F(ExportSheetViewTest, TheColourFallbackPickerShowsItsTitle) {
  make(export_test::colouredFont());
  ASSERT_TRUE(sheet->colorNote()->isVisibleTo(sheet.get()));
  auto* picker = sheet->colorNote()->findChild<FormSegmentedPicker*>();
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(picker->titleLabel(), nullptr);
  EXPECT_TRUE(picker->titleLabel()->isVisibleTo(sheet.get()));
  EXPECT_EQ(picker->titleLabel()->text(), "Without colour support");
  // Before the segments, on their line.
  EXPECT_LT(picker->titleLabel()->geometry().right(), picker->segment(0)->geometry().left());
  EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Name), "Without colour support");
  EXPECT_NE(shownText().find("Without colour support"), std::string::npos);
}

TEST_F(ExportSheetViewTest, LineHeightPickerFillsInOnceAndKeepsAChoice) {
  make();
  sheet->formatPicker()->option(5)->click();
  QComboBox* lines = sheet->lineHeightPicker();
  ASSERT_TRUE(lines->isVisibleTo(sheet.get()));
  EXPECT_EQ(sheet->model().atlasSize(), 16);
  ASSERT_EQ(lines->count(), 4);
  EXPECT_EQ(lines->itemText(1), QString::fromUtf8("32 px  (2\u00D7)"));
  EXPECT_EQ(lines->currentIndex(), 0);
  lines->setCurrentIndex(2);
  emit lines->activated(2);
  EXPECT_EQ(sheet->model().atlasSize(), 48);
  sheet->formatPicker()->option(0)->click();
  sheet->formatPicker()->option(5)->click();
  EXPECT_EQ(sheet->model().atlasSize(), 48);
  EXPECT_EQ(lines->currentIndex(), 2);
}

TEST_F(ExportSheetViewTest, BlockingFindingDisablesSaveAndReturn) {
  make(PixelFontDocument("Empty", 8, 16, 3));
  ASSERT_NE(sheet->findingsSection(), nullptr);
  EXPECT_NE(shownText().find("No glyphs drawn"), std::string::npos);
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  QTest::keyClick(sheet->familyNameField(), Qt::Key_Return);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 0u);
  sheet->setFont(drawnFont());
  EXPECT_EQ(sheet->findingsSection() == nullptr || !sheet->model().hasBlockingIssue(), true);
  EXPECT_TRUE(sheet->saveButton()->isEnabled());
  sheet->familyNameField()->setFocus();
  QTest::keyClick(sheet->familyNameField(), Qt::Key_Return);
  QTest::keyClick(sheet->familyNameField(), Qt::Key_Return);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);  // the second press finds a build running
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
}

// A large font is read in the background: its findings and BDF note show when they come, the
// shown findings stay until newer ones come, and "Save …" waits for the first.
TEST_F(ExportSheetViewTest, LargeFontFindingsAndNotesShowWhenTheyCome) {
  PixelFontDocument font = export_test::largeFont();
  font.kerningQuarters["AZ"] = -2;
  PixelGrid b = font.glyph("B");
  b.addPath({{0, 0}, {4, 4}}, false, false);
  font.setGlyph(b, "B");
  make(font);
  EXPECT_EQ(sheet->findingsSection(), nullptr);
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
  QTest::keyClick(sheet->familyNameField(), Qt::Key_Return);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);  // the check, no build
  runBuilds();
  QApplication::processEvents();  // a row added to a shown form shows on the next turn
  ASSERT_NE(sheet->findingsSection(), nullptr);
  EXPECT_NE(shownText().find("1 kerning pair on undrawn characters"), std::string::npos);
  EXPECT_TRUE(sheet->saveButton()->isEnabled());

  QPushButton* bitmap = sheet->formatPicker()->option(4);
  QTest::mouseClick(bitmap, Qt::LeftButton, {}, bitmap->rect().center());
  EXPECT_FALSE(sheet->bitmapNote()->isVisibleTo(sheet.get()));
  runBuilds();
  QApplication::processEvents();  // a row added to a shown form shows on the next turn
  EXPECT_TRUE(sheet->bitmapNote()->isVisibleTo(sheet.get()));

  sheet->setFont(export_test::largeFont(PixelFontDocument("Empty", 8, 16, 3)));
  EXPECT_NE(shownText().find("1 kerning pair on undrawn characters"), std::string::npos);
  runBuilds();
  QApplication::processEvents();  // a row added to a shown form shows on the next turn
  EXPECT_EQ(shownText().find("1 kerning pair on undrawn characters"), std::string::npos);
  EXPECT_NE(shownText().find("No glyphs drawn"), std::string::npos);
  EXPECT_FALSE(sheet->saveButton()->isEnabled());
}

TEST_F(ExportSheetViewTest, SaveToastsAndFailureAlerts) {
  make();
  const std::filesystem::path target = std::filesystem::path(home.path().toStdString()) / "PixelGrotesk-Bold.ttf";
  dialog.answers.push_back({.path = target, .error = std::nullopt});
  sheet->model().setExportWeight(700);
  sheet->saveButton()->click();
  runBuilds();
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
  ASSERT_TRUE(sheet->toast()->message().has_value());
  EXPECT_EQ(*sheet->toast()->message(), QString::fromUtf8("\u201C\u2068PixelGrotesk-Bold.ttf\u2069\u201D saved"));
  scheduler.advance(2.4);
  EXPECT_TRUE(sheet->toast()->message().has_value());
  scheduler.advance(0.2);
  EXPECT_FALSE(sheet->toast()->message().has_value());

  sheet->formatPicker()->option(6)->click();  // layered fonts of a one-colour font fail
  sheet->saveButton()->click();
  runBuilds();
  QMessageBox* alert = sheet->findChild<QMessageBox*>();
  ASSERT_NE(alert, nullptr);
  EXPECT_EQ(alert->windowTitle(), "Export failed");
  // The title shows in the alert itself, the reason below it.
  EXPECT_EQ(alert->text(), "Export failed");
  EXPECT_EQ(alert->informativeText(), QString::fromStdString(sheet->model().errorMessage().value_or("")));
  EXPECT_FALSE(alert->informativeText().isEmpty());
  alert->button(QMessageBox::Ok)->click();
  EXPECT_EQ(sheet->model().errorMessage(), std::nullopt);
}

// A failure that quotes the font's name whole (the layered export's) with a name of 5,000
// characters: the alert stays on the screen, and its button is where the pointer can click it.
TEST_F(ExportSheetViewTest, AFailureQuotingAVeryLongNameFitsTheScreen) {
  std::string name;
  while (name.size() < 5000) name += "Grotesk ";
  make(drawnFont(name.substr(0, 5000)));
  sheet->formatPicker()->option(6)->click();  // layered fonts of a one-colour font fail
  sheet->saveButton()->click();
  runBuilds();
  QMessageBox* alert = sheet->findChild<QMessageBox*>();
  ASSERT_NE(alert, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(alert));
  ASSERT_NE(sheet->model().errorMessage()->find("Grotesk Grotesk"), std::string::npos);

  const QRect screen = alert->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(alert->frameGeometry())) << alert->frameGeometry().height();
  QAbstractButton* ok = alert->button(QMessageBox::Ok);
  const QPoint okCentre = ok->mapToGlobal(ok->rect().center());
  ASSERT_TRUE(screen.contains(okCentre));
  ASSERT_EQ(QApplication::widgetAt(okCentre), ok);
  QTest::mouseClick(ok, Qt::LeftButton, {}, ok->mapFromGlobal(okCentre));
  EXPECT_EQ(sheet->model().errorMessage(), std::nullopt);
}

// An export started from the keyboard holds it on the sheet while it runs; the pointer passing over
// "Save …" meanwhile leaves that as it was (here with the caller's save dialog, no file dialog to
// prepare).
TEST_F(ExportSheetViewTest, ThePointerOverSaveWhileAnExportHoldsTheKeyboard) {
  make();
  runBuilds();
  const std::filesystem::path target = std::filesystem::path(home.path().toStdString()) / "Pixel.ttf";
  dialog.answers.push_back({.path = target, .error = std::nullopt});
  sheet->saveButton()->setFocus(Qt::TabFocusReason);
  QTest::keyClick(sheet->saveButton(), Qt::Key_Space);
  ASSERT_FALSE(sheet->saveButton()->isEnabled());
  QTest::mouseMove(sheet->saveButton(), sheet->saveButton()->rect().center());
  QApplication::processEvents();
  runBuilds();
  EXPECT_TRUE(std::filesystem::is_regular_file(target));
  EXPECT_EQ(QApplication::focusWidget(), sheet->saveButton());
}

TEST_F(ExportSheetViewTest, TestingToggleFollowsTheRegistration) {
  make();
  EXPECT_NE(shownText().find("Registers the font with the system"), std::string::npos);
  EXPECT_NE(shownText().find("The registration lasts while Kadrill Lab is open and goes when you quit it;"), std::string::npos);
  EXPECT_EQ(shownText().find("log out"), std::string::npos);
  sheet->testingToggle()->click();
  EXPECT_FALSE(sheet->testingToggle()->isChecked());  // off until registered
  runBuilds();
  EXPECT_EQ(activation.lastError(), std::nullopt);
  EXPECT_TRUE(sheet->testingToggle()->isChecked());
  EXPECT_NE(shownText().find("Registered as \u201C\u2068Pixel Grotesk\u2069\u201D while Kadrill Lab is open."), std::string::npos);
  EXPECT_NE(shownText().find("To install the exported file afterwards"), std::string::npos);
  EXPECT_FALSE(sheet->savedNote()->isVisibleTo(sheet.get()));

  dialog.answers.push_back({.path = std::filesystem::path(home.path().toStdString()) / "a.ttf", .error = std::nullopt});
  sheet->saveButton()->click();
  runBuilds();
  EXPECT_TRUE(sheet->model().savedWhileRegistered());
  EXPECT_TRUE(sheet->savedNote()->isVisibleTo(sheet.get()));
  EXPECT_EQ(shownText().find("To install the exported file afterwards"), std::string::npos);

  // A cancelled dialog keeps the flag.
  sheet->saveButton()->click();
  runBuilds();
  EXPECT_TRUE(sheet->model().savedWhileRegistered());

  sheet->unregisterButton()->click();
  EXPECT_FALSE(sheet->model().savedWhileRegistered());
  EXPECT_FALSE(sheet->testingToggle()->isChecked());
  EXPECT_FALSE(sheet->savedNote()->isVisibleTo(sheet.get()));
  EXPECT_NE(shownText().find("Registers the font with the system"), std::string::npos);
}

// An assistive technology toggles the box without a click: the registration follows all the same,
// both ways.
TEST_F(ExportSheetViewTest, TheAccessibilityToggleRegistersAndUnregisters) {
  make();
  QAccessibleInterface* box = QAccessible::queryAccessibleInterface(sheet->testingToggle());
  ASSERT_TRUE(box && box->actionInterface());
  ASSERT_TRUE(box->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
  box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  runBuilds();
  EXPECT_TRUE(activation.registered().contains(sheet->model().font().id));
  EXPECT_TRUE(sheet->testingToggle()->isChecked());
  box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  runBuilds();
  EXPECT_FALSE(activation.registered().contains(sheet->model().font().id));
  EXPECT_FALSE(sheet->testingToggle()->isChecked());
}

TEST_F(ExportSheetViewTest, RegistrationFollowsTheOptionsItIsBuiltWith) {
  make();
  sheet->testingToggle()->click();
  runBuilds();
  ASSERT_TRUE(sheet->testingToggle()->isChecked());
  QTest::keyClicks(sheet->familyNameField(), "Probe");
  // The status names the registration, which changes only once the service has rebuilt it.
  EXPECT_NE(shownText().find("Registered as \u201C\u2068Pixel Grotesk\u2069\u201D"), std::string::npos);
  runBuilds();
  EXPECT_EQ(activation.registered().at(sheet->model().font().id).options.familyName, "Probe");
  EXPECT_NE(shownText().find("Registered as \u201C\u2068Probe\u2069\u201D"), std::string::npos);
  sheet->connectedToggle()->click();
  runBuilds();
  EXPECT_FALSE(activation.registered().at(sheet->model().font().id).options.connected);
  // A new document of the font changes no option: nothing is rebuilt.
  sheet->setFont(sheet->model().font());
  EXPECT_EQ(scheduler.waitingTasks(), 0u);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 0u);
}

TEST_F(ExportSheetViewTest, SheetFrameHasCancelAndNoReturn) {
  int dismissed = 0;
  sheet = std::make_unique<ExportSheet>(drawnFont(), scheduler, &activation, &dialog, false, [&] { ++dismissed; });
  sheet->show();
  QApplication::setActiveWindow(sheet.get());
  EXPECT_EQ(sheet->size(), QSize(440, 720));
  QPushButton* cancel = nullptr;
  for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
    if (button->text() == "Cancel") cancel = button;
  }
  ASSERT_NE(cancel, nullptr);
  EXPECT_EQ(sheet->saveButton()->text(), QString::fromUtf8("Save \u2026"));
  sheet->familyNameField()->setFocus();
  QTest::keyClick(sheet->familyNameField(), Qt::Key_Return);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 0u);
  sheet->saveButton()->click();
  cancel->click();  // closes; the build already running is not stopped
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(scheduler.waitingBackgroundJobs(), 1u);
}

TEST_F(ExportSheetViewTest, ClosingMidBuildDropsTheResult) {
  make();
  sheet->saveButton()->click();
  sheet.reset();
  runBuilds();
  EXPECT_TRUE(dialog.requests.empty());
}

// A folder export can go where an earlier one went: the name of the existing folder is taken
// once the user agrees to replace it, and the dialog opens in the folder of the last export.
TEST(ExportFileDialogTest, TheNameOfAnEarlierFolderExportIsReplacedOnceConfirmed) {
  QTemporaryDir place;
  const QString earlier = QDir(place.path()).filePath(QStringLiteral("Pixel-Atlas"));
  ASSERT_TRUE(QDir().mkpath(earlier));
  struct Case {
    bool agree;
    QString name;
    bool accepted;
    QString chosen;
    QStringList asked;
  };
  const Case cases[] = {
      {true, QStringLiteral("Pixel-Atlas"), true, earlier, {QStringLiteral("Pixel-Atlas")}},
      {false, QStringLiteral("Pixel-Atlas"), false, QString(), {QStringLiteral("Pixel-Atlas")}},
      {true, QStringLiteral("New-Atlas"), true, QDir(place.path()).filePath(QStringLiteral("New-Atlas")), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name.toStdString());
    QStringList asked;
    ExportFileDialog dialog(nullptr, true, QDir(place.path()).filePath(c.name), [&](const QString& name) {
      asked << name;
      return c.agree;
    });
    dialog.show();
    auto* nameField = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), c.name);
    QTest::keyClick(nameField, Qt::Key_Return);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
    EXPECT_EQ(dialog.isVisible(), !c.accepted);
    if (c.accepted) {
      EXPECT_EQ(QFileInfo(dialog.chosenPath()).absoluteFilePath(), QFileInfo(c.chosen).absoluteFilePath());
    }
  }

  // The next dialog opens where the last export went.
  FileDialogSaveDialog::rememberExport(earlier);
  EXPECT_EQ(FileDialogSaveDialog::startPath(QStringLiteral("Pixel.ttf")), QDir(place.path()).filePath(QStringLiteral("Pixel.ttf")));
}

// A press that comes with the pointer's arrival on "Save …" opens its own dialog: none is made
// ahead for it as well. The pointer resting on the button makes one ahead (once in a process).
TEST(ExportFileDialogTest, APressArrivingWithThePointerMakesNoDialogAheadAndARestDoes) {
  ASSERT_FALSE(FileDialogSaveDialog::prepared());
  ManualScheduler scheduler;
  ExportSheet sheet(export_test::drawnFont(), scheduler, nullptr);
  sheet.resize(468, 900);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  QPushButton* save = sheet.saveButton();
  QTest::mouseMove(save, save->rect().center());
  QTest::mousePress(save, Qt::LeftButton, {}, save->rect().center());
  // Released off the button: no click, no dialog of its own either.
  QTest::mouseRelease(save, Qt::LeftButton, {}, QPoint(-10, -10));
  QTest::qWait(ExportSheet::restBeforePreparing * 4);
  EXPECT_FALSE(FileDialogSaveDialog::prepared());

  QTest::mouseMove(&sheet, QPoint(5, 5));
  QTest::mouseMove(save, save->rect().center());
  EXPECT_TRUE(QTest::qWaitFor([] { return FileDialogSaveDialog::prepared(); }));
}

// The pointer reaching "Save …" makes the first file dialog's machinery ahead of the click and
// leaves no dialog behind; the dialog's buttons carry their words alone.
TEST(ExportFileDialogTest, HeadingForSavePreparesTheDialogAndLeavesNoneBehind) {
  ManualScheduler scheduler;
  ExportSheet sheet(export_test::drawnFont(), scheduler, nullptr);
  sheet.resize(468, 900);
  sheet.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
  const auto fileDialogs = [] {
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets()) count += qobject_cast<QFileDialog*>(widget) != nullptr;
    return count;
  };
  QTest::mouseMove(sheet.saveButton(), sheet.saveButton()->rect().center());
  QApplication::processEvents();
  sheet.saveButton()->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(fileDialogs(), 0);
  EXPECT_FALSE(sheet.model().building() || sheet.model().saving());

  // What Qt's button boxes ask before they look an icon up; the platform's theme answers when the
  // style leaves it (yes without a desktop, no under the offscreen one these tests run on).
  EXPECT_EQ(QApplication::style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons), 0);
}

// With the file dialog's icons and the formats' file types looked up ahead, as the app does at
// rest, "Save …" still opens the same dialog, by the pointer and by keys: in the folder of the last
// export, the font's file name suggested and the keyboard in the name field. Escape, Cancel and
// the window's close each leave nothing written and "Save …" ready again; a name typed and Return
// writes the font there.
TEST(ExportFileDialogTest, AfterTheWorkAheadTheDialogOpensClosesEveryWayAndSaves) {
  runAll(FileDialogSaveDialog::findIconsAhead());
  QTemporaryDir place;
  FileDialogSaveDialog::rememberExport(QDir(place.path()).filePath(QStringLiteral("earlier.ttf")));
  ManualScheduler scheduler;
  ExportSheet sheet(export_test::drawnFont(), scheduler, nullptr);
  sheet.resize(468, 900);
  sheet.show();
  QApplication::setActiveWindow(&sheet);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
  scheduler.advance(0);
  while (scheduler.runNextBackgroundJob()) scheduler.advance(0);
  QPushButton* save = sheet.saveButton();
  ASSERT_TRUE(save->isEnabled());

  struct Seen {
    QString name;
    QString folder;
    bool nameFocused = false;
  };
  // Opens the dialog with `open` and, from within the loop the dialog runs, notes what it shows and
  // answers it with `answer`; then lets the build, the dialog and any write run.
  const auto exportWith = [&](const std::function<void()>& open, const std::function<void(QFileDialog*, QLineEdit*)>& answer) {
    std::optional<Seen> seen;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      answering.stop();
      QApplication::setActiveWindow(dialog);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      ASSERT_TRUE(name);
      seen = Seen{.name = name->text(), .folder = dialog->directory().absolutePath(), .nameFocused = QApplication::focusWidget() == name};
      answer(dialog, name);
    });
    answering.start(0);
    open();
    for (int round = 0; round < 4; ++round) {
      while (scheduler.runNextBackgroundJob()) {
      }
      scheduler.advance(0);
      QTest::qWait(0);
    }
    answering.stop();
    QApplication::setActiveWindow(&sheet);
    return seen;
  };
  const auto click = [&] { QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center()); };
  const auto keys = [&] {
    save->setFocus(Qt::TabFocusReason);
    QTest::keyClick(save, Qt::Key_Space);
  };
  const auto cancelButton = [](QFileDialog* dialog) {
    for (QPushButton* button : dialog->findChildren<QPushButton*>())
      if (button->text().remove(QLatin1Char('&')) == QStringLiteral("Cancel")) return button;
    return static_cast<QPushButton*>(nullptr);
  };
  const std::vector<std::pair<std::string, std::function<void(QFileDialog*, QLineEdit*)>>> closings{
      {"Escape", [](QFileDialog*, QLineEdit* name) { QTest::keyClick(name, Qt::Key_Escape); }},
      {"Cancel",
       [&](QFileDialog* dialog, QLineEdit*) {
         QPushButton* cancel = cancelButton(dialog);
         ASSERT_TRUE(cancel);
         QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
       }},
      {"the window's close", [](QFileDialog* dialog, QLineEdit*) { dialog->windowHandle()->close(); }},
  };
  const QString folder = QDir(place.path()).absolutePath();
  for (const auto& [how, close] : closings) {
    for (const auto& [way, open] : {std::pair{"click", std::function<void()>(click)}, std::pair{"keys", std::function<void()>(keys)}}) {
      SCOPED_TRACE(how + " after opening by " + way);
      const std::optional<Seen> seen = exportWith(open, close);
      ASSERT_TRUE(seen) << "no save dialog";
      EXPECT_EQ(seen->name.toStdString(), "PixelGrotesk.ttf");
      EXPECT_EQ(seen->folder.toStdString(), folder.toStdString());
      EXPECT_TRUE(seen->nameFocused);
      EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      EXPECT_TRUE(save->isEnabled());
      EXPECT_EQ(QDir(place.path()).entryList(QDir::Files), QStringList());
    }
  }

  const QString path = QDir(place.path()).filePath(QStringLiteral("Chosen.ttf"));
  const std::optional<Seen> seen = exportWith(click, [&](QFileDialog*, QLineEdit* name) {
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Chosen.ttf"));
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(seen) << "no save dialog";
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.read(4), QByteArray("\x00\x01\x00\x00", 4));
  EXPECT_TRUE(save->isEnabled());
}

}  // namespace
}  // namespace kadrill
