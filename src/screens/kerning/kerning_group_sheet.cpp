/*
 * Edits one kerning group through a font binding: the controls report to the sheet, the sheet
 * changes a copy of the document, and the copy is set back into the binding. Side and member
 * changes pass through changeGroup, which stores the copy only when no pair is stranded; renames
 * and deletion go straight through edit. Both changeGroup and commitName end in refresh, which
 * looks the group up by id and refills the controls from what is stored. The flag syncing_ keeps
 * the name field and the side picker from writing back while the sheet fills them or after it is
 * finished with.
 */
#include "screens/kerning/kerning_group_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "fontfile/font_issue.h"
#include "platform/unicode.h"
#include "screens/kerning/editor_widgets.h"
#include "screens/kerning/kerning_editor_model.h"
#include "ui/announcement.h"
#include "ui/elided_label.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

// Why a change was not made: the pairs it would leave doing nothing, and what would become of the
// groups they use.
QString strandingNote(const PixelFontDocument& changed, const std::vector<KerningClassPair>& stranded) {
  std::vector<std::string> pairs;
  std::vector<std::string> reasons;
  const auto reason = [&reasons](const std::string& text) {
    // Each reason is kept once, in the order found, so two pairs that use the same emptied group
    // give one explanation.
    if (std::find(reasons.begin(), reasons.end(), text) == reasons.end()) reasons.push_back(text);
  };
  for (const KerningClassPair& pair : stranded) {
    pairs.push_back("\u201C" + pair.left + " " + pair.right + "\u201D");
    // False stands for the pair's left position and true for its right one.
    for (const bool rightPosition : {false, true}) {
      const std::string& side = rightPosition ? pair.right : pair.left;
      for (const KerningGroup& group : changed.kerningGroups) {
        // A side that matches no group's reference, such as a plain character, adds no reason.
        if (!Unicode::canonicallyEqual(group.reference(), side)) continue;
        // Emptiness is tested first, so a group that is both empty and kept for the other side is
        // explained by its missing members alone.
        if (group.members.empty()) {
          reason(group.reference() + " would have no members");
        } else if (!kerningSideServes(group.side, rightPosition)) {
          reason(group.reference() + " would not be kept for the " + (rightPosition ? "right" : "left") + " side");
        }
        break;
      }
    }
  }
  constexpr std::size_t shownPairs = 4;
  std::string because;
  // Joins the reasons as a sentence would: two become "a and b", three become "a, b and c".
  for (std::size_t i = 0; i < reasons.size(); ++i) because += (i == 0 ? "" : i + 1 == reasons.size() ? " and " : ", ") + reasons[i];
  return userText("Not changed: " + FontIssue::shortList(pairs, shownPairs) + (pairs.size() == 1 ? " uses" : " use") + " a group, and " +
                  because + ", so " + (pairs.size() == 1 ? "it" : "they") + " would do nothing. Remove " +
                  (pairs.size() == 1 ? "that pair" : "those pairs") + " first.");
}

}  // namespace

