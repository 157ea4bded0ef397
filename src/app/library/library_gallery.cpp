#include "app/library/library_gallery.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/library/font_list_views.h"
#include "app/library/library_sidebar.h"
#include "app/library/library_texts.h"
#include "app/library/library_window_model.h"
#include "ui/focus_ring.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/studio_colors.h"
#include "ui/studio_style.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QLabel* text(const QString& content, const QFont& font, ShadeOf ink, QWidget* parent) {
  auto* label = plainLabel(content, parent);
  label->setFont(font);
  followShade(label, std::move(ink));
  return label;
}

QColor accent(const QPalette& palette) { return studioColor(StudioColor::accent, palette); }

// Above the header and below the last row of tiles.
constexpr int galleryPagePadding = 20;

}  // namespace

LibraryGallery::LibraryGallery(LibraryWindowModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAccessibleName(QStringLiteral("Library"));
  // One scroll view holds the header and the grid: the header scrolls away with the tiles, and
  // the page's padding lies below the last row as above the header.
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroll_ = new QScrollArea(this);
  scroll_->setAccessibleName(QStringLiteral("Library"));
  // It only holds controls, each brought into view as it takes the keyboard: no stop of its own.
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll_->viewport()->setAutoFillBackground(false);
  auto* page = new QWidget(scroll_);
  page->setAutoFillBackground(false);
  scroll_->setWidget(page);
  outer->addWidget(scroll_);
  auto* column = new QVBoxLayout(page);
  // The grid reaches 18 beyond the page's right margin: each cell holds a tile and the spacing to
  // its right, so the last column's spacing lies in the margin. The padding of 20 below the last
  // row lies in the grid itself (layOutGrid), in place of that row's spacing.
  column->setContentsMargins(24, galleryPagePadding, static_cast<int>(24 - GalleryColumns::spacing), 0);
  column->setSpacing(16);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, static_cast<int>(GalleryColumns::spacing), 0);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(5);
  QFont kicker = studioFont(10, QFont::Bold);
  kicker.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
  kicker.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  titles->addWidget(text(QStringLiteral("TYPE LIBRARY"), kicker, accent, this));
  QFont title = studioFont(28, QFont::DemiBold);
  title.setLetterSpacing(QFont::AbsoluteSpacing, -0.5);
  titles->addWidget(text(QStringLiteral("Your fonts, at a glance"), title, shadeOf(StudioForeground::primary), this));
  titles->addWidget(text(QStringLiteral("Open a project to draw, space and export a working typeface."), studioFont(TextStyle::body),
                         shadeOf(StudioForeground::secondary), this));
  header->addLayout(titles);
  header->addStretch(1);
  import_ = new QPushButton(QStringLiteral("Import"), this);
  import_->setStyle(new StudioControlStyle(false, QMargins(12, 0, 12, 0), 34));
  followIcon(import_, "square.and.arrow.down", [](const QPalette& palette) { return StudioControlStyle::labelColor(false, palette); });
  import_->setToolTip(QStringLiteral("Import a Kadrill Lab project (Ctrl+O)"));
  import_->setAccessibleName(QStringLiteral("Import project"));
  newFont_ = new QPushButton(QStringLiteral("New font"), this);
  newFont_->setStyle(new StudioControlStyle(true, QMargins(14, 0, 14, 0), 34));
  QFont semibold = studioFont(TextStyle::body);
  semibold.setWeight(QFont::DemiBold);
  newFont_->setFont(semibold);
  if (auto icon = symbolIcon("plus", Qt::white)) newFont_->setIcon(*icon);
  header->addWidget(import_, 0, Qt::AlignBottom);
  header->addWidget(newFont_, 0, Qt::AlignBottom);
  column->addLayout(header);
  connect(import_, &QPushButton::clicked, this, [this] { model_.importAction(); });
  connect(newFont_, &QPushButton::clicked, this, [this] { model_.newFontAction(); });

  grid_ = new QListView(page);
  gridModel_ = new FontListModel(&FontGalleryTileDelegate::shown, grid_);
  grid_->setModel(gridModel_);
  grid_->setItemDelegate(new FontGalleryTileDelegate(grid_));
  grid_->setViewMode(QListView::IconMode);
  grid_->setFlow(QListView::LeftToRight);
  grid_->setWrapping(true);
  grid_->setResizeMode(QListView::Adjust);
  grid_->setMovement(QListView::Static);
  grid_->setUniformItemSizes(true);
  grid_->setSelectionMode(QAbstractItemView::NoSelection);
  // The focus shows on the current tile, not around the whole grid.
  setDrawsOwnFocus(grid_);
  // The grid is as tall as its rows; the page scrolls, never the grid.
  grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  grid_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(grid_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int maximum) {
    if (maximum != 0) grid_->verticalScrollBar()->setRange(0, 0);
  });
  grid_->setFrameShape(QFrame::NoFrame);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  grid_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  grid_->viewport()->setAutoFillBackground(false);
  grid_->setAccessibleName(QStringLiteral("Fonts"));
  grid_->viewport()->installEventFilter(this);
  column->addWidget(grid_);
  column->addStretch(1);
  openOnClickAndKeys(grid_, [this](const QModelIndex& index) {
    if (const PixelFontDocument* font = gridModel_->font(index)) model_.selectTile(font->id);
  });
  connect(grid_, &QListView::customContextMenuRequested, this, [this](const QPoint& position) {
    const PixelFontDocument* font = gridModel_->font(grid_->indexAt(position));
    if (font) showFontContextMenu(model_, *font, grid_->viewport()->mapToGlobal(position), this);
  });
  refresh();
}

void LibraryGallery::refresh() {
  stale_ = false;
  gridModel_->setFonts(model_.filteredFonts());
  layOutGrid();
}

void LibraryGallery::glyphsChanged(const Uuid& id, const std::vector<std::string>& keys) {
  if (!isVisible()) {
    stale_ = true;
    return;
  }
  gridModel_->glyphsChanged(id, keys);
}

void LibraryGallery::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (stale_) refresh();
}

int LibraryGallery::gridWidth() const { return grid_->viewport()->width() - static_cast<int>(GalleryColumns::spacing); }

int LibraryGallery::columnCount() const { return GalleryColumns::count(gridWidth()); }

void LibraryGallery::layOutGrid() {
  // Each cell holds a tile and the spacing to its right and below; the tiles share the width.
  const double columnWidth = GalleryColumns::columnWidth(gridWidth());
  // The list wraps a cell that reaches the viewport's last pixel column, so the row stays one short.
  const int n = columnCount();
  const int cellWidth = std::min(static_cast<int>(std::floor(columnWidth + GalleryColumns::spacing)), (grid_->viewport()->width() - 1) / n);
  const int cellHeight = FontGalleryTileDelegate::tileHeight + static_cast<int>(GalleryColumns::rowSpacing);
  const QSize size(cellWidth, cellHeight);
  if (grid_->gridSize() != size) grid_->setGridSize(size);
  const int rows = (gridModel_->rowCount() + n - 1) / n;
  const int rowSpacing = static_cast<int>(GalleryColumns::rowSpacing);
  grid_->setFixedHeight(rows == 0 ? 0 : rows * cellHeight - rowSpacing + galleryPagePadding);
}

bool LibraryGallery::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grid_->viewport() && event->type() == QEvent::Resize) layOutGrid();
  return QWidget::eventFilter(watched, event);
}

void LibraryGallery::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), studioColor(StudioColor::background, palette()));
}

}  // namespace kadrill

#include "moc_library_gallery.cpp"
