#include "app/library/library_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "app/library/delete_font_alert.h"
#include "app/library/library_gallery.h"
#include "app/library/library_sidebar.h"
#include "app/library/new_font_sheet.h"
#include "app/library/sync_notice_toast.h"
#include "library/font_store.h"
#include "model/example_alphabets.h"
#include "screens/learning/empty_library_view.h"
#include "screens/learning/example_picker_sheet.h"
#include "screens/learning/tips_view.h"
#include "screens/library_trouble_sheet.h"
#include "ui/accessibility_hidden.h"
#include "ui/activation_return.h"
#include "ui/announcement.h"
#include "ui/command_palette.h"
#include "ui/command_table.h"
#include "ui/confirmation_toast.h"
#include "ui/plain_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/studio_fill.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

LibraryWindowModel::ScenePhase phaseOf(Qt::ApplicationState state) {
  switch (state) {
    case Qt::ApplicationActive:
      return LibraryWindowModel::ScenePhase::active;
    case Qt::ApplicationInactive:
      return LibraryWindowModel::ScenePhase::inactive;
    default:
      return LibraryWindowModel::ScenePhase::background;
  }
}

QLabel* label(const QString& text, const QFont& font, QWidget* parent) {
  auto* l = plainLabel(text, parent);
  l->setFont(font);
  l->setWordWrap(true);
  return l;
}

// The font's page until the font home screen is plugged in: its name and the way back.
QWidget* placeholderFontPage(FontBinding font, std::function<void()> back, QWidget* parent) {
  auto* page = new StudioFill(StudioColor::background, parent);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 20, 24, 20);
  auto* backButton = new QPushButton(QStringLiteral("Library"), page);
  backButton->setStyle(new StudioControlStyle(false, QMargins(12, 0, 12, 0), 30));
  QObject::connect(backButton, &QPushButton::clicked, page, [back] { back(); });
  column->addWidget(backButton, 0, Qt::AlignLeft);
  column->addWidget(label(QString::fromStdString(font.get().name), studioFont(28, QFont::DemiBold), page));
  column->addStretch(1);
  return page;
}

}  // namespace

