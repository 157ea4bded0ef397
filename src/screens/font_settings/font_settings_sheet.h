#pragma once
// The font-wide settings form. As a sheet (embedded false) it is 460 × 520 with the title "Font
// settings", a "Done" button and a pinned preview of the font; embedded in the font home
// screen's settings tab it is the form alone. It keeps no copy of the font: every control shows
// the binding's current value and writes at once; setting a control from the document never
// writes back.

#include <QWidget>
#include <functional>
#include <map>

#include "library/font_store.h"
#include "screens/font_settings/font_settings_rules.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;

namespace kadrill {

class BlockEditorView;
class FormSection;
class FormSegmentedPicker;
class FormSlider;
class FormStepper;
class GridShapeSummaryView;
class PixelTextPreviewWidget;

class FontSettingsSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 460;
  static constexpr int sheetHeight = 520;

  // `dismiss` closes the sheet ("Done"); unused when embedded.
  FontSettingsSheet(FontStore::Binding font, bool embedded, std::function<void()> dismiss = {}, QWidget* parent = nullptr);

  // Shows the binding's current value (the home screen calls it with every change of the font).
  void documentChanged();

  bool isEmbedded() const { return embedded_; }
  // The look-ups make the sections further down that are not made yet.
  FormSection* section(font_settings::Section section) const;
  // The sections shown now, in order.
  std::vector<font_settings::Section> shownSections() const;
  QWidget* control(const QString& name) const;
  QWidget* previewPanel() const { return previewPanel_; }
  QPushButton* doneButton() const { return done_; }
  QLabel* titleLabel() const { return title_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  using Edit = std::function<void(PixelFontDocument&)>;
  // A field binding: the current document with the one field changed, written at once.
  void writeField(const Edit& edit);
  // After an operation wrote through the binding.
  void wrote();
  void sync();
  void buildSections(QWidget* form);
  // Makes the sections below the first screenful, once.
  void buildLaterSections();
  void addControl(const QString& name, QWidget* widget);
  QWidget* valueLine(const QString& title, QLabel** value);

  FontStore::Binding font_;
  bool embedded_;
  std::function<void()> dismiss_;
  bool syncing_ = false;
  PixelFontDocument current_;

  std::map<font_settings::Section, FormSection*> sections_;
  std::map<QString, QWidget*> controls_;
  std::vector<std::function<void(const PixelFontDocument&)>> syncers_;
  QWidget* previewPanel_ = nullptr;
  PixelTextPreviewWidget* preview_ = nullptr;
  QPushButton* done_ = nullptr;
  QLabel* title_ = nullptr;
  class LaterSections;
  LaterSections* later_ = nullptr;
  std::function<void()> laterSections_;
};

}  // namespace kadrill
