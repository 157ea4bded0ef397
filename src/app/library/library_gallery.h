#pragma once
// The overview page of the library window: the title block with "Import" and "New font", above
// a grid of tiles, one per font that matches the search. A click on a tile opens its font.

#include <QWidget>
#include <string>
#include <vector>

#include "platform/uuid.h"

class QListView;
class QPushButton;
class QScrollArea;

namespace kadrill {

class FontListModel;
class LibraryWindowModel;

class LibraryGallery : public QWidget {
  Q_OBJECT

 public:
  explicit LibraryGallery(LibraryWindowModel& model, QWidget* parent = nullptr);

  void refresh();
  // Only glyphs of one font changed: its tile is redrawn if it shows them. While the gallery is
  // hidden (a font is open over it) nothing is done; it refreshes when shown again.
  void glyphsChanged(const Uuid& id, const std::vector<std::string>& keys);
  QListView* grid() const { return grid_; }
  // The page's one scroll view, around the header and the grid.
  QScrollArea* scrollArea() const { return scroll_; }
  FontListModel* gridModel() const { return gridModel_; }
  QPushButton* importButton() const { return import_; }
  QPushButton* newFontButton() const { return newFont_; }
  // The width the tiles share, and the columns it holds.
  int gridWidth() const;
  int columnCount() const;

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool stale_ = false;  // glyphs changed while hidden
  void layOutGrid();

  LibraryWindowModel& model_;
  QScrollArea* scroll_ = nullptr;
  QListView* grid_ = nullptr;
  FontListModel* gridModel_ = nullptr;
  QPushButton* import_ = nullptr;
  QPushButton* newFont_ = nullptr;
};

}  // namespace kadrill