LibraryWindow::LibraryWindow(FontStore& store, CommandPalette* palette, Scheduler& scheduler, SheetHost& sheets, FontActivation* activation,
                             QWidget* parent)
    : QWidget(parent), store_(store), scheduler_(scheduler), sheets_(&sheets), activation_(activation), model_(store), navigation_(model_) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  splitter_ = new QSplitter(Qt::Horizontal, this);
  splitter_->setChildrenCollapsible(false);
  splitter_->setHandleWidth(1);
  layout->addWidget(splitter_);

  auto* sidebarPanel = new StudioFill(StudioColor::panel, splitter_);
  auto* sidebarLayout = new QVBoxLayout(sidebarPanel);
  sidebarLayout->setContentsMargins(0, 0, 0, 0);
  sidebar_ = new LibrarySidebar(
      model_,
      [this] {
        if (openSettings_) openSettings_();
      },
      sidebarPanel);
  sidebarLayout->addWidget(sidebar_);
  sidebarPanel->setMinimumWidth(240);
  sidebarPanel->setMaximumWidth(380);
  splitter_->addWidget(sidebarPanel);

  detail_ = new QStackedWidget(splitter_);
  // Over an empty library, Return is its start screen's "Create a font" wherever the focus is in the
  // window (the search field has no action of its own for it); a control that acts on Return itself
  // keeps it, and a sheet up over the library answers its own keys.
  QShortcut* startCreate = commandShortcut({.id = "lib.startcreate",
                                            .title = "Create a font",
                                            .keys = {"Return"},
                                            .keyScope = KeyScope::screen,
                                            .listed = false,
                                            .run =
                                                [this] {
                                                  if (startScreen_) startScreen_->createButton()->click();
                                                }},
                                           *this, Qt::WidgetWithChildrenShortcut);
  startCreate->setEnabled(false);
  connect(detail_, &QStackedWidget::currentChanged, startCreate,
          [this, startCreate] { startCreate->setEnabled(startScreen_ && detail_->currentWidget() == startScreen_); });
  gallery_ = new LibraryGallery(model_, detail_);
  detail_->addWidget(gallery_);
  model_.setExampleSource([] { return ExampleAlphabets::fonts(); });
  splitter_->addWidget(detail_);
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  splitter_->setSizes({280, 1160});

  toast_ = new ConfirmationToast(this, scheduler_, QStringLiteral("checkmark.circle.fill"));
  palette_ = palette;
  syncNotice_ = new SyncNoticeToast(this, scheduler_, [this](const Uuid& id) {
    if (!model_.holdsFont(id)) return;
    model_.openFont(id);
    // The font's page registers its commands once it is on screen.
    QTimer::singleShot(0, this, [this] {
      if (!palette_) return;
      if (auto versions = palette_->firstCommand("font.history"); versions && versions->run) versions->run();
    });
  });
  connect(&store_, &FontStore::syncNoticesPosted, syncNotice_, &SyncNoticeToast::post);

  model_.setOnChange([this] { modelChanged(); });
  connect(&store_, &FontStore::fontsChanged, this, &LibraryWindow::fontsChanged);
  connect(&store_, &FontStore::loadingChanged, this, &LibraryWindow::showDetail);
  connect(&store_, &FontStore::outsideChangeTaken, this, [this](const Uuid&, const std::string& name) { model_.outsideChangeTaken(name); });
  connect(&store_, &FontStore::outsideFileSetAside, this,
          [this](const Uuid&, const std::string& name, const std::string& aside) { model_.outsideFileSetAside(name, aside); });
  for (auto signal : {&FontStore::cloudSyncStatusChanged, &FontStore::syncEnabledChanged}) {
    connect(&store_, signal, this, [this] {
      sidebar_->refreshHeader();
      refreshBanners();
    });
  }
  for (auto signal : {&FontStore::cloudSyncDiagnosticChanged, &FontStore::saveFailuresChanged, &FontStore::pushFailuresChanged,
                      &FontStore::unreadableFilesChanged}) {
    connect(&store_, signal, this, &LibraryWindow::refreshBanners);
  }
  // The palette's command for the listed files follows them.
  connect(&store_, &FontStore::unreadableFilesChanged, this, [this] {
    if (registration_) registration_->setValue({model_.fontIDs(), troubleTitle()});
  });
  if (activation_) {
    for (auto signal : {&FontActivation::activeChanged, &FontActivation::lastErrorChanged, &FontActivation::registeredChanged,
                        &FontActivation::lastRefreshedChanged}) {
      connect(activation_.data(), signal, this, &LibraryWindow::refreshBanners);
    }
  }

  QPointer<LibraryWindow> self(this);
  auto guard = [self](std::function<void()> action) -> std::function<void()> {
    return [self, action] {
      if (self) action();
    };
  };
  registration_ = std::make_unique<PaletteRegistration<std::pair<std::vector<Uuid>, std::string>>>(
      *this, palette, libraryScopeId, std::pair(model_.fontIDs(), troubleTitle()), [this, guard] {
        LibraryCommandActions actions = model_.commandActions(guard);
        // A font opened by name from the palette is where the work goes on: the keyboard goes to its
        // page, not back to the control the palette was opened from (the search field or the list).
        actions.openFont = [self = QPointer<LibraryWindow>(this), open = std::move(actions.openFont)](const Uuid& id) {
          if (open) open(id);
          if (self && self->fontPage_ && self->fontPageId_ == id) self->focusPage(self->fontPage_);
        };
        return libraryPaletteCommands(store_.fonts(), actions, registration_ ? registration_->value().second : troubleTitle());
      });

  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    model_.scenePhaseChanged(phaseOf(QGuiApplication::applicationState()));
    connect(application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { model_.scenePhaseChanged(phaseOf(state)); });
  }

  refreshBanners();
  showDetail();
}

void LibraryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_ || event->spontaneous()) return;
  shownBefore_ = true;
  // The first screen's keyboard: an empty library's "Create a font", not the search field.
  if (startScreen_ && detail_->currentWidget() == startScreen_)
    if (QWidget* target = focusTargetIn(this)) target->setFocus(Qt::OtherFocusReason);
}

LibraryWindow::~LibraryWindow() {
  model_.setOnChange({});
  for (QWidget* sheet : {static_cast<QWidget*>(newFontSheet_.data()), tipsSheet_.data(), examplesSheet_.data(), troubleSheet_.data()})
    if (sheet && sheets_) sheets_->dismiss(sheet);
}

void LibraryWindow::setFontPageFactory(FontPageFactory factory) {
  fontPageFactory_ = std::move(factory);
  fontPageId_.reset();  // the open font's page is made again by the new factory
  showDetail();
}

std::vector<LibraryBannerModel> LibraryWindow::currentBanners() const {
  std::vector<LibraryBannerModel> banners;
  if (auto status = statusBanner(LibraryStatusFacts::of(store_))) banners.push_back(*status);
  if (activation_) {
    LibraryActivationFacts facts{activation_->lastError(), activation_->active(), {}, activation_->lastRefreshed()};
    for (const auto& [id, registration] : activation_->registered()) facts.familyNames[id] = registration.options.familyName;
    if (auto banner = activationBanner(facts, store_.fonts())) banners.push_back(*banner);
  }
  return banners;
}

std::string LibraryWindow::troubleTitle() const {
  const auto& files = store_.unreadableFiles();
  return files.empty() ? std::string() : LibraryTroubleModel::sheetTitle(files);
}

