#pragma once
// The font-wide settings form. As a sheet (embedded false) it is 460 × 520 with the title "Font
// settings", a "Done" button and a pinned preview of the font; embedded in the font home
// screen's settings tab it is the form alone. It keeps no copy of the font: every control shows
// the binding's current value and writes at once; setting a control from the document never
// writes back.

#include <QWidget>
#include <functional>
#include <map>

#include "library/font_store_values.h"
#include "screens/font_settings/font_settings_rules.h"
#include "ui/form_binding.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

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
  FontSettingsSheet(FontBinding font, bool embedded, std::function<void()> dismiss = {}, QWidget* parent = nullptr);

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
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  using Binding = FormBinding<PixelFontDocument>;
  // A slider under a line with its title and its value.
  struct SliderRow {
    QString title;
    QString name;
    QString valueName;  // the value's name among the controls; none: not one of them
    double minimum, maximum, step;
    double PixelFontDocument::*field;
  };

  // Shows the binding's current value in every control.
  void sync();
  // Runs an operation of the user's that writes through the binding itself, then shows what came of it.
  void operate(const std::function<void()>& operation);
  QWidget* makePreviewPanel(QWidget* owner);
  void buildSections();
  // Makes the sections below the first screenful, once.
  void buildLaterSections();
  void placeControlsInTabOrder();
  FormSection* addSection(font_settings::Section which);
  // A footer that follows the document.
  void followFooter(FormSection* section, font_settings::Section which);
  // Gives the widget its name among the controls.
  template <class Widget>
  Widget* named(const QString& name, Widget* widget);
  template <class View>
  View* addView(FormSection* section, View* view);
  QWidget* valueLine(const QString& title, QLabel** value);
  QWidget* sliderBlock(const SliderRow& row, QLabel** value);

  void buildName();
  void buildGrid();
  void buildGridShape();
  void buildMetrics();
  void buildPixelShape();
  QWidget* makeCustomBlockRow();
  QWidget* makeGlyphCornersRow();
  void buildPaths();
  void buildColour();
  void buildTilt();
  void buildGaps();
  void buildCoverage();
  QWidget* makeBalanceBlock();
  void buildWidthSlant();
  void buildCredits();

  FontBinding font_;
  bool embedded_;
  std::function<void()> dismiss_;
  Binding binding_;

  QVBoxLayout* column_ = nullptr;
  std::map<font_settings::Section, FormSection*> sections_;
  std::map<QString, QWidget*> controls_;
  QWidget* previewPanel_ = nullptr;
  PixelTextPreviewWidget* preview_ = nullptr;
  QPushButton* done_ = nullptr;
  QLabel* title_ = nullptr;
  class LaterSections;
  // Holds the place of the later sections until they are made.
  LaterSections* later_ = nullptr;
  bool makingLater_ = false;
};

}  // namespace kadrill
