#include "app/kadrill_lab_app.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "app/app_menus.h"
#include "app/app_settings_window.h"
#include "app/library/library_window.h"
#include "app/main_window.h"
#include "app/mcp_server_sheet.h"
#include "app/mcp_snippets.h"
#include "app/project_transfer_alerts.h"
#include "app/screen_wiring.h"
#include "library/font_store.h"
#include "library/save_failure_message.h"
#include "platform/isolated_name.h"
#include "platform/memory_advice.h"
#include "screens/export/export_sheet.h"
#include "ui/at_rest.h"
#include "ui/plain_text.h"
#include "ui/sheet_host.h"

namespace kadrill {
namespace {

std::vector<std::pair<Uuid, Date>> fontDatesOf(const FontStore& store) {
  std::vector<std::pair<Uuid, Date>> dates;
  dates.reserve(store.fonts().size());
  for (const PixelFontDocument& font : store.fonts()) dates.emplace_back(font.id, font.modifiedAt);
  return dates;
}

}  // namespace

KadrillLabApp::KadrillLabApp(ApplicationServices services, Settings& settings, Scheduler& scheduler, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      settings_(settings),
      window_(std::make_unique<MainWindow>(*services_.palette, scheduler)) {
  AppMenus::Actions actions;
  actions.openSettings = [this] { showSettings(); };
  actions.showMCPServer = [this] { showMCPServer(); };
  actions.checkForUpdates = [this] { checkForUpdates(); };
  actions.about = [this] { showAbout(); };
  actions.quit = [this] { quit(); };
  menus_ = new AppMenus(*window_, *services_.palette, *services_.tools, settings_, *services_.updates, std::move(actions));
  // The window's own action opens the palette from the menu too.
  menus_->setCommandsAction(window_->commandsAction());
  window_->installEventFilter(this);
  projectTransfer_ = new ProjectTransferAlerts(*services_.store, window_.get(), &scheduler);
  auto* library = new LibraryWindow(*services_.store, services_.palette.get(), scheduler, window_->sheetHost(),
                                    services_.activation ? services_.activation->fontActivation() : nullptr);
  library->setOpenSettings([this] { showSettings(); });
  connectScreens(*library, ScreenServices{*services_.store, services_.history.get(), *services_.tools, *services_.clipboards,
                                          services_.palette.get(), settings_, scheduler, window_->sheetHost(), *projectTransfer_,
                                          services_.activation ? services_.activation->fontActivation() : nullptr});
  window_->setContent(library);

  fontDates_ = fontDatesOf(*services_.store);
  connect(services_.store.get(), &FontStore::fontsChanged, this, &KadrillLabApp::followFonts);
  // The fonts are decoded on the pool's threads, whose heaps keep the decoding's freed memory
  // resident (tens of megabytes per large font) until it is handed back.
  // Handing it back is a courtesy: when it fails, nothing else needs to know.
  services_.store->whenLoaded([this, &scheduler] {
    scheduler.runInBackground(
        lifetime_, [] { MemoryAdvice::releaseFreedMemory(); }, [](const BackgroundResult<void>&) {});
    // The first file dialog's icon lookups, once the library has come and the window has been
    // still a while, the user resting.
    runOnceAtRest(this, FileDialogSaveDialog::findIconsAhead());
    // The glyph editor's first showing draws, whatever the font, as the window's screen does.
    runOnceAtRest(this, prepareGlyphEditorAhead(window_->devicePixelRatio()));
  });

  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QCoreApplication::aboutToQuit, this, &KadrillLabApp::terminate);
    connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { terminate(); });
  }
}

KadrillLabApp::~KadrillLabApp() {
  if (settingsWindow_) delete settingsWindow_.data();
  window_->removeEventFilter(this);
}

void KadrillLabApp::connectStores() {
  services_.store->setHistory(services_.history.get());
  delegate_.setStore(services_.store.get());
  delegate_.setActivation(services_.activation.get());
}

void KadrillLabApp::flushOnDisappear() { services_.store->flushPendingSaves(); }

