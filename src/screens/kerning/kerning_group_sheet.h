#pragma once
// The sheet that edits one kerning group: its name, the flank it describes, its members (a lazy
// grid of chips) and "Delete group". The group is found again by id at every redraw; each change
// is stored at once. The name field keeps what the user types while it is edited; the rename
// runs once when editing ends (Return, focus leaving the field, or the sheet closing), after
// which the field shows the stored name. A side or members that would leave a kerning pair doing
// nothing (a group it uses emptied, or kept for the other side) are not taken, and the sheet says
// why under the members.

#include <QWidget>
#include <functional>
#include <optional>

#include "library/font_store_values.h"
#include "model/kerning_group.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace kadrill {

class ChipStrip;
class FormSegmentedPicker;

class KerningGroupSheet : public QWidget {
  Q_OBJECT

 public:
  static constexpr int sheetWidth = 460;
  static constexpr int sheetHeight = 560;

  KerningGroupSheet(FontBinding font, Uuid groupID, std::function<void()> dismiss, QWidget* parent = nullptr);

  void setDismiss(std::function<void()> dismiss) { dismiss_ = std::move(dismiss); }
  std::optional<KerningGroup> group() const;
  // Renames the group to the field's text when it differs from the stored name.
  void commitName();
  // "Done": commits the name and closes.
  void done();
  void refresh();

  QLabel* titleLabel() const { return title_; }
  QLineEdit* nameField() const { return name_; }
  FormSegmentedPicker* sidePicker() const { return side_; }
  ChipStrip* memberGrid() const { return members_; }
  QLabel* memberCount() const { return count_; }
  // Under the members: what the last change took from other groups, or why it was not made.
  QLabel* memberNote() const { return note_; }
  QPushButton* doneButton() const { return done_; }
  QPushButton* deleteButton() const { return delete_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  void toggleMember(const std::string& character);
  // Stores a change of the group's side or members unless it would leave a pair doing nothing,
  // and says under the members what it took from other groups, or why it was not made.
  void changeGroup(const std::function<void(PixelFontDocument&)>& change);
  template <class Change>
  void edit(Change change) {
    PixelFontDocument font = font_.get();
    change(font);
    font_.set(font);
  }

  FontBinding font_;
  Uuid groupID_;
  std::function<void()> dismiss_;
  QLabel* title_ = nullptr;
  QWidget* form_ = nullptr;
  QLineEdit* name_ = nullptr;
  FormSegmentedPicker* side_ = nullptr;
  QLabel* count_ = nullptr;
  QLabel* note_ = nullptr;
  ChipStrip* members_ = nullptr;
  QPushButton* done_ = nullptr;
  QPushButton* delete_ = nullptr;
  bool syncing_ = false;
};

}  // namespace kadrill
