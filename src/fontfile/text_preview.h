#pragma once
// The text preview image: one line of text set in a built font, dark on white, saved as a PNG so
// a client can see the font without installing it.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codec.h"

namespace kadrill::TrueTypeBuilderPreview {

// The largest canvas the preview draws: no side longer than this…
inline constexpr double maxCanvasSide = 16384;
// …and no more pixels than this (128 MiB of RGBA).
inline constexpr double maxCanvasPixels = 32.0 * 1024 * 1024;

// Sets the text as one line in the font (an sfnt in bytes) at the point size, one point to the
// pixel, with a margin of about half the size on every side, and writes the image as a PNG to the
// output path, atomically: a failure leaves whatever stood there before. The font is read from
// memory; no font file is written. Returns the characters of the text that the font lacks, drawn
// as its missing-glyph box, each once, in the order of the text. Throws CLIError with the sentence
// the user reads, or the platform's FileError when the image cannot be written.
// `gridPixels` is the height in pixels at which every cell edge of the font's grid lies on a whole
// pixel (its whole-pixel height); the margin is then a whole number of the grid's pixels, so that
// at every multiple of that size the glyphs stay on whole pixels as well. Without it (0) the
// margin is half the size.
std::vector<std::string> renderPreviewPNG(const Bytes& fontBytes, std::string_view text, const std::filesystem::path& output,
                                          double pointSize, std::int64_t gridPixels = 0);

}  // namespace kadrill::TrueTypeBuilderPreview
