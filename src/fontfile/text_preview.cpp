#include "fontfile/text_preview.h"

#include <cmath>
#include <new>
#include <optional>
#include <string>

#include "model/cli_error.h"
#include "platform/file_io.h"
#include "platform/text_engine.h"

namespace kadrill::TrueTypeBuilderPreview {

namespace {
constexpr TextEngine::Color textColor{0.05, 0.05, 0.06, 1.0};
}

void renderPreviewPNG(const Bytes& fontBytes, std::string_view text, const std::filesystem::path& output, double pointSize) {
  if (const std::optional<std::string> missing = TextEngine::unavailable()) throw CLIError(*missing);
  std::optional<TextEngine::FontFace> face = TextEngine::FontFace::load(fontBytes);
  if (!face) throw CLIError("The built file contains no font.");

  // A size the engine cannot take (not above 0, not finite or beyond its largest) sets no text;
  // the size checks below then refuse it, with the margins alone deciding which sentence.
  std::optional<TextEngine::Line> line;
  TextEngine::Bounds bounds;
  if (face->setPixelSize(pointSize)) {
    line = face->shapeLine(text);
    if (!line) throw CLIError("The text could not be laid out.");
    bounds = line->typographicBounds();
  }

  const double margin = pointSize * 0.5;
  const double width = std::ceil(bounds.width + 2 * margin);
  const double height = std::ceil(bounds.height + 2 * margin);
  if (width < 1 || height < 1) throw CLIError("Empty text makes no image.");
  // Written so that a size that is not a number fails here too.
  if (!(width <= maxCanvasSide && height <= maxCanvasSide && width * height <= maxCanvasPixels))
    throw CLIError("The drawing canvas could not be created.");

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
}

}  // namespace kadrill::TrueTypeBuilderPreview
