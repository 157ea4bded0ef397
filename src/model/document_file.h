#pragma once
// A font document file: UTF-8 JSON, pretty-printed with the keys of every object in ascending
// order and dates as whole-second UTC ISO 8601 text. Reading refuses files of a newer format
// before looking at anything else and turns every failure into a sentence for the user; writing
// stamps the written copy with the time of writing and replaces the file in one step.

#include <cstdint>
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

// Writes a copy of the document, stamped now, atomically to the path. The caller's document keeps
// its own modifiedAt. Throws Json::EncodeError before anything is written, or FileError; the
// earlier file at the path then stays whole.
void write(const PixelFontDocument& document, const std::string& path);
// The same by the given rules of writing (those of the tool's files unless told).
void write(const PixelFontDocument& document, const std::string& path, const FileIO::WriteOptions& options);

}  // namespace kadrill::DocumentFile
