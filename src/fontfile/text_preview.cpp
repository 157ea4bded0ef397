#include "fontfile/text_preview.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>
#include <set>
#include <string>

#include "model/cli_error.h"
#include "platform/file_io.h"
#include "platform/text_engine.h"

namespace kadrill::TrueTypeBuilderPreview {

namespace {

constexpr TextEngine::Color textColor{0.05, 0.05, 0.06, 1.0};

// The smallest size a too-large image is offered at instead: the smallest the tools take.
constexpr double smallestOfferedSize = 8;

// The text set at one size, with the size of the image that holds it and its margins.
struct Layout {
  std::optional<TextEngine::Line> line;
  TextEngine::Bounds bounds;
  double margin = 0, width = 0, height = 0;

  // Written so that a size that is not a number does not fit either.
  bool fitsCanvas() const { return width <= maxCanvasSide && height <= maxCanvasSide && width * height <= maxCanvasPixels; }
};

// Half the size, rounded to a whole number of the grid's pixels (each size ÷ gridPixels wide)
// when the grid is known: a margin of half a pixel would put every edge between two.
double marginAt(double pointSize, std::int64_t gridPixels) {
  if (gridPixels < 1) return pointSize * 0.5;
  const double pixels = static_cast<double>(gridPixels);
  return std::round(pixels * 0.5) * pointSize / pixels;
}

Layout layOut(TextEngine::FontFace& face, std::string_view text, double pointSize, std::int64_t gridPixels) {
  // A size the engine cannot take (not above 0, not finite or beyond its largest) sets no text;
  // the size checks then refuse it, with the margins alone deciding which sentence.
  Layout layout;
  if (face.setPixelSize(pointSize)) {
    layout.line = face.shapeLine(text);
    if (!layout.line) throw CLIError("The text could not be laid out.");
    layout.bounds = layout.line->typographicBounds();
  }
  layout.margin = marginAt(pointSize, gridPixels);
  layout.width = std::ceil(layout.bounds.width + 2 * layout.margin);
  layout.height = std::ceil(layout.bounds.height + 2 * layout.margin);
  return layout;
}

// The largest whole size from the smallest offered up to (not beyond) the size asked for at
// which the text's image fits the canvas, or nothing. The image grows with the size, so the
// search halves the range; every size it names was laid out and fits.
std::optional<int> largestFittingSize(TextEngine::FontFace& face, std::string_view text, double pointSize, std::int64_t gridPixels) {
  const double top = std::floor(std::min(pointSize, TextEngine::FontFace::maxPixelSize));
  if (!(top >= smallestOfferedSize) || !layOut(face, text, smallestOfferedSize, gridPixels).fitsCanvas()) return std::nullopt;
  int fits = static_cast<int>(smallestOfferedSize), tooLarge = static_cast<int>(top) + 1;
  while (tooLarge - fits > 1) {
    const int middle = fits + (tooLarge - fits) / 2;
    if (layOut(face, text, middle, gridPixels).fitsCanvas()) {
      fits = middle;
    } else {
      tooLarge = middle;
    }
  }
  return fits;
}

// The characters of the text that the line shows as the missing glyph (glyph 0), each once, in
// the order of the text. A character runs from its cluster's offset to the next cluster's.
std::vector<std::string> missingCharacters(const TextEngine::Line& line, std::string_view text) {
  std::set<std::uint32_t> starts, missingStarts;
  for (const TextEngine::PositionedGlyph& glyph : line.glyphs) {
    starts.insert(glyph.cluster);
    if (glyph.glyph == 0) missingStarts.insert(glyph.cluster);
  }
  std::vector<std::string> missing;
  std::set<std::string> seen;
  for (const std::uint32_t start : missingStarts) {
    if (start >= text.size()) continue;
    const auto next = starts.upper_bound(start);
    std::string character(text.substr(start, next == starts.end() ? std::string_view::npos : *next - start));
    if (seen.insert(character).second) missing.push_back(std::move(character));
  }
  return missing;
}

}  // namespace

std::vector<std::string> renderPreviewPNG(const Bytes& fontBytes, std::string_view text, const std::filesystem::path& output,
                                          double pointSize, std::int64_t gridPixels) {
  if (const std::optional<std::string> missing = TextEngine::unavailable()) throw CLIError(*missing);
  std::optional<TextEngine::FontFace> face = TextEngine::FontFace::load(fontBytes);
  if (!face) throw CLIError("The built file contains no font.");

  const Layout layout = layOut(*face, text, pointSize, gridPixels);
  const auto& [line, bounds, margin, width, height] = layout;
  if (width < 1 || height < 1) throw CLIError("Empty text makes no image.");
  if (std::isnan(pointSize)) throw CLIError("The drawing canvas could not be created.");
  if (!layout.fitsCanvas()) {
    // Say what would fit: a smaller size, or, when none does, a shorter text.
    if (const std::optional<int> fitting = largestFittingSize(*face, text, pointSize, gridPixels)) {
      throw CLIError("The image would be too large: at most " + std::to_string(*fitting) + " pt fits this text.");
    }
    throw CLIError("The image would be too large: the text is too long at this size.");
  }

  Codec::RgbaImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  try {
    image.pixels.assign(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4, 0xFF);  // opaque white
  } catch (const std::bad_alloc&) {
    throw CLIError("The drawing canvas could not be created.");
  }

  // The line's bounds start at (margin, margin) from the bottom-left corner; the image's rows
  // run from the top.
  if (line) face->drawLine(*line, image, margin - bounds.x, height - (margin - bounds.y), textColor, TextEngine::Rendering::antialiased);

  Bytes png;
  try {
    png = Codec::encodePng(image);
  } catch (const std::exception&) {
    throw CLIError("The PNG could not be written.");
  }
  // A failure is the platform's FileError, whose sentence names the file and the reason; it fails
  // as every other write does, and the old image stays as it was.
  FileIO::writeAtomically(output, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()),
                          FileIO::toolWriteOptions(/*durable=*/false));
  return line ? missingCharacters(*line, text) : std::vector<std::string>{};
}

}  // namespace kadrill::TrueTypeBuilderPreview
