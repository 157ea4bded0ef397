/*
 * Builds the automation form and connects its buttons to the controller, which does the work on
 * the font. A click runs one controller action and then acted, which refreshes the form and
 * announces the report. Undo takes the same kind of path from its button or the Edit menu's
 * action, both ending in undoLastAction. refresh derives the undo section, the report and the
 * preview from the controller and the binding, so it must run after each change to either.
 */
#include "screens/automation/automation_sheet.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "render_widgets/text_view_widgets.h"
#include "ui/announcement.h"
#include "ui/form_kit.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

// A symbol for which symbolIcon returns nothing leaves a button with its title alone.
QPushButton* symbolButton(std::string_view symbol, const QString& title, const QColor& color, QWidget* parent) {
  auto* button = new QPushButton(symbolIcon(symbol, color).value_or(QIcon()), title, parent);
  button->setAccessibleName(title);
  return button;
}

PixelTextPreview resultPreview(const PixelFontDocument& font) {
  return PixelTextPreview{.font = font,
                          .text = AutomationController::previewText(font),
                          .weight = 400,
                          .color = RenderColor{1, 1, 1, 1},
                          .alignment = HorizontalAlignment::leading};
}

}  // namespace

// The binding is copied into font_ before it is moved into controller_. Members are initialised in
// the order of their declaration, so font_ must stay declared ahead of controller_, or the copy
// would be taken from a moved-from binding.
AutomationSheet::AutomationSheet(FontBinding font, bool embedded, std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), font_(font), embedded_(embedded), dismiss_(std::move(dismiss)), controller_(std::move(font)) {
  if (!embedded_) setFixedSize(sheetWidth, sheetHeight);
  const ScrollingForm parts = layOutScrollingForm(this, {.bar = {.title = embedded_ ? QString() : QStringLiteral("Automation"),
                                                                 .onConfirm =
                                                                     [this] {
                                                                       // The callback is empty by default, and calling an
                                                                       // empty std::function throws.
                                                                       if (dismiss_) dismiss_();
                                                                     }},
                                                         .name = QStringLiteral("Automation")});
  title_ = parts.bar.title;
  done_ = parts.bar.confirm;
  QVBoxLayout* column = parts.column;
  QWidget* form = column->parentWidget();
  const QColor ink = palette().color(QPalette::ButtonText);

  auto* create = new FormSection(
      QStringLiteral("Create glyphs"),
      QStringLiteral("Umlauts are built from the base letters plus dots, accented letters from the base letters plus their marks."), form);
  overwrite_ = new QCheckBox(QStringLiteral("Overwrite existing glyphs"), create);
  // The checkbox and the controller's flag both start off, so they agree without a first push. A
  // toggle changes no glyph: the two derive actions read the flag when they run, and the batch
  // actions ignore it.
  connect(overwrite_, &QCheckBox::toggled, this, [this](bool on) { controller_.setOverwriteExisting(on); });
  create->addRow(overwrite_);
  deriveUmlauts_ = symbolButton("character.ue", QStringLiteral("Derive umlauts automatically"), ink, create);
  connect(deriveUmlauts_, &QPushButton::clicked, this, [this] {
    controller_.deriveUmlauts();
    acted();
  });
  create->addRow(deriveUmlauts_);
  deriveAccents_ = symbolButton("a.circle", QStringLiteral("Derive accented letters"), ink, create);
  connect(deriveAccents_, &QPushButton::clicked, this, [this] {
    controller_.deriveAccents();
    acted();
  });
  create->addRow(deriveAccents_);
  column->addWidget(create);

  auto* batch = new FormSection(QStringLiteral("Apply to all glyphs"),
                                QStringLiteral("Applies the transformation to every non-empty glyph \u2014 for instance to build a bold or "
                                               "italic cut from the regular one."),
                                form);
  auto* buttons = new QWidget(batch);
  auto* grid = new QGridLayout(buttons);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  constexpr int perRow = 3;
  for (std::size_t i = 0; i < AutomationController::batchActions.size(); ++i) {
    // The handler captures this copy by value, so each button keeps its own action after the loop
    // has ended.
    const GlyphAction action = AutomationController::batchActions[i];
    auto* button = symbolButton(glyphActionSystemImage(action), toQString(glyphActionTitle(action)), ink, buttons);
    actions_[action] = button;
    // Index 7 lands in row 2, column 1. The thirteen actions fill four rows of three, and the
    // last, index 12, stands alone in row 4, column 0.
    grid->addWidget(button, static_cast<int>(i) / perRow, static_cast<int>(i) % perRow);
    connect(button, &QPushButton::clicked, this, [this, action] {
      controller_.applyToAll(action);
      acted();
    });
  }
  // Equal stretch shares spare width evenly among the columns, whatever the length of the titles
  // in them.
  for (int c = 0; c < perRow; ++c) grid->setColumnStretch(c, 1);
  batch->addRow(buttons);
  column->addWidget(batch);

  undoSection_ = new FormSection(QString(), QString(), form);
  undo_ = symbolButton("arrow.uturn.backward", QStringLiteral("Undo last action"), QColor(Qt::red), undoSection_);
  // The colour given to symbolButton reaches only the icon; the title takes its red from the
  // button's palette.
  QPalette destructive = undo_->palette();
  destructive.setColor(QPalette::ButtonText, Qt::red);
  undo_->setPalette(destructive);
  connect(undo_, &QPushButton::clicked, this, &AutomationSheet::undoLastAction);
  // A separate action for the Edit menu, tied to the same slot as the button, so both give the
  // same refresh and announcement.
  undoAction_ = new QAction(QStringLiteral("Undo"), this);
  connect(undoAction_, &QAction::triggered, this, &AutomationSheet::undoLastAction);
  undoSection_->addRow(undo_);
  column->addWidget(undoSection_);

  // The preview stands on its own panel, without the rows' box around it.
  auto* result = new QWidget(form);
  auto* resultColumn = new QVBoxLayout(result);
  resultColumn->setContentsMargins(0, 0, 0, 0);
  resultColumn->setSpacing(6);
  auto* resultHeader = plainLabel(QStringLiteral("Result"), result);
  resultHeader->setFont(studioFont(TextStyle::headline));
  resultColumn->addWidget(resultHeader);
  auto* panel = new InkPanel(8, result);
  auto* inner = new QWidget;
  auto* padding = new QVBoxLayout(inner);
  padding->setContentsMargins(8, 8, 8, 8);
  preview_ = new PixelTextPreviewWidget(resultPreview(font_.get()), inner);
  preview_->setFixedHeight(60);
  padding->addWidget(preview_);
  panel->setContent(inner);
  // The preview's 60 plus the padding of 8 above and below; the three numbers have to change
  // together.
  panel->setFixedHeight(76);
  resultColumn->addWidget(panel);
  column->addWidget(result);
  column->addStretch(1);
  // Has to come after the undo section and the preview exist, since refresh uses both without a
  // check. With no backup yet, it starts the form with the undo section hidden.
  refresh();
}

