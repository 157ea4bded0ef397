#include "app/command_palette_view.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "runtime/scheduler.h"
#include "ui/announcement.h"
#include "ui/command_palette.h"
#include "ui/command_table.h"
#include "ui/focus_heard.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {

// The current results, one row each, identified by position: equal ids are separate rows. A row's
// command is made only when the row is read (drawn, run): a font's glyph commands are tens of
// thousands.
class PaletteResultModel final : public QAbstractListModel {
 public:
  PaletteResultModel(const CommandPalette& palette, QObject* parent) : QAbstractListModel(parent), palette_(palette) {}

  // Places in the palette's scopes: the view sets new ones whenever the scopes change.
  void setResults(std::vector<CommandPalette::Found> results) {
    beginResetModel();
    results_ = std::move(results);
    endResetModel();
  }
  const PaletteCommand* command(int row) const {
    return row >= 0 && row < static_cast<int>(results_.size()) ? &palette_.command(results_[static_cast<std::size_t>(row)]) : nullptr;
  }

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : static_cast<int>(results_.size()); }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole) return {};
    const PaletteCommand* found = command(index.row());
    if (!found) return {};
    // A font's name is a user's text: a tab or line feed in it reads "U+0009", as in the sidebar.
    // A screen reader hears the row as it shows, with its group ("Kestrel, Open font").
    if (role == Qt::AccessibleTextRole && !found->group.empty())
      return userLine(found->title) + QStringLiteral(", ") + userLine(found->group);
    return userLine(found->title);
  }

 private:
  const CommandPalette& palette_;
  std::vector<CommandPalette::Found> results_;
};

namespace {

constexpr int rowPaddingX = 16;
constexpr int rowPaddingY = 8;
constexpr int rowSpacing = 12;
constexpr int symbolFrameWidth = 20;
constexpr int symbolSize = 16;

QFont shortcutFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(static_cast<int>(std::lround(textStylePixelSize(TextStyle::caption, fontPixelSize(QApplication::font())))));
  return font;
}

QString text(const std::string& value) { return userLine(value); }

QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

// One result row: symbol, title over group, and the shortcut at the end; on the accent colour in
// white when it is the selected row.
class PaletteRowDelegate final : public QStyledItemDelegate {
 public:
  PaletteRowDelegate(const CommandPaletteView& view, const PaletteResultModel& model, QObject* parent)
      : QStyledItemDelegate(parent), view_(view), model_(model) {}

  // A row spans the list's width, so that the whole of it takes clicks.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
    const int title = QFontMetrics(studioFont(TextStyle::body)).height();
    const int group = QFontMetrics(studioFont(TextStyle::caption)).height();
    return {view_.resultList()->viewport()->width(), rowPaddingY + title + 1 + group + rowPaddingY};
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const PaletteCommand* command = model_.command(index.row());
    if (!command) return;
    const QPalette& palette = option.palette;
    const bool selected = index.row() == view_.selection();
    painter->save();
    if (selected) painter->fillRect(option.rect, studioColor(StudioColor::accent, palette));
    const QColor white(Qt::white);
    QRect content = option.rect.adjusted(rowPaddingX, rowPaddingY, -rowPaddingX, -rowPaddingY);

    const QColor symbolColor = selected ? white : studioForeground(StudioForeground::secondary, palette);
    if (const auto image =
            symbolImage(command->symbol, symbolColor, QSize(symbolSize, symbolSize) * painter->device()->devicePixelRatio())) {
      const QRect frame(content.left(), content.top(), symbolFrameWidth, content.height());
      const QRect target(QPoint(frame.center().x() - symbolSize / 2 + 1, frame.center().y() - symbolSize / 2 + 1),
                         QSize(symbolSize, symbolSize));
      painter->setRenderHint(QPainter::SmoothPixmapTransform);
      painter->drawImage(target, *image);
    }
    content.setLeft(content.left() + symbolFrameWidth + rowSpacing);

    if (command->shortcut) {
      const QFont font = shortcutFont();
      const QString shortcut = text(*command->shortcut);
      const int width = QFontMetrics(font).horizontalAdvance(shortcut);
      painter->setFont(font);
      painter->setPen(selected ? withOpacity(white, 0.85) : studioForeground(StudioForeground::tertiary, palette));
      painter->drawText(QRect(content.right() - width + 1, content.top(), width, content.height()), Qt::AlignRight | Qt::AlignVCenter,
                        shortcut);
      content.setRight(content.right() - width - rowSpacing);
    }

