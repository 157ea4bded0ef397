#pragma once
// The proof strip: the glyph in words, set in the font on a black panel, with the proof text's
// field (or, in spacing mode, a caption) and the Word/Spacing switch below it. It reads the font,
// the character and the mode when told to refresh; edits of the field go to `writeProofText`.

#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "editor/chrome/editor_chrome.h"
#include "editor/screen/editor_screen_texts.h"
#include "model/pixel_font_document.h"

class QLabel;
class QLineEdit;
class QToolButton;
class QStackedWidget;

namespace kadrill {

// The black panel's content: the proof line fitted into it, or the prompt.
class ProofLine : public QWidget {
  Q_OBJECT

 public:
  explicit ProofLine(QWidget* parent = nullptr);
  void show(const PixelFontDocument& font, std::optional<std::string> text);
  // The text set, or nothing while the prompt shows.
  const std::optional<std::string>& text() const { return text_; }
  static constexpr const char* prompt = "Type a word to see it in this typeface";

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<PixelFontDocument> font_;
  std::optional<std::string> text_;
};

class ProofStrip : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void(const std::string&)> writeProofText;
    std::function<void(const QString&)> writeMode;  // "word" or "spacing"
  };
  explicit ProofStrip(Actions actions, QWidget* parent = nullptr);

  void refresh(const PixelFontDocument& font, const std::string& character, const QString& modeRaw);

  ProofLine* line() const { return line_; }
  QLineEdit* textField() const { return field_; }
  QToolButton* clearButton() const { return clear_; }
  QLabel* caption() const { return caption_; }
  QWidget* textBox() const { return textBox_; }
  EditorChromeButton* wordSegment() const { return word_; }
  EditorChromeButton* spacingSegment() const { return spacing_; }

 private:
  Actions actions_;
  ProofLine* line_;
  QWidget* textBox_;
  QLineEdit* field_;
  QToolButton* clear_;
  QLabel* caption_;
  EditorChromeButton* word_;
  EditorChromeButton* spacing_;
};

}  // namespace kadrill
