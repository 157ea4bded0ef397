#pragma once
// The text styles of the screens, in one table. Sizes are pixels, given for a 13-pixel body and
// scaled with the application font, which is the body style.

#include <QFont>
#include <array>
#include <string_view>

namespace kadrill {

enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout, subheadline, footnote, caption, caption2 };
inline constexpr std::array<TextStyle, 11> allTextStyles = {
    TextStyle::largeTitle, TextStyle::title,       TextStyle::title2,   TextStyle::title3,  TextStyle::headline, TextStyle::body,
    TextStyle::callout,    TextStyle::subheadline, TextStyle::footnote, TextStyle::caption, TextStyle::caption2};

inline constexpr double bodyPixelSize = 13;

std::string_view textStyleName(TextStyle style);
// The style's size for a body of `body` pixels (13 gives the table's own sizes).
double textStylePixelSize(TextStyle style, double body = bodyPixelSize);
QFont::Weight textStyleWeight(TextStyle style);

// The style's font: the given body font at the style's size and weight.
QFont studioFont(TextStyle style, const QFont& body);
// The same for the application font.
QFont studioFont(TextStyle style);
// The application font at a size given in pixels (the screens' point sizes) and a weight.
QFont studioFont(double pixelSize, QFont::Weight weight = QFont::Normal);

// The body size of a font in pixels, whether it was given in pixels or in points.
double fontPixelSize(const QFont& font);

}  // namespace kadrill
