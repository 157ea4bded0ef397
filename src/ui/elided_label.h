#pragma once
// A one-line label that gives up width gracefully: it asks for no minimum width and, when
// narrower than its text, ends it with an ellipsis. The whole text stays its text. It may draw
// in one of the studio's foreground shades, worked out from the palette at each paint. Its text is
// measured as a MeasuredLabel measures it: a list of rows of such labels lays each text out once
// for its sizes, not three times.

#include <optional>

#include "ui/plain_text.h"
#include "ui/studio_colors.h"

namespace kadrill {

class ElidedLabel : public MeasuredLabel {
 public:
  explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
  QSize minimumSizeHint() const override;
  void setShade(std::optional<StudioForeground> shade);
  std::optional<StudioForeground> shade() const { return shade_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::optional<StudioForeground> shade_;
  // The text as last drawn, elided to a width in a font: a label drawn again as it was (a row
  // moved in a list) lays the text out once, not twice.
  struct Elided {
    QString text;
    QFont font;
    int width = -1;
    QString shown;
  };
  Elided elided_;
};

}  // namespace kadrill
