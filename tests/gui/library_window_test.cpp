// The library window's widgets offscreen: the new-font sheet and its grid preview, the gallery's
// columns, the sync control's faces, the banners (a failed save, an unreadable file) and the
// window's wiring of the sheets, the detail column and the palette scope.

#include "app/library/library_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

#include "../support/counting_paint_device.h"
#include "../support/event_count.h"
#include "../support/font_store_internals.h"
#include "../support/lock_holder.h"
#include "../support/wheel_notch.h"
#include "app/library/delete_font_alert.h"
#include "app/library/font_list_views.h"
#include "app/library/grid_shape_preview.h"
#include "app/library/library_banner_view.h"
#include "app/library/library_gallery.h"
#include "app/library/library_sidebar.h"
#include "app/library/new_font_sheet.h"
#include "app/library/sync_status_control.h"
#include "app/main_window.h"
#include "library/document_file_coding.h"
#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/save_failure_message.h"
#include "library/settings.h"
#include "model/document_file.h"
#include "platform/file_io.h"
#include "platform/unicode.h"
#include "runtime/manual_scheduler.h"
#include "screens/learning/empty_library_view.h"
#include "screens/learning/example_picker_sheet.h"
#include "screens/learning/tips_view.h"
#include "support/accessibility_events.h"
#include "ui/command_palette.h"
#include "ui/confirmation_toast.h"
#include "ui/focus_ring.h"
#include "ui/form_kit.h"
#include "ui/item_press_tracker.h"
#include "ui/line_limited_label.h"
#include "ui/plain_text.h"
#include "ui/primary_action_button.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"

namespace kadrill {
namespace {

// The library's own coding, except that every save is refused as a folder the app may not write.
class UnwritableCoding final : public FontFileCoding {
 public:
  PixelFontDocument decode(std::string_view bytes, const std::string& name) const override {
    return DocumentFileCoding::shared().decode(bytes, name);
  }
  std::string encode(const PixelFontDocument&) const override {
    throw std::filesystem::filesystem_error("cannot write", std::make_error_code(std::errc::permission_denied));
  }
  std::optional<Salvage> salvage(std::string_view bytes, const std::string& name) const override {
    return DocumentFileCoding::shared().salvage(bytes, name);
  }
};

struct Window {
  QTemporaryDir root;
  ManualScheduler scheduler;
  Settings settings{std::make_unique<MemorySettingsStorage>()};
  std::filesystem::path folder = std::filesystem::path(root.path().toStdString()) / "KadrillFonts";
  std::unique_ptr<FontStore> store;
  CommandPalette palette;
  std::unique_ptr<MainWindow> main;
  LibraryWindow* library = nullptr;
  int settingsOpened = 0;

