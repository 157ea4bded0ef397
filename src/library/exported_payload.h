#pragma once
// The result of an export as the save dialog writes it: one file, or a folder of files for the
// formats that make several (a sprite atlas, one font file per colour layer).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fontfile/true_type_builder.h"

namespace kadrill {

class ExportedPayload {
 public:
  using Folder = std::map<std::string, std::string>;  // file name → bytes

  static ExportedPayload file(std::string bytes) {
    ExportedPayload payload;
    payload.bytes_ = std::move(bytes);
    return payload;
  }
  static ExportedPayload folder(Folder entries) {
    ExportedPayload payload;
    payload.isFolder_ = true;
    payload.entries_ = std::move(entries);
    return payload;
  }

  bool isFolder() const { return isFolder_; }
  // The file case's bytes (empty for a folder) and the folder case's entries (none for a file).
  const std::string& fileBytes() const { return bytes_; }
  const Folder& folderEntries() const { return entries_; }

  // The types of "ttf", "otf" and "woff", HTML, generic data and folder, in that order; the same
  // list for reading and writing.
  static std::vector<std::string> readableContentTypes();
  static std::vector<std::string> writableContentTypes() { return readableContentTypes(); }
  // The content type the save dialog is given for a format: the system's type for the format's
  // file-name extension (generic data when it knows none), HTML for the preview page, folder for
  // atlases and layered fonts.
  static std::string contentType(FontFormat format);

  // The file case with the regular-file contents of the file; empty bytes when it has none.
  static ExportedPayload read(const std::filesystem::path& path);

  // Writes the payload at `path`. A file is written atomically. A new folder is written in full
  // beside its place and then moved in as a whole. Into a folder already at `path` the payload's
  // files are written together (FileIO::writeTogether), replacing only the items of their names:
  // whatever else the user keeps there stays. An item already at `path` is written into or
  // replaced only when `replaceExisting` (the save dialog asked), else FileError EEXIST. Entry
  // names that are empty, "." or "..", or hold "/" or NUL are refused before anything is written
  // (FileError EINVAL). On a failure what was at `path` stays as it was.
  void write(const std::filesystem::path& path, bool replaceExisting) const;

  friend bool operator==(const ExportedPayload&, const ExportedPayload&) = default;

 private:
  ExportedPayload() = default;
  bool isFolder_ = false;
  std::string bytes_;
  Folder entries_;
};

}  // namespace kadrill
