#pragma once
// The pictures the editing canvas keeps of its view between repaints on screen, so that a repaint
// draws only what changed: the guides drawn over the glyph, each as drawn at the view's transform,
// and the whole view as it was last drawn. All are in the view's coordinates (its pixels, at its
// device pixel ratio).

#include <QImage>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <QTransform>
#include <cstddef>
#include <functional>
#include <vector>

#include "render/display_list.h"

class QPainter;

namespace kadrill {

// One guide drawn over the glyph (the grid lines, a metric line, the baseline …), kept as a
// picture of the part of the view it covers. A large grid's lines, antialiased, cost most of a
// redraw to stroke: the rasteriser walks every line over its whole length whatever part of the view
// is drawn. Laying the picture blends each pixel as drawing the guide there does, so the pixels are
// those of the guide drawn.
class GuidePicture {
 public:
  // Whether the picture holds the guide (a fill or a stroke) as drawn with the transform into a
  // view of the size and device pixel ratio.
  bool holds(const DisplayList::Command& guide, const QTransform& transform, QSize view, double ratio) const;
  // Lays the guide, in the painter's current coordinates, over what the painter drew, within
  // `part` (the view's coordinates). A guide the picture does not hold is drawn into it first when
  // the part reaches over half of it; else the guide is left to the caller to draw: false.
  bool draw(QPainter& painter, const DisplayList::Command& guide, QSize view, double ratio, const QRegion& part);
  // How many times a guide was drawn into the picture.
  int drawings() const { return drawings_; }

 private:
  DisplayList::Command guide_;
  QTransform transform_;
  QSize view_;
  double ratio_ = 0;
  QRect covered_;  // the part of the view the picture covers, where the guide has pixels
  QImage image_;
  int drawings_ = 0;
};

// The guides of a drawing by their place among the guides, each with its picture: a guide whose
// place moved (one before it came or went) keeps its picture.
class GuidePictures {
 public:
  // Before a drawing lays its guides: how many it has.
  void expect(std::size_t count);
  // Lays the guide at the place as GuidePicture::draw does.
  bool draw(QPainter& painter, std::size_t place, const DisplayList::Command& guide, QSize view, double ratio, const QRegion& part);
  // How many times the guide at the place was drawn into its picture.
  int drawings(std::size_t place) const { return place < pictures_.size() ? pictures_[place].drawings() : 0; }

 private:
  std::vector<GuidePicture> pictures_;
};

// The view as it was last drawn. A repaint the canvas did not ask for (a sheet or a dock laid over
// the view, a window uncovering it) copies the picture instead of drawing the canvas again; the
// parts the canvas marks stale, and the whole of it after a change of the view's size or
// transform, are drawn into it first.
class ViewPicture {
 public:
  // Draws the content into the picture: the painter has the view's transform and is clipped to
  // `part`, which it draws all of.
  using Draw = std::function<void(QPainter& painter, const QRegion& part)>;

  void markStale(const QRegion& region) { stale_ += region; }
  void markAllStale() { allStale_ = true; }

  // Paints `exposed` of the view (its coordinates; the content's transform is `transform`) from
  // the picture. `opaque` is where every pixel of the content is opaque: there the picture is
  // copied rather than blended over what lies behind the view, and what is drawn into it is drawn
  // apart from the rest (`draw` runs once for each, so that the part inside needs no clip to the
  // content's outline).
  void paint(QPainter& onto, const QRegion& exposed, QSize view, double ratio, const QTransform& transform, const QRegion& opaque,
             const Draw& draw);
  // How many pixels of the view (in its coordinates) have been drawn into the picture.
  long long drawnArea() const { return drawnArea_; }

 private:
  QImage image_;
  QTransform transform_;
  QRegion stale_;
  bool allStale_ = true;
  long long drawnArea_ = 0;
};

}  // namespace kadrill
