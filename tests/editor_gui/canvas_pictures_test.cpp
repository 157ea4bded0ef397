// A guide laid from its picture shows the pixels the guide drawn straight onto the view shows:
// strokes of grid lines, thin and thick, at whole and fractional scales and offsets, at one and two
// device pixels per point, and the strokes drawn the plain way (dashed, short, out of order). Where
// a grid's rows cross its columns a channel may differ by one level, as the rows are laid from a
// picture of their own; everywhere else the pixels are the same.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/canvas/canvas_pictures.h"
#include "render/display_list_qt.h"

namespace kadrill {
namespace {

struct Segment {
  PointF from, to;
};

DisplayList::Stroke strokeOf(const std::vector<Segment>& segments, double width) {
  DisplayList::Stroke stroke;
  for (const Segment& segment : segments) {
    stroke.path.moveTo(segment.from);
    stroke.path.lineTo(segment.to);
  }
  stroke.width = width;
  stroke.color = {0.5, 0.5, 0.55, 0.62};
  return stroke;
}

// A grid of n by n cells of `side`, its columns first, as the editor strokes its grid lines.
std::vector<Segment> grid(int n, double side) {
  std::vector<Segment> segments;
  for (int i = 0; i <= n; ++i) segments.push_back({{i * side, 0}, {i * side, n * side}});
  for (int i = 0; i <= n; ++i) segments.push_back({{0, i * side}, {n * side, i * side}});
  return segments;
}

QImage view(QSize size, double ratio) {
  QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  return image;
}

TEST(GuidePicture, LaidFromItsPictureAGuideShowsThePixelsOfTheGuideDrawn) {
  struct Case {
    std::string name;
    std::vector<Segment> segments;
    double width;
    QTransform transform;
    double ratio;
    bool dashed = false;
  };
  const QSize size(300, 260);
  const std::vector<Case> cases = {
      {"grid, half-point lines", grid(16, 14), 0.5, QTransform::fromTranslate(12, 9), 1},
      {"grid, point lines, scaled", grid(16, 14), 1 / 1.7, QTransform(1.7, 0, 0, 1.7, 10.25, 6.5), 1},
      {"grid, two pixels a point", grid(16, 14), 0.5, QTransform::fromTranslate(12.5, 9.5), 2},
      {"grid, thick lines, shrunk", grid(12, 20), 1.5, QTransform(0.83, 0, 0, 0.83, 3.3, 7.7), 2},
      {"columns only", {{{20, 5}, {20, 250}}, {{47.5, 5}, {47.5, 250}}, {{80.2, 0}, {80.2, 240}}}, 1.5, QTransform(), 1},
      {"columns too short to copy", {{{20, 5}, {20, 20}}, {{40, 5}, {40, 30}}}, 1, QTransform(), 1},
      {"a row before the columns", {{{0, 50}, {280, 50}}, {{20, 0}, {20, 250}}, {{60, 0}, {60, 250}}}, 1, QTransform(), 1},
      {"rows only", {{{5, 20}, {290, 20}}, {{5, 47.5}, {290, 47.5}}, {{0, 80.2}, {280, 80.2}}}, 1.5, QTransform(), 2},
      {"dashed", {{{20, 0}, {20, 250}}}, 1, QTransform(), 1, true},
  };
  for (const Case& c : cases) {
    DisplayList::Stroke stroke = strokeOf(c.segments, c.width);
    if (c.dashed) stroke.dash = {4, 4};
    const DisplayList::Command guide = stroke;

    QImage straight = view(size, c.ratio);
    {
      QPainter painter(&straight);
      painter.setTransform(c.transform);
      DisplayList list;
      list.commands.push_back(guide);
      replay(list, painter);
    }
    QImage laid = view(size, c.ratio);
    GuidePicture picture;
    {
      QPainter painter(&laid);
      painter.setTransform(c.transform);
      EXPECT_TRUE(picture.draw(painter, guide, size, c.ratio, QRegion(QRect(QPoint(), size)))) << c.name;
    }
    EXPECT_EQ(picture.drawings(), 1) << c.name;
    int differing = 0, inked = 0, largest = 0;
    for (int y = 0; y < straight.height(); ++y)
      for (int x = 0; x < straight.width(); ++x) {
        const QRgb p = straight.pixel(x, y), q = laid.pixel(x, y);
        if (qAlpha(p) != 0) ++inked;
        if (p == q) continue;
        ++differing;
        largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q)),
                            std::abs(qAlpha(p) - qAlpha(q))});
      }
    EXPECT_GT(inked, 0) << c.name;
    EXPECT_LE(largest, 1) << c.name;
    // At most the crossings' pixels: a few for each column and row.
    EXPECT_LE(differing, c.segments.size() * c.segments.size() * 4 * c.ratio * c.ratio) << c.name;
  }
}

}  // namespace
}  // namespace kadrill
