#pragma once
// The spacing editor as the font inspector's spacing tab: the glyph between control characters
// and a line of test words, the font-wide cell spacing, the glyph strip, the choice of control
// character, the glyph's sidebearings and advance, and the count of its kerning pairs. Each
// change is one write of the whole document through the binding; the form redraws from it.

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "library/font_store_values.h"
#include "screens/kerning/background_making.h"
#include "screens/spacing/spacing_editor_model.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kadrill {

class ChipStrip;
class FormSection;
class FormSegmentedPicker;
class FormStepper;
class ProofCanvas;
class Settings;

class SpacingEditorView : public QWidget {
  Q_OBJECT

 public:
  // The settings keep the control character and test words and must outlive the view; without
  // `openKerning` the kerning row only counts. With `background` (which must outlive the view) a
  // large font's strip and count of kerning pairs are made in the background: the strip shows no
  // chips and the kerning row stays hidden until they are made.
  SpacingEditorView(FontBinding font, const SpacingPanelStart& start, Settings& settings, std::function<void()> openKerning,
                    Scheduler* background = nullptr, QWidget* parent = nullptr);
  ~SpacingEditorView() override;

  SpacingEditorModel& model() { return *model_; }
  void refresh();

  // ---- parts, for the tests
  QLineEdit* wordsField() const { return words_; }
  FormSegmentedPicker* controlPicker() const { return control_; }
  QLabel* trackingLabel() const { return tracking_; }
  QPushButton* tighterButton() const { return tighter_; }
  QPushButton* looserButton() const { return looser_; }
  ChipStrip* glyphStrip() const { return strip_; }
  FormSection* bearingsSection() const { return bearings_; }
  QLabel* advanceLabel() const { return advance_; }
  FormStepper* leftStepper() const { return left_; }
  FormStepper* rightStepper() const { return right_; }
  QPushButton* resetButton() const { return reset_; }
  FormSection* kerningSection() const { return kerning_; }
  QPushButton* kerningButton() const { return kerningButton_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeBetweenSection(QWidget* content);
  QWidget* makeWordsSection(QWidget* content);
  QWidget* makeCellSpacingSection(QWidget* content);
  QWidget* makeGlyphSection(QWidget* content);
  QWidget* makeControlSection(QWidget* content);
  QWidget* makeBearingsSection(QWidget* content);
  QWidget* makeBearingRows();
  QWidget* makeKerningSection(QWidget* content);
  // The strip's characters are made: the glyph a show put off moves onto a drawn character.
  void drawnMade();
  // The number of the glyph's kerning pairs; nothing while they are being counted.
  std::optional<std::int64_t> glyphPairs(const PixelFontDocument& font);

  std::unique_ptr<SpacingEditorModel> model_;
  std::function<void()> openKerning_;
  ProofCanvas* between_ = nullptr;
  ProofCanvas* wordsProof_ = nullptr;
  QLineEdit* words_ = nullptr;
  FormSection* cellSpacing_ = nullptr;
  QLabel* trackingTitle_ = nullptr;
  QLabel* tracking_ = nullptr;
  QPushButton* tighter_ = nullptr;
  QPushButton* looser_ = nullptr;
  QLabel* cellFooterNote_ = nullptr;
  ChipStrip* strip_ = nullptr;
  FormSegmentedPicker* control_ = nullptr;
  FormSection* bearings_ = nullptr;
  QWidget* bar_ = nullptr;
  QLabel* advance_ = nullptr;
  FormStepper* left_ = nullptr;
  FormStepper* right_ = nullptr;
  QPushButton* reset_ = nullptr;
  QLabel* monospaceNote_ = nullptr;
  QWidget* bearingRows_ = nullptr;
  QLabel* bearingsNote_ = nullptr;
  FormSection* kerning_ = nullptr;
  QPushButton* kerningButton_ = nullptr;
  QLabel* kerningCount_ = nullptr;
  bool syncing_ = false;
  // The font whose bearings the chips' captions show.
  std::optional<PixelFontDocument> captionsFont_;
  bool quarterSpacing_ = false;  // the font's usesQuarterSpacing
  // The strip's characters and the counts of the kerning pairs, made in the background for a
  // large font; a show waits for the characters where its glyph is not drawn.
  BackgroundMaking drawnMaking_;
  BackgroundMaking countMaking_;
  bool adoptWhenDrawn_ = false;
};

}  // namespace kadrill