  explicit Window(const FontFileCoding& coding = DocumentFileCoding::shared(),
                  std::function<void(const std::filesystem::path&)> prepare = {},
                  FontStore::LibraryLoad load = FontStore::LibraryLoad::atOnce) {
    std::filesystem::create_directories(folder);
    if (prepare) prepare(folder);
    store = std::make_unique<FontStore>(folder, false, scheduler, settings, coding, nullptr, load);
    main = std::make_unique<MainWindow>(palette, scheduler);
    library = new LibraryWindow(*store, &palette, scheduler, main->sheetHost(), nullptr);
    library->setOpenSettings([this] { ++settingsOpened; });
    main->setContent(library);
    main->show();
    QApplication::setActiveWindow(main.get());
    scheduler.advance(0);
  }
  LibraryWindowModel& model() { return library->model(); }
  NewFontSheet* openNewFontSheet() {
    library->sidebar()->newFontButton()->click();
    return library->newFontSheet();
  }
};

TEST(LibraryWindowTest, TheNewFontSheetOpensAtEightElevenTwoWithTheNameFocused) {
  Window window;
  NewFontSheet* sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(window.model().showNewFontDialog());
  EXPECT_EQ(std::tuple(sheet->grid().width(), sheet->grid().height(), sheet->grid().descenders()), std::tuple(8, 11, 2));
  EXPECT_EQ(sheet->widthStepper()->labelText(), "8 cells");
  EXPECT_EQ(sheet->descenderStepper()->labelText(), "2 rows");
  // The values: monospaced, in the secondary style.
  for (FormStepper* stepper : {sheet->widthStepper(), sheet->heightStepper(), sheet->descenderStepper()}) {
    const QLabel* value = stepper->valueLabel();
    EXPECT_TRUE(QFontInfo(value->font()).fixedPitch()) << value->font().family().toStdString();
    EXPECT_EQ(value->palette().color(QPalette::WindowText), studioForeground(StudioForeground::secondary, stepper->palette()));
  }
  EXPECT_TRUE(sheet->nameField()->text().isEmpty());
  QTRY_VERIFY(sheet->nameField()->hasFocus());
  EXPECT_EQ(sheet->width(), NewFontSheet::sheetWidth);
}

TEST(LibraryWindowTest, LoweringTheHeightLowersTheDescendersAndThePreviewFollows) {
  Window window;
  NewFontSheet* sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  FormStepper* descenders = sheet->descenderStepper();
  QSignalSpy announced(descenders, &FormStepper::valueChanged);
  for (int i = 0; i < 7; ++i) descenders->incrementButton()->click();
  EXPECT_EQ(sheet->grid().descenders(), 9);
  // "+" stops at the real bound, height − 2, and says nothing it would take back.
  EXPECT_FALSE(descenders->incrementButton()->isEnabled());
  descenders->stepUp();
  EXPECT_EQ(descenders->value(), 9);
  EXPECT_EQ(announced.count(), 7);
  for (int i = 0; i < 6; ++i) sheet->heightStepper()->decrementButton()->click();
  EXPECT_EQ(sheet->grid().height(), 5);
  EXPECT_EQ(sheet->grid().descenders(), 3);
  EXPECT_EQ(descenders->labelText(), "3 rows");
  EXPECT_EQ(sheet->preview()->canvas()->descenders(), 3);
  EXPECT_FALSE(descenders->incrementButton()->isEnabled());
  EXPECT_EQ(descenders->numericMaximum(), 3);
  for (int i = 0; i < 3; ++i) sheet->heightStepper()->incrementButton()->click();
  EXPECT_TRUE(descenders->incrementButton()->isEnabled());
  EXPECT_EQ(descenders->numericMaximum(), 6);
}

TEST(LibraryWindowTest, TheCreateButtonIsTheLargePrimaryButton) {
  Window window;
  NewFontSheet* sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  PrimaryActionButton* create = sheet->createButton();
  ASSERT_TRUE(create);
  EXPECT_TRUE(create->prominent());
  EXPECT_EQ(create->text(), QStringLiteral("Create and start drawing"));
  EXPECT_GE(create->height(), 44);
  // The whole title fits inside the capsule's padding, whatever the system font's width.
  EXPECT_LE(QFontMetrics(create->font()).horizontalAdvance(create->text()), create->width() - 36 - create->iconSize().width() - 7);
  create->click();
  EXPECT_EQ(window.store->fonts().size(), 1U);
}

TEST(LibraryWindowTest, ReturnInTheNameFieldCreatesExactlyOneFontAndEscapeNone) {
  Window window;
  NewFontSheet* sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  QTest::keyClicks(sheet->nameField(), QStringLiteral("  Kestrel "));
  for (int i = 0; i < 3; ++i) sheet->widthStepper()->incrementButton()->click();
  QTest::keyClick(sheet->nameField(), Qt::Key_Return);
  ASSERT_EQ(window.store->fonts().size(), 1U);
  EXPECT_EQ(window.store->fonts()[0].name, "Kestrel");
  EXPECT_EQ(window.store->fonts()[0].gridWidth, 11);
  EXPECT_FALSE(window.model().showNewFontDialog());
  QTRY_VERIFY(!window.library->newFontSheet());
  EXPECT_EQ(window.main->sheetHost().sheetCount(), 0);
  EXPECT_EQ(window.model().selection(), window.store->fonts()[0].id);
  EXPECT_EQ(window.library->detailStack()->currentWidget(), window.library->fontPage());
  EXPECT_EQ(window.library->toast()->message(), QStringLiteral("\u201C\u2068Kestrel\u2069\u201D created"));

  sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  EXPECT_TRUE(sheet->nameField()->text().isEmpty());  // the earlier name does not come back
  QTest::keyClicks(sheet->nameField(), QStringLiteral("Discarded"));
  QTest::keyClick(sheet->nameField(), Qt::Key_Escape);
  EXPECT_EQ(window.store->fonts().size(), 1U);
  EXPECT_FALSE(window.model().showNewFontDialog());

  // Return on a button of the sheet presses that button; keypad Enter in the field creates.
  QTRY_VERIFY(!window.library->newFontSheet());
  sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  sheet->cancelButton()->setFocus();
  QTest::keyClick(sheet->cancelButton(), Qt::Key_Return);
  EXPECT_EQ(window.store->fonts().size(), 1U);
  EXPECT_FALSE(window.model().showNewFontDialog());
  QTRY_VERIFY(!window.library->newFontSheet());
  sheet = window.openNewFontSheet();
  ASSERT_TRUE(sheet);
  QTest::keyClick(sheet->nameField(), Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(window.store->fonts().size(), 2U);
  EXPECT_FALSE(window.model().showNewFontDialog());
}

TEST(LibraryWindowTest, TheGridPreviewDrawsTheBoardAndTheRedBaseline) {
  GridShapePreview preview(24, 4, 1, 150);
  preview.resize(378, 220);
  preview.show();
  GridShapeCanvas* canvas = preview.canvas();
  canvas->resize(378, 150);
  ASSERT_EQ(canvas->size(), QSize(378, 150));
  const QImage image = canvas->grab().toImage();
  // Board 378 × 63 from y 43.5; baseline 3 cells down at 90.75.
  const QColor board = image.pixelColor(8, 50);  // inside a cell
  EXPECT_LT(board.red() + board.green() + board.blue(), 3 * 60);
  EXPECT_EQ(image.pixelColor(100, 20), image.pixelColor(100, 140));  // above and below the board: nothing drawn
  EXPECT_NE(image.pixelColor(100, 20), board);
  const QColor line = image.pixelColor(100, 91);
  EXPECT_GT(line.red(), 150);
  EXPECT_LT(line.green(), 80);
  const QColor shaded = image.pixelColor(8, 100);  // the descender row is lighter than the board
  EXPECT_GT(shaded.red(), board.red());
  EXPECT_EQ(preview.caption()->text(), "Letters stand on the red line. The shaded rows below are for g, j, p and y.");
  EXPECT_EQ(canvas->accessibleName(), "Grid of 24 by 4 cells, 1 rows below the baseline");
}

TEST(LibraryWindowTest, TheGalleryFitsColumnsOfAtLeastThreeHundred) {
  Window window;
  for (int i = 0; i < 7; ++i) window.store->createFont("Font " + std::to_string(i), 8, 11, 2);
  ASSERT_EQ(window.library->detailStack()->currentWidget(), window.library->gallery());
  LibraryGallery* gallery = window.library->gallery();
  QListView* grid = gallery->grid();
  for (int width : {700, 1000, 1300}) {
    window.main->resize(width + 280 + 80, 900);
    QApplication::processEvents();
    const int viewport = gallery->gridWidth();
    const int expected = GalleryColumns::count(viewport);
    EXPECT_EQ(gallery->columnCount(), expected) << viewport;
    // The first row holds exactly `expected` tiles.
    const int top = grid->visualRect(gallery->gridModel()->index(0)).top();
    int inFirstRow = 0;
    for (int row = 0; row < gallery->gridModel()->rowCount(); ++row)
      if (grid->visualRect(gallery->gridModel()->index(row)).top() == top) ++inFirstRow;
    EXPECT_EQ(inFirstRow, expected) << viewport;
    EXPECT_GE(grid->gridSize().width() - GalleryColumns::spacing, 300 - 1) << viewport;
  }
}

TEST(LibraryWindowTest, TheGalleryScrollsAsOnePageWithItsHeaderAndPaddingBelowTheLastRow) {
  Window window;
  for (int i = 0; i < 12; ++i) window.store->createFont("Font " + std::to_string(i), 8, 11, 2);
  window.main->resize(1000, 600);
  QApplication::processEvents();
  LibraryGallery* gallery = window.library->gallery();
  QListView* grid = gallery->grid();
  QScrollBar* page = gallery->scrollArea()->verticalScrollBar();
  ASSERT_GT(page->maximum(), 0);
  EXPECT_EQ(grid->verticalScrollBar()->maximum(), 0);  // the grid holds every row
  const auto headerTop = [&] { return gallery->importButton()->mapTo(gallery, QPoint(0, 0)).y(); };
  const int before = headerTop();

  // A wheel over the tiles is left by the grid (the application passes an event left alone on to
  // the parents, here the page's viewport) and scrolls the page, header and all.
  const QPoint centre = grid->viewport()->rect().center();
  QWheelEvent wheel(QPointF(centre), QPointF(grid->viewport()->mapToGlobal(centre)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(grid->viewport(), &wheel);
  EXPECT_FALSE(wheel.isAccepted());
  EXPECT_EQ(grid->verticalScrollBar()->value(), 0);
  QWidget* pageViewport = gallery->scrollArea()->viewport();
  const QPoint onPage = grid->viewport()->mapTo(pageViewport, centre);
  QWheelEvent passedOn(QPointF(onPage), QPointF(pageViewport->mapToGlobal(onPage)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
  QApplication::sendEvent(pageViewport, &passedOn);
  EXPECT_GT(page->value(), 0);
  EXPECT_LT(headerTop(), before);

  // At the end, 20 lie between the last tile and the bottom of the page.
  page->setValue(page->maximum());
  QApplication::processEvents();
  const int last = gallery->gridModel()->rowCount() - 1;
  const QRect tile = grid->visualRect(gallery->gridModel()->index(last));
  const int tileBottom =
      grid->viewport()->mapTo(gallery->scrollArea()->viewport(), QPoint(0, tile.top() + FontGalleryTileDelegate::tileHeight)).y();
  EXPECT_EQ(gallery->scrollArea()->viewport()->height() - tileBottom, 20);
}

// The text cursor blinks in the focused search field and the window is otherwise at rest: each
// blink repaints the field's pixels under the cursor, not the box behind the field nor the focus
// ring, which lies around the box, clear of the field.
TEST(LibraryWindowTest, TheSearchFieldsBlinkingCursorRepaintsTheFieldAloneWithTheRingAroundItsBox) {
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(20);  // a blink every 10 ms, so that a few come quickly
  Window window;
  window.store->createFont("Kestrel", 8, 11, 2);
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.main.get()));
  QLineEdit* search = window.library->sidebar()->searchField();
  QWidget* box = search->parentWidget();
  search->setFocus(Qt::TabFocusReason);
  QWidget* ring = nullptr;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (ring = focusRingOf(window.main.get())) != nullptr; }));
  const QRect boxInWindow(box->mapTo(window.main.get(), QPoint(0, 0)), box->size());
  EXPECT_EQ(ring->geometry(), boxInWindow.adjusted(-focusRingReach, -focusRingReach, focusRingReach, focusRingReach));
  // The window's first painting over, and a blink with it.
  const test_support::EventCount firstPaints(search, QEvent::Paint);
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstPaints.count() >= 2; }));

  const test_support::EventCount fieldPaints(search, QEvent::Paint), boxPaints(box, QEvent::Paint), ringPaints(ring, QEvent::Paint);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fieldPaints.count() >= 6; }));
  QApplication::setCursorFlashTime(flashTime);
  EXPECT_EQ(boxPaints.count(), 0);
  EXPECT_EQ(ringPaints.count(), 0);

  // The field still shows on the box's colour, its placeholder drawn.
  const QImage field = search->grab().toImage();
  EXPECT_EQ(field.pixelColor(field.width() - 2, field.height() / 2), studioColor(StudioColor::control, search->palette()));
}

