#pragma once
// The confirmation toast: a short message in a capsule at the top of a screen, announced to
// assistive technologies and taken away 2.5 seconds after it was set.
//
// ConfirmationToastState is the wait as a plain state machine on a Scheduler; ConfirmationToast
// is the overlay that draws it over a screen's content and lets every click through.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "runtime/scheduler.h"

class QVariantAnimation;

namespace kadrill {

class ConfirmationToastState {
 public:
  static constexpr double displaySeconds = 2.5;

  explicit ConfirmationToastState(Scheduler& scheduler);
  ~ConfirmationToastState();
  ConfirmationToastState(const ConfirmationToastState&) = delete;
  ConfirmationToastState& operator=(const ConfirmationToastState&) = delete;

  // Called with each message the toast announces.
  void setOnAnnounce(std::function<void(const QString&)> announce) { onAnnounce_ = std::move(announce); }
  // Called after every change of the message, also when the wait clears it.
  void setOnChange(std::function<void()> change) { onChange_ = std::move(change); }

  // The screen's message; nothing: no toast.
  const std::optional<QString>& message() const { return message_; }
  // A new value announces the message and waits 2.5 s from now before clearing it; an older
  // wait never clears a newer message. The value already set changes nothing.
  void setMessage(std::optional<QString> message);

  // Whether the toast's screen is on screen. Leaving cancels the wait and leaves the message
  // set; coming back announces it again and waits anew.
  bool isShown() const { return shown_; }
  void setShown(bool shown);

 private:
  void restartWait();

  Scheduler& scheduler_;
  std::function<void(const QString&)> onAnnounce_;
  std::function<void()> onChange_;
  std::optional<QString> message_;
  bool shown_ = false;
  Scheduler::TimerId wait_ = 0;
};

// The overlay: laid over `content` (and following its size and visibility), transparent for the
// mouse. The capsule shows the symbol in the accent colour and the message on one line.
class ConfirmationToast : public QWidget {
  Q_OBJECT

 public:
  static constexpr int animationMilliseconds = 250;

  ConfirmationToast(QWidget* content, Scheduler& scheduler, QString symbol);
  ~ConfirmationToast() override;

  ConfirmationToastState& state() { return state_; }
  void setMessage(std::optional<QString> message) { state_.setMessage(std::move(message)); }
  const std::optional<QString>& message() const { return state_.message(); }

  // The text assistive technologies read: the message on screen.
  QString shownText() const { return shownText_; }
  // The capsule's place in the overlay while it is fully in.
  QRect capsuleGeometry() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void messageChanged();
  void announce(const QString& message);
  void layOut();
  static bool reduceMotion();
  QFont textFont() const;
  int iconSize() const;
  QString lineText() const;
  // What the capsule and its shadow can cover on their way in and out.
  QRect travelArea() const;

  ConfirmationToastState state_;
  QString symbol_;
  QString shownText_;
  QVariantAnimation* animation_ = nullptr;
  double progress_ = 0;  // 0: out, 1: in
};

}  // namespace kadrill
