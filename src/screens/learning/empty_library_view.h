#pragma once
// The screen of a library without fonts: two lines on the application and three ways in (a new
// font, an example, the first guide), each handed back to the library window.

#include <QPushButton>
#include <QWidget>
#include <functional>
#include <string>

#include "ui/primary_action_button.h"

namespace kadrill {

class EmptyLibraryView : public QWidget {
  Q_OBJECT

 public:
  EmptyLibraryView(std::function<void()> createFont, std::function<void()> chooseExample, std::function<void(const std::string&)> openGuide,
                   QWidget* parent = nullptr);
  PrimaryActionButton* createButton() const { return create_; }
  QPushButton* exampleButton() const { return example_; }
  QPushButton* guideButton() const { return guide_; }

 private:
  PrimaryActionButton* create_ = nullptr;
  QPushButton* example_ = nullptr;
  QPushButton* guide_ = nullptr;
};

}  // namespace kadrill
