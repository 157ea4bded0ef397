#pragma once
// One row of the version history: the title line (the version title, semibold with a bookmark
// for a named version), the summary when a note took the title's place, the date, and the icon
// button "Back" that asks to jump back to the version. A click anywhere else on the row and a
// context menu request are handed to the list's owner.

#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

#include "library/font_version.h"

class QLabel;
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
  };

  VersionRow(const FontVersion& version, const QString& dateText, Actions actions, QWidget* parent = nullptr);

  const FontVersion& version() const { return version_; }
  ElidedLabel* titleLabel() const { return title_; }
  // Only for a named version.
  QLabel* bookmark() const { return bookmark_; }
  // Only when the version has a note.
  ElidedLabel* summaryLabel() const { return summary_; }
  ElidedLabel* dateLabel() const { return date_; }
  QToolButton* backButton() const { return back_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void recolour();

  FontVersion version_;
  Actions actions_;
  ElidedLabel* title_ = nullptr;
  QLabel* bookmark_ = nullptr;
  ElidedLabel* summary_ = nullptr;
  ElidedLabel* date_ = nullptr;
  QToolButton* back_ = nullptr;
  bool pressed_ = false;
  bool hovered_ = false;
};

}  // namespace kadrill
