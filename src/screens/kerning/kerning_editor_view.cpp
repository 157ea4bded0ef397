#include "screens/kerning/kerning_editor_view.h"

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QBoxLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <utility>

#include "platform/isolated_name.h"
#include "platform/unicode.h"
#include "screens/kerning/editor_widgets.h"
#include "screens/kerning/kerning_group_sheet.h"
#include "ui/announcement.h"
#include "ui/elided_label.h"
#include "ui/form_kit.h"
#include "ui/key_text.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/sheet_host.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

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

// The defined pairs, one row each, in a list that scrolls on its own: only the rows in view (and a
// few around them) exist as widgets, reused as the list or the form scrolls, and a row's pair is
// read from the kerning when the row comes into view, so a font with a million pairs costs what
// a screenful costs. Rows the form does not show yet (below its foot) are made as it scrolls.
// The list is as tall as its rows up to what the form's view holds of it at the form's foot; a
// longer list scrolls inside that height. It scrolls only where the form shows all of it (or all
// it can): until then its scroll bar is hidden and the wheel scrolls the form, so that no row it
// scrolls to lies below what the panel shows. The wheel goes on to the form at either end.
class KerningPairList : public QAbstractScrollArea {
 public:
  using Action = std::function<void(const KerningPairRows::Row&)>;

