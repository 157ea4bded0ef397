#pragma once
// The sheet that starts a font from an example: every example font as a card with a live "Aa",
// its name and description. A pick adds a copy to the library, closes the sheet and hands the
// stored copy to the presenter; "Cancel" only closes.

#include <QWidget>
#include <functional>
#include <vector>

#include "model/pixel_font_document.h"

class QPushButton;

namespace kadrill {

class FontStore;
class LazyGrid;

class ExamplePickerSheet : public QWidget {
  Q_OBJECT

 public:
  // `dismiss` closes the sheet; `onPick` gets the font as the library stores it.
  ExamplePickerSheet(FontStore& store, std::function<void(const PixelFontDocument&)> onPick, std::function<void()> dismiss,
                     QWidget* parent = nullptr);

  const std::vector<PixelFontDocument>& examples() const { return examples_; }
  QPushButton* cancelButton() const { return cancel_; }
  // The card of the example of that family name, once the examples are loaded; the card is
  // built if it was not yet.
  QPushButton* card(const std::string& name) const;
  LazyGrid* grid() const { return grid_; }
  void pick(const PixelFontDocument& example);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void loadExamples();

  FontStore& store_;
  std::function<void(const PixelFontDocument&)> onPick_;
  std::function<void()> dismiss_;
  std::vector<PixelFontDocument> examples_;
  QPushButton* cancel_ = nullptr;
  LazyGrid* grid_ = nullptr;
  bool loadQueued_ = false;
};

}  // namespace kadrill
