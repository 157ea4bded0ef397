/*
 * Finds a text style's name, size and weight in one constant table and builds fonts from it. A
 * style's size is scaled by the measured body size over 13, then set with the weight on a copy of
 * the body font, which keeps its family. Without a body font, the application font is read at each
 * call, so fonts made earlier do not follow a later change.
 */
#include "ui/text_styles.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <cmath>

namespace kadrill {
namespace {

struct TextStyleEntry {
  TextStyle style;
  std::string_view name;
  double pixelSize;  // for a 13-pixel body
  QFont::Weight weight;
};

constexpr TextStyleEntry textStyleTable[] = {
    {TextStyle::largeTitle, "largeTitle", 26, QFont::Normal}, {TextStyle::title, "title", 22, QFont::Normal},
    {TextStyle::title2, "title2", 17, QFont::Normal},         {TextStyle::title3, "title3", 15, QFont::Normal},
    {TextStyle::headline, "headline", 13, QFont::DemiBold},   {TextStyle::body, "body", 13, QFont::Normal},
    {TextStyle::callout, "callout", 12, QFont::Normal},       {TextStyle::subheadline, "subheadline", 11, QFont::Normal},
    {TextStyle::footnote, "footnote", 10, QFont::Normal},     {TextStyle::caption, "caption", 10, QFont::Normal},
    {TextStyle::caption2, "caption2", 10, QFont::Normal},
};
static_assert(std::size(textStyleTable) == allTextStyles.size());

// The enumerator's value is the row number, so the rows must keep the enum's order; the
// static_assert compares the counts alone.
const TextStyleEntry& entryOf(TextStyle style) { return textStyleTable[static_cast<std::size_t>(style)]; }

QFont sizedFont(QFont font, double pixelSize, QFont::Weight weight) {
  // Qt takes whole pixels above zero: callout for a 15-pixel body is 12 * 15 / 13 = 13.85, set as
  // 14.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setWeight(weight);
  return font;
}

}  // namespace

std::string_view textStyleName(TextStyle style) { return entryOf(style).name; }

double textStylePixelSize(TextStyle style, double body) { return entryOf(style).pixelSize * body / bodyPixelSize; }

QFont::Weight textStyleWeight(TextStyle style) { return entryOf(style).weight; }

double fontPixelSize(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  // A size in points: what it measures on screen.
  return QFontInfo(font).pixelSize();
}

QFont studioFont(TextStyle style, const QFont& body) {
  return sizedFont(body, textStylePixelSize(style, fontPixelSize(body)), textStyleWeight(style));
}

QFont studioFont(TextStyle style) { return studioFont(style, QGuiApplication::font()); }

QFont studioFont(double pixelSize, QFont::Weight weight) { return sizedFont(QGuiApplication::font(), pixelSize, weight); }

}  // namespace kadrill
