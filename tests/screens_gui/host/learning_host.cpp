// A window "Kadrill Lab" that shows the field guide over an empty library, for screenshots under
// a virtual display (scripts/screenshot.sh with KADRILL_LAB set to this program). The guide named
// by the first argument ("grid", "spacing", …) opens first; "examples" scrolls the overview down
// to the example fonts; "picker" shows the example picker and "empty" the empty library screen
// instead.

#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "../../support/screen_host.h"
#include "library/font_store.h"
#include "library/settings.h"
#include "screens/learning/empty_library_view.h"
#include "screens/learning/example_picker_sheet.h"
#include "screens/learning/lazy_grid.h"
#include "screens/learning/tips_view.h"

int main(int argc, char* argv[]) {
  using namespace kadrill;
  ScreenHost host(argc, argv);
  if (!host.valid()) return 1;
  FontStore& store = host.library.store;
  const QByteArray start = argc > 1 ? QByteArray(argv[1]) : QByteArray();
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  if (start == "empty") {
    layout->addWidget(new EmptyLibraryView([] {}, [] {}, [](const std::string&) {}, &window));
    window.resize(1100, 760);
  } else if (start == "picker") {
    layout->addWidget(new ExamplePickerSheet(
        store, [](const PixelFontDocument&) {}, [] {}, &window));
  } else if (start == "examples") {
    // The overview scrolled down to the example fonts, once their cards are there to build.
    auto* view = new TipsView(
        store, std::nullopt, [] {}, &window);
    layout->addWidget(view);
    QTimer::singleShot(300, view, [view] {
      if (auto* scroll = view->overview()->findChild<QScrollArea*>()) scroll->ensureWidgetVisible(view->examplesGrid(), 0, 0);
    });
  } else {
    std::optional<std::string> key;
    if (!start.isEmpty()) key = start.toStdString();
    layout->addWidget(new TipsView(
        store, key, [] {}, &window));
  }
  ScreenHost::show(window);
  return host.run();
}
