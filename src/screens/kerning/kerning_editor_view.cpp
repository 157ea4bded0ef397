#include "screens/kerning/kerning_editor_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/unicode.h"
#include "screens/kerning/editor_widgets.h"
#include "screens/kerning/kerning_group_sheet.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* styledLabel(const QString& text, TextStyle style, StudioForeground shade, QWidget* parent) {
  auto* label = plainLabel(text, parent);
  label->setFont(studioFont(style));
  followShade(label, shade);
  return label;
}

QFont monospaced(TextStyle style, QFont::Weight weight) {
  QFont font = studioFont(style);
  font.setFamily(QStringLiteral("monospace"));
  font.setStyleHint(QFont::Monospace);
  font.setWeight(weight);
  return font;
}

// A flat button whose whole row takes the click.
QPushButton* rowButton(QWidget* parent) {
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setMinimumHeight(34);
  return button;
}

}  // namespace

KerningEditorView::KerningEditorView(FontStore::Binding font, SheetHost* sheets, QWidget* parent)
    : QWidget(parent), font_(font), sheets_(sheets), model_(std::make_unique<KerningEditorModel>(std::move(font))) {
  connect(this, &KerningEditorView::groupOpened, this, &KerningEditorView::openGroupSheet);
  if (sheets_) connect(sheets_, &SheetHost::dismissed, this, [this](QWidget*) { refresh(); });
  // The tab's panel is narrow: a tighter form than a sheet's.
  QVBoxLayout* column = layOutScrollingForm(this, QString(), {}).column;
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(14);
  QWidget* content = column->parentWidget();

  // 1. The pair preview.
  auto* previewSection = new FormSection(QString(), QString(), content);
  preview_ = new ProofCanvas(
      150,
      [this](double w, double h) {
        return std::pair{model_->previewText(), model_->previewPlacement(w, h)};
      },
      previewSection);
  previewSection->addRow(preview_);
  column->addWidget(previewSection);

  // 2. Adjustment.
  auto* adjustment = new FormSection(QStringLiteral("Kerning"), QString(), content);
  adjustmentHeader_ = adjustment->headerLabel();
  auto* rows = new QWidget(adjustment);
  auto* rowsLayout = new QVBoxLayout(rows);
  rowsLayout->setSpacing(8);
  auto* valueRow = new QHBoxLayout;
  value_ = plainLabel(rows);
  QFont valueFont = studioFont(TextStyle::body);
  valueFont.setWeight(QFont::DemiBold);
  value_->setFont(valueFont);
  value_->setMinimumWidth(56);
  valueRow->addWidget(value_);
  valueRow->addWidget(styledLabel(QStringLiteral("Cells"), TextStyle::caption, StudioForeground::secondary, rows));
  valueRow->addStretch(1);
  groupNote_ = styledLabel(QString(), TextStyle::caption, StudioForeground::secondary, rows);
  valueRow->addWidget(groupNote_);
  rowsLayout->addLayout(valueRow);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(6);
  minus_ = new QToolButton(rows);
  minus_->setAccessibleName(QStringLiteral("Decrease"));
  plus_ = new QToolButton(rows);
  plus_->setAccessibleName(QStringLiteral("Increase"));
  for (QToolButton* button : {minus_, plus_}) {
    button->setAutoRaise(true);
    button->setMinimumSize(44, 44);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The symbol as large as the title-2 text it stands in.
    const int side = QFontMetrics(studioFont(TextStyle::title2)).height();
    button->setIconSize(QSize(side, side));
  }
  slider_ = new QSlider(Qt::Horizontal, rows);
  slider_->setRange(-static_cast<int>(KerningEditorModel::maxQuarters), static_cast<int>(KerningEditorModel::maxQuarters));
  slider_->setAccessibleName(QStringLiteral("Kerning"));
  controls->addWidget(minus_);
  controls->addWidget(slider_, 1);
  controls->addWidget(plus_);
  rowsLayout->addLayout(controls);
  adjustment->addRow(rows);
  column->addWidget(adjustment);
  connect(minus_, &QToolButton::clicked, this, [this] {
    model_->decrease();
    refresh();
  });
  connect(plus_, &QToolButton::clicked, this, [this] {
    model_->increase();
    refresh();
  });
  connect(slider_, &QSlider::valueChanged, this, [this](int value) {
    if (syncing_) return;
    model_->setSliderValue(value);
    refresh();
  });

  // 3, 4. The sides.
  buildSide(false, column);
  buildSide(true, column);

  // 5. Groups.
  auto* groupsSection = new FormSection(
      QStringLiteral("Groups"),
      QStringLiteral("A group kerns all its characters at once. A pair you set by hand always wins over its group."), content);
  groupsHolder_ = new QWidget(groupsSection);
  new QVBoxLayout(groupsHolder_);
  groupsHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  groupsSection->addRow(groupsHolder_);
  newGroup_ = new QPushButton(QStringLiteral("New group"), groupsSection);
  newGroup_->setFlat(true);
  groupsSection->addRow(newGroup_);
  connect(newGroup_, &QPushButton::clicked, this, [this] {
    const KerningGroup group = model_->newGroup();
    refresh();
    emit groupOpened(q(group.id.string()));
  });
  column->addWidget(groupsSection);

  // 6. Defined pairs.
  auto* pairsSection = new FormSection(QStringLiteral("Defined pairs"), QString(), content);
  pairsCount_ = styledLabel(QString(), TextStyle::footnote, StudioForeground::secondary, pairsSection);
  if (auto* header = pairsSection->headerLabel()) {
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addStretch(1);
    headerRow->addWidget(pairsCount_);
  }
  pairsHolder_ = new QWidget(pairsSection);
  new QVBoxLayout(pairsHolder_);
  pairsHolder_->layout()->setContentsMargins(0, 0, 0, 0);
  pairsSection->addRow(pairsHolder_);
  column->addWidget(pairsSection);
  column->addStretch(1);

  colourSymbols();
  refresh();
}