// The search field shows its prompt as a QLineEdit with that placeholder would, whole or cut short
// in a narrow field, and hides it under a text; a screen reader hears it as the description.
TEST(LibraryWindowTest, TheSearchFieldsPromptLooksAndIsHeardAsAPlaceholderWould) {
  Window window;
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.main.get()));
  QLineEdit* search = window.library->sidebar()->searchField();
  search->clearFocus();  // no cursor, which blinks
  QAccessibleInterface* heard = QAccessible::queryAccessibleInterface(search);
  EXPECT_EQ(heard->text(QAccessible::Name), QStringLiteral("Search fonts"));
  EXPECT_EQ(heard->text(QAccessible::Description), QStringLiteral("Search fonts"));

  class Reference : public QLineEdit {
   public:
    using QLineEdit::QLineEdit;
    void paintEvent(QPaintEvent* event) override {
      QPainter(this).fillRect(event->rect(), studioColor(StudioColor::control, palette()));
      QLineEdit::paintEvent(event);
    }
  };
  Reference reference;
  reference.setFrame(false);
  reference.setPlaceholderText(QStringLiteral("Search fonts"));
  reference.setFont(search->font());
  reference.setPalette(search->palette());
  reference.setStyle(search->style());
  const int widths[] = {search->width(), 40};
  for (const int width : widths) {
    search->resize(width, search->height());
    reference.resize(search->size());
    // The first painting after a new size and the ones after it.
    const QImage expected = reference.grab().toImage();
    EXPECT_EQ(search->grab().toImage(), expected) << width;
    EXPECT_EQ(search->grab().toImage(), expected) << width;
  }

  // With the keyboard, the text cursor shown (steady, as at rest), likewise.
  const int flashTime = QApplication::cursorFlashTime();
  QApplication::setCursorFlashTime(0);
  const QImage unfocused = search->grab().toImage();
  search->resize(widths[0], search->height());
  reference.resize(search->size());
  search->setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }));
  const QImage first = search->grab().toImage();
  const QImage again = search->grab().toImage();
  reference.show();
  reference.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&reference));
  reference.setFocus(Qt::OtherFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([&] { return reference.hasFocus(); }));
  const QImage focused = reference.grab().toImage();
  QApplication::setCursorFlashTime(flashTime);
  EXPECT_NE(focused, unfocused);
  EXPECT_EQ(first, focused);
  EXPECT_EQ(again, focused);
  reference.hide();

  search->setText(QStringLiteral("ab"));
  reference.setText(QStringLiteral("ab"));
  reference.resize(search->size());
  EXPECT_EQ(search->grab().toImage(), reference.grab().toImage());
}

// A tile is painted as it comes into view: of a long library only the tiles on show are painted,
// and the wheel (as the window system delivers it) brings the last tile into view with its
// preview; a sidebar row likewise.
TEST(LibraryWindowTest, ATileOrRowIsPaintedWhenTheWheelBringsItIntoView) {
  Window window;
  PixelGrid h(8, 11);
  for (std::int64_t row = 0; row < 8; ++row) h.setInk(true, 1, row), h.setInk(true, 5, row), h.setInk(true, row < 5 ? 3 : 2, 4);
  for (int i = 0; i < 20; ++i) {
    PixelFontDocument font = window.store->createFont("Font " + std::to_string(i), 8, 11, 2);
    font.setGlyph(h, "H");
    window.store->update(font);
  }
  window.main->resize(1100, 700);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.main.get()));
  QApplication::processEvents();
  LibraryGallery* gallery = window.library->gallery();
  QListView* grid = gallery->grid();
  auto* tiles = qobject_cast<FontGalleryTileDelegate*>(grid->itemDelegate());
  QListView* list = window.library->sidebar()->list();
  auto* rows = qobject_cast<FontSidebarRowDelegate*>(list->itemDelegate());
  ASSERT_TRUE(tiles && rows);
  const int last = gallery->gridModel()->rowCount() - 1;
  const Uuid lastTile = *gallery->gridModel()->idAt(last);
  const Uuid lastRow = *window.library->sidebar()->listModel()->idAt(last);
  const auto tileShows = [&] {
    const QRect tile = grid->visualRect(gallery->gridModel()->index(last));
    QWidget* page = gallery->scrollArea()->viewport();
    return page->rect().intersects(QRect(grid->viewport()->mapTo(page, tile.topLeft()), tile.size()));
  };
  const auto rowShows = [&] { return list->viewport()->rect().intersects(list->visualRect(list->model()->index(last, 0))); };
  ASSERT_FALSE(tileShows());
  ASSERT_FALSE(rowShows());
  EXPECT_TRUE(tiles->holdsTile(*gallery->gridModel()->idAt(0)));
  EXPECT_FALSE(tiles->holdsTile(lastTile));
  EXPECT_FALSE(rows->holdsRow(lastRow));

  // Over the middle of the page, where the tiles are (the grid reaches far below the window).
  for (int notch = 0; notch < 100 && !tileShows(); ++notch) test_support::wheelNotch(gallery->scrollArea()->viewport(), -1);
  for (int notch = 0; notch < 100 && !rowShows(); ++notch) test_support::wheelNotch(list->viewport(), -1);
  ASSERT_TRUE(tileShows());
  ASSERT_TRUE(rowShows());
  QApplication::processEvents();
  EXPECT_TRUE(tiles->holdsTile(lastTile));
  EXPECT_TRUE(rows->holdsRow(lastRow));
  // The preview on the tile: the white ink of its "H" on the dark panel.
  const QRect tile = grid->visualRect(gallery->gridModel()->index(last));
  const QImage shown = window.main
                           ->grab(QRect(grid->viewport()->mapTo(window.main.get(), tile.topLeft()),
                                        QSize(tile.width(), FontGalleryTileDelegate::previewHeight)))
                           .toImage();
  int white = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) white += shown.pixelColor(x, y).lightness() > 240 ? 1 : 0;
  EXPECT_GT(white, 20);
}

TEST(LibraryWindowTest, AGalleryTilePressesLikeAChipFromTheViewsMouseEvents) {
  const bool effects = QApplication::isEffectEnabled(Qt::UI_General);
  QApplication::setEffectEnabled(Qt::UI_General, true);
  Window window;
  window.store->createFont("Kestrel", 8, 11, 2);
  window.store->createFont("Lapwing", 8, 11, 2);
  window.main->resize(1100, 800);
  QApplication::processEvents();
  LibraryGallery* gallery = window.library->gallery();
  QListView* grid = gallery->grid();
  auto* delegate = qobject_cast<FontGalleryTileDelegate*>(grid->itemDelegate());
  ASSERT_NE(delegate, nullptr);
  const QModelIndex first = gallery->gridModel()->index(0);
  const QModelIndex second = gallery->gridModel()->index(1);
  const QRect tile = grid->visualRect(first);
  const QPoint centre = tile.center();
  // Far enough into the corner that the 96 % tile leaves it; inside the card, off its rounding.
  const QPoint corner = tile.topLeft() + QPoint(16, 3);
  const QImage released = grid->viewport()->grab().toImage();

  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre);
  PressProgress& press = delegate->pressTracker()->press();
  EXPECT_TRUE(press.isAnimating());
  EXPECT_EQ(press.animation().duration(), PressableChipStyle::pressMilliseconds);
  press.animation().setCurrentTime(PressableChipStyle::pressMilliseconds);
  EXPECT_EQ(delegate->pressProgress(first), 1.0);
  EXPECT_EQ(delegate->pressProgress(second), 0.0);
  const QImage pressed = grid->viewport()->grab().toImage();
  EXPECT_NE(pressed.pixel(corner), released.pixel(corner));  // shrunk away from the corner
  EXPECT_NE(pressed.pixel(centre), released.pixel(centre));  // the overlay tints the preview

  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
  press.animation().setCurrentTime(PressableChipStyle::pressMilliseconds);
  EXPECT_EQ(delegate->pressProgress(first), 0.0);
  EXPECT_TRUE(window.model().openFontDocument().has_value());  // and the click opened the font
  QApplication::setEffectEnabled(Qt::UI_General, effects);
}

