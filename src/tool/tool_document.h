#pragma once
// What every command and MCP tool shares around a font document: reading it from disk, the
// glyphs that count as drawn, the one-line lists of a glyph's paths and regions, and the small
// readers and writers of outside text and numbers.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/pixel_font_document.h"
#include "model/pixel_grid.h"
#include "platform/file_io.h"

namespace kadrill {

// Reads and decodes the document at `path`, taken exactly as typed. Throws the CLIError
// "“path” could not be read: " and the reason, or the decoder's CLIError for a newer or foreign file.
PixelFontDocument loadDocument(const std::string& path);

// Where a run of changes says on standard error what the user should know but what does not stop
// it: the command line's notice, the MCP server's log line.
using ChangeWarning = void (*)(const std::string& line);

// How long a command or a tool call waits for another program that holds a document's lock (the
// app saving, another `kadrill` changing it) before it gives up, and after how long it says that
// it waits. The environment variable KADRILL_LOCK_PATIENCE_SECONDS may shorten the wait (a
// number above 0 and below the default); nothing lengthens it.
inline constexpr double documentLockPatienceSeconds = 30;
inline constexpr double documentLockNoticeSeconds = 1;
double documentLockPatience();

// Another program held a document's lock for the whole patience: nothing was changed, and the
// command may be run again once that program is done (status 75, a temporary failure).
class DocumentLockTimeout : public FileError {
 public:
  DocumentLockTimeout(const std::string& path, double waitedSeconds);
};

// Changes to a document run one after the other, whichever programs make them (the tool, the MCP
// server, the desktop app): a command or a tool call that changes a document holds its lock from
// reading it to replacing it, and replaces it only while it is still the file it read. The locks
// taken within a scope are released when it ends; runChangingDocuments opens one per run. While
// another program holds a lock, the run waits for it, says through `warn` after a second that it
// waits, and gives up with DocumentLockTimeout after documentLockPatience(). A lock that cannot be
// taken for another reason is said through `warn`, with the file and the reason; the change goes
// on, and its write still replaces the file only while it is the one read.
class DocumentChangeScope {
 public:
  explicit DocumentChangeScope(ChangeWarning warn);
  ~DocumentChangeScope();
  DocumentChangeScope(const DocumentChangeScope&) = delete;
  DocumentChangeScope& operator=(const DocumentChangeScope&) = delete;

 private:
  friend void lockDocument(const std::string& path);
  friend PixelFontDocument loadDocumentForChange(const std::string& path);
  friend void writeDocument(const PixelFontDocument& document, const std::string& path);
  struct Held {
    std::string path;
    FileIO::FileLock lock;
    bool read = false;                      // the document was read under the lock
    std::optional<FileStamp> stamp;         // the file as it was read
    std::optional<std::uint64_t> readHash;  // and the hash of its bytes
    // What orders the state read: its count and date. A change written over it counts one past
    // it and is dated no earlier, whatever this computer's clock says.
    std::int64_t readRevision = 0;
    Date readModifiedAt;
  };
  Held* find(const std::string& path);
  Held& hold(const std::string& path);
  ChangeWarning warn_;
  DocumentChangeScope* outer_;
  std::vector<Held> held_;
};
// Locks the document at `path` for the current scope, waiting for any other program that holds
// it; nothing to lock when there is no file yet (a new document builds on nothing). Once per path
// and scope.
void lockDocument(const std::string& path);
// loadDocument, with the document locked first and the state read noted.
PixelFontDocument loadDocumentForChange(const std::string& path);
// Writes the document, locking it first unless the scope holds it already. A document read with
// loadDocumentForChange is written as a change of the state read (counted after it, dated no
// earlier than it), and replaces it only while the path still holds the file read; otherwise
// FileChangedError, and nothing is written. A document not read in this scope is written only
// where no file is (FileChangedError when one came meanwhile), unless the scope locked the path to
// replace what is there (lockDocument).
void writeDocument(const PixelFontDocument& document, const std::string& path);

// How many times a command or tool call starts again on a document that another program keeps
// changing under it before it gives up with that program's change untouched.
inline constexpr int documentChangeAttempts = 20;
// Runs a command or an MCP tool call in a change scope of its own. When another program changed a
// document between this run's reading and its writing, the run starts again from the start: it
// reads the new state, applies its change to that, and reports what it then stored. Nothing is
// printed or answered by a run that did not write, but its warnings.
template <class Run>
auto runChangingDocuments(ChangeWarning warn, Run run) -> decltype(run()) {
  for (int attempt = 1;; ++attempt) {
    const DocumentChangeScope changes(warn);
    try {
      return run();
    } catch (const FileChangedError&) {
      if (attempt >= documentChangeAttempts) throw;
    }
  }
}

// Refuses, as a write target is refused (WriteRefusedError, status 70), to make a new document
// where a file already is, unless the caller asked to replace it (`replace`); then the scope locks
// the path, so that the write replaces what is there. `howToReplace` is the words that ask for it
// ("add --replace"). Checked before anything is read or built.
void refuseExistingDocument(const std::string& path, bool replace, std::string_view howToReplace);

// Refuses, as a write target is refused (WriteRefusedError, status 70), an output that is the
// same file as one of the inputs, compared by device and inode, so that a link, a hard link or a
// path through ".." is caught as well as the same name. Nothing there yet, or an input that cannot
// be looked at, is no conflict. Called before anything is built or written.
void refuseOutputOverInput(const std::string& output, const std::vector<std::string>& inputs);

// One glyph that is drawn (a path, or ink within the grid's width) and addressable by one
// character: its key normalises to exactly one Unicode scalar.
struct DrawnGlyph {
  char32_t scalar = 0;
  std::string key;                               // as stored
  std::reference_wrapper<const PixelGrid> grid;  // in the glyph table, which must outlive it
};
// The drawn glyphs of a glyph table, in the table's order.
std::vector<DrawnGlyph> drawnGlyphs(const TextKeyedMap<PixelGrid>& glyphs);
// The same, ordered by scalar.
std::vector<DrawnGlyph> drawnGlyphsByScalar(const TextKeyedMap<PixelGrid>& glyphs);

// "A: no paths", or "A: 2 path(s) — 0,0 → 4,0; 1,1 → 2,2 (closed) (stroke width 0.35 cells)".
// `character` is the glyph's key as the line shows it (see Operations::shownKey).
std::string listPaths(const PixelGrid& glyph, const std::string& character, const PixelFontDocument& document);
// "A: no regions", or "A: 1 region(s) — 0,0 3×6 1"; `character` as with listPaths.
std::string listRegions(const PixelGrid& glyph, const std::string& character);

// The shortest text that reads back to the same double, with ".0" for a whole number: 0.35,
// 1.0, -0.5.
std::string decimalText(double value);

// The count of ink cells within the grid's width.
std::int64_t inkCellCount(const PixelGrid& grid);

// Writes each line followed by a line feed on standard output, as Unicode::visibleText shows it.
void printLines(const std::vector<std::string>& lines);
void printLine(const std::string& line);

// The lines joined by single line feeds, none after the last.
std::string joinLines(const std::vector<std::string>& lines, std::string_view separator = "\n");

}  // namespace kadrill