KerningGroupSheet::KerningGroupSheet(FontBinding font, Uuid groupID, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), groupID_(groupID), dismiss_(std::move(dismiss)) {
  setFixedSize(sheetWidth, sheetHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 12, 16, 12);
  auto* bar = new QHBoxLayout;
  // The group's name, from outside: cut with "…" rather than widening the sheet.
  title_ = new ElidedLabel({}, this);
  title_->setFont(studioFont(TextStyle::headline));
  done_ = new QPushButton(QStringLiteral("Done"), this);
  done_->setDefault(true);
  bar->addWidget(title_, 1);
  bar->addWidget(done_);
  column->addLayout(bar);
  connect(done_, &QPushButton::clicked, this, &KerningGroupSheet::done);

  // Everything that depends on the group sits in this one widget, so refresh can hide it at once
  // while the title and "Done" stay.
  form_ = new QWidget(this);
  auto* formColumn = new QVBoxLayout(form_);
  formColumn->setContentsMargins(0, 0, 0, 0);
  formColumn->setSpacing(12);
  auto* nameSection = new FormSection(QStringLiteral("Name"), QString(), form_);
  name_ = new QLineEdit(nameSection);
  name_->setAccessibleName(QStringLiteral("Name"));
  QFont mono = studioFont(TextStyle::body);
  mono.setFamily(QStringLiteral("monospace"));
  // The hint lets Qt choose another fixed-width font where no family is called "monospace".
  mono.setStyleHint(QFont::Monospace);
  name_->setFont(mono);
  nameSection->addRow(name_);
  formColumn->addWidget(nameSection);
  connect(name_, &QLineEdit::editingFinished, this, &KerningGroupSheet::commitName);

  auto* sideSection = new FormSection(
      QString(), QStringLiteral("Which flank the group describes. \u201CO\u201D is round on both sides; \u201CA\u201D is not."), form_);
  // The titles must stay in the order of allKerningSides: the picker's index is used directly as
  // an index into that array.
  side_ = new FormSegmentedPicker({QStringLiteral("Left side"), QStringLiteral("Right side"), QStringLiteral("Both sides")}, sideSection);
  side_->setAccessibleName(QStringLiteral("Applies"));
  sideSection->addRow(QStringLiteral("Applies"), side_);
  formColumn->addWidget(sideSection);
  connect(side_, &FormSegmentedPicker::currentIndexChanged, this, [this](int index) {
    // An index that refresh sets is not the user's choice and must not be stored again. The range
    // test guards the array lookup below, also against -1 for no selection.
    if (syncing_ || index < 0 || index >= static_cast<int>(allKerningSides.size())) return;
    const KerningSide side = allKerningSides[static_cast<std::size_t>(index)];
    changeGroup([&](PixelFontDocument& font) { font.setKerningGroupSide(side, groupID_); });
  });

  auto* membersSection = new FormSection(QStringLiteral("Members"), QString(), form_);
  count_ = plainLabel(membersSection->headerLabel());
  followShade(count_, StudioForeground::secondary);
  auto* headerRow = new QHBoxLayout(membersSection->headerLabel());
  headerRow->setContentsMargins(0, 0, 0, 0);
  headerRow->addStretch(1);
  headerRow->addWidget(count_);
  members_ = new ChipStrip(180, false, membersSection);
  members_->makeGrid();
  members_->setAccessibleName(QStringLiteral("Members"));
  membersSection->addRow(members_);
  // The section's footer starts out empty and is filled by changeGroup.
  note_ = membersSection->footerLabel();
  // The note quotes group names and characters from the font, which a QLabel left to itself could
  // read as rich text.
  showAsPlainText(note_);
  note_->setWordWrap(true);
  formColumn->addWidget(membersSection, 1);
  connect(members_, &ChipStrip::chipPressed, this, [this](const QString& character) { toggleMember(character.toStdString()); });

  delete_ = new QPushButton(QStringLiteral("Delete group"), form_);
  delete_->setFlat(true);
  if (const auto icon = symbolIcon("trash", QColor(Qt::red))) delete_->setIcon(*icon);
  QPalette red = delete_->palette();
  red.setColor(QPalette::ButtonText, QColor(Qt::red));
  delete_->setPalette(red);
  formColumn->addWidget(delete_);
  // Deletion uses edit rather than changeGroup, so it is stored without the stranding test and
  // leaves no note.
  connect(delete_, &QPushButton::clicked, this, [this] {
    syncing_ = true;  // the field's text no longer names anything
    edit([&](PixelFontDocument& font) { font.removeKerningGroup(groupID_); });
    if (dismiss_) dismiss_();
  });
  column->addWidget(form_, 1);
  // Comes last because refresh uses the title, the form and the controls made above.
  refresh();
}

// Returns a copy, so the result stays usable after font_.set, but it shows the group as it was and
// has to be fetched again to see a change.
std::optional<KerningGroup> KerningGroupSheet::group() const {
  for (const KerningGroup& group : font_.get().kerningGroups)
    if (group.id == groupID_) return group;
  return std::nullopt;
}

