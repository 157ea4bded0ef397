/*
 * Shows a font's characters as tiles in a popup, narrows them as the user types, and hands the
 * chosen one to a callback. The popover owns the search field and the scrolled grid; each change
 * of text asks the model for the matching sections and passes them to the grid, which lays them
 * out as blocks that paint, hit testing, keys and the accessible items all read. Tiles are
 * numbered straight through all sections, while the current tile and the key tile are remembered
 * by character, so that they outlast a new filter. Return in the field and a pick in the grid both
 * end in the same jump callback, which may close the popover, so neither path uses its own state
 * afterwards.
 */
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
#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "editor/chrome/editor_chrome.h"
#include "editor/screen/glyph_list_model.h"
#include "model/character_sections_memo.h"
#include "render/display_list_qt.h"
#include "render/text_views.h"
#include "ui/key_text.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/text_styles.h"

namespace kadrill {

GlyphListGrid::GlyphListGrid(PixelFontDocument font, std::string current, std::function<void(const std::string&)> pick, QWidget* parent)
    : QWidget(parent), font_(std::move(font)), current_(std::move(current)), pick_(std::move(pick)) {
  // Before anything asks for the grid's accessible interface, which is then the list of tiles.
  paintedItemsCreated(this, this);
  // Nothing drawn depends on where the pointer is, so moves without a button held are not asked
  // for.
  setMouseTracking(false);
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName(QStringLiteral("Glyphs"));
}

// Walks the blocks in order and gives the number of the first tile with this character, or -1 when
// the present filter does not show it. The cost grows with the number of tiles shown.
int GlyphListGrid::indexOfTile(const std::string& character) const {
  for (const Block& block : blocks_) {
    std::size_t index = block.first;
    for (const std::string& listed : block.section->characters) {
      if (listed == character) return static_cast<int>(index);
      ++index;
    }
  }
  return -1;
}

// Finds the first block that starts after the index and steps back one. With blocks starting at 0,
// 5 and 9, index 5 stops at the block of 9 and gives the one of 5. The index must be below
// tileCount_: with no blocks there would be nothing to step back to.
const GlyphListGrid::Block& GlyphListGrid::blockOf(std::size_t index) const {
  const auto after = std::upper_bound(blocks_.begin(), blocks_.end(), index, [](std::size_t i, const Block& b) { return i < b.first; });
  return *std::prev(after);
}

const std::string& GlyphListGrid::tileCharacter(std::size_t index) const {
  if (index >= tileCount_) throw std::out_of_range("no such tile");
  const Block& block = blockOf(index);
  return block.section->characters[index - block.first];
}

// The tile's place in the grid's own coordinates, not those of the visible area. Rows and columns
// count from the start of its section: were there four columns, the seventh tile of a section
// (local 6) would stand in column 2 of row 1.
QRect GlyphListGrid::tileRectAt(std::size_t index) const {
  const Block& block = blockOf(index);
  const auto local = static_cast<int>(index - block.first);
  return {inset + local % columns * (tile + gap), block.tilesTop + local / columns * (tile + gap), tile, tile};
}

bool GlyphListGrid::isDrawn(const std::string& character) const { return GlyphListModel::isDrawn(font_, character); }

QString GlyphListGrid::tileLabel(const std::string& character) const {
  return toQString(GlyphListModel::tileAccessibilityLabel(character, isDrawn(character)));
}

QString GlyphListGrid::paintedItemName(int index) const {
  // The index comes from outside the grid and may be older than the present filter, so one out of
  // range gets an empty answer here rather than the exception of tileCharacter.
  if (index < 0 || index >= paintedItemCount()) return {};
  return tileLabel(tileCharacter(static_cast<std::size_t>(index)));
}

QRect GlyphListGrid::paintedItemRect(int index) const {
  if (index < 0 || index >= paintedItemCount()) return {};
  return tileRectAt(static_cast<std::size_t>(index));
}

void GlyphListGrid::pressPaintedItem(int index) {
  if (index >= 0 && index < paintedItemCount()) pick(tileCharacter(static_cast<std::size_t>(index)));
}

// Mouse, keys and accessible presses all come through here. The argument may refer to keyTile_ or
// to a string inside sections_, both of which belong to the grid, so the callback gets a copy that
// stays valid whatever it does to them.
void GlyphListGrid::pick(const std::string& character) {
  // The pick may close and delete the list: nothing of this grid is touched after it.
  const std::string chosen = character;
  pick_(chosen);
}

void GlyphListGrid::setSections(GlyphListModel::Shown sections) {
  sections_ = std::move(sections);
  // Must follow the assignment at once: the blocks hold pointers into the sections just replaced,
  // and the lookups below read the blocks.
  layOut();
  // The key tile stays where it is while its character is still shown; otherwise it goes to the
  // current glyph, then to the first tile, and with no tiles it is cleared.
  if (indexOfTile(keyTile_) < 0) keyTile_ = indexOfTile(current_) >= 0 ? current_ : (tileCount_ == 0 ? std::string() : tileCharacter(0));
  update();
  paintedItemsChanged(this);
}

// Stacks the sections from top to bottom and records for each its title's place, the top of its
// tiles and the number of its first tile. The blocks therefore come in rising order of both
// position and number, which blockOf and paintEvent rely on.
void GlyphListGrid::layOut() {
  blocks_.clear();
  tileCount_ = 0;
  const QFontMetrics titleMetrics(studioFont(11, QFont::DemiBold));
  int y = inset;
  bool first = true;
  for (const auto& section : *sections_) {
    if (!first) y += 12;
    first = false;
    const QRect title(inset, y, columns * tile + (columns - 1) * gap, titleMetrics.height());
    y += title.height() + 6;
    // The count before this section's tiles are added is the number of its first tile.
    blocks_.push_back({&section, toQString(section.title), title, y, tileCount_});
    tileCount_ += section.characters.size();
    // Rounds up, so that a part-filled row counts: with four columns, six tiles give (6 + 3) / 4 =
    // 2 rows.
    const int rows = static_cast<int>((section.characters.size() + columns - 1) / columns);
    y += rows * tile + std::max(0, rows - 1) * gap;
  }
  height_ = y + inset;
  // With no sections the grid still keeps a height of at least one pixel.
  setFixedHeight(std::max(height_, 1));
}

QSize GlyphListGrid::sizeHint() const { return {GlyphListPopover::width, height_}; }

QRect GlyphListGrid::tileRect(const std::string& character) const {
  const int index = indexOfTile(character);
  return index < 0 ? QRect() : tileRectAt(static_cast<std::size_t>(index));
}

// Gives the tile under a point, or nothing in the gaps, the margins, the titles and the unfilled
// end of a last row.
std::optional<std::size_t> GlyphListGrid::tileAt(const QPoint& point) const {
  const int pitch = tile + gap;
  const int x = point.x() - inset;
  // The test for a negative x comes first, as a remainder of a negative number is never above zero
  // and would pass as lying inside a tile.
  if (x < 0 || x % pitch >= tile || x / pitch >= columns) return std::nullopt;
  for (const Block& block : blocks_) {
    const int y = point.y() - block.tilesTop;
    if (y < 0 || y % pitch >= tile) continue;
    const auto index = static_cast<std::size_t>(y / pitch * columns + x / pitch);
    // A point further down also gives a row number in this section, but one past its tiles; the
    // loop then tries the next section.
    if (index < block.section->characters.size()) return block.first + index;
  }
  return std::nullopt;
}

// Draws a character once and keeps the result for the life of the grid. The character must have an
// entry in the font's glyphs, or at() throws; paintEvent asks isDrawn first.
const DisplayList& GlyphListGrid::thumbnail(const std::string& character) {
  if (const auto found = thumbnails_.find(character); found != thumbnails_.end()) return found->second;
  DisplayList list;
  const GlyphThumbnail view{font_.glyphs.at(character), font_, RenderColor{1, 1, 1, 1}};
  // Eight less than the tile leaves the margin of four on each side by which paintEvent shifts the
  // drawing.
  view.draw(list, tile - 8, tile - 8);
  return thumbnails_.emplace(character, std::move(list)).first->second;
}

void GlyphListGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRect exposed = event->rect();
  painter.setFont(studioFont(11, QFont::DemiBold));
  painter.setPen(studioForeground(StudioForeground::secondary, palette()));
  for (const Block& block : blocks_)
    if (block.titleRect.intersects(exposed)) painter.drawText(block.titleRect, Qt::AlignLeft | Qt::AlignVCenter, block.title);
  QFont letterFont = studioFont(13);
  letterFont.setStyleHint(QFont::Monospace);
  letterFont.setFamily(QStringLiteral("monospace"));
  const QColor face = QColor::fromRgbF(0.055f, 0.058f, 0.068f);
  const QColor accent = studioColor(StudioColor::accent, palette());
  const int pitch = tile + gap;
  for (const Block& block : blocks_) {
    const CharacterList& characters = block.section->characters;
    // The rows of this section that the exposed area reaches, a ring's width around them.
    const int rows = static_cast<int>((characters.size() + columns - 1) / columns);
    // Only rows near the exposed area are visited, so scrolling a large font does not walk all its
    // tiles. A section wholly above the area gets a first row past its last one, and the tile loop
    // does not run.
    const int firstRow = std::max(0, (exposed.top() - 2 - block.tilesTop) / pitch);
    const int lastRow = std::min(rows - 1, (exposed.bottom() + 2 - block.tilesTop) / pitch);
    // Sections run downwards, so the rest lie below the area too. The row numbers cannot tell
    // this: division rounds towards zero, so a small negative distance would count as row 0.
    if (exposed.bottom() + 2 < block.tilesTop) break;
    for (auto i = static_cast<std::size_t>(firstRow) * columns;
         lastRow >= firstRow && i < characters.size() && i < static_cast<std::size_t>(lastRow + 1) * columns; ++i) {
      const std::string& character = characters[i];
      const QRect rect = tileRectAt(block.first + i);
      // The rows were chosen by height alone; this also drops tiles to the left or right of the
      // area, with room for the focus ring.
      if (!rect.adjusted(-2, -2, 2, 2).intersects(exposed)) continue;
      QPainterPath shape;
      shape.addRoundedRect(QRectF(rect), 7, 7);
      painter.fillPath(shape, face);
      if (GlyphListModel::isDrawn(font_, character)) {
        painter.save();
        painter.translate(rect.topLeft() + QPoint(4, 4));
        replay(thumbnail(character), painter);
        painter.restore();
      } else {
        painter.setFont(letterFont);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.45f));
        painter.drawText(rect, Qt::AlignCenter, keyText(character));
      }
      if (character == current_) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(1, 1, -1, -1), 6, 6);
      }
      // The tile the keys move, while the grid has the focus: a ring just outside the tile.
      if (hasFocus() && character == keyTile_) {
        painter.setPen(QPen(accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect).adjusted(-2, -2, 2, 2), 9, 9);
      }
    }
  }
}

void GlyphListGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (const auto index = tileAt(event->position().toPoint())) pick(tileCharacter(*index));
}

void GlyphListGrid::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      moveKeyTile(-1);
      return;
    case Qt::Key_Right:
      moveKeyTile(1);
      return;
    case Qt::Key_Up:
      // Two stands for a row, not for two tiles: moveKeyTile reads 1 and -1 as steps along the
      // numbering and anything else as up or down by its sign.
      moveKeyTile(-2);
      return;
    case Qt::Key_Down:
      moveKeyTile(2);
      return;
    case Qt::Key_Home:
      if (tileCount_ > 0) setKeyTile(tileCharacter(0));
      return;
    case Qt::Key_End:
      if (tileCount_ > 0) setKeyTile(tileCharacter(tileCount_ - 1));
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (indexOfTile(keyTile_) >= 0) pick(keyTile_);
      return;
    default:
      // QWidget ignores the key here, so it travels on to the parents: Page Up and Page Down can
      // scroll the area, and Escape reaches the popup, which closes on it.
      QWidget::keyPressEvent(event);
  }
}

// Left and right run on across section borders and stop at the first and last tile. When the key
// tile is not shown, any direction goes to the first tile.
void GlyphListGrid::moveKeyTile(int direction) {
  const int index = indexOfTile(keyTile_);
  if (index < 0) {
    if (tileCount_ > 0) setKeyTile(tileCharacter(0));
    return;
  }
  if (direction == -1 || direction == 1) {
    const int next = index + direction;
    if (next >= 0 && next < static_cast<int>(tileCount_)) setKeyTile(tileCharacter(static_cast<std::size_t>(next)));
    return;
  }
  // Up or down: the nearest row that way (sections start new grids), the tile in the same
  // column, or the row's last one when it is shorter.
  const auto at = static_cast<std::size_t>(index);
  // The block's position in the vector, taken from its address, gives access to the sections
  // before and after it.
  const auto block = static_cast<std::size_t>(&blockOf(at) - blocks_.data());
  const std::size_t local = at - blocks_[block].first;
  const std::size_t column = local % columns;
  const std::size_t count = blocks_[block].section->characters.size();
  std::optional<std::size_t> target;
  if (direction > 0) {
    // Compares the tile's row with the section's last row. With four columns and six tiles, down
    // from local 3 goes to min(7, 5) = 5, the last tile of the shorter row.
    if (local / columns < (count - 1) / columns) {
      target = blocks_[block].first + std::min(local + columns, count - 1);
    } else if (block + 1 < blocks_.size()) {
      target = blocks_[block + 1].first + std::min(column, blocks_[block + 1].section->characters.size() - 1);
    }
  } else if (local >= columns) {
    target = at - columns;
  } else if (block > 0) {
    const std::size_t above = blocks_[block - 1].section->characters.size();
    // The start of the last row above plus the column, held to the last tile: six tiles in four
    // columns and column 3 give min(4 + 3, 5) = 5.
    target = blocks_[block - 1].first + std::min((above - 1) / columns * columns + column, above - 1);
  }
  if (target) setKeyTile(tileCharacter(*target));
}