TEST(LibraryWindowTest, TheSyncControlHasThreeFaces) {
  int settings = 0, syncs = 0;
  SyncStatusControl control([&] { ++settings; }, [&] { ++syncs; });
  control.show();
  struct Case {
    CloudSyncStatus status;
    bool enabled;
    SyncStatusControl::Face face;
    QString tooltip;
  };
  for (const Case& c : {
           Case{CloudSyncStatus::checking, true, SyncStatusControl::Face::spinner, "Checking the sync folder …"},
           Case{CloudSyncStatus::off, true, SyncStatusControl::Face::settingsLink,
                "No sync folder on this device — open Settings (Ctrl+,)"},
           Case{CloudSyncStatus::off, false, SyncStatusControl::Face::settingsLink, "Sync is off — turn it on in Settings (Ctrl+,)"},
           Case{CloudSyncStatus::unavailable, true, SyncStatusControl::Face::syncButton, "Sync with the sync folder now (Ctrl+Shift+R)"},
           Case{CloudSyncStatus::available, false, SyncStatusControl::Face::syncButton, "Sync with the sync folder now (Ctrl+Shift+R)"},
       }) {
    control.setState(c.status, c.enabled);
    EXPECT_EQ(control.face(), c.face);
    EXPECT_EQ(control.toolTip(), c.tooltip);
    EXPECT_EQ(control.button()->isVisible(), c.face != SyncStatusControl::Face::spinner);
    settings = syncs = 0;
    if (control.button()->isVisible()) QTest::mouseClick(control.button(), Qt::LeftButton);
    EXPECT_EQ(settings, c.face == SyncStatusControl::Face::settingsLink ? 1 : 0);
    EXPECT_EQ(syncs, c.face == SyncStatusControl::Face::syncButton ? 1 : 0);
  }
}

TEST(LibraryWindowTest, TheSyncSpinnerDrawsAKeptPictureOfItsStepNotItsSpokesAgain) {
  SyncStatusControl control([] {}, [] {});
  control.setState(CloudSyncStatus::checking, true);
  control.show();
  ASSERT_EQ(control.face(), SyncStatusControl::Face::spinner);
  test_support::CountingDevice first(control.size());
  control.render(&first, QPoint(), QRegion(), QWidget::RenderFlags());
  test_support::CountingDevice again(control.size());
  control.render(&again, QPoint(), QRegion(), QWidget::RenderFlags());
  EXPECT_EQ(first.engine.shapes, 0);
  EXPECT_EQ(again.engine.shapes, 0);
  ASSERT_EQ(first.engine.pictures.size(), 1u);
  EXPECT_EQ(again.engine.pictures, first.engine.pictures);
}

TEST(LibraryWindowTest, AFolderTheAppMayNotWriteShowsNotSavedWithThePermissionSentence) {
  UnwritableCoding coding;
  Window window(coding);
  window.store->createFont("Kestrel", 8, 11, 2);
  window.scheduler.advance(FontStore::saveDelaySeconds + 0.1);
  auto banners = window.library->sidebar()->bannerViews();
  ASSERT_EQ(banners.size(), 1U);
  EXPECT_EQ(banners[0]->titleLabel()->text(), "Not saved: \u2068Kestrel\u2069");
  const std::string sentence =
      FontStore::saveFailureMessage(std::filesystem::filesystem_error("x", std::make_error_code(std::errc::permission_denied)));
  ASSERT_TRUE(banners[0]->detailLabel());
  EXPECT_EQ(banners[0]->detailLabel()->text().toStdString(), sentence);
  EXPECT_NE(sentence.find("not allowed to write"), std::string::npos) << sentence;
}

