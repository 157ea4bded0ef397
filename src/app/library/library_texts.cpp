/*
 * Turns font facts and available sizes into label strings and layout numbers. Only NewFontGrid
 * keeps state, and its setters pull values into range instead of rejecting them. The preview and
 * column functions compute afresh from their arguments.
 */
#include "app/library/library_texts.h"

#include <algorithm>
#include <cmath>

namespace kadrill {

std::string libraryHeaderTitle(std::size_t fontCount, CloudSyncStatus status) {
  std::string title = "PROJECTS (" + std::to_string(fontCount) + ")";
  if (status == CloudSyncStatus::off) title += " · LOCAL";
  return title;
}

std::string sidebarRowDetails(const PixelFontDocument& font) {
  return std::to_string(font.glyphs.size()) + " glyphs · " + std::to_string(font.gridWidth) + "×" + std::to_string(font.gridHeight);
}

std::string galleryTileFacts(const PixelFontDocument& font) {
  return std::to_string(font.glyphs.size()) + " GLYPHS · " + (font.monospaced ? "MONO" : "PROPORTIONAL");
}

std::string galleryTileGridSize(const PixelFontDocument& font) {
  return std::to_string(font.gridWidth) + "×" + std::to_string(font.gridHeight);
}

void NewFontGrid::setWidth(int width) { width_ = std::clamp(width, minWidth, maxWidth); }

void NewFontGrid::setHeight(int height) {
  height_ = std::clamp(height, minHeight, maxHeight);
  // Raising the height again doesn't bring lowered descenders back: 5 at height 11 becomes 2 at
  // height 4 and stays 2.
  descenders_ = std::min(descenders_, descenderBound(height_));
}

// The bound comes from the current height, so set the height first.
void NewFontGrid::setDescenders(int descenders) { descenders_ = std::clamp(descenders, 0, descenderBound(height_)); }

GridPreviewGeometry GridPreviewGeometry::compute(int width, int height, int descenders, double canvasWidth, double canvasHeight) {
  GridPreviewGeometry g;
  // At least one cell each way keeps the divisions below from dividing by zero.
  const double w = std::max(width, 1);
  const double h = std::max(height, 1);
  // The tighter direction sets the cell, keeping it square: 8×11 in 200×110 gives 10, with left 60
  // and, for 2 descenders, baseline 90.
  g.cell = std::min(canvasWidth / w, canvasHeight / h);
  g.gridWidth = w * g.cell;
  g.gridHeight = h * g.cell;
  g.left = (canvasWidth - g.gridWidth) / 2;
  g.top = (canvasHeight - g.gridHeight) / 2;
  g.baseline = g.top + (h - std::clamp<double>(descenders, 0, h)) * g.cell;
  return g;
}

std::string gridPreviewCaption(int descenders) {
  return descenders > 0 ? "Letters stand on the red line. The shaded rows below are for g, j, p and y."
                        : "Letters stand on the red line. No room below it for g, j, p and y.";
}

std::string gridPreviewLabel(int width, int height, int descenders) {
  return "Grid of " + std::to_string(width) + " by " + std::to_string(height) + " cells, " + std::to_string(descenders) +
         " rows below the baseline";
}

int GalleryColumns::count(double availableWidth) {
  // n columns have n − 1 gaps, so one extra gap is added before dividing: 936 gives 954 / 318 = 3,
  // 935 gives 2.
  const int n = static_cast<int>(std::floor((availableWidth + spacing) / (minimumWidth + spacing)));
  return std::max(n, 1);
}

double GalleryColumns::columnWidth(double availableWidth) {
  const int n = count(availableWidth);
  // Columns share the leftover width; a lone column may be narrower than the minimum, but never
  // negative.
  return std::max((availableWidth - spacing * (n - 1)) / n, 0.0);
}

}  // namespace kadrill
