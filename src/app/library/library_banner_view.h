#pragma once
// One status banner of the library sidebar: icon and title, an optional detail line, an optional
// text button and an optional dismiss mark, on the bar material.

#include <QWidget>
#include <functional>

#include "app/library/library_banners.h"

class QLabel;
class QPushButton;

namespace kadrill {

class LibraryBannerView : public QWidget {
  Q_OBJECT

 public:
  // `action` runs the text button, `dismiss` the dismiss mark, `press` a click anywhere on a
  // banner that is a button as a whole.
  LibraryBannerView(LibraryBannerModel model, std::function<void()> action, std::function<void()> dismiss, std::function<void()> press,
                    QWidget* parent = nullptr);
  const LibraryBannerModel& model() const { return model_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* detailLabel() const { return detail_; }
  QPushButton* actionButton() const { return action_; }
  QPushButton* dismissButton() const { return dismiss_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  // Space, Return and Enter press a banner that is a button as a whole.
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool pressesOn(const QKeyEvent& event) const;
  LibraryBannerModel model_;
  std::function<void()> press_;
  QLabel* title_ = nullptr;
  QLabel* detail_ = nullptr;
  QPushButton* action_ = nullptr;
  QPushButton* dismiss_ = nullptr;
};

}  // namespace kadrill
