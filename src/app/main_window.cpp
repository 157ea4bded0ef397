#include "app/main_window.h"

#include <QAction>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/command_palette_view.h"
#include "app/menu_commands.h"
#include "runtime/qt_scheduler.h"
#include "ui/activation_return.h"
#include "ui/command_palette.h"
#include "ui/command_table.h"
#include "ui/focus_heard.h"
#include "ui/qt_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_fill.h"

namespace kadrill {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent),
      ownPalette_(std::make_unique<CommandPalette>()),
      ownScheduler_(std::make_unique<QtScheduler>()),
      palette_(ownPalette_.get()),
      scheduler_(ownScheduler_.get()) {
  setUp();
}

MainWindow::MainWindow(CommandPalette& palette, Scheduler& scheduler, QWidget* parent)
    : QMainWindow(parent), palette_(&palette), scheduler_(&scheduler) {
  setUp();
}

MainWindow::~MainWindow() {
  // The sheet goes before the palette and scheduler it refers to.
  delete paletteView_;
  // The content goes while the window is still whole: on its way out it dismisses the sheets it
  // opened (the library's New font, Learn), and the host tells this window of each. Left to
  // QWidget's teardown of the children, it would go after this window's part of the object had
  // ended, and the host would call into what is no longer there. Hidden first, as that teardown
  // hides it, so that the sheets going hand the focus to no one.
  hide();
  delete content_;
  content_ = nullptr;
}

void MainWindow::setUp() {
  hearOneFocusPerMove();
  setWindowTitle(QStringLiteral("Kadrill Lab"));
  auto* content = new StudioFill(StudioColor::background, this);
  content->setMinimumSize(minimumContentWidth, minimumContentHeight);
  setCentralWidget(content);
  resize(defaultWidth, defaultHeight);
  sheets_ = new SheetHost(content);
  new ActivationReturn(this);

  CommandRow commands = commandsItem;
  commands.run = [this] { palette_->setPresented(true); };
  commandsAction_ = commandAction(std::move(commands), this);
  addAction(commandsAction_);

  // The sheet follows the flag both ways: however the sheet goes, the flag ends false.
  connect(palette_, &CommandPalette::isPresentedChanged, this, [this](bool presented) { showPalette(presented); });
  connect(sheets_, &SheetHost::dismissed, this, [this](QWidget* sheet) {
    if (sheet == paletteView_) palette_->setPresented(false);
  });
  showPalette(palette_->isPresented());
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownBefore_ || event->spontaneous()) return;
  shownBefore_ = true;
  activateWindow();
}

void MainWindow::setContent(QWidget* content) {
  QWidget* area = centralWidget();
  auto* layout = qobject_cast<QVBoxLayout*>(area->layout());
  if (!layout) {
    layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  delete content_;
  content_ = content;
  layout->addWidget(content);
  content->lower();  // sheets stay above it
  // A sheet that closes after the control that opened it went away leaves the keyboard to the
  // content's own place for it.
  setFocusFallback(area, content);
}

void MainWindow::showPalette(bool presented) {
  if (presented && !paletteView_) {
    // A new sheet on every presentation: empty query, first row selected. A press on the backdrop
    // does nothing.
    paletteView_ = new CommandPaletteView(*palette_, *scheduler_);
    sheets_->present(paletteView_);
  } else if (!presented && paletteView_) {
    CommandPaletteView* sheet = paletteView_;
    paletteView_ = nullptr;
    sheets_->dismiss(sheet);
  }
}

}  // namespace kadrill

#include "moc_main_window.cpp"
