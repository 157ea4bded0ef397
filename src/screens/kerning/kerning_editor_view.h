#pragma once
// The kerning editor as the font inspector's kerning tab: the pair preview, the value of the
// pair with its step buttons and slider, one character strip per side with the choice between
// the character and its group, the font's groups and the defined pairs. Each change is one
// write of the whole document through the binding; the form redraws from the document.

#include <QWidget>
#include <memory>
#include <optional>

#include "library/font_store_values.h"
#include "screens/kerning/background_making.h"
#include "screens/kerning/kerning_editor_model.h"

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;
class QPushButton;

namespace kadrill {

class ChipStrip;
class FormSection;
class KerningPairList;
class ProofCanvas;
class SheetHost;

class KerningEditorView : public QWidget {
  Q_OBJECT

 public:
  // With `sheets` (which must outlive the view) a group opens in its group sheet there. With
  // `background` (which must outlive the view) a large font's strips are filled in the
  // background: they show no chips until their characters are made.
  explicit KerningEditorView(FontBinding font, SheetHost* sheets = nullptr, Scheduler* background = nullptr, QWidget* parent = nullptr);
  ~KerningEditorView() override;

  KerningEditorModel& model() { return *model_; }
  // Redraws from the binding's document.
  void refresh();

  // ---- parts, for the tests
  QLabel* adjustmentHeader() const { return adjustmentHeader_; }
  QLabel* valueLabel() const { return value_; }
  QLabel* groupNote() const { return groupNote_; }
  QToolButton* minusButton() const { return minus_; }
  QToolButton* plusButton() const { return plus_; }
  QSlider* slider() const { return slider_; }
  ChipStrip* strip(bool rightSide) const { return rightSide ? rightStrip_ : leftStrip_; }
  QPushButton* newGroupButton() const { return newGroup_; }
  QLabel* definedPairsCount() const { return pairsCount_; }
  QWidget* groupsList() const { return groups_; }
  // What holds the rows of the defined pairs (the view of the list, which scrolls on its own).
  QWidget* pairsList() const;

 signals:
  // A group row or "New group" asks for the group's sheet (the group's id as text).
  void groupOpened(const QString& id);

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The step buttons' and "New group"'s symbols, in the accent of the current appearance.
  void colourSymbols();
  QWidget* buildSide(bool rightSide, QVBoxLayout* column);
  void rebuildAdjust(bool rightSide);
  void rebuildGroups();
  void orderTabStops();
  void rebuildPairs();
  // The strips' characters are made: the sides a show put off are put on drawn characters.
  void drawnMade();

  void openGroupSheet(const QString& id);

  FontBinding font_;
  SheetHost* sheets_ = nullptr;
  std::unique_ptr<KerningEditorModel> model_;
  ProofCanvas* preview_ = nullptr;
  QLabel* adjustmentHeader_ = nullptr;
  QLabel* value_ = nullptr;
  QLabel* groupNote_ = nullptr;
  QToolButton* minus_ = nullptr;
  QToolButton* plus_ = nullptr;
  QSlider* slider_ = nullptr;
  ChipStrip* leftStrip_ = nullptr;
  ChipStrip* rightStrip_ = nullptr;
  QWidget* leftAdjustHolder_ = nullptr;
  QWidget* rightAdjustHolder_ = nullptr;
  QWidget* groupsHolder_ = nullptr;
  QWidget* groups_ = nullptr;
  QPushButton* newGroup_ = nullptr;
  KerningPairList* pairs_ = nullptr;
  // The font as the form last showed it: what a refresh compares against.
  std::optional<PixelFontDocument> shown_;
  QLabel* pairsCount_ = nullptr;
  bool syncing_ = false;
  // The strips' characters, made in the background for a large font; a show waits for them to put
  // the sides on drawn characters.
  BackgroundMaking drawnMaking_;
  bool adoptWhenDrawn_ = false;
};

}  // namespace kadrill
