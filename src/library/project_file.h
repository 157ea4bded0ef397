#pragma once
// One font as a project file, the form in which fonts travel between libraries and machines: a
// font document in its JSON form under the application's own content type. The file chooser
// and the save dialog do the choosing; this type only reads what was chosen and writes bytes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill {

struct KadrillLabProjectFile {
  // The project file's content type and file-name extension, as the shared MIME database and the
  // desktop entry declare them; the type is a kind of JSON. No earlier project type exists on
  // this platform: project files of earlier versions are plain JSON, which the importer accepts.
  static constexpr std::string_view contentType = "application/x-kadrill-project";
  static constexpr std::string_view fileExtension = "kadrill";
  static constexpr std::string_view jsonContentType = "application/json";

  // The project type, then JSON.
  static std::vector<std::string> readableContentTypes();
  // The project type alone.
  static std::vector<std::string> writableContentTypes();

  // The regular-file contents of the file: empty bytes for a folder or anything else that is no
  // regular file of at most the document size cap. Never fails.
  static KadrillLabProjectFile read(const std::filesystem::path& path);
  // Writes the bytes as one regular file, atomically; throws FileError.
  void write(const std::filesystem::path& path) const;

  std::string data;
};

// The name a save dialog proposes for a font: one file name, whatever the font is called. "/"
// and control characters become "-"; an empty name, "." and ".." become "Font". A name of blanks
// stays as it is.
std::string proposedFileName(std::string_view fontName);

}  // namespace kadrill
