#pragma once
// The application's one window: "Kadrill Lab", on the studio background, which the library
// window and its screens fill.

#include <QMainWindow>

namespace kadrill {

class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  static constexpr int defaultWidth = 1440;
  static constexpr int defaultHeight = 900;
  static constexpr int minimumContentWidth = 1240;
  static constexpr int minimumContentHeight = 760;

  explicit MainWindow(QWidget* parent = nullptr);
};

}  // namespace kadrill