// Reached when editing ends, from done and from hideEvent, often more than once for one edit. A
// later run finds the field equal to the stored name and stores nothing.
void KerningGroupSheet::commitName() {
  if (syncing_) return;
  const auto current = group();
  if (!current) return;
  const std::string text = name_->text().toStdString();
  if (text != current->name) edit([&](PixelFontDocument& font) { font.renameKerningGroup(groupID_, text); });
  // Reads the group again, as current predates the rename. The field is set here because refresh
  // skips it while it has the focus, as it still does after Return.
  if (const auto stored = group()) name_->setText(toQString(stored->name));
  refresh();
}

void KerningGroupSheet::done() {
  commitName();
  // Set only after commitName, which would return at once under the flag and whose refresh would
  // clear it. The hide that follows dismissal then commits nothing.
  syncing_ = true;
  if (dismiss_) dismiss_();
}

void KerningGroupSheet::hideEvent(QHideEvent* event) {
  // Catches a sheet closed without "Done", whose name field may still hold an uncommitted text.
  commitName();
  QWidget::hideEvent(event);
}

void KerningGroupSheet::toggleMember(const std::string& character) {
  const auto current = group();
  if (!current) return;
  std::string members;
  bool member = false;
  // Compares by canonical equivalence, so a member spelled with a combining mark matches its
  // precomposed form.
  for (const std::string& m : current->memberList()) member = member || Unicode::canonicallyEqual(m, character);
  if (member) {
    // Rebuilds the text without the character: pressing B in "ABC" leaves "AC", while pressing D
    // would give "ABCD". Removing the last member gives an empty text, which changeGroup refuses
    // if that strands a pair.
    for (const std::string& m : current->memberList())
      if (!Unicode::canonicallyEqual(m, character)) members += m;
  } else {
    members = current->members + character;
  }
  changeGroup([&](PixelFontDocument& font) { font.setKerningGroupMembers(members, groupID_); });
}

void KerningGroupSheet::changeGroup(const std::function<void(PixelFontDocument&)>& change) {
  // The untouched state is kept as the baseline, and the change is tried on a second copy, so a
  // refused change never reaches the binding.
  const PixelFontDocument before = font_.get();
  PixelFontDocument font = before;
  change(font);
  const PixelFontDocument::KerningGroupsChange effect = font.kerningGroupsChangeSince(before, groupID_);
  QString note;
  if (!effect.stranded.empty()) {
    note = strandingNote(font, effect.stranded);
  } else {
    font_.set(font);
    QStringList moved;
    for (const PixelFontDocument::KerningGroupsChange::Taken& taken : effect.taken)
      moved << userText("Took " + taken.members + " from " + taken.group + ".");
    note = moved.join(QLatin1Char(' '));
  }
  note_->setText(note);
  // A change with nothing to report gives an empty note, which also clears and hides the one from
  // the change before.
  note_->setVisible(!note.isEmpty());
  announce(this, note);
  // Needed after a refusal too: the picker already shows the side the user chose and has to return
  // to the stored one.
  refresh();
}

void KerningGroupSheet::refresh() {
  const auto current = group();
  form_->setVisible(current.has_value());
  title_->setText(current ? userText(current->reference()) : QStringLiteral("Group"));
  setWindowTitle(current ? userLine(current->reference()) : QStringLiteral("Group"));
  // Without a group this returns before syncing_ is touched, so the flag set by deletion stays
  // set.
  if (!current) return;
  syncing_ = true;
  if (!name_->hasFocus()) name_->setText(toQString(current->name));
  // The inverse of the lookup in the picker's handler: the side's position in allKerningSides is
  // its index.
  side_->setCurrentIndex(
      static_cast<int>(std::find(allKerningSides.begin(), allKerningSides.end(), current->side) - allKerningSides.begin()));
  count_->setText(QString::number(current->memberList().size()));
  const auto members = current->memberList();
  std::vector<ChipStrip::Chip> chips;
  // Chips come from the font's drawnCharacters, not from the group, so a member absent from that
  // list is counted above but has no chip.
  for (const std::string& character : KerningEditorModel::drawnCharacters(font_.get())) {
    const bool member = std::find(members.begin(), members.end(), character) != members.end();
    chips.push_back({character, {}, {}, member});
  }
  members_->setChips(chips, {});
  syncing_ = false;
}

}  // namespace kadrill

#include "moc_kerning_group_sheet.cpp"