  KerningPairList(Action select, Action remove, QWidget* parent)
      : QAbstractScrollArea(parent), select_(std::move(select)), remove_(std::move(remove)) {
    setAccessibleName(QStringLiteral("Defined pairs"));
    // Its rows take the keyboard (and come into view as they take it): no stop of its own.
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The rows lie on the form's own background.
    viewport()->setAutoFillBackground(false);
    viewport()->setBackgroundRole(QPalette::NoRole);
    empty_ = styledLabel(QStringLiteral("No kerning pairs yet. Pick two glyphs and adjust the gap."), TextStyle::footnote,
                         StudioForeground::secondary, viewport());
    empty_->setWordWrap(true);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing);
    spacing_ = spacing >= 0 ? spacing : 6;
    // A row is as tall as a column layout would make it: its hint, its minimum and its contents.
    QPushButton* sample = rowWidgets(0).button;
    pitch_ = std::max({sample->sizeHint().height(), sample->minimumHeight(), sample->layout()->totalSizeHint().height()}) + spacing_;
    pool_.front().button->hide();
    verticalScrollBar()->setSingleStep(pitch_);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  }

  // Shows the rows anew (the list keeps its place): after any change of the pairs.
  void setRows(const KerningPairRows* rows) {
    rows_ = rows;
    followForm();
    for (Slot& slot : pool_) slot.bound = noRow;
    // The row with the keyboard stays in its slot, which never hides: the keyboard stays put.
    const bool keeps = keep_ && keep_->row < rowCount();
    if (keeps) pool_[keep_->slot].bound = keep_->row;
    layOut();
    if (keeps && pool_[keep_->slot].bound == keep_->row) {
      std::vector<KerningPairRows::Row> kept = rows_->rows(keep_->row, keep_->row + 1);
      if (!kept.empty()) bind(pool_[keep_->slot], keep_->row, std::move(kept.front()));
      // The control with the keyboard now stands for another pair: said as a focus that arrives.
      if (QWidget* focus = QApplication::focusWidget(); focus && holdsKeyboard(pool_[keep_->slot])) {
        QAccessibleEvent arrived(focus, QAccessible::Focus);
        QAccessible::updateAccessibility(&arrived);
      }
    }
  }

  // Where the keyboard goes when a removal leaves no row.
  void setFocusWhenEmpty(QWidget* widget) { whenEmpty_ = widget; }

 protected:
  void showEvent(QShowEvent* event) override {
    QAbstractScrollArea::showEvent(event);
    followForm();
    layOut();
  }
  void resizeEvent(QResizeEvent* event) override {
    QAbstractScrollArea::resizeEvent(event);
    // The rows keep their slots (placed anew at the new width): the one with the keyboard goes on
    // showing its pair.
    layOut();
  }
  void moveEvent(QMoveEvent* event) override {
    QAbstractScrollArea::moveEvent(event);
    placeRows();
  }
  void scrollContentsBy(int, int) override { placeRows(); }
  void wheelEvent(QWheelEvent* event) override {
    // Towards the foot the form goes first, until it shows the whole list.
    const QPoint delta = event->angleDelta().y() != 0 ? event->angleDelta() : event->pixelDelta();
    if (delta.y() != 0 && (delta.y() < 0) != event->inverted() && !wholeInView()) {
      event->ignore();
      return;
    }
    QAbstractScrollArea::wheelEvent(event);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == formView_.data() && event->type() == QEvent::Resize) layOut();
    if (event->type() == QEvent::FocusIn)
      for (const Slot& slot : pool_)
        if (slot.bound != noRow && (watched == slot.button || watched == slot.trash)) scrollToRow(slot.bound);
    return QAbstractScrollArea::eventFilter(watched, event);
  }

 private:
  static constexpr std::size_t noRow = static_cast<std::size_t>(-1);
  // Rows made beyond those in view, above and below, so that a short scroll shows made rows.
  static constexpr int spareRows = 6;
  // The height the list takes before it knows the form's view.
  static constexpr int unseenHeight = 480;

  struct Slot {
    QPushButton* button = nullptr;
    QLabel* text = nullptr;
    QLabel* value = nullptr;
    QToolButton* trash = nullptr;
    std::size_t bound = noRow;
    KerningPairRows::Row row;
  };
  // During a removal: the slot with the keyboard and the row it is to show.
  struct Keep {
    std::size_t slot;
    std::size_t row;  // noRow when no row is left
  };

  std::size_t rowCount() const { return rows_ ? rows_->size() : 0; }

  static bool holdsKeyboard(const Slot& slot) {
    QWidget* focus = QApplication::focusWidget();
    return focus && (focus == slot.button || slot.button->isAncestorOf(focus));
  }

  Slot& rowWidgets(std::size_t index) {
    while (pool_.size() <= index) {
      Slot slot;
      slot.button = rowButton(viewport());
      auto* row = new QHBoxLayout(slot.button);
      slot.text = plainLabel(slot.button);
      slot.text->setFont(monospaced(TextStyle::body, QFont::Medium));
      slot.text->setAttribute(Qt::WA_TransparentForMouseEvents);
      slot.value = plainLabel(slot.button);
      slot.value->setFont(studioFont(TextStyle::subheadline));
      followShade(slot.value, shadeOf(StudioColor::accent));
      slot.value->setAttribute(Qt::WA_TransparentForMouseEvents);
      slot.trash = new QToolButton(slot.button);
      slot.trash->setAutoRaise(true);
      slot.trash->setMinimumSize(44, 34);
      if (const auto icon = symbolIcon("trash", QColor(Qt::red)))
        slot.trash->setIcon(*icon);
      else
        slot.trash->setText(QStringLiteral("\u2715"));
      row->addWidget(slot.text);
      row->addStretch(1);
      row->addWidget(slot.value);
      row->addWidget(slot.trash);
      slot.button->installEventFilter(this);
      slot.trash->installEventFilter(this);
      const std::size_t at = pool_.size();
      // The slot shows another pair after a scroll: the pair is the one it shows at the click,
      // copied first, as the action redraws the list.
      connect(slot.button, &QPushButton::clicked, this, [this, at] {
        if (pool_[at].bound != noRow) select_(KerningPairRows::Row(pool_[at].row));
      });
      connect(slot.trash, &QToolButton::clicked, this, [this, at] {
        if (pool_[at].bound == noRow) return;
        const std::size_t removed = pool_[at].bound;
        keep_ = keyboardAfterRemoving(removed);
        remove_(KerningPairRows::Row(pool_[at].row));
        keep_.reset();
      });
      pool_.push_back(slot);
    }
    return pool_[index];
  }

  // When the keyboard is on the row `removed` (its trash button takes it, and a click on that
  // button gives it to the row): its slot, and the row the slot shows once the row is gone, the
  // one that takes its place (the one before it when it was the last).
  std::optional<Keep> keyboardAfterRemoving(std::size_t removed) const {
    for (std::size_t index = 0; index < pool_.size(); ++index) {
      const Slot& slot = pool_[index];
      if (slot.bound != removed || !holdsKeyboard(slot)) continue;
      if (removed + 1 < rowCount()) return Keep{index, removed};
      return Keep{index, removed == 0 ? noRow : removed - 1};
    }
    return std::nullopt;
  }

  // Scrolls the list as little as shows the whole row (the form brings the list into its view).
  void scrollToRow(std::size_t row) {
    QScrollBar* bar = verticalScrollBar();
    const long long top = static_cast<long long>(row) * pitch_;
    const long long bottom = top + pitch_ - spacing_;
    if (top < bar->value())
      bar->setValue(static_cast<int>(top));
    else if (bottom > bar->value() + viewport()->height())
      bar->setValue(static_cast<int>(std::min<long long>(bottom - viewport()->height(), bar->maximum())));
  }

  // The form's scroll area, whose view sets the list's greatest height.
  void followForm() {
    for (QWidget* above = parentWidget(); above; above = above->parentWidget()) {
      if (auto* area = qobject_cast<QAbstractScrollArea*>(above)) {
        if (area->viewport() == formView_) return;
        if (formView_) formView_->removeEventFilter(this);
        disconnect(formScrolled_);
        form_ = area;
        formView_ = area->viewport();
        formView_->installEventFilter(this);
        formScrolled_ = connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
          offerScrollBar();
          placeRows();
        });
        return;
      }
    }
  }

  // Whether the form shows the whole list, or as much of it as it can (at its foot).
  bool wholeInView() const {
    if (!form_ || !formView_ || !formView_->isAncestorOf(this)) return true;
    const QScrollBar* bar = form_->verticalScrollBar();
    return bar->value() >= bar->maximum() || formView_->rect().contains(QRect(mapTo(formView_.data(), QPoint(0, 0)), size()));
  }

  // The list's scroll bar, only while it can be dragged to its end in view.
  void offerScrollBar() {
    const Qt::ScrollBarPolicy policy = wholeInView() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (verticalScrollBarPolicy() != policy) setVerticalScrollBarPolicy(policy);
  }

  // What lies below the list in the form when the form is at its foot: the margins and the items
  // under it in each box it lies in, up to the form (whose stretch only takes room the form does
  // not need). Read from the layouts, which know it before they have placed anything.
  int roomBelow() const {
    int below = 0;
    const QWidget* inner = this;
    for (const QWidget* outer = parentWidget(); outer && outer != formView_; inner = outer, outer = outer->parentWidget()) {
      const auto* box = qobject_cast<const QBoxLayout*>(outer->layout());
      if (!box) continue;
      below += box->contentsMargins().bottom();
      bool under = false;
      for (int i = 0; i < box->count(); ++i) {
        QLayoutItem* item = box->itemAt(i);
        if (item->widget() == inner) {
          under = true;
        } else if (under && !item->isEmpty() && !item->spacerItem()) {
          below += std::max(0, box->spacing()) + item->sizeHint().height();
        }
      }
    }
    return below;
  }

  int contentHeight() const {
    const std::size_t rows = rowCount();
    if (rows == 0) return empty_->heightForWidth(std::max(1, viewport()->width()));
    // Beyond what a scroll bar counts, the list scrolls no further (tens of millions of rows).
    const long long height = static_cast<long long>(rows) * pitch_ - spacing_;
    return static_cast<int>(std::min<long long>(height, std::numeric_limits<int>::max() / 2));
  }

  // The list's height, its scroll bar and its rows, after a change of the rows or of the room.
  void layOut() {
    const bool none = rowCount() == 0;
    empty_->setVisible(none);
    if (none) empty_->setGeometry(0, 0, viewport()->width(), empty_->heightForWidth(std::max(1, viewport()->width())));
    const int room = formView_ ? formView_->height() - roomBelow() : unseenHeight;
    const int height = std::min(contentHeight(), std::max(room, pitch_));
    if (this->height() != height) setFixedHeight(height);
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(viewport()->height());
    bar->setRange(0, std::max(0, contentHeight() - viewport()->height()));
    offerScrollBar();
    placeRows();
  }

  // The rows in view, with the spare ones around them: in the list's view where the form shows it.
  std::pair<std::size_t, std::size_t> rowsInView() const {
    if (!isVisible()) return {0, 0};
    QRect shown = viewport()->rect();
    if (formView_ && formView_->isAncestorOf(viewport())) {
      const QRect form(viewport()->mapFrom(formView_.data(), QPoint(0, 0)), formView_->size());
      shown &= form;
      // Out of the form's view: only the row at the list's edge nearest it, which Tab reaches
      // from the control before (or after) the list and brings into view with the rows around.
      if (shown.isEmpty() && rowCount() > 0 && !viewport()->rect().isEmpty()) {
        const int edge = verticalScrollBar()->value() + (form.bottom() < 0 ? 0 : viewport()->height() - 1);
        const std::size_t row = std::min(static_cast<std::size_t>(std::max(0, edge / pitch_)), rowCount() - 1);
        return {row, row + 1};
      }
    }
    if (shown.isEmpty()) return {0, 0};
    const int top = verticalScrollBar()->value() + shown.top();
    const int bottom = top + shown.height();
    const int first = std::max(0, top / pitch_ - spareRows);
    const int last = bottom / pitch_ + 1 + spareRows;
    return {std::min(static_cast<std::size_t>(first), rowCount()), std::min(static_cast<std::size_t>(last), rowCount())};
  }

  void placeRows() {
    if (pitch_ <= 0) return;
    const auto [first, last] = rowsInView();
    // Slots that keep their row stay as they are (moved with the scroll); the others take the
    // rows not yet shown.
    std::vector<char> shown(last - first, 0);
    std::vector<std::size_t> free;
    for (std::size_t index = 0; index < pool_.size(); ++index) {
      Slot& slot = pool_[index];
      if (slot.bound >= first && slot.bound < last && !shown[slot.bound - first]) {
        shown[slot.bound - first] = 1;
        place(slot);
      } else {
        slot.bound = noRow;
        free.push_back(index);
      }
    }
    const bool binds = std::find(shown.begin(), shown.end(), 0) != shown.end();
    std::vector<KerningPairRows::Row> rows;
    if (rows_ && binds) rows = rows_->rows(first, last);
    std::size_t next = pool_.size();
    for (std::size_t row = first; row < last; ++row) {
      if (shown[row - first]) continue;
      std::size_t index = next;
      if (!free.empty()) {
        index = free.back();
        free.pop_back();
      } else {
        ++next;
      }
      bind(rowWidgets(index), row, std::move(rows[row - first]));
    }
    // Slots rebound above never hid, so the keyboard on one stays; the rest hide now. A removal
    // that leaves the keyboard no row hands it on first, so that it does not fall to the window's
    // first control.
    for (std::size_t index : free) {
      if (keep_ && whenEmpty_ && holdsKeyboard(pool_[index])) whenEmpty_->setFocus(Qt::OtherFocusReason);
      pool_[index].button->hide();
    }
    if (binds) orderTabStops();
  }

  // The slots are made and reused in no order of their rows: Tab goes down the rows shown, each
  // row and then its trash button.
  void orderTabStops() {
    std::vector<const Slot*> shown;
    for (const Slot& slot : pool_)
      if (slot.bound != noRow) shown.push_back(&slot);
    std::sort(shown.begin(), shown.end(), [](const Slot* a, const Slot* b) { return a->bound < b->bound; });
    std::vector<QWidget*> stops;
    for (const Slot* slot : shown) {
      stops.push_back(slot->button);
      stops.push_back(slot->trash);
    }
    placeInTabOrder(this, stops);
  }

  void place(Slot& slot) {
    const int y = static_cast<int>(static_cast<long long>(slot.bound) * pitch_ - verticalScrollBar()->value());
    slot.button->setGeometry(0, y, viewport()->width(), pitch_ - spacing_);
  }

  void bind(Slot& slot, std::size_t index, KerningPairRows::Row row) {
    const std::string left = Unicode::visibleKey(row.left);
    const std::string right = Unicode::visibleKey(row.right);
    const QString text = toQString(row.groupPair ? left + " " + right : left + right);
    slot.bound = index;
    slot.button->setAccessibleName(text);
    slot.text->setText(text);
    slot.value->setText(toQString(KerningEditorModel::cellsText(row.quarters)));
    slot.trash->setAccessibleName(toQString(KerningEditorModel::removeLabel(left, right, row.groupPair)));
    slot.row = std::move(row);
    place(slot);
    slot.button->show();
  }

  Action select_;
  Action remove_;
  std::optional<Keep> keep_;  // during a removal
  QPointer<QWidget> whenEmpty_;
  const KerningPairRows* rows_ = nullptr;
  std::vector<Slot> pool_;
  QLabel* empty_ = nullptr;
  int pitch_ = 0;
  int spacing_ = 6;
  QPointer<QAbstractScrollArea> form_;
  QPointer<QWidget> formView_;
  QMetaObject::Connection formScrolled_;
};

