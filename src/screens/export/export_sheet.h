#pragma once
// The export tab of the font home screen: the findings, the notes, the name, format, options and
// system-wide sections and the preview strip over a bar with "Save …". The state and every rule
// live in ExportSheetModel; this widget lays it out and follows it.

#include <QFileDialog>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "runtime/scheduler.h"
#include "screens/export/export_sheet_model.h"
#include "ui/at_rest.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QTimer;
class QVBoxLayout;

namespace kadrill {

class ConfirmationToast;
class FormInlinePicker;
class FormSection;
class FormSegmentedPicker;
class FormSlider;
class PixelTextPreviewWidget;

// The save dialog of an export. Choosing the name of an existing folder for a folder export
// asks whether to replace it, as choosing an existing file does for a file export (the plain
// dialog would only open the folder). `confirmReplace` asks; by default a question box.
class ExportFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  ExportFileDialog(QWidget* parent, bool folder, const QString& startPath, std::function<bool(const QString& name)> confirmReplace = {});
  // The path chosen when the dialog was accepted.
  QString chosenPath() const;

 protected:
  void accept() override;

 private:
  bool folder_;
  std::function<bool(const QString&)> confirmReplace_;
  QString chosen_;
};

// Asks where to save with the file dialog, starting in the folder the last export went to.
class FileDialogSaveDialog : public ExportSaveDialog {
 public:
  explicit FileDialogSaveDialog(QWidget* parent) : parent_(parent) {}
  Answer choose(const Request& request) override;
  // Where the dialog opens for a suggested name: in the folder of the last export of this run
  // (the working folder before any).
  static QString startPath(const QString& suggestedName);
  static void rememberExport(const QString& path);
  // The first file dialog of a process loads Qt's image plugins and the icon theme and reads the
  // dialog's saved state, which took as long again as the dialog's own opening. Called as the
  // user heads for "Save …", it makes one dialog and drops it, once in a process, so that the
  // click opens the dialog without that wait.
  void prepare();
  // Whether a dialog was made ahead in this process.
  static bool prepared();
  // The dialog's list of places starts with the computer, whose icon is the first thing a process
  // asks the icon theme for: reading the theme's index and finding the icon in its folders was a
  // third of the first dialog's making, and reading its tool buttons' image files a sixth. Asked
  // for ahead, the icons are kept, and the dialog takes them as they are. The formats' file types
  // are looked up then too.
  static StepsAhead findIconsAhead();

 private:
  QPointer<QWidget> parent_;
};

class ExportSheet : public QWidget {
  Q_OBJECT

 public:
  // How long the pointer or the keyboard rests on "Save …" before its dialog is made ahead.
  static constexpr int restBeforePreparing = 60;  // ms
  // `activation` may be null (no registration is shown or kept); `dialog` null: the platform's
  // file dialog. `embedded` off is the sheet frame: title "Export", "Cancel" and a "Save …"
  // without Return, no bottom bar; `dismiss` closes it.
  ExportSheet(PixelFontDocument font, Scheduler& scheduler, FontActivation* activation, ExportSaveDialog* dialog = nullptr,
              bool embedded = true, std::function<void()> dismiss = {}, QWidget* parent = nullptr);
  ~ExportSheet() override;

  ExportSheetModel& model() { return *model_; }
  // The home screen hands in each new value of the font.
  void setFont(const PixelFontDocument& font);

  // ---- parts, for tests
  QPushButton* saveButton() const { return saveButton_; }
  FormInlinePicker* formatPicker() const { return formatPicker_; }
  QComboBox* lineHeightPicker() const { return lineHeight_; }
  QWidget* weightBlock() const { return weightBlock_; }
  FormSlider* weightSlider() const { return weightSlider_; }
  QCheckBox* variableToggle() const { return variable_; }
  QCheckBox* connectedToggle() const { return connected_; }
  QCheckBox* italicToggle() const { return italic_; }
  QCheckBox* testingToggle() const { return testing_; }
  QWidget* savedNote() const { return savedNote_; }
  QPushButton* unregisterButton() const { return unregister_; }
  QLineEdit* familyNameField() const { return familyName_; }
  FormSection* findingsSection() const { return findings_; }
  QWidget* colorNote() const { return colorNote_; }
  QWidget* bitmapNote() const { return bitmapNote_; }
  ConfirmationToast* toast() const { return toast_; }

 private:
  FormSection* makeNotes(QWidget* content);
  QWidget* makeColourNote(QWidget* content);
  QWidget* makeBitmapNote(QWidget* content);
  FormSection* makeNameSection(QWidget* content);
  FormSection* makeFormatSection(QWidget* content);
  QWidget* makeLineHeightRow(QWidget* content);
  QWidget* makeWeightBlock(QWidget* content);
  FormSection* makeOptionsSection(QWidget* content);
  QWidget* makeSystemWide(QWidget* content);
  QWidget* makeSavedNote(QWidget* content);
  QWidget* makeActivationStatus(QWidget* content);
  QWidget* makePreviewStrip(QWidget* content);
  void addSaveButton(QVBoxLayout* below, QHBoxLayout* titleBar);
  void buildFindings();
  void refresh();
  void showError();
  void enableSave(bool enabled);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<FileDialogSaveDialog> fileDialog_;
  std::unique_ptr<ExportSheetModel> model_;
  QPointer<FontActivation> activation_;
  std::function<void()> dismiss_;
  bool refreshing_ = false;
  std::optional<std::uint64_t> shownIssuesRevision_;  // the findings the list shows; none before the first

  QVBoxLayout* findingsHolder_ = nullptr;
  FormSection* findings_ = nullptr;
  QLabel* pixelExact_ = nullptr;
  FormSection* notes_ = nullptr;
  QWidget* colorNote_ = nullptr;
  FormSegmentedPicker* fallback_ = nullptr;
  QLabel* fallbackText_ = nullptr;
  QWidget* bitmapNote_ = nullptr;
  QLabel* bitmapPaths_ = nullptr;
  QLabel* bitmapShapes_ = nullptr;
  QLabel* bitmapCuts_ = nullptr;
  QLineEdit* familyName_ = nullptr;
  FormSection* formatSection_ = nullptr;
  FormInlinePicker* formatPicker_ = nullptr;
  QWidget* lineHeightRow_ = nullptr;
  QComboBox* lineHeight_ = nullptr;
  QWidget* weightBlock_ = nullptr;
  QLabel* weightValue_ = nullptr;
  FormSlider* weightSlider_ = nullptr;
  QLabel* weightNote_ = nullptr;
  FormSection* optionsSection_ = nullptr;
  QCheckBox* variable_ = nullptr;
  QCheckBox* connected_ = nullptr;
  QCheckBox* italic_ = nullptr;
  FormSection* activationSection_ = nullptr;
  QCheckBox* testing_ = nullptr;
  QWidget* savedNote_ = nullptr;
  QPushButton* unregister_ = nullptr;
  QLabel* registered_ = nullptr;
  QLabel* installHint_ = nullptr;
  QLabel* unregistered_ = nullptr;
  QLabel* activationError_ = nullptr;
  PixelTextPreviewWidget* preview_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QTimer* prepareTimer_ = nullptr;  // the file dialog's making ahead, while the pointer rests
  ConfirmationToast* toast_ = nullptr;
  QPointer<QMessageBox> alert_;
  bool lineHeightShown_ = false;
};

}  // namespace kadrill
