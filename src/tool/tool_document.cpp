#include "tool/tool_document.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "model/character_key.h"
#include "model/document_file.h"
#include "model/glyph_art.h"
#include "platform/file_io.h"
#include "platform/numbers.h"
#include "platform/unicode.h"
#include "tool/command_line.h"

namespace kadrill {

PixelFontDocument loadDocument(const std::string& path) { return DocumentFile::decode(readDocumentBytes(path), path); }

namespace {
// The innermost open scope; none outside every command and tool call.
DocumentChangeScope* currentScope = nullptr;
}  // namespace

DocumentChangeScope::DocumentChangeScope(ChangeWarning warn) : warn_(warn), outer_(currentScope) { currentScope = this; }

DocumentChangeScope::~DocumentChangeScope() { currentScope = outer_; }

DocumentChangeScope::Held* DocumentChangeScope::find(const std::string& path) {
  for (Held& held : held_) {
    if (held.path == path) return &held;
  }
  return nullptr;
}

DocumentChangeScope::Held& DocumentChangeScope::hold(const std::string& path) {
  if (Held* held = find(path)) return *held;
  Held held{path, {}, false, std::nullopt, std::nullopt, 0, Date{}};
  const double patience = documentLockPatience();
  try {
    // A moment's wait is the other program's own write; a longer one is said, so that the run
    // does not seem to hang, and it ends at the patience with the document as it was.
    const double quietly = std::min(documentLockNoticeSeconds, patience);
    try {
      held.lock = FileIO::FileLock::lockExisting(path, quietly);
    } catch (const FileError& error) {
      if (error.code != EWOULDBLOCK) throw;
      warn_("Waiting for another program that is changing \u201C" + path + "\u201D \u2026");
      try {
        held.lock = FileIO::FileLock::lockExisting(path, patience - quietly);
      } catch (const FileError& again) {
        if (again.code == EWOULDBLOCK) throw DocumentLockTimeout(path, patience);
        throw;
      }
    }
  } catch (const DocumentLockTimeout&) {
    throw;
  } catch (const FileError& error) {
    // Reading or writing it says what stops the command, in the command's words; that the change
    // goes on without the lock is said here.
    warn_("Warning: \u201C" + path + "\u201D could not be locked: " + FileIO::systemErrorText(error.code) +
          ". It is replaced only if it is still the file that was read.");
  }
  held_.push_back(std::move(held));
  return held_.back();
}

double documentLockPatience() {
  const char* given = std::getenv("KADRILL_LOCK_PATIENCE_SECONDS");
  if (!given) return documentLockPatienceSeconds;
  char* end = nullptr;
  const double seconds = std::strtod(given, &end);
  if (end == given || *end != '\0' || !(seconds > 0) || seconds >= documentLockPatienceSeconds) return documentLockPatienceSeconds;
  return seconds;
}

DocumentLockTimeout::DocumentLockTimeout(const std::string& path, double waitedSeconds)
    : FileError("Another program held \u201C" + path + "\u201D for " + Numbers::shortest(waitedSeconds) +
                    " seconds without letting go, so nothing was changed. Run this again once that program is done with it.",
                EWOULDBLOCK) {}

void lockDocument(const std::string& path) {
  if (currentScope) currentScope->hold(path);
}

PixelFontDocument loadDocumentForChange(const std::string& path) {
  if (!currentScope) return loadDocument(path);
  DocumentChangeScope::Held& held = currentScope->hold(path);
  // Taken before the read: a change after it shows as a change when the document is written.
  held.stamp = FileStamp::of(path, SymbolicLinks::follow);
  const std::string bytes = readDocumentBytes(path);
  held.readHash = FileIO::contentHash(bytes);
  PixelFontDocument document = DocumentFile::decode(bytes, path);
  held.read = true;
  held.readRevision = document.revision;
  held.readModifiedAt = document.modifiedAt;
  return document;
}

void writeDocument(const PixelFontDocument& document, const std::string& path) {
  FileIO::WriteOptions options = FileIO::toolWriteOptions(/*durable=*/true);
  // A write that takes the lock itself (it could not be taken before) never waits for ever either.
  options.lockPatienceSeconds = documentLockPatience();
  if (currentScope) {
    const DocumentChangeScope::Held* held = currentScope->find(path);
    if (held && held->read) {
      options.expected = ExpectedFile{held->stamp, held->readHash};
      options.lockHeld = held->lock.held();
      // Ordered after the state it changed on every device, also when another device's clock
      // dated that state ahead of this one's.
      PixelFontDocument changed = document;
      changed.stampAsChangeOf(held->readRevision, held->readModifiedAt, Clock::now());
      DocumentFile::write(changed, path, options, changed.modifiedAt);
      return;
    }
    if (!held || !held->lock.held()) {
      // A new document: it never replaces a file that came meanwhile.
      options.expected = ExpectedFile{std::nullopt};
    }
  }
  DocumentFile::write(document, path, options);
}

void refuseExistingDocument(const std::string& path, bool replace, std::string_view howToReplace) {
  struct stat existing {};
  // A FIFO or a device is written into, as every output of the tool; only a file is a document.
  if (::stat(path.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return;
  if (replace) {
    lockDocument(path);
    return;
  }
  throw WriteRefusedError("\u201C" + path + "\u201D already exists and was left as it is; " + std::string(howToReplace) + " to replace it.",
                          EEXIST);
}

void refuseOutputOverInput(const std::string& output, const std::vector<std::string>& inputs) {
  // Followed through links as the writer follows them.
  struct stat target {};
  if (::stat(output.c_str(), &target) != 0) return;
  for (const std::string& input : inputs) {
    struct stat source {};
    if (::stat(input.c_str(), &source) == 0 && source.st_dev == target.st_dev && source.st_ino == target.st_ino) {
      throw WriteRefusedError("\u201C" + output + "\u201D is the same file as the input \u201C" + input + "\u201D; nothing was written.",
                              EEXIST);
    }
  }
}

std::vector<DrawnGlyph> drawnGlyphs(const TextKeyedMap<PixelGrid>& glyphs) {
  std::vector<DrawnGlyph> drawn;
  for (const auto& [key, grid] : glyphs) {
    if (const auto scalar = CharacterKey::characterMapScalar(key, grid)) drawn.push_back({*scalar, key, grid});
  }
  return drawn;
}

std::vector<DrawnGlyph> drawnGlyphsByScalar(const TextKeyedMap<PixelGrid>& glyphs) {
  std::vector<DrawnGlyph> drawn = drawnGlyphs(glyphs);
  std::stable_sort(drawn.begin(), drawn.end(), [](const DrawnGlyph& a, const DrawnGlyph& b) { return a.scalar < b.scalar; });
  return drawn;
}

std::string decimalText(double value) {
  std::string text = Numbers::shortest(value);
  if (std::isfinite(value) && text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

std::string listPaths(const PixelGrid& glyph, const std::string& character, const PixelFontDocument& document) {
  if (glyph.paths.empty()) return character + ": no paths";
  std::vector<std::string> texts;
  for (const GlyphPath& path : glyph.paths) texts.push_back(GlyphArt::pathText(path));
  return character + ": " + std::to_string(glyph.paths.size()) + " path(s) \u2014 " + joinLines(texts, "; ") + " (stroke width " +
         decimalText(document.strokeWidth) + " cells)";
}

std::string listRegions(const PixelGrid& glyph, const std::string& character) {
  if (glyph.regions.empty()) return character + ": no regions";
  std::vector<std::string> texts;
  for (const ShapeRegion& region : glyph.regions) texts.push_back(GlyphArt::regionText(region));
  return character + ": " + std::to_string(glyph.regions.size()) + " region(s) \u2014 " + joinLines(texts, "; ");
}

std::int64_t inkCellCount(const PixelGrid& grid) {
  const std::uint64_t mask = grid.rowMask();
  std::int64_t count = 0;
  for (std::uint64_t row : grid.rows) count += __builtin_popcountll(row & mask);
  return count;
}

void printLine(const std::string& line) {
  // Names, keys and paths come from outside: none may steer the terminal.
  std::string text = Unicode::visibleText(line) + "\n";
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void printLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) printLine(line);
}

std::string joinLines(const std::vector<std::string>& lines, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += separator;
    text += lines[i];
  }
  return text;
}

}  // namespace kadrill
