#pragma once
// The HTML preview page: one self-contained UTF-8 page that shows a font without installing it.
// The WOFF travels inside as a data URL; the page follows the viewer's light or dark appearance,
// shows the family name, an editable sample, sample rows at three sizes and three character-set
// rows, and for a variable font one slider per axis that changes every sample live.

#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"

namespace kadrill {

struct PixelFontDocument;

namespace HtmlPreview {

// One variation axis as the sliders show it, in the user units of the axis.
struct Axis {
  std::string tag;  // four ASCII characters, e.g. "wght"
  double min = 0;
  double defaultValue = 0;
  double max = 0;
};

// What the page shows besides the font itself.
struct Content {
  std::string familyName;  // the empty text gives defaultFamilyName
  bool variable = false;   // sliders and a default variation only for a variable font
  std::vector<Axis> axes;  // in the font's axis order
  std::string sample;      // the text of the editable line and the three sample rows
};

inline constexpr std::string_view defaultFamilyName = "Kadrill Font";
inline constexpr std::string_view baseSample = "Hamburgefonts 123";

// The sample mapped onto the drawn glyphs of the document.
std::string sampleText(const PixelFontDocument& document);

// "&", "<" and ">" as entities: a text as element content.
std::string escapeText(std::string_view text);

// The page as UTF-8 bytes. Never fails: any family name, sample or axis list gives a page.
Bytes page(const Bytes& woff, const Content& content);

}  // namespace HtmlPreview

}  // namespace kadrill