KerningEditorView::KerningEditorView(FontBinding font, SheetHost* sheets, Scheduler* background, QWidget* parent)
    : QWidget(parent),
      font_(font),
      sheets_(sheets),
      model_(std::make_unique<KerningEditorModel>(std::move(font))),
      drawnMaking_(background, [this] { drawnMade(); }) {
  connect(this, &KerningEditorView::groupOpened, this, &KerningEditorView::openGroupSheet);
  if (sheets_) connect(sheets_, &SheetHost::dismissed, this, [this](QWidget*) { refresh(); });
  // The tab's panel is narrow: a tighter form than a sheet's.
  const ScrollingForm form = layOutScrollingForm(this, {.name = QStringLiteral("Kerning")});
  QVBoxLayout* column = form.column;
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
  // Made in the order they stand in, the order Tab takes them in: −, the slider, +.
  minus_ = new QToolButton(rows);
  minus_->setAccessibleName(QStringLiteral("Decrease"));
  slider_ = new QSlider(Qt::Horizontal, rows);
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
  slider_->setRange(-static_cast<int>(KerningEditorModel::maxQuarters), static_cast<int>(KerningEditorModel::maxQuarters));
  slider_->setAccessibleName(QStringLiteral("Kerning"));
  controls->addWidget(minus_);
  controls->addWidget(slider_, 1);
  controls->addWidget(plus_);
  rowsLayout->addLayout(controls);
  adjustment->addRow(rows);
  column->addWidget(adjustment);
  // The value shows in a label that the keyboard never reaches: each press says it.
  const auto announceValue = [this] { announce(this, toQString(KerningEditorModel::cellsNumberText(model_->entryValue()) + " cells")); };
  connect(minus_, &QToolButton::clicked, this, [this, announceValue] {
    model_->decrease();
    refresh();
    announceValue();
  });
  connect(plus_, &QToolButton::clicked, this, [this, announceValue] {
    model_->increase();
    refresh();
    announceValue();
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
    emit groupOpened(toQString(group.id.string()));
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
  pairs_ = new KerningPairList(
      [this](const KerningPairRows::Row& row) {
        if (row.groupPair)
          model_->selectClassPair({row.left, row.right, row.quarters});
        else
          model_->selectPair({row.left, row.right, row.quarters});
        refresh();
      },
      [this](const KerningPairRows::Row& row) {
        if (row.groupPair)
          model_->removeClassPair({row.left, row.right, row.quarters});
        else
          model_->removePair({row.left, row.right, row.quarters});
        refresh();
      },
      pairsSection);
  pairs_->setFocusWhenEmpty(slider_);
  pairsSection->addRow(pairs_);
  column->addWidget(pairsSection);
  column->addStretch(1);

  colourSymbols();
  refresh();
}

KerningEditorView::~KerningEditorView() = default;

QWidget* KerningEditorView::pairsList() const { return pairs_->viewport(); }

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
  if (const auto drawn = drawnCharacters(model_->document(), drawnMaking_))
    model_->adoptDrawnCharacters(*drawn);
  else
    adoptWhenDrawn_ = true;
  refresh();
}

void KerningEditorView::drawnMade() {
  if (const auto drawn = drawnCharacters(model_->document(), drawnMaking_); drawn && std::exchange(adoptWhenDrawn_, false))
    model_->adoptDrawnCharacters(*drawn);
  refresh();
}

void KerningEditorView::refresh() {
  const PixelFontDocument font = model_->document();
  syncing_ = true;
  preview_->setFont(font);
  adjustmentHeader_->setText(toQString(model_->header()));
  // Named by the pair they change, which the keyboard may have left behind on the chips.
  minus_->setAccessibleName(QStringLiteral("Decrease ") + toQString(model_->pairText()));
  plus_->setAccessibleName(QStringLiteral("Increase ") + toQString(model_->pairText()));
  const std::int64_t entry = model_->entryValue();
  value_->setText(toQString(KerningEditorModel::cellsNumberText(entry)));
  followShade(value_, entry == 0 ? shadeOf(StudioForeground::secondary) : shadeOf(StudioColor::accent));
  groupNote_->setVisible(model_->valueFromGroup());
  groupNote_->setText(toQString(KerningEditorModel::cellsNumberText(model_->effectiveValue()) + " from group"));
  minus_->setEnabled(model_->canDecrease());
  plus_->setEnabled(model_->canIncrease());
  slider_->setValue(static_cast<int>(entry));
  syncing_ = false;

  // Until a large font's characters are made, the strips show no chips.
  const auto drawn = stripCharacters(font, drawnMaking_);
  leftStrip_->setCharacters(drawn, model_->left);
  rightStrip_->setCharacters(drawn, model_->right);
  rebuildAdjust(false);
  rebuildAdjust(true);
  // The group rows and the pair rows follow what they show, not every change of the font.
  if (!shown_ || shown_->kerningGroups != font.kerningGroups) rebuildGroups();
  if (!shown_ || !(shown_->kerningQuarters == font.kerningQuarters) || shown_->kerningClassPairs != font.kerningClassPairs) rebuildPairs();
  shown_ = font;
  orderTabStops();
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
  // A group's name may be very long: the segment shows its start, never widening the panel.
  auto* picker = new FormSegmentedPicker({keyText(character), userText(Unicode::shortened(group->reference(), 24))}, holder);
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
    button->setAccessibleName(userText(group.reference()));
    auto* row = new QHBoxLayout(button);
    row->setSpacing(10);
    // Cut with "…" where the row is too narrow for a long name.
    QLabel* name = new ElidedLabel(userText(group.reference()), button);
    name->setFont(monospaced(TextStyle::body, QFont::Medium));
    auto* mark = styledLabel(toQString(KerningEditorModel::sideMark(group.side)), TextStyle::caption, StudioForeground::secondary, button);
    QFont markFont = monospaced(TextStyle::caption, QFont::Bold);
    markFont.setPixelSize(10);
    mark->setFont(markFont);
    QLabel* members = new ElidedLabel(group.members.empty() ? QStringLiteral("empty") : userText(group.members), button);
    members->setFont(studioFont(TextStyle::subheadline));
    followShade(members, StudioForeground::secondary);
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
    connect(button, &QPushButton::clicked, this, [this, id] { emit groupOpened(toQString(id.string())); });
    list->addWidget(button);
  }
  groupsHolder_->layout()->addWidget(groups_);
  groupsHolder_->setVisible(!model_->document().kerningGroups.empty());
}

void KerningEditorView::orderTabStops() {
  // The "Adjust" pickers and the group rows are made anew as the choice and the groups change, and
  // would join the window's Tab order at its end: the panel's controls go in the order the panel
  // shows them. The pair list places its own rows after them.
  std::vector<QWidget*> stops;
  for (QWidget* stop : tabStopsWithin(this))
    if (stop != pairs_ && !pairs_->isAncestorOf(stop) && !stop->isHidden()) stops.push_back(stop);
  placeInTabOrder(this, stops);
}

void KerningEditorView::rebuildPairs() {
  const std::int64_t count = model_->definedPairCount();
  pairsCount_->setText(count > 0 ? QString::number(count) : QString());
  pairs_->setRows(&model_->pairRows());
}

}  // namespace kadrill

#include "moc_kerning_editor_view.cpp"
