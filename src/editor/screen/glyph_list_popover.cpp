#include "editor/screen/glyph_list_popover.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "editor/chrome/editor_chrome.h"
#include "editor/screen/glyph_list_model.h"
#include "render/display_list_qt.h"
#include "render/text_views.h"
#include "ui/key_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

namespace {

QString qText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

GlyphListGrid::GlyphListGrid(PixelFontDocument font, std::string current, std::function<void(const std::string&)> pick, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), current_(std::move(current)), pick_(std::move(pick)) {
  setMouseTracking(false);
}

void GlyphListGrid::setSections(std::vector<PixelFontDocument::Section> sections) {
  sections_ = std::move(sections);
  layOut();
  update();
}

void GlyphListGrid::layOut() {
  tiles_.clear();
  titles_.clear();
  const QFontMetrics titleMetrics(studioFont(11, QFont::DemiBold));
  int y = inset;
  bool first = true;
  for (const auto& section : sections_) {
    if (!first) y += 12;
    first = false;
    const QRect title(inset, y, columns * tile + (columns - 1) * gap, titleMetrics.height());
    titles_.push_back({qText(section.title), title});
    y += title.height() + 6;
    for (std::size_t i = 0; i < section.characters.size(); ++i) {
      const int column = static_cast<int>(i % columns);
      const int row = static_cast<int>(i / columns);
      tiles_.push_back({section.characters[i], QRect(inset + column * (tile + gap), y + row * (tile + gap), tile, tile)});
    }
    const int rows = static_cast<int>((section.characters.size() + columns - 1) / columns);
    y += rows * tile + std::max(0, rows - 1) * gap;
  }
  height_ = y + inset;
  setFixedHeight(std::max(height_, 1));
}

QSize GlyphListGrid::sizeHint() const { return {GlyphListPopover::width, height_}; }

QRect GlyphListGrid::tileRect(const std::string& character) const {
  for (const Tile& t : tiles_)
    if (t.character == character) return t.rect;
  return {};
}

const GlyphListGrid::Tile* GlyphListGrid::tileAt(const QPoint& point) const {
  for (const Tile& t : tiles_)
    if (t.rect.contains(point)) return &t;
  return nullptr;
}

const DisplayList& GlyphListGrid::thumbnail(const std::string& character) {
  if (const auto found = thumbnails_.find(character); found != thumbnails_.end()) return found->second;
  DisplayList list;
  const GlyphThumbnail view{font_.glyphs.at(character), font_, RenderColor{1, 1, 1, 1}};
  view.draw(list, tile - 8, tile - 8);
  return thumbnails_.emplace(character, std::move(list)).first->second;
}

void GlyphListGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect exposed = event->rect();
  painter.setFont(studioFont(11, QFont::DemiBold));
  painter.setPen(studioForeground(StudioForeground::secondary, palette()));
  for (const Title& title : titles_)
    if (title.rect.intersects(exposed)) painter.drawText(title.rect, Qt::AlignLeft | Qt::AlignVCenter, title.text);
  QFont letterFont = studioFont(13);
  letterFont.setStyleHint(QFont::Monospace);
  letterFont.setFamily(QStringLiteral("monospace"));
  const QColor face = QColor::fromRgbF(0.055f, 0.058f, 0.068f);
  const QColor accent = studioColor(StudioColor::accent, palette());
  for (const Tile& t : tiles_) {
    if (!t.rect.intersects(exposed)) continue;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(t.rect), 7, 7);
    painter.fillPath(shape, face);
    if (GlyphListModel::isDrawn(font_, t.character)) {
      painter.save();
      painter.translate(t.rect.topLeft() + QPoint(4, 4));
      replay(thumbnail(t.character), painter);
      painter.restore();
    } else {
      painter.setFont(letterFont);
      painter.setPen(QColor::fromRgbF(1, 1, 1, 0.45f));
      painter.drawText(t.rect, Qt::AlignCenter, keyText(t.character));
    }
    if (t.character == current_) {
      painter.setPen(QPen(accent, 2));
      painter.setBrush(Qt::NoBrush);
      painter.drawRoundedRect(QRectF(t.rect).adjusted(1, 1, -1, -1), 6, 6);
    }
  }
}

void GlyphListGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const Tile* t = tileAt(event->position().toPoint())) {
    const std::string character = t->character;
    pick_(character);
  }
}