TEST(LibraryWindowTest, AGarbageFileShowsTheUnreadableBannerAndAClickAnywhereOnItAsksForTheTroubleSheet) {
  Window window(DocumentFileCoding::shared(),
                [](const std::filesystem::path& folder) { std::ofstream(folder / "x.json") << "not a font {"; });
  auto banners = window.library->sidebar()->bannerViews();
  ASSERT_EQ(banners.size(), 1U);
  EXPECT_EQ(banners[0]->titleLabel()->text(), "1 file could not be read");
  EXPECT_EQ(banners[0]->detailLabel()->text(), "Nothing was deleted. Click to see what can be recovered.");
  EXPECT_FALSE(window.model().showTrouble());
  QTest::mouseClick(banners[0]->detailLabel(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(window.model().showTrouble());
}

// What the files the library lists rather than loads are, the banner says, and the palette's
// command to see them: a copy of a font and notes kept beside the fonts are no file that could
// not be read, and nothing is to be recovered from them.
TEST(LibraryWindowTest, TheListedFilesBannerAndItsPaletteCommandSayWhatIsListed) {
  struct Row {
    const char* name;
    std::vector<std::string> files;  // besides the font of the library
    std::string title, detail, command;
  };
  const std::string recover = "Nothing was deleted. Click to see what can be recovered.";
  const std::string see = "Nothing was deleted. Click to see them.";
  const std::vector<Row> rows{
      {"a damaged file", {"x.json"}, "1 file could not be read", recover, "Show damaged files"},
      {"two copies and notes",
       {"copy 1.json", "copy 2.json", "notes.json"},
       "2 copies of fonts and 1 other file are not loaded",
       see,
       "Show copies of fonts and files that are not fonts"},
      {"notes alone", {"notes.json"}, "1 file is not a font", see, "Show files that are not fonts"},
      {"a copy", {"copy 1.json"}, "1 copy of a font is not loaded", see, "Show copies of fonts"},
      {"damaged beside notes and a copy",
       {"x.json", "notes.json", "copy 1.json"},
       "1 file could not be read",
       recover,
       "Show damaged files, copies and files that are not fonts"},
  };
  for (const auto load : {FontStore::LibraryLoad::atOnce, FontStore::LibraryLoad::inBackground})
    for (const Row& row : rows) {
      SCOPED_TRACE(std::string(row.name) + (load == FontStore::LibraryLoad::atOnce ? ", read at once" : ", read in the background"));
      Window window(
          DocumentFileCoding::shared(),
          [&row](const std::filesystem::path& folder) {
            PixelFontDocument font("Kestrel", 8, 11, 2);
            const std::string bytes = DocumentFile::encoder().encode(font);
            std::ofstream(folder / (font.id.string() + ".json")) << bytes;
            for (const std::string& name : row.files) {
              std::ofstream file(folder / name);
              if (name == "x.json")
                file << "not a font {";
              else if (name == "notes.json")
                file << R"({"todo": "kern the round letters"})";
              else
                file << bytes;
            }
          },
          load);
      while (window.scheduler.runNextBackgroundJob()) window.scheduler.advance(0);
      auto banners = window.library->sidebar()->bannerViews();
      ASSERT_EQ(banners.size(), 1U);
      EXPECT_EQ(banners[0]->titleLabel()->text().toStdString(), row.title);
      ASSERT_TRUE(banners[0]->detailLabel());
      EXPECT_EQ(banners[0]->detailLabel()->text().toStdString(), row.detail);
      const std::optional<PaletteCommand> command = window.palette.firstCommand("lib.trouble");
      ASSERT_TRUE(command);
      EXPECT_EQ(command->title, row.command);
      command->run();
      EXPECT_TRUE(window.model().showTrouble());
    }
  Window clean;
  EXPECT_FALSE(clean.palette.firstCommand("lib.trouble"));  // nothing listed, nothing to show
}

// A screen reader hears a banner that comes asking for attention or offering something to do,
// once: a file dropped in that does not load, a save another program's lock (flock(1), a process
// of its own) held up, and then that save going through.
TEST(LibraryWindowTest, ABannerThatComesIsHeardOnceAndSoIsTheHeldUpSaveGoingThrough) {
  test_support::AccessibilityEvents events;
  Window window(
      DocumentFileCoding::shared(), [](const std::filesystem::path& folder) { std::ofstream(folder / "x.json") << "not a font {"; },
      FontStore::LibraryLoad::inBackground);
  const auto settle = [&window](double seconds) {
    window.scheduler.advance(seconds);
    while (window.scheduler.runNextBackgroundJob()) window.scheduler.advance(0);
  };
  settle(0);
  ASSERT_EQ(window.library->sidebar()->bannerViews().size(), 1U);
  EXPECT_EQ(events.announcements(),
            std::vector<std::string>{"1 file could not be read. Nothing was deleted. Click to see what can be recovered."});
  // The damaged file moved aside: the banner goes, silently.
  window.store->moveDamagedFileAside(window.store->unreadableFiles().front());
  settle(0);
  ASSERT_TRUE(window.library->sidebar()->bannerViews().empty());

  events.heard.clear();
  PixelFontDocument font = window.store->createFont("Kestrel", 8, 11, 2);
  settle(FontStore::saveDelaySeconds);
  test_support::LockHolder holder(window.folder / (font.id.string() + ".json"));
  window.store->stopWaitingForLocks();  // the save gives up on the lock at once, not on the test's thread
  font.name = "Kestrel Bold";
  window.store->update(font);
  settle(FontStore::saveDelaySeconds);
  ASSERT_TRUE(window.store->saveFailures().contains(font.id));
  const std::string notSaved = "Not saved: \u2068Kestrel Bold\u2069. " + std::string(lockHeldSaveFailure);
  EXPECT_EQ(events.announcements(), std::vector<std::string>{notSaved});
  settle(FontStore::lockLookSeconds);  // looked at again, still held: nothing new to hear
  settle(FontStore::lockLookSeconds);
  EXPECT_EQ(events.announcements(), std::vector<std::string>{notSaved});
  holder.release();
  settle(FontStore::lockLookSeconds);
  settle(FontStore::saveDelaySeconds);
  ASSERT_TRUE(window.store->saveFailures().empty());
  EXPECT_EQ(events.announcements(), (std::vector<std::string>{notSaved, "Saved: \u2068Kestrel Bold\u2069"}));
}

TEST(LibraryWindowTest, TheSidebarFiltersMarksTheOpenRowAndTheDetailFollowsDeletion) {
  Window window;
  const auto a = window.store->createFont("Tabular", 8, 11, 2);
  window.store->createFont("LAB", 8, 11, 2);
  window.store->createFont("Grotesk", 8, 11, 2);
  LibrarySidebar* sidebar = window.library->sidebar();
  EXPECT_EQ(sidebar->headerTitle()->text(), "PROJECTS (3)");  // checking until the first pass
  window.store->refresh();
  window.scheduler.advance(0);
  EXPECT_EQ(sidebar->headerTitle()->text(), "PROJECTS (3) · LOCAL");  // a store without sync ends off
  EXPECT_EQ(sidebar->syncControl()->face(), SyncStatusControl::Face::settingsLink);
  QTest::keyClicks(sidebar->searchField(), QStringLiteral(" ab "));
  EXPECT_EQ(sidebar->listModel()->rowCount(), 2);
  EXPECT_EQ(window.library->gallery()->gridModel()->rowCount(), 2);
  EXPECT_TRUE(sidebar->clearButton()->isVisible());
  EXPECT_EQ(sidebar->headerTitle()->text(), "PROJECTS (3) · LOCAL");

  // A click on a row opens its font.
  const QRect row = sidebar->list()->visualRect(sidebar->listModel()->index(1));
  QTest::mouseClick(sidebar->list()->viewport(), Qt::LeftButton, {}, row.center());
  EXPECT_EQ(window.model().selection(), a.id);
  EXPECT_EQ(window.library->detailStack()->currentWidget(), window.library->fontPage());
  // Assistive technology reads the open font's row, and only it, as selected.
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar->list());
  ASSERT_TRUE(list && list->tableInterface());
  for (int i = 0; i < sidebar->listModel()->rowCount(); ++i) {
    QAccessibleInterface* cell = list->tableInterface()->cellAt(i, 0);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->state().selected, i == 1) << cell->text(QAccessible::Name).toStdString();
  }

  sidebar->clearButton()->click();
  EXPECT_EQ(window.model().search(), "");
  EXPECT_EQ(sidebar->listModel()->rowCount(), 3);

  window.store->deleteFont(a);
  EXPECT_FALSE(window.model().selection());
  EXPECT_EQ(window.library->detailStack()->currentWidget(), window.library->gallery());
  for (const auto& font : std::vector<PixelFontDocument>(window.store->fonts())) window.store->deleteFont(font);
  EXPECT_EQ(window.library->detailStack()->currentWidget(), window.library->startScreen());
}

TEST(LibraryWindowTest, WhileTheLibraryIsReadTheGalleryWaitsAndTheStartScreenIsMadeOnlyForALibraryWithoutFonts) {
  struct Case {
    std::string file;  // the one file of the library
    bool font;         // whether it holds a font
  };
  PixelFontDocument kept("Kept", 8, 11, 2);
  for (const Case& c : {Case{DocumentFileCoding::shared().encode(kept), true}, Case{"not json", false}}) {
    SCOPED_TRACE(c.font);
    Window window(
        DocumentFileCoding::shared(), [&](const std::filesystem::path& folder) { std::ofstream(folder / "Font.json") << c.file; },
        FontStore::LibraryLoad::inBackground);
    ASSERT_TRUE(window.store->isLoading());
    EXPECT_EQ(window.library->detailStack()->currentWidget(), window.library->gallery());
    EXPECT_EQ(window.library->sidebar()->listModel()->rowCount(), 0);
    while (window.scheduler.runNextBackgroundJob()) window.scheduler.advance(0);
    EXPECT_FALSE(window.store->isLoading());
    EXPECT_EQ(window.library->sidebar()->listModel()->rowCount(), c.font ? 1 : 0);
    EXPECT_EQ(window.library->detailStack()->currentWidget(),
              c.font ? static_cast<QWidget*>(window.library->gallery()) : static_cast<QWidget*>(window.library->startScreen()));
    // A library with fonts never builds the start screen at all.
    EXPECT_EQ(window.library->findChild<EmptyLibraryView*>() != nullptr, !c.font);
  }
}