void GlyphListGrid::setKeyTile(const std::string& character) {
  if (character == keyTile_) return;
  keyTile_ = character;
  update();
  const QRect rect = tileRect(character);
  // A scroll area puts its widget inside a viewport, so the area is the grid's grandparent. The
  // margins are half a tile and four pixels more, which brings the whole tile and its focus ring
  // into view.
  if (auto* area = parentWidget() ? qobject_cast<QScrollArea*>(parentWidget()->parentWidget()) : nullptr)
    area->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2 + 4, rect.height() / 2 + 4);
  currentItemMoved(this);
}

void GlyphListGrid::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  // A key tile is settled before the repaint and the focus notice, so that both find one whenever
  // any tile is shown.
  if (indexOfTile(keyTile_) < 0 && tileCount_ > 0) keyTile_ = tileCharacter(0);
  update();
  focusEnteredItems(this);
}

void GlyphListGrid::focusOutEvent(QFocusEvent* event) {
  QWidget::focusOutEvent(event);
  update();
}

bool GlyphListGrid::event(QEvent* event) {
  // The keys that move among the tiles are the grid's, not a shortcut's elsewhere in the app.
  if (event->type() == QEvent::ShortcutOverride) {
    auto* key = static_cast<QKeyEvent*>(event);
    static constexpr int keys[] = {Qt::Key_Left, Qt::Key_Right,  Qt::Key_Up,    Qt::Key_Down, Qt::Key_Home,
                                   Qt::Key_End,  Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space};
    if (key->modifiers() == Qt::NoModifier && std::find(std::begin(keys), std::end(keys), key->key()) != std::end(keys)) {
      event->accept();
      return true;
    }
  }
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (const auto index = tileAt(help->pos())) {
      // Tied to the tile's rectangle, the tip goes away when the pointer leaves that tile.
      QToolTip::showText(help->globalPos(), plainToolTip(keyText(tileCharacter(*index))), this, tileRectAt(*index));
    } else {
      QToolTip::hideText();
    }
    return true;
  }
  return QWidget::event(event);
}