void KadrillLabApp::quit() {
  if (!confirmQuit()) return;
  terminate();
  QCoreApplication::quit();
}

bool KadrillLabApp::confirmQuit() {
  // Before the window showed, the delegate knows no store, and a quit writes nothing.
  if (quitConfirmed_ || !delegate_.store()) return true;
  FontStore& store = *services_.store;
  // Nothing here waits for another program's lock, which would hold the window: while another
  // program holds a font's file, the save waits on the save thread and the window says for what.
  // A program that takes a lock after this look is met by the flush below, which gives up on a
  // lock at once, and waited for in the same way.
  bool lockedOut = !store.unsavedFontsLockedByOthers().empty();
  for (;;) {
    if (lockedOut) {
      switch (waitForOtherPrograms()) {
        case LockWait::cancelled:
          return false;
        case LockWait::quitAnyway:
          quitConfirmed_ = true;
          store.stopWaitingForLocks();
          return true;
        case LockWait::saved:
          break;
      }
    }
    // A save that failed is tried once more here: its cause may have gone meanwhile.
    lockedOut = store.flushPendingSavesWithoutWaiting();
    if (!lockedOut) break;
  }
  // What the quit writes after this is written without waiting for a lock either.
  const auto quitting = [&store] {
    store.stopWaitingForLocks();
    return true;
  };
  const auto& failures = store.saveFailures();
  if (failures.empty()) return quitting();
  const std::string text = failures.size() == 1 ? "\u201C" + Unicode::isolatedName(failures.begin()->second.name) + "\u201D is not saved."
                                                : std::to_string(failures.size()) + " fonts are not saved.";
  std::string detail = failures.size() == 1 ? "Its last changes exist only in this window, and quitting now loses them. "
                                            : "Their last changes exist only in this window, and quitting now loses them. ";
  // Only what failed: the failure's word that nothing was lost holds while the window stays.
  detail += saveFailureCause(failures.begin()->second.message);
  QMessageBox box(QMessageBox::Warning, QStringLiteral("Quit Kadrill Lab"), QString::fromStdString(text), QMessageBox::NoButton,
                  window_.get());
  box.setInformativeText(QString::fromStdString(detail));
  QPushButton* quitAnyway = box.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  quitConfirmed_ = box.clickedButton() == quitAnyway;
  return quitConfirmed_ && quitting();
}

KadrillLabApp::LockWait KadrillLabApp::waitForOtherPrograms() {
  FontStore& store = *services_.store;
  store.saveUnsavedInBackground();
  QMessageBox box(QMessageBox::Information, QStringLiteral("Quit Kadrill Lab"), QString(), QMessageBox::NoButton, window_.get());
  box.setObjectName(QStringLiteral("lockWaitAlert"));
  QPushButton* quitAnyway = box.addButton(QStringLiteral("Quit Anyway"), QMessageBox::DestructiveRole);
  QPushButton* cancel = box.addButton(QMessageBox::Cancel);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  bool settled = false;
  bool retryPosted = false;
  // Looks again whenever a save ends: the alert goes once nothing waits for another program.
  const auto look = [&] {
    if (settled) return;
    const std::vector<Uuid> locked = store.unsavedFontsLockedByOthers();
    if (store.unsavedFonts().empty() || locked.empty()) {
      settled = true;
      if (box.isVisible()) box.done(0);
      return;
    }
    const std::optional<PixelFontDocument> font = store.fontWithID(locked.front());
    const std::string which =
        locked.size() == 1 && font ? "\u201C" + Unicode::isolatedName(font->name) + "\u201D" : std::to_string(locked.size()) + " fonts";
    box.setText(QString::fromStdString("Waiting for another program to let go of " + which + "."));
    box.setInformativeText(QString::fromStdString(
        std::string(locked.size() == 1 ? "Another program is using the font\u2019s file" : "Another program is using their files") +
        " (kadrill, the MCP server or an editor), so the last changes cannot be saved yet. They are saved as soon as it lets go, "
        "and then Kadrill Lab quits. Quitting anyway loses them."));
    // A save that gave up on the lock is started again, a moment later: it waits on the save
    // worker, never here.
    if (!store.saveFailures().empty() && !retryPosted) {
      retryPosted = true;
      QTimer::singleShot(1000, &box, [&] {
        retryPosted = false;
        store.saveUnsavedInBackground();
      });
    }
  };
  const QMetaObject::Connection saves = connect(&store, &FontStore::saveEnded, &box, look);
  look();
  if (!settled) box.exec();
  disconnect(saves);
  if (settled) return LockWait::saved;
  return box.clickedButton() == quitAnyway ? LockWait::quitAnyway : LockWait::cancelled;
}