TEST(LibraryWindowTest, RowsAndTilesRedrawOnlyForTheGlyphsTheyShow) {
  Window window;
  window.store->createFont("Other", 8, 11, 2);
  const Uuid id = window.store->createFont("Edited", 8, 11, 2).id;
  FontListModel* rows = window.library->sidebar()->listModel();
  FontListModel* tiles = window.library->gallery()->gridModel();
  ASSERT_EQ(window.library->detailStack()->currentWidget(), window.library->gallery());
  QSignalSpy rowResets(rows, &QAbstractItemModel::modelReset), tileResets(tiles, &QAbstractItemModel::modelReset);
  std::vector<std::pair<FontListModel*, int>> redrawn;
  for (FontListModel* model : {rows, tiles})
    QObject::connect(model, &QAbstractItemModel::dataChanged, [&redrawn, model](const QModelIndex& top, const QModelIndex& bottom) {
      for (int row = top.row(); row <= bottom.row(); ++row) redrawn.emplace_back(model, row);
    });
  const int row = *rows->rowOf(id);
  ASSERT_EQ(tiles->rowOf(id), row);
  const auto draw = [&](const std::string& character, std::int64_t x) {
    PixelFontDocument font = *window.store->fontWithID(id);
    PixelGrid grid(8, 11);
    grid.setInk(true, x, 4);
    font.setGlyph(grid, character);
    window.store->update(font);
    return std::exchange(redrawn, {});
  };
  using Redrawn = std::vector<std::pair<FontListModel*, int>>;
  const Redrawn both{{rows, row}, {tiles, row}};
  // The sidebar shows "Aa", the gallery "Hamburg" and "fonts 123", both the glyph count; with
  // every one of those drawn, no stand-ins.
  for (const std::string& character : Unicode::graphemes("AaHmburgfonts123")) draw(character, 1);
  EXPECT_EQ(draw("A", 2), (Redrawn{{rows, row}}));
  EXPECT_EQ(draw("H", 2), (Redrawn{{tiles, row}}));
  EXPECT_EQ(draw("a", 2), both);
  EXPECT_EQ(draw("Q", 3), both);  // the count
  EXPECT_EQ(draw("Q", 4), Redrawn{});
  EXPECT_EQ(rowResets.count() + tileResets.count(), 0);

  // The gallery hidden under the font's page does nothing (the sidebar, reset by the selection,
  // redraws the row once to learn what it shows).
  window.model().selectFont(id);
  ASSERT_EQ(window.library->detailStack()->currentWidget(), window.library->fontPage());
  draw("H", 5);
  EXPECT_EQ(draw("H", 6), Redrawn{});

  // A setting changes the list as before.
  PixelFontDocument font = *window.store->fontWithID(id);
  font.name = "Renamed";
  window.store->update(font);
  EXPECT_GT(rowResets.count(), 0);
}

// A tile kept as it was painted is painted again when anything it shows changes (a glyph of its
// preview, the name, the palette), and a font brought back to what it was shows the tile it did.
TEST(LibraryWindowTest, AKeptTileIsPaintedAgainWhenItsFontOrThePaletteChanges) {
  Window window;
  window.store->createFont("Other", 8, 11, 2);
  const Uuid id = window.store->createFont("Kestrel", 8, 11, 2).id;
  window.main->resize(1100, 800);
  LibraryGallery* gallery = window.library->gallery();
  const auto tile = [&] {
    QApplication::processEvents();
    QListView* grid = gallery->grid();
    return grid->viewport()->grab(grid->visualRect(gallery->gridModel()->index(*gallery->gridModel()->rowOf(id)))).toImage();
  };
  const auto edit = [&](const std::function<void(PixelFontDocument&)>& change) {
    PixelFontDocument font = *window.store->fontWithID(id);
    change(font);
    window.store->update(font);
    return tile();
  };
  const QImage blank = tile();
  PixelGrid h(8, 11);
  for (std::int64_t row = 0; row < 8; ++row) h.setInk(true, 1, row);
  const QImage drawn = edit([&h](PixelFontDocument& font) { font.setGlyph(h, "H"); });
  EXPECT_NE(drawn, blank);
  const QImage renamed = edit([](PixelFontDocument& font) { font.name = "Lapwing"; });
  EXPECT_NE(renamed, drawn);
  EXPECT_EQ(edit([](PixelFontDocument& font) { font.name = "Kestrel"; }), drawn);

  const QPalette before = gallery->grid()->palette();
  QPalette dark = before;
  dark.setColor(QPalette::Window, Qt::black);
  dark.setColor(QPalette::Base, Qt::black);
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Text, Qt::white);
  gallery->grid()->setPalette(dark);
  EXPECT_NE(tile(), drawn);
  gallery->grid()->setPalette(before);
  EXPECT_EQ(tile(), drawn);
}

TEST(LibraryWindowTest, TheFontPageComesFromTheFactoryWithTheBindingAndTheWayBack) {
  Window window;
  const auto a = window.store->createFont("Alpha", 8, 11, 2);
  std::function<void()> back;
  LibraryNavigation* navigation = nullptr;
  int made = 0;
  window.library->setFontPageFactory([&](FontBinding font, LibraryNavigation& path, std::function<void()> onBack, QWidget* parent) {
    ++made;
    EXPECT_EQ(font.get().name, "Alpha");
    back = onBack;
    navigation = &path;
    return new QLabel(QString::fromStdString(font.get().name), parent);
  });
  window.model().selectTile(a.id);
  EXPECT_EQ(made, 1);
  ASSERT_TRUE(navigation);
  int pathChanges = 0;
  QObject::connect(navigation, &LibraryNavigation::pathChanged, [&] { ++pathChanges; });
  navigation->setPath({"editor"});
  PixelFontDocument edited = *window.store->fontWithID(a.id);
  edited.name = "Alpha Two";
  window.store->update(edited);  // editing keeps the page and its path
  EXPECT_EQ(made, 1);
  EXPECT_EQ(window.model().path(), NavigationPath{"editor"});
  window.model().selectFont(a.id);  // the open font's row: back to its home
  EXPECT_TRUE(navigation->path().empty());
  EXPECT_EQ(pathChanges, 2);
  back();
  EXPECT_FALSE(window.model().selection());
  EXPECT_EQ(window.library->detailStack()->currentWidget(), window.library->gallery());
}

TEST(LibraryWindowTest, TheLibraryScopeIsRegisteredAndFollowsTheIds) {
  Window window;
  auto scope = [&] {
    for (const auto& s : window.palette.scopes())
      if (s.id == "library") return s.commands.size();
    return std::size_t{0};
  };
  EXPECT_EQ(scope(), 6U);
  window.store->createFont("Alpha", 8, 11, 2);
  EXPECT_EQ(scope(), 7U);
  window.main->hide();
  EXPECT_EQ(scope(), 0U);
}

// The text a tooltip reads, escaped markup read back.
QString readable(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

// The tooltip shown once `widget` is asked for one at `at`; none when nothing shows.
std::optional<QString> tooltipAt(QWidget* widget, QPoint at) {
  // Shown at once, not faded in.
  QApplication::setEffectEnabled(Qt::UI_FadeTooltip, false);
  QApplication::setEffectEnabled(Qt::UI_AnimateTooltip, false);
  QToolTip::hideText();
  EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) << "an earlier tooltip stays";
  QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
  QApplication::sendEvent(widget, &help);
  if (!QToolTip::isVisible()) return std::nullopt;
  return readable(QToolTip::text());
}

struct TooltipPlace {
  const char* name;
  // Shows the text where the place shows it; gives the widget asked for the tooltip and where.
  std::function<std::pair<QWidget*, QPoint>(Window&, const std::string& text)> show;
};

std::pair<QWidget*, QPoint> firstRowOf(QListView* view) {
  const QRect row = view->visualRect(view->model()->index(0, 0));
  return {view->viewport(), row.center()};
}

const std::vector<TooltipPlace>& tooltipPlaces() {
  static const std::vector<TooltipPlace> table = {
      {"library sidebar row",
       [](Window& app, const std::string& text) {
         app.store->createFont(text, 8, 11, 2);
         QApplication::processEvents();
         return firstRowOf(app.library->sidebar()->list());
       }},
      {"library gallery tile",
       [](Window& app, const std::string& text) {
         app.store->createFont(text, 8, 11, 2);
         QApplication::processEvents();
         return firstRowOf(app.library->gallery()->grid());
       }},
      {"label that stops after some lines",
       [](Window& app, const std::string& text) {
         auto* label = new LineLimitedLabel(QString::fromStdString(text), 2, app.library);
         label->setGeometry(10, 10, 300, 60);
         label->show();
         label->raise();
         QApplication::processEvents();
         return std::pair<QWidget*, QPoint>{label, QPoint(20, 10)};
       }},
  };
  return table;
}