KerningEditorView::~KerningEditorView() = default;

void KerningEditorView::colourSymbols() {
  if (!minus_ || !plus_ || !newGroup_) return;  // a palette change while the form is being built
  const QColor accent = studioColor(StudioColor::accent, palette());
  const std::pair<QAbstractButton*, const char*> symbols[] = {
      {minus_, "minus.circle.fill"}, {plus_, "plus.circle.fill"}, {newGroup_, "plus"}};
  for (const auto& [button, name] : symbols)
    if (const auto icon = symbolIcon(name, accent)) button->setIcon(*icon);
}

void KerningEditorView::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) colourSymbols();
}

void KerningEditorView::openGroupSheet(const QString& id) {
  const auto groupID = Uuid::parse(id.toStdString());
  if (!sheets_ || !groupID || sheets_->sheetCount() > 0) return;
  auto* sheet = new KerningGroupSheet(font_, *groupID, {});
  const SheetHost::Dismiss dismiss = sheets_->present(sheet);
  sheet->setDismiss([dismiss] { dismiss(); });
}

QWidget* KerningEditorView::buildSide(bool rightSide, QVBoxLayout* column) {
  auto* section = new FormSection(rightSide ? QStringLiteral("Right") : QStringLiteral("Left"), QString(), column->parentWidget());
  auto* strip = new ChipStrip(44, false, section);
  strip->setAccessibleName(rightSide ? QStringLiteral("Right character") : QStringLiteral("Left character"));
  section->addRow(strip);
  auto* holder = new QWidget(section);
  new QVBoxLayout(holder);
  holder->layout()->setContentsMargins(0, 0, 0, 0);
  section->addRow(holder);
  (rightSide ? rightStrip_ : leftStrip_) = strip;
  (rightSide ? rightAdjustHolder_ : leftAdjustHolder_) = holder;
  connect(strip, &ChipStrip::chipPressed, this, [this, rightSide](const QString& character) {
    (rightSide ? model_->right : model_->left) = character.toStdString();
    refresh();
  });
  column->addWidget(section);
  return section;
}

void KerningEditorView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_->adoptDrawnCharacters();
  refresh();
}

void KerningEditorView::refresh() {
  const PixelFontDocument font = model_->document();
  syncing_ = true;
  preview_->setFont(font);
  adjustmentHeader_->setText(q(model_->header()));
  const std::int64_t entry = model_->entryValue();
  value_->setText(q(KerningEditorModel::cellsNumberText(entry)));
  followShade(value_, entry == 0 ? shadeOf(StudioForeground::secondary) : shadeOf(StudioColor::accent));
  groupNote_->setVisible(model_->valueFromGroup());
  groupNote_->setText(q(KerningEditorModel::cellsNumberText(model_->effectiveValue()) + " from group"));
  minus_->setEnabled(model_->canDecrease());
  plus_->setEnabled(model_->canIncrease());
  slider_->setValue(static_cast<int>(entry));
  syncing_ = false;

  const auto drawn = KerningEditorModel::drawnCharacters(font);
  std::vector<ChipStrip::Chip> chips;
  for (const std::string& character : drawn) chips.push_back({character, {}, {}});
  leftStrip_->setChips(chips, model_->left);
  rightStrip_->setChips(chips, model_->right);
  rebuildAdjust(false);
  rebuildAdjust(true);
  rebuildGroups();
  rebuildPairs();
}

void KerningEditorView::rebuildAdjust(bool rightSide) {
  QWidget* holder = rightSide ? rightAdjustHolder_ : leftAdjustHolder_;
  for (QWidget* old : holder->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    old->hide();
    old->deleteLater();
  }
  const auto group = model_->groupForSide(rightSide);
  holder->setVisible(group.has_value());
  if (!group) return;
  const std::string character = rightSide ? model_->right : model_->left;
  auto* picker = new FormSegmentedPicker({q(character), q(group->reference())}, holder);
  picker->setAccessibleName(QStringLiteral("Adjust"));
  picker->setCurrentIndex((rightSide ? model_->rightIsGroup : model_->leftIsGroup) ? 1 : 0);
  connect(picker, &FormSegmentedPicker::currentIndexChanged, this, [this, rightSide](int index) {
    (rightSide ? model_->rightIsGroup : model_->leftIsGroup) = index == 1;
    refresh();
  });
  auto* row = new QWidget(holder);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(plainLabel(QStringLiteral("Adjust"), row));
  layout->addStretch(1);
  picker->setParent(row);
  layout->addWidget(picker);
  holder->layout()->addWidget(row);
}

