/*
 * Turns a character key into the text shown for it and fits that text to a width: the font shrinks
 * first, and the text is cut only if that falls short.
 */
#include "ui/key_text.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/unicode.h"

namespace kadrill {

QString keyText(std::string_view key) { return QString::fromStdString(Unicode::visibleKey(key)); }

QString glyphTileName(std::string_view key, bool drawn) {
  return QStringLiteral("Glyph ") + keyText(key) + (drawn ? QString() : QStringLiteral(", empty"));
}

QFont fontFittingKey(const QFont& font, const QString& text, double width) {
  const double natural = QFontMetricsF(font).horizontalAdvance(text);
  // Text of no width, such as an empty one, must not reach the division below.
  if (natural <= width || natural <= 0) return font;
  const double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
  QFont fitted = font;
  // Rounded down to a quarter: size 13 with 40 pixels for a text 50 wide gives 10.4, so 10.25, or
  // 10 where the font is sized in whole pixels.
  const double smaller = std::max(7.0, std::floor(size * width / natural * 4) / 4);
  if (font.pixelSize() > 0) {
    fitted.setPixelSize(std::max(7, static_cast<int>(std::floor(smaller))));
  } else {
    fitted.setPointSizeF(smaller);
  }
  return fitted;
}

FittedKey fitKey(const QFont& font, const QString& text, double width) {
  FittedKey fitted{fontFittingKey(font, text, width), text, false};
  const QFontMetricsF metrics(fitted.font);
  if (metrics.horizontalAdvance(text) <= width) return fitted;
  fitted.text = metrics.elidedText(text, Qt::ElideRight, width);
  fitted.cut = true;
  return fitted;
}

}  // namespace kadrill
