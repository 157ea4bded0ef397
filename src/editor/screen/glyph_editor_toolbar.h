#pragma once
// The glyph editor's toolbar: the font's name, then the glyph navigator's capsule (previous, the
// position that opens the glyph list, next) and a spacer over the inspector column.

#include <QToolBar>

#include "editor/screen/glyph_navigation.h"

class QLabel;

namespace kadrill {

class EditorChromeButton;

class GlyphEditorToolbar : public QToolBar {
  Q_OBJECT

 public:
  static constexpr int height = 52;
  // A longer font name is cut short with an ellipsis, so that it stays clear of the glyph label.
  static constexpr int maximumTitleWidth = 220;

  explicit GlyphEditorToolbar(QWidget* parent);

  // Shows the font's name and where the glyph stands among the font's glyphs.
  void refresh(const QString& fontName, const GlyphNavigation::Place& place);

  // The navigation title: the font's name.
  QLabel* titleLabel() const { return title_; }
  QWidget* navigatorCapsule() const { return navigator_; }
  QWidget* spacer() const { return spacer_; }
  EditorChromeButton* previousButton() const { return previous_; }
  EditorChromeButton* positionButton() const { return position_; }
  EditorChromeButton* nextButton() const { return next_; }

 private:
  QLabel* title_ = nullptr;
  QWidget* navigator_ = nullptr;
  QWidget* spacer_ = nullptr;
  EditorChromeButton* previous_ = nullptr;
  EditorChromeButton* position_ = nullptr;
  EditorChromeButton* next_ = nullptr;
  bool positionLabelSet_ = false;
};

}  // namespace kadrill
