/*
 * Lays out one toggle row per character set and a total, and keeps them in step with the font
 * binding. A user's toggle writes through the model's setEnabled and then calls sync, which reads
 * the font again and sets every checkbox and the total from it. The syncing_ flag separates the
 * two directions: while sync is setting checkboxes, their signals must not be taken for the user's
 * and written back.
 */
#include "screens/character_sets/character_sets_sheet.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "screens/character_sets/character_sets_model.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace cs = character_sets;

namespace {

// The font is passed in rather than derived from a style, so the preview line can use its
// monospaced variant.
QLabel* shadedLabel(const QString& text, StudioForeground shade, QFont font, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(font);
  followShade(label, shade);
  return label;
}

// Title with the set's size, the description wrapping as far as it needs, then the first
// characters on one line; the toggle at the trailing end.
QWidget* setRow(const cs::SetRow& set, QCheckBox* toggle, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  // The texts share one widget that takes all the stretch, which pushes the toggle to the trailing
  // edge and leaves the description the remaining width to wrap in.
  auto* label = new QWidget(row);
  auto* lines = new QVBoxLayout(label);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(3);
  auto* titleLine = new QHBoxLayout;
  titleLine->setSpacing(6);
  auto* title = plainLabel(toQString(set.title), label);
  auto* count = shadedLabel(QString::number(set.count), StudioForeground::secondary, studioFont(TextStyle::caption), label);
  // The object names tell the row's labels apart for a lookup with findChild; the sheet keeps no
  // pointers to them.
  count->setObjectName(QStringLiteral("count"));
  titleLine->addWidget(title);
  titleLine->addWidget(count);
  titleLine->addStretch(1);
  lines->addLayout(titleLine);
  auto* description = shadedLabel(toQString(set.description), StudioForeground::secondary, studioFont(TextStyle::caption), label);
  description->setObjectName(QStringLiteral("description"));
  description->setWordWrap(true);
  lines->addWidget(description);
  QFont monospaced = studioFont(TextStyle::caption);
  monospaced.setStyleHint(QFont::Monospace);
  monospaced.setFamily(QStringLiteral("monospace"));
  auto* preview = shadedLabel(toQString(set.preview), StudioForeground::tertiary, monospaced, label);
  preview->setObjectName(QStringLiteral("preview"));
  lines->addWidget(preview);
  line->addWidget(label, 1);
  // The checkbox arrives without a parent; from here the row owns it and deletes it along with
  // itself.
  toggle->setParent(row);
  // The checkbox has no text of its own, as the title beside it is a separate label, so a screen
  // reader gets the title and description from here.
  toggle->setAccessibleName(toQString(set.title));
  toggle->setAccessibleDescription(toQString(set.description));
  line->addWidget(toggle, 0, Qt::AlignVCenter);
  return row;
}

}  // namespace

CharacterSetsSheet::CharacterSetsSheet(FontBinding font, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), dismiss_(std::move(dismiss)) {
  setFixedSize(sheetWidth, sheetHeight);
  const ScrollingForm parts = layOutScrollingForm(this, {.bar = {.title = QStringLiteral("Character sets"), .onConfirm = [this] {
                                                                   if (dismiss_) dismiss_();
                                                                 }}});
  title_ = parts.bar.title;
  done_ = parts.bar.confirm;
  QVBoxLayout* column = parts.column;
  QWidget* form = column->parentWidget();

  auto* sets = new FormSection(QStringLiteral("Additional sets"),
                               QStringLiteral("Switching a set off never deletes anything \u2014 glyphs you have already drawn move to the "
                                              "Custom section and stay there."),
                               form);
  // The font is read here for the rows' fixed texts. The enabled state in these rows is not used
  // yet; the sync at the end of the constructor applies it.
  for (const cs::SetRow& set : cs::rows(font_.get())) {
    auto* toggle = new QCheckBox;
    toggle->setObjectName(QString::fromUtf8(characterSetGroupName(set.group).data()));
    // Stored under the group's numeric value, the same index toggle() uses. The array has four
    // slots, and at() throws for a group beyond them.
    toggles_.at(static_cast<std::size_t>(set.group)) = toggle;
    sets->addRow(setRow(set, toggle, sets));
    connect(toggle, &QCheckBox::toggled, this, [this, group = set.group](bool on) {
      // setChecked emits toggled when it changes the state, so without this check showing a font
      // would also write to it.
      if (syncing_) return;
      cs::setEnabled(font_, group, on);
      // Shows what the binding holds after the write, so the box falls back if the change was not
      // taken, and the total follows the new set list.
      sync();
    });
  }
  column->addWidget(sets);

  auto* count = new FormSection(QString(),
                                QStringLiteral("Newly added characters start empty. For accented Latin letters, Automation can derive "
                                               "most of them from the base letters."),
                                form);
  total_ = plainLabel(count);
  total_->setObjectName(QStringLiteral("total"));
  count->addRow(QStringLiteral("Characters in this font"), total_);
  column->addWidget(count);
  column->addStretch(1);
  // Needs every toggle and the total label in place, because sync uses them without a null check.
  sync();
}

void CharacterSetsSheet::documentChanged() { sync(); }

void CharacterSetsSheet::sync() {
  // One reading serves both the rows and the total, so they describe the same state of the font.
  const PixelFontDocument font = font_.get();
  // The earlier value is restored instead of false, so a sync that runs inside another leaves the
  // outer one's guard up.
  const bool was = syncing_;
  syncing_ = true;
  // After a click the clicked box already has the new state, so setChecked changes nothing there
  // and emits no signal; only boxes that differ from the font move.
  for (const cs::SetRow& set : cs::rows(font)) toggle(set.group)->setChecked(set.enabled);
  total_->setText(QString::number(cs::totalCharacters(font)));
  syncing_ = was;
}

}  // namespace kadrill

#include "moc_character_sets_sheet.cpp"