void LibraryWindow::refreshBanners() {
  // What a screen reader hears: a failed save that went through at last (a font deleted meanwhile
  // was not saved), and each banner that comes.
  std::vector<std::string> said;
  std::vector<std::string> saved;
  const std::map<Uuid, SaveFailure>& failures = store_.saveFailures();
  for (const auto& [id, failure] : saveFailuresSeen_)
    if (!failures.contains(id))
      if (const std::optional<PixelFontDocument> font = store_.fontWithID(id)) saved.push_back(font->name);
  if (saveFailuresSeen_ != failures) saveFailuresSeen_ = failures;
  if (!saved.empty()) said.push_back(savedAnnouncement(saved));
  // Edits of a font reach here on every change; the banners are rebuilt only when they differ.
  std::vector<LibraryBannerModel> banners = currentBanners();
  if (!bannersShown_ || *bannersShown_ != banners) {
    for (std::string& text : bannerAnnouncements(bannersShown_.value_or(std::vector<LibraryBannerModel>{}), banners))
      said.push_back(std::move(text));
    bannersShown_ = banners;
    QPointer<FontActivation> activation = activation_;
    sidebar_->setBanners(banners, [activation] {
      if (activation) activation->setLastError(std::nullopt);
    });
  }
  QString text;
  for (const std::string& sentence : said) text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + QString::fromStdString(sentence);
  announce(this, text);
}

void LibraryWindow::fontsChanged(const FontChange& change) {
  if (change.font && !change.settings) {
    // Only glyphs of one font changed: the list, its order and its names are as they were.
    sidebar_->glyphsChanged(*change.font, change.glyphKeys);
    gallery_->glyphsChanged(*change.font, change.glyphKeys);
    refreshBanners();
    return;
  }
  // The model's id handler closes a vanished font; the rest follows the new list.
  if (model_.fontsChanged()) registration_->setValue({model_.fontIDs(), troubleTitle()});
  sidebar_->refreshList();
  sidebar_->refreshHeader();
  gallery_->refresh();
  refreshBanners();
  showDetail();
}

void LibraryWindow::modelChanged() {
  sidebar_->refreshList();
  gallery_->refresh();
  showDetail();
  if (model_.toastSerial() != toastShown_) {
    toastShown_ = model_.toastSerial();
    toast_->setMessage(std::nullopt);
    if (model_.toast()) toast_->setMessage(QString::fromStdString(*model_.toast()));
  }
  if (model_.path() != lastPath_) {
    lastPath_ = model_.path();
    emit navigation_.pathChanged();
  }
  followSheets();
}

void LibraryWindow::showDetail() {
  switch (model_.detail()) {
    case LibraryWindowModel::Detail::font: {
      const Uuid id = *model_.selection();
      if (!fontPage_ || fontPageId_ != id) {
        // Another font: a fresh page, so it opens at its home.
        QPointer<LibraryWindow> self(this);
        auto back = [self] {
          if (self) self->model_.showLibrary();
        };
        FontBinding binding = store_.binding(id);
        QWidget* page =
            fontPageFactory_ ? fontPageFactory_(binding, navigation_, back, detail_) : placeholderFontPage(binding, back, detail_);
        detail_->addWidget(page);
        showDetailPage(page);
        if (fontPage_) {
          detail_->removeWidget(fontPage_);
          fontPage_->deleteLater();
        }
        fontPage_ = page;
        fontPageId_ = id;
      }
      showDetailPage(fontPage_);
      return;
    }
    case LibraryWindowModel::Detail::emptyLibrary:
      showDetailPage(madeStartScreen());
      break;
    case LibraryWindowModel::Detail::gallery:
      showDetailPage(gallery_);
      break;
  }
  if (fontPage_) {
    detail_->removeWidget(fontPage_);
    fontPage_->deleteLater();
    fontPage_ = nullptr;
    fontPageId_.reset();
  }
}

EmptyLibraryView* LibraryWindow::madeStartScreen() {
  // Made when first needed: a library with fonts, as most are at the start, never shows it.
  if (!startScreen_) {
    startScreen_ = new EmptyLibraryView([this] { model_.newFontAction(); }, [this] { model_.openExamplePicker(); },
                                        [this](const std::string& key) { model_.openGuide(key); }, detail_);
    detail_->addWidget(startScreen_);
  }
  return startScreen_;
}