// Gives null for an action that is not among batchActions, as only those get a button.
QPushButton* AutomationSheet::actionButton(GlyphAction action) const {
  auto found = actions_.find(action);
  return found == actions_.end() ? nullptr : found->second;
}

// The report has no label of its own but borrows the undo section's footer, so it disappears
// whenever that section is hidden.
QLabel* AutomationSheet::reportLabel() const { return undoSection_->footerLabel(); }

void AutomationSheet::documentChanged() { refresh(); }

void AutomationSheet::undoLastAction() {
  // The Edit menu's action has its enabled state updated only in editAction, so a trigger can
  // arrive when the backup is already gone.
  if (!controller_.canUndo()) return;
  // Copied rather than held by reference, because the controller's undo resets the report and the
  // announcement below still needs its text.
  const std::optional<std::string> report = controller_.lastAction();
  controller_.undoLastAction();
  refresh();
  // The glyphs change back where the sheet does not show them, and the report goes with its
  // section: what was taken back is said, by the button and by the Edit menu's Undo alike.
  if (report && !controller_.canUndo()) announce(this, QStringLiteral("Undone: ") + QString::fromStdString(*report));
}

// The enabled state is worked out at the moment the menu asks, so nothing has to update the action
// after each change. Commands other than undo get null.
QAction* AutomationSheet::editAction(EditCommand command) const {
  if (command != EditCommand::undo) return nullptr;
  undoAction_->setEnabled(controller_.canUndo());
  return undoAction_;
}

// Runs after the controller has returned, when the new report is in place. A refresh set off
// earlier, during the write to the binding, could still have shown the report before it.
void AutomationSheet::acted() {
  refresh();
  // The report under the buttons is a plain line: a screen reader hears it as it comes.
  if (const std::optional<std::string>& report = controller_.lastAction()) announce(this, QString::fromStdString(*report));
}

// The controller sets the backup and the report in the same action and drops them in the same
// undo, so the section and its footer come and go together. The preview is read from the binding,
// not the backup, and so also follows changes made elsewhere.
void AutomationSheet::refresh() {
  undoSection_->setVisible(controller_.canUndo());
  const std::optional<std::string>& report = controller_.lastAction();
  reportLabel()->setText(report ? QString::fromStdString(*report) : QString());
  reportLabel()->setVisible(report.has_value());
  preview_->setPreview(resultPreview(font_.get()));
}

}  // namespace kadrill

#include "moc_automation_sheet.cpp"
