#pragma once
// What stands in for content that is not there: a large symbol, a title and an optional
// description, centred in the room given, in the secondary shade.

#include <QString>
#include <QWidget>

class QLabel;

namespace kadrill {

class UnavailableNotice : public QWidget {
  Q_OBJECT

 public:
  UnavailableNotice(const QString& title, const QString& symbol, const QString& description = {}, QWidget* parent = nullptr);
  QString title() const;
  QString description() const;
  QString symbol() const { return symbol_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void recolour();

  QString symbol_;
  QLabel* icon_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* description_ = nullptr;
};

}  // namespace kadrill
