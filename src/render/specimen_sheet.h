#pragma once
// What the type-specimen sheet of one font shows, without a window: the header counts, the
// sample (mapped once onto drawn glyphs when the sheet comes on screen, typed text kept as
// typed), and every specimen line with its settings, label and whether a divider follows it.
// The sheet widget lays these out and never changes the font.

#include <string>
#include <vector>

#include "model/pixel_font_document.h"
#include "render/text_views.h"

namespace kadrill {

struct SpecimenSheet {
  static constexpr const char* defaultSample = "The quick brown fox jumps over the lazy dog";
  // The backward-slant row carries the name the font builder gives that instance.
  static constexpr const char* backslantName = "Backslant";
  static constexpr double scaleSizes[] = {64, 46, 34, 24, 17};

  struct Row {
    std::string label;  // shown verbatim; the scale rows' sizes as whole numbers
    SpecimenLine line;
    bool dividerBelow = false;
  };
  struct Section {
    std::string number;
    std::string title;
    std::string subtitle;
  };

  explicit SpecimenSheet(PixelFontDocument font) : font(std::move(font)) {}

  PixelFontDocument font;
  std::string sample = defaultSample;

  // The sheet came on screen: the sample is mapped onto drawn glyphs once.
  void prepareSample() { sample = font.drawableText(sample); }

  // "%lld GLYPHS   /   %lld×%lld GRID" filled with the glyph count and the grid size; the format
  // is passed in so the widget can hand over its translation.
  std::string countsText(const std::string& format = "%lld GLYPHS   /   %lld×%lld GRID") const;

  static const std::vector<Section>& sections();
  SpecimenLine liveProof(const RenderColor& white) const;
  std::vector<Row> scaleRows(const RenderColor& primary) const;
  std::vector<Row> inventoryRows(const RenderColor& primary) const;
  std::vector<Row> weightRows(const RenderColor& primary) const;
  std::vector<Row> widthAndSlantRows(const RenderColor& primary) const;

 private:
  SpecimenLine sampleLine(double size, double weight, double widthPercent, double slant, const RenderColor& color) const;
};

}  // namespace kadrill
