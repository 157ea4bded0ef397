#pragma once
// The application's palette with its window and text colours replaced, for tests of how widgets
// follow a light or a dark appearance.

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace kadrill::test_support {

inline QPalette paletteWith(QColor window, QColor text) {
  QPalette palette = QApplication::palette();
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, text);
  return palette;
}

}  // namespace kadrill::test_support
