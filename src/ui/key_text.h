#pragma once
// A character key as the app prints it in text (findings, captions, titles, lists): a key with a
// control or format character in it reads "U+XXXX", which every font can show, instead of boxes
// or nothing. A glyph's own drawing is not text and keeps the key as it is.

#include <QFont>
#include <QString>
#include <string_view>

namespace kadrill {

QString keyText(std::string_view key);

// What assistive technology calls the tile of a character: "Glyph A", or "Glyph A, empty" while
// nothing is drawn.
QString glyphTileName(std::string_view key, bool drawn);

// The font to draw a key's text into `width` pixels with: the given one, or a smaller one where the
// text is wider (a key that reads "U+0001" on a chip made for one character), down to 7 pixels.
QFont fontFittingKey(const QFont& font, const QString& text, double width);

// A key's text as a chip `width` pixels wide draws it: in fontFittingKey's font and, where even
// that is too wide (a sequence of several "U+XXXX"), cut with "…" — the whole text then belongs
// in the chip's tooltip.
struct FittedKey {
  QFont font;
  QString text;
  bool cut = false;
};
FittedKey fitKey(const QFont& font, const QString& text, double width);

}  // namespace kadrill
