#pragma once
// The content of the main window: the library sidebar and, beside it, the open font's page, the
// start screen of an empty library, or the gallery. It hosts the library's sheets, shows the
// confirmation toast, registers the "library" palette scope, asks the store for a pass whenever
// the application becomes active, and closes a font the library no longer holds.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/library/library_banners.h"
#include "app/library/library_window_model.h"
#include "app/library/new_font_sheet.h"
#include "library/font_store_values.h"
#include "screens/font_activation.h"
#include "ui/palette_registration.h"

class QSplitter;
class QStackedWidget;

namespace kadrill {

class FontStore;
class CommandPalette;
class EmptyLibraryView;
class ConfirmationToast;
class LibraryGallery;
class LibrarySidebar;
class Scheduler;
class SheetHost;
class SyncNoticeToast;

// The navigation path of the open font's page, as the page sees it: read, replaced, and told
// when the window replaces it (a click on the open font's row returns to its home).
class LibraryNavigation : public QObject {
  Q_OBJECT

 public:
  explicit LibraryNavigation(LibraryWindowModel& model, QObject* parent = nullptr) : QObject(parent), model_(model) {}
  const NavigationPath& path() const { return model_.path(); }
  void setPath(NavigationPath path) { model_.setPath(std::move(path)); }

 signals:
  void pathChanged();

 private:
  LibraryWindowModel& model_;
};

class LibraryWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the open font's page: the store's binding for the font, the window's path, and the
  // way back to the library. The page is made afresh for every font opened.
  using FontPageFactory =
      std::function<QWidget*(FontBinding font, LibraryNavigation& path, std::function<void()> onBackToLibrary, QWidget* parent)>;
  // Builds the damaged-files sheet; it calls `onRecovered` with a salvaged font.
  using TroubleSheetFactory = std::function<QWidget*(std::function<void(const PixelFontDocument&)> onRecovered, QWidget* parent)>;

  // The store, palette, scheduler, sheet host and activation outlive the window; no palette or
  // activation: no commands, no activation banners.
  LibraryWindow(FontStore& store, CommandPalette* palette, Scheduler& scheduler, SheetHost& sheets, FontActivation* activation,
                QWidget* parent = nullptr);
  ~LibraryWindow() override;

  LibraryWindowModel& model() { return model_; }
  LibrarySidebar* sidebar() const { return sidebar_; }
  LibraryGallery* gallery() const { return gallery_; }
  QSplitter* splitter() const { return splitter_; }
  QStackedWidget* detailStack() const { return detail_; }
  QWidget* fontPage() const { return fontPage_; }
  // The empty library's screen; none until the library is first shown empty.
  EmptyLibraryView* startScreen() const { return startScreen_; }
  QWidget* tipsSheet() const { return tipsSheet_; }
  QWidget* examplesSheet() const { return examplesSheet_; }
  QWidget* troubleSheet() const { return troubleSheet_; }
  ConfirmationToast* toast() const { return toast_; }
  // What a synchronisation pass replaced, brought back or kept, with the way to the font's versions.
  SyncNoticeToast* syncNotice() const { return syncNotice_; }
  NewFontSheet* newFontSheet() const { return newFontSheet_; }
  QWidget* deleteAlert() const { return deleteAlert_; }
  LibraryNavigation& navigation() { return navigation_; }

  void setFontPageFactory(FontPageFactory factory);
  void setTroubleSheetFactory(TroubleSheetFactory factory) { troubleFactory_ = std::move(factory); }
  void setOpenSettings(std::function<void()> openSettings) { openSettings_ = std::move(openSettings); }
  // The project files road: the importer is started when its flag is set, the export gets the font.
  void setProjectImporter(std::function<void()> importer) { importer_ = std::move(importer); }
  void setExportProject(std::function<void(const PixelFontDocument&)> exporter) { model_.setExportProjectHook(std::move(exporter)); }

  // The banners the sidebar shows now, status slot first.
  std::vector<LibraryBannerModel> currentBanners() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void modelChanged();
  void fontsChanged(const FontChange& change);
  void refreshBanners();
  // The title of the sheet of the files the library lists rather than loads; empty when it lists
  // none.
  std::string troubleTitle() const;
  void showDetail();
  void showDetailPage(QWidget* page);
  EmptyLibraryView* madeStartScreen();
  // Gives the keyboard to the shown page's place for it (the font's first tile, "Create a font").
  void focusPage(QWidget* page);
  void followSheets();

  FontStore& store_;
  Scheduler& scheduler_;
  QPointer<SheetHost> sheets_;  // goes with the main window's content, possibly before this window
  QPointer<FontActivation> activation_;
  LibraryWindowModel model_;
  LibraryNavigation navigation_;
  // The palette's commands follow the fonts and the title of the sheet of listed files (empty:
  // none listed).
  std::unique_ptr<PaletteRegistration<std::pair<std::vector<Uuid>, std::string>>> registration_;
  FontPageFactory fontPageFactory_;
  TroubleSheetFactory troubleFactory_;
  std::function<void()> openSettings_;
  std::function<void()> importer_;

  QSplitter* splitter_ = nullptr;
  LibrarySidebar* sidebar_ = nullptr;
  QStackedWidget* detail_ = nullptr;
  LibraryGallery* gallery_ = nullptr;
  EmptyLibraryView* startScreen_ = nullptr;
  QWidget* fontPage_ = nullptr;
  std::optional<Uuid> fontPageId_;
  ConfirmationToast* toast_ = nullptr;
  SyncNoticeToast* syncNotice_ = nullptr;
  QPointer<CommandPalette> palette_;
  std::uint64_t toastShown_ = 0;
  NavigationPath lastPath_;
  std::optional<std::vector<LibraryBannerModel>> bannersShown_;
  std::map<Uuid, SaveFailure> saveFailuresSeen_;  // to tell when a failed save went through

  QPointer<NewFontSheet> newFontSheet_;
  QPointer<QWidget> tipsSheet_;
  QPointer<QWidget> examplesSheet_;
  QPointer<QWidget> troubleSheet_;
  QPointer<QWidget> deleteAlert_;
  bool importerStarted_ = false;
  bool shownBefore_ = false;
};

}  // namespace kadrill