// A font's name may be 100,000 characters long. Where a tooltip shows a user's text (the
// library's rows and tiles, a label that stops after some lines) it shows it as itself but cut
// after a few hundred characters with "…"; a name that fits shows whole. Asked for as the
// pointer resting over the row asks for it.
TEST(LibraryWindowTest, AUsersLongTextShowsCutInItsTooltipAndAShortOneWhole) {
  const std::string start = "A<b>B</b> Grotesk ";
  const std::string longName = start + std::string(100000, 'W') + " END";
  const std::string shortName = start + "Mono";
  for (const TooltipPlace& place : tooltipPlaces()) {
    SCOPED_TRACE(place.name);
    {
      Window app;
      app.main->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
      const auto [widget, at] = place.show(app, longName);
      const std::optional<QString> tip = tooltipAt(widget, at);
      ASSERT_TRUE(tip.has_value()) << "no tooltip";
      EXPECT_EQ(static_cast<int>(Unicode::graphemeCount(tip->toStdString())), toolTipCharacters);
      EXPECT_TRUE(tip->startsWith(QString::fromStdString(start) + QStringLiteral("WWW"))) << tip->left(40).toStdString();
      EXPECT_TRUE(tip->endsWith(QChar(0x2026)));
      EXPECT_FALSE(tip->contains(QStringLiteral("END")));
    }
    {
      Window app;
      app.main->resize(MainWindow::defaultWidth, MainWindow::defaultHeight);
      const auto [widget, at] = place.show(app, shortName);
      const std::optional<QString> tip = tooltipAt(widget, at);
      ASSERT_TRUE(tip.has_value()) << "no tooltip";
      EXPECT_EQ(*tip, QString::fromStdString(shortName));
    }
  }
}

}  // namespace
}  // namespace kadrill

namespace kadrill {
namespace {

TEST(LibraryBannerViewTest, ALongDetailStopsAfterFourLinesWithTheWholeTextInItsDescriptionAndTheTooltipCut) {
  LibraryActivationFacts activation;
  std::string sentence;
  for (int i = 0; i < 30; ++i) sentence += "The system refused the font file for a reason it explained at length. ";
  sentence += "THE END";
  activation.lastError = sentence;
  LibraryBannerView view(*activationBanner(activation, {}), {}, [] {}, {});
  view.resize(260, view.heightForWidth(260));
  view.show();
  QApplication::processEvents();
  auto* detail = qobject_cast<LineLimitedLabel*>(view.detailLabel());
  ASSERT_NE(detail, nullptr);
  const QString whole = QString::fromStdString(sentence);
  EXPECT_EQ(detail->text(), whole);
  // The tooltip stops after a few hundred characters; assistive technology reads it all.
  EXPECT_EQ(detail->toolTip(), whole.left(toolTipCharacters - 1) + QChar(0x2026));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(detail)->text(QAccessible::Description), whole);
  const QStringList lines = detail->shownLines(detail->contentsRect().width());
  ASSERT_EQ(lines.size(), 4);
  EXPECT_TRUE(lines.back().endsWith(QChar(0x2026))) << lines.back().toStdString();
  EXPECT_FALSE(lines.join(' ').contains(QStringLiteral("THE END")));
  const QFontMetricsF metrics(detail->font());
  EXPECT_LE(detail->height(), std::ceil(4 * metrics.lineSpacing()) + 1);
  // No ink below the fourth line.
  const QImage image = detail->grab().toImage();
  for (int y = static_cast<int>(std::ceil(4 * metrics.lineSpacing())) + 1; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), image.pixel(0, image.height() - 1)) << x << "," << y;

  // A short one shows whole, on as many lines as it needs.
  activation.lastError = "Short.";
  LibraryBannerView shortView(*activationBanner(activation, {}), {}, [] {}, {});
  shortView.resize(260, shortView.heightForWidth(260));
  auto* shortDetail = qobject_cast<LineLimitedLabel*>(shortView.detailLabel());
  ASSERT_NE(shortDetail, nullptr);
  EXPECT_EQ(shortDetail->shownLines(200), QStringList{QStringLiteral("Short.")});
}

TEST(LibraryBannerViewTest, TheUploadBannersButtonIsDisabledWhileSyncingAndTheErrorCanBeDismissed) {
  LibraryStatusFacts facts;
  facts.pushFailures[Uuid::random()] = {"Kestrel", "No connection to the sync folder."};
  int syncs = 0, dismissals = 0;
  for (CloudSyncStatus status : {CloudSyncStatus::checking, CloudSyncStatus::available}) {
    facts.status = status;
    LibraryBannerView view(*statusBanner(facts), [&] { ++syncs; }, {}, {});
    view.show();
    ASSERT_TRUE(view.actionButton());
    EXPECT_FALSE(view.dismissButton());
    view.actionButton()->click();
  }
  EXPECT_EQ(syncs, 1);  // only the "Sync now" of the finished pass ran

  LibraryActivationFacts activation;
  activation.lastError = "The font could not be registered.";
  LibraryBannerView error(*activationBanner(activation, {}), {}, [&] { ++dismissals; }, {});
  ASSERT_TRUE(error.dismissButton());
  EXPECT_EQ(error.dismissButton()->accessibleName(), "Dismiss");
  error.dismissButton()->click();
  EXPECT_EQ(dismissals, 1);
}

}  // namespace
}  // namespace kadrill

namespace kadrill {
namespace {

// Counts the presses that reach the library window's own widgets.
struct PressCounter : QObject {
  int presses = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonPress) ++presses;
    return false;
  }
};

void turn() {
  QApplication::processEvents();
  QApplication::processEvents();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Right-clicks the font's row of the list (a sidebar row or a gallery tile) and picks the menu's
// "Delete". The menu runs a loop of its own, so the pick is queued before the click.
void chooseDeleteFromTheMenu(QListView* list, int row) {
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    for (QAction* action : menu->actions())
      if (action->text() == "Delete") QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    if (menu->isVisible()) menu->close();
  });
  const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, list->viewport()->mapToGlobal(at));
  QApplication::sendEvent(list->viewport(), &event);
  turn();
}

void clickInWindow(QWidget* window, QPoint at) {
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, at);
  turn();
}