// ---- the popover

GlyphListPopover::GlyphListPopover(PixelFontDocument font, std::string current, std::function<void(const std::string&)> jump,
                                   QWidget* parent)
    : QFrame(parent, Qt::Popup),
      font_(std::move(font)),
      current_(std::move(current)),
      jump_(std::move(jump)),
      field_(new QLineEdit),
      scroll_(new QScrollArea),
      empty_(plainLabel(QString::fromUtf8(GlyphListModel::noMatches))) {
  setFixedSize(width, height);
  // The popover deletes itself after closing, so a pointer kept to it must be one that notices.
  setAttribute(Qt::WA_DeleteOnClose);
  // The click that closes the list is not passed on: on the position button it would open it again.
  setAttribute(Qt::WA_NoMouseReplay);
  setAccessibleName(QStringLiteral("Glyph list"));

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // The field's box: a faint rounded fill, a border that turns to the accent with focus.
  auto* box = new RoundedFill([](const QPalette& colours) { return studioPrimary(colours, 0.06); }, 7, this);
  // The border is worked out from the field's focus when the box paints; eventFilter repaints the
  // box when that focus changes.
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
  field_->setAccessibleName(QStringLiteral("Search glyphs"));
  field_->setFont(studioFont(13));
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
  // The filter sees the field's focus changes and takes Return before the field does.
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
  // A narrow scroll bar, so that the columns keep their room beside it.
  scroll_->verticalScrollBar()->setStyleSheet(QStringLiteral("QScrollBar:vertical { width: 8px; }"));
  // The 8 pixels left free are the width given to the scroll bar.
  grid_->setFixedWidth(width - 8);
  scroll_->setWidget(grid_);
  // The grid sets its own height in layOut, and the scroll area must not stretch it to the
  // viewport.
  scroll_->setWidgetResizable(false);
  scroll_->setFrameShape(QFrame::NoFrame);
  // Tab then goes from the field to the grid without a stop at the area between them.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  column->addWidget(scroll_, 1);
  empty_->setFont(studioFont(12));
  followShade(empty_, StudioForeground::secondary);
  empty_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  empty_->setContentsMargins(12, 12, 12, 12);
  empty_->setTextFormat(Qt::PlainText);
  // It has the same stretch as the scroll area; queryChanged shows one of the two at a time, so
  // each fills the same space.
  column->addWidget(empty_, 1);

  connect(field_, &QLineEdit::textChanged, this, [this] { queryChanged(); });
  // Fills the grid for the first time, so that popUp can find the current tile.
  queryChanged();
}

