#pragma once
// What a synchronisation pass did that the user did not see coming (a state changed here was
// replaced, a font deleted here came back, a font another device deleted stayed), told once per
// pass in a capsule at the top of the library window, with a button that opens the versions of
// the font concerned. It stays a while, longer than a confirmation, and goes with its close
// button or the next notice.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "runtime/scheduler.h"

class QLabel;
class QPushButton;

namespace kadrill {

// The sentence for one pass's notices, one clause per kind, naming the fonts.
std::string syncNoticeMessage(const std::vector<SyncNotice>& notices);
// The font whose versions the notice offers: the first replaced one (its lost state is there),
// else the first named.
std::optional<Uuid> syncNoticeFont(const std::vector<SyncNotice>& notices);

class SyncNoticeToast : public QWidget {
  Q_OBJECT

 public:
  static constexpr double displaySeconds = 12;

  // Laid over `content`, at its top; `showVersions` opens the versions of the font given.
  SyncNoticeToast(QWidget* content, Scheduler& scheduler, std::function<void(const Uuid&)> showVersions);
  ~SyncNoticeToast() override;

  void post(const std::vector<SyncNotice>& notices);
  QString message() const;
  QPushButton* versionsButton() const { return versionsButton_; }
  QPushButton* closeButton() const { return closeButton_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void dismiss();
  void layOut();

  Scheduler& scheduler_;
  std::function<void(const Uuid&)> showVersions_;
  QLabel* label_ = nullptr;
  QPushButton* versionsButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  std::optional<Uuid> font_;
  Scheduler::TimerId wait_ = 0;
};

}  // namespace kadrill
