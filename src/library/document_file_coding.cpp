#include "library/document_file_coding.h"

#include <nlohmann/json.hpp>

#include "library/library_file.h"
#include "model/document_file.h"
#include "model/document_recovery.h"
#include "platform/file_io.h"
#include "platform/json.h"

namespace kadrill {

const DocumentFileCoding& DocumentFileCoding::shared() {
  static const DocumentFileCoding coding;
  return coding;
}

PixelFontDocument DocumentFileCoding::decode(std::string_view bytes, const std::string& displayName) const {
  try {
    return DocumentFile::decode(bytes, displayName);
  } catch (const CLIError& failure) {
    if (DocumentRecovery::isNotAFont(bytes)) throw NotAFontError(failure.message);
    throw;
  }
}

PixelFontDocument DocumentFileCoding::decodeLibraryFile(const std::filesystem::path& path, const std::string& displayName,
                                                        std::uint64_t* bytesHash) const {
  DocumentFile::PieceDecoder pieces;
  bool whole = false;
  std::uint64_t hash = FileIO::contentHashStart;
  readLibraryFileInPieces(path, [&](std::string_view piece) {
    hash = FileIO::contentHash(piece, hash);
    whole = !pieces.take(piece);
    return !whole;
  });
  if (!whole) {
    if (std::optional<PixelFontDocument> document = pieces.finish()) {
      if (bytesHash) *bytesHash = hash;
      return std::move(*document);
    }
  }
  // A text the pieces cannot decode is read again whole: the reader says what is wrong with it.
  const std::string bytes = readLibraryFile(path);
  if (bytesHash) *bytesHash = FileIO::contentHash(bytes);
  return decode(bytes, displayName);
}

std::string DocumentFileCoding::encode(const PixelFontDocument& document) const {
  // Unlike a document file, no indentation and the keys in the document's own order: each save
  // of one edit stays short. Written with no tree in between, so a large font saves quickly.
  return document.compactJsonText();
}

std::optional<FontFileCoding::Salvage> DocumentFileCoding::salvage(std::string_view bytes, const std::string& fileName) const {
  auto diagnosis = DocumentRecovery::diagnose(bytes, fileName);
  if (diagnosis.kind != DocumentRecovery::Diagnosis::Kind::damaged || !diagnosis.salvage) return std::nullopt;
  return Salvage{std::move(diagnosis.salvage->document), diagnosis.salvage->recoveredGlyphs};
}

bool DocumentFileCoding::isNewerFormat(std::string_view bytes) const {
  try {
    const Json::Value tree = Json::parse(bytes);
    const auto version = DocumentFile::FormatProbe::fromJson(Json::Reader(tree)).formatVersion;
    return version && *version > DocumentFile::currentFormatVersion;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace kadrill