void GlyphListPopover::queryChanged() {
  GlyphListModel::Shown shown = GlyphListModel::sections(font_, field_->text().toStdString());
  // Read before the move below, which leaves the pointer empty.
  const bool any = !shown->empty();
  grid_->setSections(std::move(shown));
  scroll_->setVisible(any);
  empty_->setVisible(!any);
}

// A query that is itself a character of the font wins over the first tile shown, so typing a
// letter and Return opens that letter even when another match stands before it. With neither,
// nothing happens.
void GlyphListPopover::submit() {
  const std::string query = field_->text().toStdString();
  if (const auto target = GlyphListModel::submitTarget(query, grid_->sections(), CharacterSections::of(font_)->characters())) jump_(*target);
}

// The anchor is in screen coordinates, as the popover is a window of its own; it opens centred six
// pixels below it.
void GlyphListPopover::popUp(const QRect& anchor) {
  move(anchor.center().x() - width / 2, anchor.bottom() + 6);
  // Shown before the scrolling, since the viewport's height and the scroll bar's range are settled
  // only once the layout has run.
  show();
  // The current tile in the middle of the visible area, once.
  const QRect current = grid_->tileRect(current_);
  if (!current.isEmpty()) {
    const int viewport = scroll_->viewport()->height();
    // With the tile's centre at 500 and a viewport of 300, the bar goes to 350. Near either end
    // the bar holds the value to its range.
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
        // Taken here, so the field does not handle the key as well; the jump may have closed the
        // popover, and nothing of it is read after.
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
  // Sent for every way of hiding, whether by a pick, Escape or a click outside, so the owner has
  // one place to forget the list.
  emit closed();
}

}  // namespace kadrill

#include "moc_glyph_list_popover.cpp"