bool KadrillLabApp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_.get()) {
    switch (event->type()) {
      case QEvent::Show:
        connectStores();
        break;
      case QEvent::Hide:
        flushOnDisappear();
        break;
      case QEvent::Close:
        // A font that exists only in memory keeps the window open unless the user lets it go.
        if (!confirmQuit()) {
          event->ignore();
          return true;
        }
        // Quits once the window has really closed; another window (settings) does not keep the
        // process alive.
        QMetaObject::invokeMethod(
            this,
            [this] {
              if (!window_->isVisible()) quit();
            },
            Qt::QueuedConnection);
        break;
      default:
        break;
    }
  }
  return QObject::eventFilter(watched, event);
}

void KadrillLabApp::followFonts(const FontChange& change) {
  auto dates = fontDatesOf(*services_.store);
  // Edits within one second share their date: a change of a font's content counts as well.
  if (dates == fontDates_ && !change.font) return;
  fontDates_ = std::move(dates);
  services_.activation->fontsChanged(services_.store->fonts());
}

void KadrillLabApp::showSettings() {
  if (!settingsWindow_) {
    settingsWindow_ = new AppSettingsWindow(*services_.store, settings_);
    // Over the middle of the main window, not in a corner where no window manager places it.
    settingsWindow_->adjustSize();
    QRect frame(QPoint(), settingsWindow_->size());
    frame.moveCenter(window_->geometry().center());
    settingsWindow_->move(frame.topLeft());
  }
  settingsWindow_->show();
  settingsWindow_->raise();
  settingsWindow_->activateWindow();
}

void KadrillLabApp::showMCPServer() {
  if (mcpSheet_) return;
  auto dismiss = std::make_shared<SheetHost::Dismiss>();
  auto* sheet = new McpServerSheet(mcpHelperPath(), [dismiss] {
    if (*dismiss) (*dismiss)();
  });
  mcpSheet_ = sheet;
  *dismiss = window_->sheetHost().present(sheet);
}

void KadrillLabApp::checkForUpdates() {
  QPointer<MainWindow> window(window_.get());
  services_.updates->check([window](const SoftwareUpdates::Outcome& outcome) {
    if (!window) return;
    QMessageBox box(QMessageBox::Information, QStringLiteral("Check for Updates"), QString(), QMessageBox::NoButton, window);
    setPlainTexts(&box, outcome.message);
    QPushButton* open = nullptr;
    if (outcome.url) open = box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Ok);
    box.exec();
    if (open != nullptr && box.clickedButton() == open) QDesktopServices::openUrl(QUrl(*outcome.url));
  });
}

void KadrillLabApp::showAbout() {
  const QString title = QStringLiteral("About Kadrill Lab");
  QMessageBox box(QMessageBox::NoIcon, title, QString(), QMessageBox::Ok, window_.get());
  if (const QIcon icon = QApplication::windowIcon(); !icon.isNull()) box.setIconPixmap(icon.pixmap(64, 64));
  // The title in the box itself: without a window manager no title bar shows it.
  setPlainTexts(&box, title, QStringLiteral("Kadrill Lab %1").arg(QCoreApplication::applicationVersion()));
  box.exec();
}

}  // namespace kadrill

#include "moc_kadrill_lab_app.cpp"
