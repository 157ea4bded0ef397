// A small window for looking at the version history by eye (scripts/screenshot.sh with
// KADRILL_LAB pointing at it): a font drawn from the starter alphabet with a few versions, named
// and automatic, and the Versions panel beside an empty stand-in for the font's home screen.
// Started with --preview it opens the preview of the oldest version; with --swiped the newest
// row shows its swipe actions, as a horizontal touchpad scroll leaves them; with --mid-swipe the
// fingers are still on the touchpad, the row part of the way open.

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWidget>
#include <filesystem>
#include <vector>

#include "library/font_store.h"
#include "library/font_version_store.h"
#include "library/settings.h"
#include "model/font_automation.h"
#include "model/glyph_action.h"
#include "model/starter_alphabet.h"
#include "platform/date.h"
#include "runtime/qt_scheduler.h"
#include "screens/version_history/version_history_view.h"
#include "screens/version_history/version_row.h"
#include "ui/application_setup.h"
#include "ui/sheet_host.h"
#include "ui/studio_fill.h"

using namespace kadrill;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  setUpApplication(application);
  const bool openPreview = application.arguments().contains(QStringLiteral("--preview"));
  const bool swiped = application.arguments().contains(QStringLiteral("--swiped"));
  const bool midSwipe = application.arguments().contains(QStringLiteral("--mid-swipe"));

  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  // The history is made on a clock that moves ten minutes per step, so each edit is versioned.
  double now = Clock::now().secondsSince1970 - 6 * 3600;
  ScopedClock clock([&now] { return Date{now}; });
  QtScheduler scheduler;
  Settings settings(std::make_unique<MemorySettingsStorage>());
  FontStore store(root / "fonts", false, scheduler, settings);
  FontVersionStore history(root / "versions", FontVersionStore::defaultQuietPeriod, scheduler);
  store.setHistory(&history);

  PixelFontDocument font = store.addImportedFont(FontAutomation::starterFont("Kadrill Grotesk"));
  const Uuid id = font.id;
  const auto edit = [&](GlyphAction action) {
    now += 600;
    PixelFontDocument edited = *store.fontWithID(id);
    FontAutomation::applyToAllGlyphs(action, edited);
    store.update(edited);
  };
  history.saveNamedVersion(*store.fontWithID(id), "");
  edit(GlyphAction::embolden);
  now += 600;
  history.saveNamedVersion(*store.fontWithID(id), "Before the bold experiment");
  edit(GlyphAction::slantRight);
  edit(GlyphAction::thin);
  while (!history.pendingWrites().empty()) application.processEvents(QEventLoop::WaitForMoreEvents);
  now = Clock::now().secondsSince1970;

  QWidget window;
  window.setWindowTitle(QStringLiteral("Kadrill Lab"));
  window.resize(1000, 720);
  auto* row = new QHBoxLayout(&window);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  auto* home = new StudioFill(StudioColor::background, &window);
  row->addWidget(home, 1);
  auto* panel = new StudioFill(StudioColor::panel, &window);
  panel->setFixedWidth(380);
  auto* panelColumn = new QHBoxLayout(panel);
  panelColumn->setContentsMargins(0, 0, 0, 0);
  auto* sheets = new SheetHost(&window);
  auto* view = new VersionHistoryView(store.binding(id), history, store, *sheets, panel);
  panelColumn->addWidget(view);
  row->addWidget(panel, 0);
  window.move(0, 0);
  window.show();
  if (openPreview) view->model().setPreview(history.versionsOf(id).back());
  if ((swiped || midSwipe) && !view->rows().empty()) {
    // Two fingers moving left over the first row, as the touchpad sends them.
    VersionRow* first = view->rows().front();
    const QPointF at(first->width() / 2.0, first->height() / 2.0);
    std::vector<Qt::ScrollPhase> phases{Qt::ScrollBegin, Qt::ScrollUpdate, Qt::ScrollUpdate};
    if (!midSwipe) phases.push_back(Qt::ScrollEnd);
    for (const Qt::ScrollPhase phase : phases) {
      const QPoint pixels = phase == Qt::ScrollUpdate ? QPoint(midSwipe ? -45 : -60, 0) : QPoint();
      QWheelEvent event(at, first->mapToGlobal(at), pixels, pixels, Qt::NoButton, Qt::NoModifier, phase, false);
      QApplication::sendEvent(first, &event);
    }
  }
  return application.exec();
}