    const QFont titleFont = studioFont(TextStyle::body);
    const QFont groupFont = studioFont(TextStyle::caption);
    const int titleHeight = QFontMetrics(titleFont).height();
    painter->setFont(titleFont);
    painter->setPen(selected ? white : studioForeground(StudioForeground::primary, palette));
    const QRect titleRect(content.left(), content.top(), content.width(), titleHeight);
    painter->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(titleFont).elidedText(text(command->title), Qt::ElideRight, content.width()));
    painter->setFont(groupFont);
    painter->setPen(selected ? withOpacity(white, 0.8) : studioForeground(StudioForeground::secondary, palette));
    const QRect groupRect(content.left(), titleRect.bottom() + 2, content.width(), QFontMetrics(groupFont).height());
    painter->drawText(groupRect, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(groupFont).elidedText(text(command->group), Qt::ElideRight, content.width()));
    painter->restore();
  }

 private:
  const CommandPaletteView& view_;
  const PaletteResultModel& model_;
};

// A one-pixel line between the sheet's parts.
class Divider final : public QWidget {
 public:
  explicit Divider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), studioPrimary(palette(), 0.12)); }
};

QLabel* symbolLabel(std::string_view symbol, const ShadeOf& color, int size, QWidget* parent) {
  auto* label = plainLabel(parent);
  followSymbol(label, symbol, QSize(size, size), color);
  label->setFixedSize(size, size);
  return label;
}

// A footer hint: the symbol, then the text.
QWidget* footerLabel(std::string_view symbol, const QString& caption, const ShadeOf& color, QWidget* parent) {
  auto* label = new QWidget(parent);
  auto* row = new QHBoxLayout(label);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(symbolLabel(symbol, color, 12, label));
  auto* words = plainLabel(caption, label);
  words->setFont(studioFont(TextStyle::caption));
  row->addWidget(words);
  return label;
}

// The list never has the keyboard: the view says which row is highlighted (setSelection). This
// Qt's list would say so of every new current row itself, the first row before the field as the
// palette opens and each row twice as the arrows move.
class PaletteResultList final : public QListView {
 public:
  using QListView::QListView;

 protected:
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
    QAbstractItemView::currentChanged(current, previous);
  }
};

bool isPaletteKey(int key) {
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_Down || key == Qt::Key_Up;
}

}  // namespace

CommandPaletteView::CommandPaletteView(CommandPalette& palette, Scheduler& scheduler, QWidget* parent)
    : QWidget(parent), palette_(palette), scheduler_(scheduler) {
  setWindowTitle(QStringLiteral("Commands"));
  setFixedWidth(sheetWidth);
  const ShadeOf secondary = shadeOf(StudioForeground::secondary);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* search = new QWidget(this);
  auto* searchRow = new QHBoxLayout(search);
  searchRow->setContentsMargins(16, 12, 16, 12);
  searchRow->setSpacing(10);
  const QFont title3 = studioFont(TextStyle::title3);
  searchRow->addWidget(symbolLabel("magnifyingglass", secondary, QFontMetrics(title3).ascent(), search), 0, Qt::AlignVCenter);
  field_ = new QLineEdit(search);
  field_->setObjectName(QStringLiteral("paletteSearchField"));
  field_->setFrame(false);
  field_->setFont(title3);
  field_->setPlaceholderText(QStringLiteral("Search commands …"));
  field_->setAccessibleName(QStringLiteral("Search commands"));
  QPalette fieldPalette = field_->palette();
  fieldPalette.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(fieldPalette);
  searchRow->addWidget(field_, 1, Qt::AlignVCenter);
  column->addWidget(search);
  column->addWidget(new Divider(this));

  results_ = new QStackedWidget(this);
  empty_ = new QWidget(results_);
  empty_->setObjectName(QStringLiteral("paletteEmptyState"));
  empty_->setFixedHeight(emptyHeight);
  auto* emptyColumn = new QVBoxLayout(empty_);
  emptyColumn->setSpacing(10);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(symbolLabel("magnifyingglass", secondary, 36, empty_), 0, Qt::AlignHCenter);
  auto* emptyTitle = plainLabel(QStringLiteral("No command found"), empty_);
  QFont emptyFont = studioFont(TextStyle::title3);
  emptyFont.setWeight(QFont::DemiBold);
  emptyTitle->setFont(emptyFont);
  emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  results_->addWidget(empty_);

  model_ = new PaletteResultModel(palette_, this);
  list_ = new PaletteResultList(results_);
  list_->setObjectName(QStringLiteral("paletteResults"));
  list_->setAccessibleName(QStringLiteral("Matching commands"));
  list_->setFixedHeight(listHeight);
  list_->setModel(model_);
  list_->setItemDelegate(new PaletteRowDelegate(*this, *model_, list_));
  list_->setFrameShape(QFrame::NoFrame);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setFocusPolicy(Qt::NoFocus);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setUniformItemSizes(true);
  list_->setResizeMode(QListView::Adjust);
  QPalette listPalette = list_->palette();
  listPalette.setColor(QPalette::Base, Qt::transparent);
  list_->setPalette(listPalette);
  results_->addWidget(list_);
  column->addWidget(results_);
  column->addWidget(new Divider(this));

  auto* footer = new QWidget(this);
  followShade(footer, secondary);
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(16, 8, 16, 8);
  footerRow->setSpacing(14);
  footerRow->addWidget(footerLabel("arrow.up.arrow.down", QStringLiteral("Select"), secondary, footer));
  footerRow->addWidget(footerLabel("return", QStringLiteral("Run"), secondary, footer));
  footerRow->addStretch(1);
  auto* closeButton = new QPushButton(QStringLiteral("Close"), footer);
  closeButton->setObjectName(QStringLiteral("paletteCloseButton"));
  closeButton->setFlat(true);
  closeButton->setFont(studioFont(TextStyle::caption));
  closeButton->setFocusPolicy(Qt::NoFocus);
  // Escape reaches it only through the key filter, which closes the same way.
  bindButtonKey(*closeButton, {.id = "palette.close", .title = "Close", .keys = {"Esc"}, .keyScope = KeyScope::sheet, .listed = false});
  connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
  footerRow->addWidget(closeButton);
  column->addWidget(footer);

  connect(field_, &QLineEdit::textChanged, this, [this] {
    selection_ = 0;
    refresh();
  });
  connect(field_, &QLineEdit::returnPressed, this, [this] { run(); });
  connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
    setSelection(index.row());
    run();
  });
  connect(&palette_, &CommandPalette::scopesChanged, this, [this] { refresh(); });
  refresh();
}

