#include "library/exported_payload.h"

#include <sys/stat.h>

#include <QMimeDatabase>
#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "platform/file_io.h"

namespace kadrill {
namespace {

namespace fs = std::filesystem;

constexpr char genericData[] = "application/octet-stream";
constexpr char html[] = "text/html";
constexpr char folderType[] = "inode/directory";

// The system's type for a font file's extension, generic data when it knows none. An extension
// may name several types ("otf" is also a document template): a font type goes first.
std::string typeForExtension(const QString& extension) {
  const QList<QMimeType> types = QMimeDatabase().mimeTypesForFileName(QStringLiteral("x.") + extension);
  for (const QMimeType& type : types)
    if (type.name().startsWith(QStringLiteral("font/"))) return type.name().toStdString();
  for (const QMimeType& type : types)
    if (type.isValid() && !type.isDefault()) return type.name().toStdString();
  return genericData;
}

// Looked up once, then shared.
const std::string& ttfType() {
  static const std::string type = typeForExtension(QStringLiteral("ttf"));
  return type;
}
const std::string& otfType() {
  static const std::string type = typeForExtension(QStringLiteral("otf"));
  return type;
}
const std::string& woffType() {
  static const std::string type = typeForExtension(QStringLiteral("woff"));
  return type;
}
const std::string& bdfType() {
  static const std::string type = typeForExtension(QStringLiteral("bdf"));
  return type;
}

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string quoted(const std::string& text) { return "\u201C" + text + "\u201D"; }
std::string quoted(const fs::path& path) { return quoted(path.string()); }

// A fresh empty folder beside `path`, hidden from listings. It is made with the mode every new
// folder gets under the umask (not a temporary folder's 0700): a folder export is moved in as it
// is, and a game's asset folder must be readable as the tool's exports are.
fs::path makeSiblingFolder(const fs::path& path) {
  const fs::path parent = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string stem = (parent / ("." + path.filename().string().substr(0, 200) + ".tmp-")).string();
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  int code = EEXIST;
  for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
    std::string candidate = stem;
    for (int i = 0; i < 6; ++i) candidate += letters[pick(random)];
    if (::mkdir(candidate.c_str(), 0777) == 0) return candidate;
    code = errno;
  }
  throw FileError("The folder " + quoted(path.filename()) + " couldn\u2019t be saved in the folder " + quoted(parent) + ": " +
                      std::generic_category().message(code) + ".",
                  code);
}

// Puts the finished item at `staged` in the place of `path`. When something is there already it
// is swapped out in one step and then removed; `staged` is gone afterwards either way.
void moveIn(const fs::path& staged, const fs::path& path, bool replaceExisting) {
  std::error_code ignored;
  try {
    std::error_code error;
    const bool occupied = fs::symlink_status(path, error).type() != fs::file_type::not_found;
    if (!occupied || !replaceExisting) {
      FileIO::moveNoReplace(staged, path);
      return;
    }
    FileIO::exchange(staged, path);
  } catch (...) {
    fs::remove_all(staged, ignored);
    throw;
  }
  // `staged` now holds what was at `path` before.
  fs::remove_all(staged, ignored);
}

}  // namespace

std::vector<std::string> ExportedPayload::readableContentTypes() {
  return {ttfType(), otfType(), woffType(), html, genericData, folderType};
}

std::string ExportedPayload::contentType(FontFormat format) {
  switch (format) {
    case FontFormat::ttf:
      return ttfType();
    case FontFormat::otf:
      return otfType();
    case FontFormat::woff:
      return woffType();
    case FontFormat::htmlPreview:
      return html;
    case FontFormat::bdf:
      return bdfType();
    case FontFormat::atlas:
    case FontFormat::layers:
      return folderType;
  }
  return genericData;
}

ExportedPayload ExportedPayload::read(const fs::path& path) {
  try {
    return file(FileIO::readRegularFile(path, FileIO::maximumDocumentBytes));
  } catch (const FileError&) {
    return file({});
  }
}

void ExportedPayload::write(const fs::path& path, bool replaceExisting) const {
  if (!isFolder()) {
    std::error_code error;
    const auto type = fs::symlink_status(path, error).type();
    if (type == fs::file_type::not_found || (replaceExisting && type == fs::file_type::regular)) {
      FileIO::writeAtomically(path, fileBytes());
      return;
    }
    if (!replaceExisting) {
      throw FileError("The file " + quoted(path.filename()) + " couldn\u2019t be saved: an item of that name exists.", EEXIST);
    }
    // A folder or another kind of item gives way to the file as a whole.
    const fs::path staged = makeSiblingFolder(path);
    std::error_code ignored;
    try {
      FileIO::writeAtomically(staged / "payload", fileBytes());
      moveIn(staged / "payload", path, true);
    } catch (...) {
      fs::remove_all(staged, ignored);
      throw;
    }
    fs::remove_all(staged, ignored);
    return;
  }

  for (const auto& [name, bytes] : folderEntries()) {
    if (!isPlainFileName(name)) {
      throw FileError("The folder " + quoted(path.filename()) + " couldn\u2019t be saved: " + quoted(name) + " cannot name a file in it.",
                      EINVAL);
    }
  }
  std::error_code error;
  if (replaceExisting && fs::symlink_status(path, error).type() == fs::file_type::directory) {
    // An earlier export's folder may hold files of the user's own (a game's other assets): only
    // the export's files are replaced, all of them or, when one cannot be, none.
    std::vector<FileIO::FileToWrite> files;
    for (const auto& [name, bytes] : folderEntries()) files.push_back({path / name, bytes});
    FileIO::writeTogether(files);
    return;
  }
  const fs::path staged = makeSiblingFolder(path);
  try {
    for (const auto& [name, bytes] : folderEntries()) FileIO::writeAtomically(staged / name, bytes);
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(staged, ignored);
    throw;
  }
  moveIn(staged, path, replaceExisting);
}

}  // namespace kadrill
