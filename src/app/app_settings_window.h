#pragma once
// The Settings window: the sync switch with a footer that explains the state, the sync folder
// (which stands for the account here), the live status with its failure detail, and a note on
// the storage format. It reaches the library store and the user's settings only.

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kadrill {

class FontStore;
class FormSection;
class Settings;

class AppSettingsWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int fixedWidth = 460;

  AppSettingsWindow(FontStore& store, Settings& settings, QWidget* parent = nullptr);

  // Makes the folder the sync folder; an empty path chooses none.
  void chooseSyncFolder(const QString& folder);

  QCheckBox* syncSwitch() const { return switch_; }
  QLabel* footer() const;
  QLabel* folderLabel() const { return folder_; }
  QPushButton* chooseButton() const { return choose_; }
  QLabel* statusLabel() const { return status_; }
  QLabel* diagnosticLabel() const { return diagnostic_; }

 private:
  void refresh();

  FontStore& store_;
  Settings& settings_;
  FormSection* library_ = nullptr;
  QCheckBox* switch_ = nullptr;
  QLabel* folder_ = nullptr;
  QPushButton* choose_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* diagnostic_ = nullptr;
};

}  // namespace kadrill
