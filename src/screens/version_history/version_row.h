#pragma once
// One row of the version history: the title line (the version title, semibold with a bookmark
// for a named version), the summary when a note took the title's place, the date, and the icon
// button "Back" that asks to jump back to the version. A click anywhere else on the row and a
// context menu request are handed to the list's owner.
//
// A horizontal two-finger scroll on a touchpad swipes the row: its content slides left and shows
// the trailing actions "Delete" (red) and "Back" (the accent). Let go past half of them and they
// stay open; past the full-swipe distance "Delete" runs at once; otherwise the row closes again.
// The row moves the way a horizontally scrolled list's content would. Letting go, the row slides
// the rest of the way open or closed over a short animation (at once with reduced motion).

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "library/font_version.h"

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;
class QToolButton;

namespace kadrill {

class ElidedLabel;

class VersionRow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> open;                       // a click on the row
    std::function<void()> back;                       // the "Back" button
    std::function<void(QPoint globalPosition)> menu;  // a context menu request
    std::function<void()> remove;                     // the swipe's "Delete"
  };

  // The width of each swipe action, and how far the content has to slide for a full swipe, as a
  // share of the row's width.
  static constexpr int swipeActionWidth = 74;
  static constexpr double fullSwipeShare = 0.6;

  VersionRow(const FontVersion& version, const QString& dateText, Actions actions, QWidget* parent = nullptr);

  const FontVersion& version() const { return version_; }
  ElidedLabel* titleLabel() const { return title_; }
  // Only for a named version.
  QLabel* bookmark() const { return bookmark_; }
  // Only when the version has a note.
  ElidedLabel* summaryLabel() const { return summary_; }
  ElidedLabel* dateLabel() const { return date_; }
  QToolButton* backButton() const { return back_; }
  // How far the content is slid to the left, in pixels (0: closed).
  double swipeOffset() const { return -offset_; }
  // Whether the actions show, or are sliding open.
  bool swipeActionsOpen() const;
  // The slide after letting go: its length and curve, and a clock that tests can set.
  QVariantAnimation* swipeAnimation() const { return slide_; }
  static constexpr int slideMilliseconds = 250;
  // The swipe's actions, made the first time a swipe (or this) asks for them: most rows of a long
  // history are never swiped.
  QPushButton* swipeDeleteButton();
  QPushButton* swipeBackButton();
  // Ends a swipe as letting go does: open, closed or "Delete". Run at the end of a scroll, or a
  // moment after the last one where the system sends no scroll phases.
  void endSwipe();
  // Slides the actions closed.
  void closeSwipe();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void recolour();
  void setSwipeLook();
  void makeSwipeButtons();
  void setOffset(double offset);
  // Slides to the offset over the animation, or moves there at once with reduced motion.
  void slideTo(double offset);
  double revealWidth() const { return 2.0 * swipeActionWidth; }

  FontVersion version_;
  Actions actions_;
  ElidedLabel* title_ = nullptr;
  QLabel* bookmark_ = nullptr;
  ElidedLabel* summary_ = nullptr;
  ElidedLabel* date_ = nullptr;
  QToolButton* back_ = nullptr;
  bool pressed_ = false;
  bool hovered_ = false;
  // The row's content, slid by the swipe; the two actions beside it.
  QWidget* content_ = nullptr;
  QPushButton* swipeDelete_ = nullptr;
  QPushButton* swipeBack_ = nullptr;
  bool swipeLookSet_ = false;
  double offset_ = 0;
  bool swiping_ = false;
  QTimer* swipeIdle_ = nullptr;
  QVariantAnimation* slide_ = nullptr;
};

}  // namespace kadrill