bool GlyphListGrid::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const Tile* t = tileAt(help->pos())) {
      QToolTip::showText(help->globalPos(), qText(t->character), this, t->rect);
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

// ---- the popover

GlyphListPopover::GlyphListPopover(PixelFontDocument font, std::string current, std::vector<std::string> order,
                                   std::function<void(const std::string&)> jump, QWidget* parent)
    : QFrame(parent, Qt::Popup),
      font_(std::move(font)),
      current_(std::move(current)),
      order_(std::move(order)),
      jump_(std::move(jump)),
      field_(new QLineEdit),
      scroll_(new QScrollArea),
      empty_(new QLabel(QString::fromUtf8(GlyphListModel::noMatches))) {
  setFixedSize(width, height);
  setAttribute(Qt::WA_DeleteOnClose);
  // The click that closes the list is not passed on: on the position button it would open it again.
  setAttribute(Qt::WA_NoMouseReplay);
  setAccessibleName(QStringLiteral("Glyph list"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The field's box: a faint rounded fill, a border that turns to the accent with focus.
  auto* box = new RoundedFill([](const QPalette& colours) { return studioPrimary(colours, 0.06); }, 7, this);
  box->setBorder([field = field_](const QPalette& colours) {
    return field->hasFocus() ? RoundedFill::Border{studioColor(StudioColor::accent, colours), 1.5}
                             : RoundedFill::Border{studioPrimary(colours, 0.12), 1.0};
  });
  fieldBox_ = box;
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(9, 6, 9, 6);
  field_->setParent(box);
  field_->setFrame(false);
  field_->setAttribute(Qt::WA_MacShowFocusRect, false);
  field_->setPlaceholderText(QString::fromUtf8(GlyphListModel::placeholder));
  field_->setFont(studioFont(13));
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  field_->installEventFilter(this);
  boxLayout->addWidget(field_);
  auto* search = new QWidget(this);
  auto* searchLayout = new QVBoxLayout(search);
  searchLayout->setContentsMargins(10, 10, 10, 10);
  searchLayout->addWidget(box);
  column->addWidget(search);

  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFixedHeight(1);
  column->addWidget(divider);

  grid_ = new GlyphListGrid(font_, current_, [this](const std::string& c) { jump_(c); });
  // A narrow scroll bar, so that the seven columns keep their room beside it.
  scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 8px; }"));
  grid_->setFixedWidth(width - 8);
  scroll_->setWidget(grid_);
  scroll_->setWidgetResizable(false);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  column->addWidget(scroll_, 1);
  empty_->setFont(studioFont(12));
  QPalette secondary = empty_->palette();
  secondary.setColor(QPalette::WindowText, studioForeground(StudioForeground::secondary, palette()));
  empty_->setPalette(secondary);
  empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  empty_->setContentsMargins(12, 12, 12, 12);
  empty_->setTextFormat(Qt::PlainText);
  column->addWidget(empty_, 1);

  connect(field_, &QLineEdit::textChanged, this, [this] { queryChanged(); });
  queryChanged();
}

void GlyphListPopover::queryChanged() {
  const std::vector<PixelFontDocument::Section> shown = GlyphListModel::sections(font_, field_->text().toStdString());
  const bool any = !shown.empty();
  grid_->setSections(shown);
  scroll_->setVisible(any);
  empty_->setVisible(!any);
}

void GlyphListPopover::submit() {
  const std::string query = field_->text().toStdString();
  if (const auto target = GlyphListModel::submitTarget(query, grid_->sections(), order_)) jump_(*target);
}

void GlyphListPopover::popUp(const QRect& anchor) {
  move(anchor.center().x() - width / 2, anchor.bottom() + 6);
  show();
  // The current tile in the middle of the visible area, once.
  const QRect current = grid_->tileRect(current_);
  if (!current.isEmpty()) {
    const int viewport = scroll_->viewport()->height();
    scroll_->verticalScrollBar()->setValue(current.center().y() - viewport / 2);
  }
  field_->setFocus(Qt::PopupFocusReason);
}

bool GlyphListPopover::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) fieldBox_->update();
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        submit();
        return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

void GlyphListPopover::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioColor(StudioColor::panel, palette()));
  painter.setPen(studioPrimary(palette(), 0.12));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void GlyphListPopover::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  emit closed();
}

}  // namespace kadrill
