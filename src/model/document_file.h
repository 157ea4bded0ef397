#pragma once
// A font document file: UTF-8 JSON, pretty-printed with the keys of every object in ascending
// order and dates as whole-second UTC ISO 8601 text. Reading refuses files of a newer format
// before looking at anything else and turns every failure into a sentence for the user; writing
// stamps the written copy with the time of writing and replaces the file in one step.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/cli_error.h"
#include "model/pixel_font_document.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace kadrill::DocumentFile {

// The format version this program writes and reads.
inline constexpr std::int64_t currentFormatVersion = 1;

// What is read of a file before the document itself: only "formatVersion" (absent or null:
// nothing). Throws Json::DecodeError when it holds anything but an integer.
struct FormatProbe {
  std::optional<std::int64_t> formatVersion;
  static FormatProbe fromJson(const Json::Reader& reader);
};

// The one encoder configuration for document files; each call of encoder() makes a fresh one.
struct Encoder {
  Json::WriteOptions options{.pretty = true, .sortedKeys = true};
  // Throws Json::EncodeError on a number that is not finite. A pure function of the document
  // that shares nothing mutable: a save of a large font can encode a copy of the document on a
  // worker thread and leave the main thread free.
  std::string encode(const PixelFontDocument& document) const;
};
Encoder encoder();

// The document in the file's bytes, decoded and repaired. Throws CLIError with the newer-format
// message for a format version of 2 or more, else with the not-a-font message on any failure.
// The display name is the file's name, or the path as the user typed it.
PixelFontDocument decode(std::string_view bytes, std::string_view displayName);

// A document file decoded as its text comes in, piece by piece, so that a large font is never held
// whole, nor its whole parse: the members of its large maps (glyphs, bearings, shifts, kerning)
// are decoded a few at a time as they arrive, and the rest of the text (the settings) is kept and
// decoded at the end. It only ever gives the document decode() gives for the same text. Where that is not certain
// (a text that is no JSON or no font, a newer format, keys out of order, a NUL byte, …) it gives
// nothing, and the caller decodes the whole text, which says what is wrong with it.
class PieceDecoder {
 public:
  // Members of a large map are decoded in groups of about this many bytes of text.
  static constexpr std::size_t defaultGroupBytes = std::size_t{16} << 10;

  explicit PieceDecoder(std::size_t groupBytes = defaultGroupBytes);
  PieceDecoder(const PieceDecoder&) = delete;
  PieceDecoder& operator=(const PieceDecoder&) = delete;
  ~PieceDecoder();

  // Takes the next piece of the text; false once the text cannot be decoded this way (the rest
  // need not be given).
  bool take(std::string_view piece);
  // The document, once the last piece is in; nothing when the whole text must be decoded instead.
  std::optional<PixelFontDocument> finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Writes a copy of the document, stamped now, atomically to the path. The caller's document keeps
// its own modifiedAt. Throws Json::EncodeError before anything is written, or FileError; the
// earlier file at the path then stays whole.
void write(const PixelFontDocument& document, const std::string& path);
// The same by the given rules of writing (those of the tool's files unless told).
void write(const PixelFontDocument& document, const std::string& path, const FileIO::WriteOptions& options);
// The same dated `modifiedAt` rather than now.
void write(const PixelFontDocument& document, const std::string& path, const FileIO::WriteOptions& options, Date modifiedAt);

}  // namespace kadrill::DocumentFile