CommandPaletteView::~CommandPaletteView() { removeKeyFilter(); }

QWidget* CommandPaletteView::shownResults() const { return results_->currentWidget(); }

void CommandPaletteView::refresh() {
  std::vector<CommandPalette::Found> found = palette_.search(field_->text().toStdString());
  const bool none = found.empty();
  model_->setResults(std::move(found));
  // Heard as it comes, wherever the text cursor is: otherwise only the screen changes.
  if (none && results_->currentWidget() != empty_ && isVisible()) announce(this, QStringLiteral("No command found"));
  results_->setCurrentWidget(none ? empty_ : static_cast<QWidget*>(list_));
  setSelection(selection_, true);
}

void CommandPaletteView::setSelection(int selection, bool newResults) {
  const bool moved = selection != selection_ || newResults;
  selection_ = selection;
  list_->viewport()->update();
  if (selection_ < 0 || selection_ >= model_->rowCount()) return;
  const QModelIndex row = model_->index(selection_);
  list_->scrollTo(row, QAbstractItemView::PositionAtCenter);
  // The text cursor stays in the field, so the list never has the focus: the highlighted row is
  // its current item, and assistive technology hears it as the focus, as a screen reader reads the
  // rows of a completion list under a field. Heard once for each arrow and each letter typed,
  // never before the field.
  list_->selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
  if (moved && field_->hasFocus()) {
    QAccessibleEvent focus(list_, QAccessible::Focus);
    focus.setChild(selection_);
    QAccessible::updateAccessibility(&focus);
  }
}

void CommandPaletteView::move(int step) {
  // The model holds the current results: it follows every change of the query and the scopes.
  const int count = model_->rowCount();
  if (count == 0) return;
  setSelection(std::clamp(selection_ + step, 0, count - 1));
}

void CommandPaletteView::run() {
  const PaletteCommand* selected = model_->command(selection_);
  if (!selected) return;
  // The copy keeps the command alive even when its scope goes before it runs.
  PaletteCommand command = *selected;
  Scheduler& scheduler = scheduler_;
  // The keyboard goes straight to where the command leads: the control the palette was opened
  // from, which takes it back as the palette closes, and whatever a screen passes it through as
  // it opens are not heard on the way.
  {
    const UnheardFocus quiet;
    close();
  }
  scheduler.post([command = std::move(command)] {
    {
      const UnheardFocus quiet;
      if (command.run) command.run();
    }
    sayWhereTheFocusIs();
  });
}

void CommandPaletteView::close() { palette_.setPresented(false); }

void CommandPaletteView::installKeyFilter() {
  if (filtering_) return;
  qApp->installEventFilter(this);
  filtering_ = true;
}

void CommandPaletteView::removeKeyFilter() {
  if (!filtering_) return;
  qApp->removeEventFilter(this);
  filtering_ = false;
}

void CommandPaletteView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  installKeyFilter();
  field_->setFocus(Qt::OtherFocusReason);
}

void CommandPaletteView::hideEvent(QHideEvent* event) {
  removeKeyFilter();
  QWidget::hideEvent(event);
}

bool CommandPaletteView::eventFilter(QObject* watched, QEvent* event) {
  const bool press = event->type() == QEvent::KeyPress;
  if (!press && event->type() != QEvent::ShortcutOverride) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (!isPaletteKey(key)) return QWidget::eventFilter(watched, event);
  // Taken as a shortcut override too, so that no shortcut or default button gets the key first.
  event->accept();
  if (!press) return true;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    run();
  } else if (key == Qt::Key_Escape) {
    close();
  } else {
    move(key == Qt::Key_Down ? 1 : -1);
  }
  return true;
}

}  // namespace kadrill

#include "moc_command_palette_view.cpp"
