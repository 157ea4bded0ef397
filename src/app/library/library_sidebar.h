#pragma once
// The left column of the library window: the search field, the header with the number of fonts
// and the sync control, the fonts that match the search, and the footer with the banners and the
// "New font" and "Learn" buttons. It keeps no state: it shows the window model and calls it.

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/library/library_banners.h"
#include "platform/uuid.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kadrill {

class FontListModel;
class LibraryBannerView;
class LibraryWindowModel;
class SyncStatusControl;

class LibrarySidebar : public QWidget {
  Q_OBJECT

 public:
  LibrarySidebar(LibraryWindowModel& model, std::function<void()> openSettings, QWidget* parent = nullptr);

  // The list and the selection mark follow the model; the header and the sync control the store.
  void refreshList();
  // Only glyphs of one font changed: its row is redrawn if it shows them.
  void glyphsChanged(const Uuid& id, const std::vector<std::string>& keys);
  void refreshHeader();
  // The two banner slots, from top to bottom; empty slots are left out.
  void setBanners(const std::vector<LibraryBannerModel>& banners, std::function<void()> dismissActivationError);

  QLineEdit* searchField() const { return search_; }
  QToolButton* clearButton() const { return clear_; }
  QLabel* headerTitle() const { return header_; }
  SyncStatusControl* syncControl() const { return sync_; }
  QListView* list() const { return list_; }
  FontListModel* listModel() const { return listModel_; }
  std::vector<LibraryBannerView*> bannerViews() const;
  QPushButton* newFontButton() const { return newFont_; }
  QPushButton* learnButton() const { return learn_; }

 private:
  void showRowMenu(const QPoint& position);

  LibraryWindowModel& model_;
  QLineEdit* search_ = nullptr;
  QToolButton* clear_ = nullptr;
  QLabel* header_ = nullptr;
  SyncStatusControl* sync_ = nullptr;
  QListView* list_ = nullptr;
  FontListModel* listModel_ = nullptr;
  QWidget* banners_ = nullptr;
  QVBoxLayout* bannerColumn_ = nullptr;
  QPushButton* newFont_ = nullptr;
  QPushButton* learn_ = nullptr;
};

// The context menu that sidebar rows and gallery tiles share: Duplicate, Export project …, Delete.
void showFontContextMenu(LibraryWindowModel& model, const PixelFontDocument& font, const QPoint& globalPosition, QWidget* parent);

}  // namespace kadrill