void KerningEditorView::rebuildGroups() {
  if (groups_) {
    groups_->hide();
    groups_->deleteLater();
  }
  groups_ = new QWidget(groupsHolder_);
  auto* list = new QVBoxLayout(groups_);
  list->setContentsMargins(0, 0, 0, 0);
  for (const KerningGroup& group : model_->document().kerningGroups) {
    auto* button = rowButton(groups_);
    button->setAccessibleName(q(group.reference()));
    auto* row = new QHBoxLayout(button);
    row->setSpacing(10);
    auto* name = plainLabel(q(group.reference()), button);
    name->setFont(monospaced(TextStyle::body, QFont::Medium));
    auto* mark = styledLabel(q(KerningEditorModel::sideMark(group.side)), TextStyle::caption, StudioForeground::secondary, button);
    QFont markFont = monospaced(TextStyle::caption, QFont::Bold);
    markFont.setPixelSize(10);
    mark->setFont(markFont);
    auto* members = styledLabel(group.members.empty() ? QStringLiteral("empty") : q(group.members), TextStyle::subheadline,
                                StudioForeground::secondary, button);
    for (QLabel* label : {name, mark, members}) label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(name);
    row->addWidget(mark);
    row->addWidget(members, 1);
    auto* chevron = plainLabel(button);
    chevron->setObjectName(QStringLiteral("chevron"));
    const int side = QFontMetrics(studioFont(TextStyle::caption)).height();
    followSymbol(chevron, "chevron.right", QSize(side, side), shadeOf(StudioForeground::tertiary));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(chevron);
    const Uuid id = group.id;
    connect(button, &QPushButton::clicked, this, [this, id] { emit groupOpened(q(id.string())); });
    list->addWidget(button);
  }
  groupsHolder_->layout()->addWidget(groups_);
  groupsHolder_->setVisible(!model_->document().kerningGroups.empty());
}

void KerningEditorView::rebuildPairs() {
  if (pairs_) {
    pairs_->hide();
    pairs_->deleteLater();
  }
  pairs_ = new QWidget(pairsHolder_);
  auto* list = new QVBoxLayout(pairs_);
  list->setContentsMargins(0, 0, 0, 0);
  const std::int64_t count = model_->definedPairCount();
  pairsCount_->setText(count > 0 ? QString::number(count) : QString());
  if (count == 0) {
    list->addWidget(styledLabel(QStringLiteral("No kerning pairs yet. Pick two glyphs and adjust the gap."), TextStyle::footnote,
                                StudioForeground::secondary, pairs_));
  }
  const auto addRow = [&](const std::string& pairText, std::int64_t quarters, const std::string& removeLabel, std::function<void()> select,
                          std::function<void()> remove) {
    auto* button = rowButton(pairs_);
    button->setAccessibleName(q(pairText));
    auto* row = new QHBoxLayout(button);
    auto* text = plainLabel(q(pairText), button);
    text->setFont(monospaced(TextStyle::body, QFont::Medium));
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* value = plainLabel(q(KerningEditorModel::cellsText(quarters)), button);
    value->setFont(studioFont(TextStyle::subheadline));
    followShade(value, shadeOf(StudioColor::accent));
    value->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* trash = new QToolButton(button);
    trash->setAutoRaise(true);
    trash->setMinimumSize(44, 34);
    trash->setAccessibleName(q(removeLabel));
    if (const auto icon = symbolIcon("trash", QColor(Qt::red)))
      trash->setIcon(*icon);
    else
      trash->setText(QStringLiteral("\u2715"));
    row->addWidget(text);
    row->addStretch(1);
    row->addWidget(value);
    row->addWidget(trash);
    connect(button, &QPushButton::clicked, this, [this, select] {
      select();
      refresh();
    });
    connect(trash, &QToolButton::clicked, this, [this, remove] {
      remove();
      refresh();
    });
    list->addWidget(button);
  };
  for (const KerningPair& pair : model_->plainPairs())
    addRow(
        Unicode::visibleKey(pair.left) + Unicode::visibleKey(pair.right), pair.value,
        KerningEditorModel::removeLabel(Unicode::visibleKey(pair.left), Unicode::visibleKey(pair.right), false),
        [this, pair] { model_->selectPair(pair); }, [this, pair] { model_->removePair(pair); });
  for (const KerningClassPair& pair : model_->orderedClassPairs())
    addRow(
        Unicode::visibleKey(pair.left) + " " + Unicode::visibleKey(pair.right), pair.quarters,
        KerningEditorModel::removeLabel(Unicode::visibleKey(pair.left), Unicode::visibleKey(pair.right), true),
        [this, pair] { model_->selectClassPair(pair); }, [this, pair] { model_->removeClassPair(pair); });
  pairsHolder_->layout()->addWidget(pairs_);
}

}  // namespace kadrill
