#pragma once
// The sheet that explains the MCP server: the helper program `kadrill` lies beside the
// application, and an assistant client starts it itself. It hands the user the command line and
// the JSON block (each with a copy button), lists the server's tools and shows the helper in the
// file manager.

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace kadrill {

class McpServerSheet : public QWidget {
  Q_OBJECT

 public:
  // `dismiss` closes the sheet; the helper path is the program's to describe.
  McpServerSheet(QString helperPath, std::function<void()> dismiss, QWidget* parent = nullptr);

  bool helperPresent() const { return helperPresent_; }
  QLabel* warning() const { return warning_; }
  QLabel* warningSymbol() const { return warningSymbol_; }
  QLabel* kicker() const { return kicker_; }
  QLabel* explanation() const { return explanation_; }
  QPushButton* showButton() const { return show_; }
  QLabel* toolsTitle() const { return toolsTitle_; }
  QLabel* toolNames() const { return toolNames_; }
  const QString& commandLine() const { return commandLine_; }
  const QString& jsonBlock() const { return jsonBlock_; }
  // The copy buttons of the command line and the JSON block.
  QToolButton* copyButton(int box) const { return copy_[box]; }
  // The snippet copied last; empty before any copy.
  const QString& copied() const { return copied_; }

 private:
  void copy(const QString& snippet);
  void refreshCopyButtons();
  void showInFileManager();

  QString helperPath_;
  bool helperPresent_ = false;
  QString commandLine_;
  QString jsonBlock_;
  QString copied_;
  QLabel* warning_ = nullptr;
  QLabel* warningSymbol_ = nullptr;
  QLabel* kicker_ = nullptr;
  QLabel* explanation_ = nullptr;
  QPushButton* show_ = nullptr;
  QLabel* toolsTitle_ = nullptr;
  QLabel* toolNames_ = nullptr;
  QToolButton* copy_[2] = {nullptr, nullptr};
};

}  // namespace kadrill
