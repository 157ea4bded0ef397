#pragma once
// Glyph work on a whole font: derive umlauts and accented letters, apply one glyph action to
// every upright glyph, and undo the last of these. As a sheet (embedded false) it is 460 × 560
// with the title "Automation" and a "Done" button; embedded in the font home screen's automation
// tab it is the form alone. The backup, the report and the overwrite switch live as long as
// this widget; the font itself is read from the binding at every refresh.

#include <QWidget>
#include <functional>
#include <map>

#include "library/font_store_values.h"
#include "screens/automation/automation_controller.h"
#include "ui/edit_menu.h"

class QAction;
class QCheckBox;
class QLabel;
class QPushButton;

namespace kadrill {

class FormSection;
class PixelTextPreviewWidget;

// The Edit menu's Undo is "Undo last action", enabled as it is.
class AutomationSheet : public QWidget, public EditCommandSource {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 460;
  static constexpr int sheetHeight = 560;

  // `dismiss` closes the sheet ("Done"); unused when embedded.
  AutomationSheet(FontBinding font, bool embedded, std::function<void()> dismiss = {}, QWidget* parent = nullptr);

  // Shows the binding's current value (the home screen calls it with every change of the font).
  void documentChanged();

  const AutomationController& controller() const { return controller_; }
  bool isEmbedded() const { return embedded_; }
  QCheckBox* overwriteToggle() const { return overwrite_; }
  QPushButton* deriveUmlautsButton() const { return deriveUmlauts_; }
  QPushButton* deriveAccentsButton() const { return deriveAccents_; }
  QPushButton* actionButton(GlyphAction action) const;
  // The undo section: shown only while there is something to undo, with the report as footer.
  FormSection* undoSection() const { return undoSection_; }
  QPushButton* undoButton() const { return undo_; }
  QLabel* reportLabel() const;
  PixelTextPreviewWidget* preview() const { return preview_; }
  QPushButton* doneButton() const { return done_; }
  QLabel* titleLabel() const { return title_; }
  QAction* editAction(EditCommand command) const override;

 private:
  void refresh();
  // After an action of its own: shows its report and says it.
  void acted();
  void undoLastAction();

  FontBinding font_;
  bool embedded_;
  std::function<void()> dismiss_;
  AutomationController controller_;

  QCheckBox* overwrite_ = nullptr;
  QPushButton* deriveUmlauts_ = nullptr;
  QPushButton* deriveAccents_ = nullptr;
  std::map<GlyphAction, QPushButton*> actions_;
  FormSection* undoSection_ = nullptr;
  QPushButton* undo_ = nullptr;
  QAction* undoAction_ = nullptr;
  PixelTextPreviewWidget* preview_ = nullptr;
  QPushButton* done_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace kadrill
