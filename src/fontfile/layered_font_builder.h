#pragma once
// The layered export: a colour font split into one plain single-colour TrueType font per palette
// slot its glyphs use. Set in the same place, one over another, each in its own colour, the
// layer fonts rebuild the coloured design in applications that draw no colour fonts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_color.h"
#include "model/pixel_font_document.h"
#include "platform/codec.h"
#include "platform/file_names.h"

namespace kadrill::LayeredFontBuilder {

struct Layer {
  // The palette slot the layer draws: 0 for cells without a colour of their own (the text
  // colour), s ≥ 1 for palette entry s − 1.
  std::int64_t slot = 0;
  // The base family, " Layer " and the layer's number counted from 1 in slot order.
  std::string familyName;
  // The layer family made safe for file systems, with ".ttf", and cut before "-Layer" where it
  // would be longer than a file name may be.
  std::string fileName;
  // The colour to show the layer in; none for the text colour and for a slot beyond the palette.
  std::optional<PixelColor> color;
  Bytes data;
};

// The layers in ascending slot order, all built at one weight with one pixel coverage; their file
// names take at most `maximumFileNameBytes` bytes each. Throws CLIError when the font has fewer
// than two colours; a FontBuildError of a layer build passes through, and no layer is returned.
std::vector<Layer> build(const PixelFontDocument& document, const std::optional<std::string>& familyName, bool connected, double weight,
                         std::size_t maximumFileNameBytes = FileNames::usualMaximumBytes);

// One scalar of a file name: letters, marks and numbers stay, everything else becomes "-".
std::string fileNameCharacter(char32_t scalar);
// The file name of a layer family: runs of "-" shrink to one, none at either end, then ".ttf".
std::string fileName(std::string_view layerFamily);

}  // namespace kadrill::LayeredFontBuilder
