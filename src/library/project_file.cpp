/*
 * Moves a font's project bytes between disk and memory without decoding them, and turns a font's
 * name into a single file name.
 */
#include "library/project_file.h"

#include "platform/file_io.h"

namespace kadrill {

std::vector<std::string> KadrillLabProjectFile::readableContentTypes() { return {std::string(contentType), std::string(jsonContentType)}; }

std::vector<std::string> KadrillLabProjectFile::writableContentTypes() { return {std::string(contentType)}; }

KadrillLabProjectFile KadrillLabProjectFile::read(const std::filesystem::path& path) {
  try {
    return {FileIO::readRegularFile(path, FileIO::maximumDocumentBytes)};
  } catch (const FileError&) {
    // An empty file and a refused one give the same empty data, so a caller cannot tell them
    // apart.
    return {};
  }
}

void KadrillLabProjectFile::write(const std::filesystem::path& path) const { FileIO::writeAtomically(path, data); }

std::string proposedFileName(std::string_view fontName) {
  if (fontName.empty() || fontName == "." || fontName == "..") return "Font";
  std::string name;
  name.reserve(fontName.size());
  for (std::size_t i = 0; i < fontName.size(); ++i) {
    // Unsigned, since a negative char would pass the test for bytes below 0x20 and break up UTF-8
    // letters.
    const auto byte = static_cast<unsigned char>(fontName[i]);
    // C1 controls (U+0080 … U+009F) are two bytes in UTF-8: C2 80 … C2 9F.
    const bool c1 = byte == 0xC2 && i + 1 < fontName.size() && static_cast<unsigned char>(fontName[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(fontName[i + 1]) <= 0x9F;
    if (byte == '/' || byte < 0x20 || byte == 0x7F) {
      name.push_back('-');
    } else if (c1) {
      name.push_back('-');
      // Skips the second byte, so C2 85 becomes one "-", while C2 A9 is kept.
      ++i;
    } else {
      name.push_back(fontName[i]);
    }
  }
  return name;
}

}  // namespace kadrill
