#pragma once
// A wrapping label that shows at most a given number of lines: the last one shown ends in "…"
// when the text goes on, and the whole text is the accessible description and the tooltip (cut
// after a few hundred characters, as every tooltip of a user's text). The text is given once,
// when the label is made; text() stays the whole text.

#include <QLabel>
#include <QStringList>

namespace kadrill {

class LineLimitedLabel : public QLabel {
  Q_OBJECT

 public:
  LineLimitedLabel(const QString& text, int maximumLines, QWidget* parent = nullptr);
  int maximumLines() const { return maximumLines_; }
  // The lines shown at a width, the last one elided when the text is longer.
  QStringList shownLines(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void describe();

  int maximumLines_;
};

}  // namespace kadrill
