#pragma once
// The glyph at the right end of the sidebar's header that tells the state of the sync mirror and
// offers the one action that fits it: a spinner while a pass runs, a way to Settings while
// syncing is off, a button that syncs at once otherwise. Its tooltip says what it means.

#include <QColor>
#include <QPixmap>
#include <QWidget>
#include <array>
#include <functional>

#include "library/font_store_values.h"

class QToolButton;

namespace kadrill {

class StudioFill;

class SyncStatusControl : public QWidget {
  Q_OBJECT

 public:
  enum class Face { spinner, settingsLink, syncButton };

  // `openSettings` opens the Settings window; `syncNow` asks for a pass.
  SyncStatusControl(std::function<void()> openSettings, std::function<void()> syncNow, QWidget* parent = nullptr);

  void setState(CloudSyncStatus status, bool syncEnabled);
  Face face() const { return face_; }
  static Face faceFor(CloudSyncStatus status);
  static QString tooltipFor(CloudSyncStatus status, bool syncEnabled);
  QToolButton* button() const { return button_; }
  QSize sizeHint() const override { return {18, 14}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // The studio fill the control lies on with nothing drawn between, if any.
  const StudioFill* fillBeneath() const;

  std::function<void()> openSettings_;
  std::function<void()> syncNow_;
  QToolButton* button_ = nullptr;
  Face face_ = Face::spinner;
  int spinTimer_ = 0;
  int spinStep_ = 0;
  // The spinner's steps as drawn, in this ink at this pixel ratio and size.
  std::array<QPixmap, 8> spinSteps_;
  QColor spinInk_;
  double spinRatio_ = 0;
  QSize spinSize_;
};

}  // namespace kadrill
