#pragma once
// The field guide: the guides in their groups, the example fonts to copy into the library
// and the quick tips, on one 960 × 760 page; a guide opens over it with a way back. Built anew
// for every presentation; what it adds to the library stays there.

#include <QWidget>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "screens/learning/learning_content.h"

class QLabel;
class QLayout;
class QPushButton;
class QStackedWidget;

namespace kadrill {

class FontStore;
class LazyGrid;
class TutorialDetailView;

class TipsView : public QWidget {
  Q_OBJECT

 public:
  // `startAt`: the key of the guide to show first; `close` closes the presentation.
  TipsView(FontStore& store, std::optional<std::string> startAt, std::function<void()> close, QWidget* parent = nullptr);

  // The guides pushed over the overview, last on top.
  const std::vector<Tutorial>& path() const { return path_; }
  void setPath(std::vector<Tutorial> path);
  const std::vector<PixelFontDocument>& examples() const { return examples_; }
  const std::set<std::string>& added() const { return added_; }

  void addExample(const PixelFontDocument& example);
  void close();

  QLabel* countLine() const { return countLine_; }
  QStackedWidget* stack() const { return stack_; }
  QWidget* overview() const { return overview_; }
  // The guide page on top, if any.
  TutorialDetailView* guidePage() const { return guidePage_; }
  QPushButton* backButton() const { return back_; }
  // The "Add" button of the example card of that name, once the examples are loaded; the card
  // is built if it was not yet.
  QPushButton* addButton(const std::string& name) const;
  // The card of the guide of that key, built if it was not yet.
  QPushButton* guideCard(const std::string& key) const;
  // The grids of guides, examples and tips, in page order.
  LazyGrid* starterGrid() const { return starterGrid_; }
  LazyGrid* deepDiveGrid() const { return deepDiveGrid_; }
  LazyGrid* examplesGrid() const { return examplesGrid_; }
  LazyGrid* tipsGrid() const { return tipsGrid_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeOverview();
  QLayout* makeHeader(QWidget* page);
  QLayout* makeHero(QWidget* page);
  QLayout* makeSections(QWidget* page);
  LazyGrid* guideGrid(const std::vector<Tutorial>& guides, QWidget* page);
  QWidget* makeGuideHolder();
  void loadExamples();
  void openStartGuide();
  void refreshAddButtons();
  static void showAdded(QPushButton* button, bool done);
  QWidget* exampleTile(const PixelFontDocument& example, QWidget* parent);

  FontStore& store_;
  std::optional<std::string> startAt_;
  std::function<void()> close_;
  std::vector<Tutorial> path_;
  std::vector<PixelFontDocument> examples_;
  std::set<std::string> added_;

  QStackedWidget* stack_ = nullptr;
  QWidget* overview_ = nullptr;
  QWidget* guideHolder_ = nullptr;
  TutorialDetailView* guidePage_ = nullptr;
  QPushButton* back_ = nullptr;
  QLabel* countLine_ = nullptr;
  LazyGrid* starterGrid_ = nullptr;
  LazyGrid* deepDiveGrid_ = nullptr;
  LazyGrid* examplesGrid_ = nullptr;
  LazyGrid* tipsGrid_ = nullptr;
  bool tasksQueued_ = false;
};

}  // namespace kadrill
