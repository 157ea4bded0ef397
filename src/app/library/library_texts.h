#pragma once
// The library window's computed texts and sizes that hold no widget: the sidebar's header, the
// new-font sheet's grid and its preview drawing, and the gallery's columns.

#include <cstdint>
#include <string>

#include "library/font_store_values.h"

namespace kadrill {

// "PROJECTS (n)", with " · LOCAL" while the mirror is off; n counts every font of the library.
std::string libraryHeaderTitle(std::size_t fontCount, CloudSyncStatus status);

// The sidebar row's details line: "26 glyphs · 8×11".
std::string sidebarRowDetails(const PixelFontDocument& font);
// The gallery tile's facts line and corner: "26 GLYPHS · MONO", "16×12".
std::string galleryTileFacts(const PixelFontDocument& font);
std::string galleryTileGridSize(const PixelFontDocument& font);

// The three numbers of the new-font sheet, always within their ranges: width 3…24, height 4…24,
// descenders 0…max(0, height − 2). Lowering the height lowers the descenders to the new bound.
class NewFontGrid {
 public:
  static constexpr int minWidth = 3, maxWidth = 24;
  static constexpr int minHeight = 4, maxHeight = 24;
  static int descenderBound(int height) { return height - 2 > 0 ? height - 2 : 0; }

  int width() const { return width_; }
  int height() const { return height_; }
  int descenders() const { return descenders_; }
  void setWidth(int width);
  void setHeight(int height);
  void setDescenders(int descenders);

 private:
  int width_ = 8;
  int height_ = 11;
  int descenders_ = 2;
};

// Where the grid preview draws its board in a canvas of the given size.
struct GridPreviewGeometry {
  double cell = 0;
  double left = 0;
  double top = 0;
  double gridWidth = 0;   // gw
  double gridHeight = 0;  // gh
  double baseline = 0;

  static GridPreviewGeometry compute(int width, int height, int descenders, double canvasWidth, double canvasHeight);
};

// The preview's caption and its accessible label.
std::string gridPreviewCaption(int descenders);
std::string gridPreviewLabel(int width, int height, int descenders);

// The gallery's grid: as many columns at least 300 wide as fit, 18 apart; never fewer than one.
struct GalleryColumns {
  static constexpr double minimumWidth = 300;
  static constexpr double spacing = 18;
  static constexpr double rowSpacing = 22;
  static int count(double availableWidth);
  static double columnWidth(double availableWidth);
};

}  // namespace kadrill
