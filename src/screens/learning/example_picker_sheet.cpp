#include "screens/learning/example_picker_sheet.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "library/font_store.h"
#include "model/example_alphabets.h"
#include "render_widgets/text_view_widgets.h"
#include "screens/learning/lazy_grid.h"
#include "screens/learning/learning_content.h"
#include "screens/learning/learning_widgets.h"
#include "ui/command_table.h"
#include "ui/focus_ring.h"
#include "ui/live_shade.h"
#include "ui/studio_fill.h"
#include "ui/studio_style.h"
#include "ui/text_styles.h"

namespace kadrill {

using namespace learning_ui;

namespace {

constexpr int columns = 3;  // 620 less the insets and gaps leaves at least 160 for each

QPushButton* pickerCard(const PixelFontDocument& example, QWidget* parent) {
  auto* card = new QPushButton(parent);
  card->setObjectName(QString::fromStdString(example.name));
  // The card shows its texts in labels of its own: the button says them.
  card->setAccessibleName(QString::fromStdString(example.name));
  card->setAccessibleDescription(QString::fromStdString(Learning::exampleSubtitle(example.name)));
  setFocusRingRadius(card, 14);
  card->setFlat(true);
  followStyleSheet(card, [](const QPalette& palette) {
    return QStringLiteral("QPushButton { border: none; border-radius: 14px; background: %1; }")
        .arg(studioPrimary(palette, 0.05).name(QColor::HexArgb));
  });
  card->setMinimumWidth(160);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* strip = new RoundedPanel(std::nullopt, Qt::black, 0, false, card);
  strip->setParentCornerRadius(14);
  strip->setFixedHeight(96);
  auto* stripLayout = new QVBoxLayout(strip);
  stripLayout->setContentsMargins(16, 16, 16, 16);
  stripLayout->addWidget(new PixelTextPreviewWidget(PixelTextPreview{.font = example,
                                                                     .text = "Aa",
                                                                     .weight = 400,
                                                                     .color = RenderColor{.red = 1, .green = 1, .blue = 1, .alpha = 1},
                                                                     .alignment = HorizontalAlignment::leading},
                                                    strip));
  column->addWidget(strip);
  auto* info = new QWidget(card);
  info->setMinimumHeight(64);
  auto* infoColumn = new QVBoxLayout(info);
  infoColumn->setContentsMargins(12, 12, 12, 12);
  infoColumn->setSpacing(3);
  infoColumn->addWidget(text(QString::fromStdString(example.name), 15, QFont::DemiBold, info));
  infoColumn->addWidget(text(QString::fromStdString(Learning::exampleSubtitle(example.name)), 12, QFont::Normal, info, Shade::secondary));
  infoColumn->addStretch(1);
  column->addWidget(info);
  for (QWidget* child : card->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A button does not ask its layout for a height: take the one the card needs at the width of a
  // column (the sheet's inner width less the gaps and the scroll bar, in thirds) as its least; the
  // grid stretches the cards of a row to the tallest.
  constexpr int cardWidth = (620 - 40 - 2 * 12 - 20) / columns;
  card->setMinimumHeight(column->hasHeightForWidth() ? column->heightForWidth(cardWidth) : column->sizeHint().height());
  card->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  return card;
}

}  // namespace

ExamplePickerSheet::ExamplePickerSheet(FontStore& store, std::function<void(const PixelFontDocument&)> onPick,
                                       std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), store_(store), onPick_(std::move(onPick)), dismiss_(std::move(dismiss)) {
  setWindowTitle(QStringLiteral("Start from an example"));
  setFixedSize(620, 560);
  setAutoFillBackground(true);
  followRole(this, QPalette::Window, shadeOf(StudioColor::surface));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(14, 10, 14, 10);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  auto* cancelStyle = new StudioControlStyle(false, QMargins(12, 0, 12, 0), 28);
  cancelStyle->setParent(cancel_);
  cancel_->setStyle(cancelStyle);
  bindButtonKey(*cancel_, {.id = "examples.cancel", .title = "Cancel", .keys = {"Esc"}, .keyScope = KeyScope::sheet, .listed = false});
  connect(cancel_, &QPushButton::clicked, this, [this] {
    if (dismiss_) dismiss_();
  });
  bar->addWidget(cancel_);
  bar->addStretch(1);
  QLabel* title = text(QStringLiteral("Start from an example"), 15, QFont::DemiBold, this);
  title->setWordWrap(false);
  title->setObjectName(QStringLiteral("title"));
  bar->addWidget(title);
  bar->addStretch(1);
  bar->addSpacing(cancel_->sizeHint().width());
  outer->addLayout(bar);

  auto* scroll = new QScrollArea(this);
  scroll->setAccessibleName(QStringLiteral("Examples"));
  // It only holds controls, each brought into view as it takes the keyboard: no stop of its own.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  outer->addWidget(scroll, 1);
  auto* content = new QWidget(scroll);
  content->setAutoFillBackground(false);
  scroll->setWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(18);
  QLabel* explanation = text(QStringLiteral("An example is a finished font you can take apart and change. You get your own copy — the "
                                            "original stays as it is."),
                             15, QFont::Normal, content, Shade::secondary);
  explanation->setObjectName(QStringLiteral("explanation"));
  column->addWidget(explanation);
  // The cards are built as they come into view.
  // Cards fill their cells, so the cards of a row share the row's height.
  grid_ = new LazyGrid(columns, 160, {}, content);
  column->addWidget(grid_);
  column->addStretch(1);
}

void ExamplePickerSheet::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (loadQueued_) return;
  loadQueued_ = true;
  // The examples are built after the first display, on the main thread.
  QTimer::singleShot(0, this, [this] { loadExamples(); });
}

void ExamplePickerSheet::loadExamples() {
  if (!examples_.empty()) return;
  examples_ = ExampleAlphabets::fonts();
  grid_->setEntries(examples_.size(), [this](std::size_t index, QWidget* parent) {
    QPushButton* card = pickerCard(examples_[index], parent);
    connect(card, &QPushButton::clicked, this, [this, name = examples_[index].name] {
      for (const PixelFontDocument& example : examples_) {
        if (example.name == name) return pick(example);
      }
    });
    return card;
  });
}

QPushButton* ExamplePickerSheet::card(const std::string& name) const {
  for (std::size_t index = 0; index < examples_.size(); ++index) {
    if (examples_[index].name == name) return qobject_cast<QPushButton*>(grid_->card(index));
  }
  return nullptr;
}

void ExamplePickerSheet::pick(const PixelFontDocument& example) {
  const PixelFontDocument stored = store_.addImportedFont(example);
  // Whoever presented the sheet may delete it on dismissal: keep what is needed on the stack.
  auto onPick = onPick_;
  if (dismiss_) dismiss_();
  if (onPick) onPick(stored);
}

}  // namespace kadrill

#include "moc_example_picker_sheet.cpp"
