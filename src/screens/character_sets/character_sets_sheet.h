#pragma once
// The sheet that switches a font's additional character sets on and off: 460 × 520, titled
// "Character sets", with a "Done" button. One toggle row per set (title with its size, a
// description, the first characters) and the number of characters the font lists. It keeps no
// copy of the font: every row and the count are read from the binding, and each switch writes
// at once. It has no embedded form.

#include <QWidget>
#include <array>
#include <functional>

#include "library/font_store_values.h"
#include "model/character_set_group.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace kadrill {

class CharacterSetsSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 460;
  static constexpr int sheetHeight = 520;

  // `dismiss` closes the sheet ("Done").
  CharacterSetsSheet(FontBinding font, std::function<void()> dismiss = {}, QWidget* parent = nullptr);

  // Shows the binding's current value.
  void documentChanged();

  QCheckBox* toggle(CharacterSetGroup group) const { return toggles_.at(static_cast<std::size_t>(group)); }
  QLabel* totalLabel() const { return total_; }
  QPushButton* doneButton() const { return done_; }
  QLabel* titleLabel() const { return title_; }

 private:
  void sync();

  FontBinding font_;
  std::function<void()> dismiss_;
  bool syncing_ = false;
  std::array<QCheckBox*, 4> toggles_{};
  QLabel* total_ = nullptr;
  QPushButton* done_ = nullptr;
  QLabel* title_ = nullptr;
};

}  // namespace kadrill