void LibraryWindow::showDetailPage(QWidget* page) {
  // Where the keyboard goes in the window when the control that had it goes: the shown page's
  // place for it (an empty library's "Create a font", the gallery's tiles, the font's page).
  setFocusFallback(this, page == gallery_ ? static_cast<QWidget*>(gallery_->grid()) : page);
  if (detail_->currentWidget() == page) return;
  // A page that goes while it has the keyboard hands it straight to the page that comes, not to
  // the search field on the way (where a screen reader says it and the next key would type).
  QWidget* focus = QApplication::focusWidget();
  const bool inside = focus && detail_->isAncestorOf(focus);
  if (inside) {
    // Qt says a control is focused as it lets the focus go: nothing a screen reader should hear on
    // the way to the page that comes.
    const UnheardStrayFocus quiet;
    focus->clearFocus();
  }
  detail_->setCurrentWidget(page);
  if (inside || (startScreen_ && page == startScreen_ && !sheets_.isNull() && sheets_->sheetCount() == 0)) focusPage(page);
}

void LibraryWindow::focusPage(QWidget* page) {
  QWidget* target = focusTargetIn(this);
  if (!target) target = focusTargetIn(page == fontPage_ ? page : nullptr);
  if (target) target->setFocus(Qt::OtherFocusReason);
}

void LibraryWindow::followSheets() {
  if (!sheets_) return;
  QPointer<LibraryWindow> self(this);
  // Each sheet is up while its flag is set; however it goes, the flag ends false.
  if (model_.showNewFontDialog() && !newFontSheet_) {
    auto dismiss = std::make_shared<SheetHost::Dismiss>();
    newFontSheet_ = new NewFontSheet(
        model_.newFontName(),
        [self](std::string name) {
          if (self) self->model_.setNewFontName(std::move(name));
        },
        [self](int width, int height, int descenders) {
          if (self) self->model_.createFont(width, height, descenders);
        },
        [dismiss] {
          if (*dismiss) (*dismiss)();
        });
    *dismiss = sheets_->present(newFontSheet_);
    connect(sheets_, &SheetHost::dismissed, newFontSheet_, [self, sheet = newFontSheet_.data()](QWidget* gone) {
      if (self && gone == sheet) self->model_.setShowNewFontDialog(false);
    });
  } else if (!model_.showNewFontDialog() && newFontSheet_) {
    sheets_->dismiss(newFontSheet_);
  }

  auto follow = [this, self](bool shown, QPointer<QWidget>& sheet, auto make, auto clear, std::function<void()> outsideClick = {},
                             bool alert = false) {
    if (shown && !sheet) {
      sheet = make();
      if (!sheet) return;
      sheets_->present(sheet, SheetHost::Options{.onOutsideClick = std::move(outsideClick), .alert = alert});
      connect(sheets_, &SheetHost::dismissed, sheet, [self, clear, raw = sheet.data()](QWidget* gone) {
        if (self && gone == raw) clear();
      });
    } else if (!shown && sheet) {
      sheets_->dismiss(sheet);
    }
  };
  // The field guide closes by its close button and by a click outside it, which reaches nothing
  // beneath.
  auto closeTips = [self] {
    if (self) self->model_.setShowTips(false);
  };
  follow(
      model_.showTips(), tipsSheet_, [this, closeTips] { return new TipsView(store_, model_.learnTopic(), closeTips); }, closeTips,
      closeTips);
  auto closePicker = [self] {
    if (self) self->model_.setShowExamplePicker(false);
  };
  follow(
      model_.showExamplePicker(), examplesSheet_,
      [this, self, closePicker] {
        return new ExamplePickerSheet(
            store_,
            [self](const PixelFontDocument& font) {
              if (self) self->model_.examplePicked(font);
            },
            closePicker);
      },
      closePicker);
  follow(
      model_.showTrouble() && static_cast<bool>(troubleFactory_), troubleSheet_,
      [this, self]() -> QWidget* {
        QWidget* sheet = troubleFactory_(
            [self](const PixelFontDocument& document) {
              if (self) self->model_.fontRecovered(document);
            },
            nullptr);
        if (sheet) sheet->setMinimumSize(520, 420);
        return sheet;
      },
      [this] { model_.setShowTrouble(false); });

  auto cancelDeletion = [self] {
    if (self) self->model_.cancelDeletion();
  };
  const std::optional<PixelFontDocument> doomed = model_.pendingDeletion() ? store_.fontWithID(*model_.pendingDeletion()) : std::nullopt;
  follow(
      doomed.has_value(), deleteAlert_,
      [&doomed, self, cancelDeletion] {
        return new DeleteFontAlert(
            doomed->name,
            [self, name = doomed->name] {
              if (!self) return;
              self->model_.confirmDeletion();
              // Nothing on screen says so but the row that goes: a screen reader hears it.
              announce(self, QStringLiteral("\u201C") + isolatedName(name) + QStringLiteral("\u201D deleted"));
            },
            cancelDeletion);
      },
      cancelDeletion, cancelDeletion, true);

  if (model_.showProjectImporter() && !importerStarted_) {
    importerStarted_ = true;
    if (importer_) importer_();
  } else if (!model_.showProjectImporter()) {
    importerStarted_ = false;
  }
}

}  // namespace kadrill

#include "moc_library_window.cpp"
