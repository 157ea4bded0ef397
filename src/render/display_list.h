#pragma once
// What the screen renderer draws, as a list of plain commands: fill a path in a colour, stroke
// one, set a text at an anchor, place an image in a rectangle, push and pop a transform, and
// draw a stretch of commands through a layer that a linear gradient masks. The renderer only
// ever appends to a list; a painter back end (display_list_qt.h) replays it, and tests read it
// without any window system.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "platform/codec.h"
#include "render/render_path.h"

namespace kadrill {

// Straight (not premultiplied) sRGB components and opacity, each 0…1.
struct RenderColor {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;
  friend bool operator==(const RenderColor&, const RenderColor&) = default;
};

enum class LineCap : std::uint8_t { butt, round, square };
enum class LineJoin : std::uint8_t { miter, round, bevel };

// Where a text's anchor point lies on its bounding box.
enum class TextAnchor : std::uint8_t { topLeading, top, topTrailing, leading, center, trailing, bottomLeading, bottom, bottomTrailing };

struct GradientStop {
  double location = 0;  // 0…1 along the gradient
  RenderColor color;
  friend bool operator==(const GradientStop&, const GradientStop&) = default;
};

struct DisplayList {
  // Every fill uses the non-zero winding rule, antialiased.
  struct Fill {
    RenderPath path;
    RenderColor color;
    friend bool operator==(const Fill&, const Fill&) = default;
  };
  struct Stroke {
    RenderPath path;
    RenderColor color;
    double width = 1;
    std::vector<double> dash;  // lengths on, off, on…; empty for a solid line
    double dashPhase = 0;
    LineCap cap = LineCap::butt;
    LineJoin join = LineJoin::miter;
    double miterLimit = 2;  // in line widths; 2 is the painter's own default
    friend bool operator==(const Stroke&, const Stroke&) = default;
  };
  struct Text {
    std::string text;  // UTF-8
    PointF anchorPoint;
    TextAnchor anchor = TextAnchor::topLeading;
    double pointSize = 12;
    int weight = 400;  // 100…900
    bool monospaced = false;
    RenderColor color;
    friend bool operator==(const Text&, const Text&) = default;
  };
  struct Image {
    Codec::RgbaImage image;  // straight RGBA, rows top first
    RectF rect;
    double opacity = 1;  // laid over the image's own alpha
    friend bool operator==(const Image& a, const Image& b) {
      return a.image.width == b.image.width && a.image.height == b.image.height && a.image.pixels == b.image.pixels && a.rect == b.rect &&
             a.opacity == b.opacity;
    }
  };
  // Concatenated onto the current transform until the matching pop.
  struct PushTransform {
    Affine2D transform;
    friend bool operator==(const PushTransform&, const PushTransform&) = default;
  };
  struct PopTransform {
    friend bool operator==(const PopTransform&, const PopTransform&) = default;
  };
  // Everything up to the matching end is drawn into a layer of its own, which is then kept only
  // as far as the gradient's opacity reaches over `rect` (from `start` to `end`, in the
  // coordinates current at the begin) before it is laid over what lies below.
  struct BeginGradientClip {
    RectF rect;
    PointF start;
    PointF end;
    std::vector<GradientStop> stops;
    friend bool operator==(const BeginGradientClip&, const BeginGradientClip&) = default;
  };
  struct EndGradientClip {
    friend bool operator==(const EndGradientClip&, const EndGradientClip&) = default;
  };

  using Command = std::variant<Fill, Stroke, Text, Image, PushTransform, PopTransform, BeginGradientClip, EndGradientClip>;
  std::vector<Command> commands;

  void fill(RenderPath path, RenderColor color) { commands.emplace_back(Fill{std::move(path), color}); }
  void stroke(Stroke stroke) { commands.emplace_back(std::move(stroke)); }
  void text(Text text) { commands.emplace_back(std::move(text)); }
  void image(Codec::RgbaImage image, RectF rect, double opacity = 1) { commands.emplace_back(Image{std::move(image), rect, opacity}); }
  void pushTransform(const Affine2D& transform) { commands.emplace_back(PushTransform{transform}); }
  void popTransform() { commands.emplace_back(PopTransform{}); }
  void beginGradientClip(BeginGradientClip clip) { commands.emplace_back(std::move(clip)); }
  void endGradientClip() { commands.emplace_back(EndGradientClip{}); }

  bool isEmpty() const { return commands.empty(); }
  // The fills in order, for readers that look only at filled shapes.
  std::vector<Fill> fills() const;
};

}  // namespace kadrill