TEST(LibraryWindowTest, DeletingAFontAsksFirstAndOnlyDeleteDeletesIt) {
  Window window;
  const PixelFontDocument font = window.store->createFont("Klasse 2b", 8, 11, 2);
  window.main->resize(1100, 800);
  turn();
  window.scheduler.advance(1);
  const std::filesystem::path file = window.folder / (font.id.string() + ".json");
  ASSERT_TRUE(std::filesystem::exists(file));
  QWidget* main = window.main.get();
  auto alert = [&] { return qobject_cast<DeleteFontAlert*>(window.library->deleteAlert()); };
  const std::vector<std::pair<std::string, std::function<void()>>> keeping = {
      {"Cancel", [&] { clickInWindow(main, alert()->cancelButton()->mapTo(main, alert()->cancelButton()->rect().center())); }},
      {"Escape",
       [&] {
         // A key comes to the window with the keyboard; the offscreen menu's closing left none.
         QApplication::setActiveWindow(main);
         QTest::keyClick(main->focusWidget(), Qt::Key_Escape);
         turn();
       }},
      {"a click outside", [&] { clickInWindow(main, window.library->mapTo(main, QPoint(8, window.library->height() - 8))); }},
  };
  for (QListView* list : {window.library->gallery()->grid(), window.library->sidebar()->list()}) {
    for (const auto& [name, answer] : keeping) {
      SCOPED_TRACE(name);
      chooseDeleteFromTheMenu(list, 0);
      ASSERT_NE(alert(), nullptr);
      EXPECT_EQ(alert()->questionLabel()->text(), QString::fromUtf8("Delete \u201CKlasse 2b\u201D?"));
      EXPECT_EQ(main->focusWidget(), alert()->cancelButton());  // a stray Return or Space deletes nothing
      answer();
      EXPECT_EQ(alert(), nullptr);
      EXPECT_TRUE(window.store->fontWithID(font.id));
      EXPECT_TRUE(std::filesystem::exists(file));
    }
  }
  chooseDeleteFromTheMenu(window.library->gallery()->grid(), 0);
  ASSERT_NE(alert(), nullptr);
  clickInWindow(main, alert()->deleteButton()->mapTo(main, alert()->deleteButton()->rect().center()));
  EXPECT_EQ(alert(), nullptr);
  EXPECT_FALSE(window.store->fontWithID(font.id));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(LibraryWindowTest, WhenAnotherProgramsChangeReplacesUnsavedChangesTheToastSaysTheyAreKept) {
  Window window;
  FontVersionStore history(window.folder.parent_path() / "KadrillVersionen", 300, window.scheduler);
  window.store->setHistory(&history);
  PixelFontDocument font = window.store->createFont("Klasse 2b", 8, 11, 2);
  turn();
  auto inked = [](std::int64_t at) {
    PixelGrid grid(8, 11);
    grid.setInk(true, at, at);
    return grid;
  };
  // Both change glyph B: this side's state is kept as a version (changes to different glyphs
  // are merged without a word).
  PixelFontDocument mine = font;
  mine.setGlyph(inked(1), "B");
  window.store->update(mine);  // not yet saved
  PixelFontDocument theirs = font;
  theirs.setGlyph(inked(2), "B");
  theirs.modifiedAt = Date{font.modifiedAt.secondsSince1970 + 5};
  FileIO::writeAtomically(window.folder / (font.id.string() + ".json"), DocumentFileCoding::shared().encode(theirs));
  FontStoreInternals::saver(*window.store).checkForOutsideChanges();
  while (window.scheduler.runNextBackgroundJob()) window.scheduler.advance(0);
  turn();
  EXPECT_EQ(window.library->toast()->message(),
            QStringLiteral("Another program changed \u201C\u2068Klasse 2b\u2069\u201D. Your changes are kept as a version."));
  // Their state, counted past every state this side has seen.
  PixelFontDocument taken = *window.store->fontWithID(font.id);
  EXPECT_GT(taken.revision, font.revision);
  taken.revision = theirs.revision;
  EXPECT_EQ(taken, theirs);

  // Something that is not the font in its file's place is set aside, and the toast says where.
  FileIO::writeAtomically(window.folder / (font.id.string() + ".json"), "{");
  FontStoreInternals::saver(*window.store).checkForOutsideChanges();
  while (window.scheduler.runNextBackgroundJob()) window.scheduler.advance(0);
  // Judged once it has been quiet: another program might still have been writing it.
  window.scheduler.advance(FontSaver::unfinishedFileQuietSeconds);
  while (window.scheduler.runNextBackgroundJob()) window.scheduler.advance(0);
  turn();
  EXPECT_EQ(window.library->toast()->message(),
            QStringLiteral("Another program put a file that is not \u201C\u2068Klasse 2b\u2069\u201D in its place. It is set aside as "
                           "\u201C\u2068") +
                QString::fromStdString(font.id.string()) + QStringLiteral(".json.damaged\u2069\u201D, and the font is saved again."));
  window.store->setHistory(nullptr);
}

TEST(LibraryWindowLearningTest, TheGuideLinkOpensTheFirstGuideAndAnOutsideClickClosesTheFieldGuideUnseenByTheLibrary) {
  Window window;
  window.main->resize(1400, 960);
  turn();
  EmptyLibraryView* start = window.library->startScreen();
  ASSERT_EQ(window.library->detailStack()->currentWidget(), start);
  PressCounter counter;
  for (QWidget* widget : window.library->findChildren<QWidget*>()) widget->installEventFilter(&counter);
  window.library->installEventFilter(&counter);

  for (bool byKey : {true, false}) {
    if (byKey) {
      start->guideButton()->click();
    } else {
      window.model().openTips();
    }
    turn();
    auto* tips = qobject_cast<TipsView*>(window.library->tipsSheet());
    ASSERT_NE(tips, nullptr);
    EXPECT_EQ(tips->path().empty(), !byKey);
    if (byKey) {
      EXPECT_EQ(tips->path().front().key, "first");
    }
    QTest::mouseClick(window.main->windowHandle(), Qt::LeftButton, {}, QPoint(8, window.main->height() - 8));
    turn();
    EXPECT_FALSE(window.model().showTips());
    EXPECT_EQ(window.library->tipsSheet(), nullptr);
  }
  EXPECT_EQ(counter.presses, 0);
}

TEST(LibraryWindowLearningTest, PickingAnExampleAddsItSelectsItAndSaysSo) {
  Window window;
  turn();
  window.library->startScreen()->exampleButton()->click();
  turn();
  auto* picker = qobject_cast<ExamplePickerSheet*>(window.library->examplesSheet());
  ASSERT_NE(picker, nullptr);
  ASSERT_NE(picker->card("Kadrill Dots"), nullptr);
  picker->card("Kadrill Dots")->click();
  turn();
  ASSERT_EQ(window.store->fonts().size(), 1u);
  EXPECT_EQ(window.store->fonts().front().name, "Kadrill Dots");
  EXPECT_FALSE(window.model().showExamplePicker());
  EXPECT_EQ(window.library->examplesSheet(), nullptr);
  EXPECT_EQ(window.model().selection(), window.store->fonts().front().id);
  EXPECT_EQ(window.model().toast(), "\u201C\u2068Kadrill Dots\u2069\u201D added");
}

// Over an empty library, Return is the start screen's "Create a font" wherever the focus is, except
// on the banner, which is pressed by its own keys.
TEST(LibraryWindowTest, ReturnOnTheBannerOverTheEmptyLibraryOpensTheTroubleSheetAndCreatesNothing) {
  Window window(DocumentFileCoding::shared(),
                [](const std::filesystem::path& folder) { std::ofstream(folder / "x.json") << "not a font {"; });
  turn();
  ASSERT_EQ(window.library->detailStack()->currentWidget(), window.library->startScreen());
  auto banners = window.library->sidebar()->bannerViews();
  ASSERT_EQ(banners.size(), 1U);
  banners[0]->setFocus();
  QTest::keyClick(banners[0], Qt::Key_Return);
  turn();
  EXPECT_TRUE(window.model().showTrouble());
  EXPECT_FALSE(window.model().showNewFontDialog());
}

TEST(LibraryWindowLearningTest, ReturnOnTheEmptyLibraryOpensTheNewFontSheet) {
  Window window;
  turn();
  ASSERT_EQ(window.library->detailStack()->currentWidget(), window.library->startScreen());
  window.library->startScreen()->setFocus();
  QTest::keyClick(window.library->startScreen(), Qt::Key_Return);
  turn();
  EXPECT_TRUE(window.model().showNewFontDialog());
  EXPECT_NE(window.library->newFontSheet(), nullptr);
}

// At start the keyboard focus is in the sidebar's search field, which has no submit action of its
// own: Return there still reaches the start screen's main action, and only while that screen shows.
TEST(LibraryWindowLearningTest, ReturnInTheSearchFieldOpensTheNewFontSheetOnlyOnTheEmptyLibrary) {
  Window window;
  turn();
  ASSERT_EQ(window.library->detailStack()->currentWidget(), window.library->startScreen());
  QLineEdit* search = window.library->sidebar()->searchField();
  QTest::keyClick(search, Qt::Key_Return);
  turn();
  EXPECT_TRUE(window.model().showNewFontDialog());
  ASSERT_NE(window.library->newFontSheet(), nullptr);
  QTest::keyClick(window.library->newFontSheet()->nameField(), Qt::Key_Escape);
  turn();
  ASSERT_FALSE(window.model().showNewFontDialog());

  window.library->startScreen()->exampleButton()->click();
  turn();
  auto* picker = qobject_cast<ExamplePickerSheet*>(window.library->examplesSheet());
  ASSERT_NE(picker, nullptr);
  picker->card("Kadrill Dots")->click();
  turn();
  ASSERT_NE(window.library->detailStack()->currentWidget(), window.library->startScreen());
  QTest::keyClick(search, Qt::Key_Return);
  turn();
  EXPECT_FALSE(window.model().showNewFontDialog());
}

}  // namespace
}  // namespace kadrill
