#include "app/main_window.h"

#include "ui/studio_fill.h"

namespace kadrill {

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kadrill Lab"));
  auto* content = new StudioFill(StudioColor::background, this);
  content->setMinimumSize(minimumContentWidth, minimumContentHeight);
  setCentralWidget(content);
  resize(defaultWidth, defaultHeight);
}

}  // namespace kadrill
