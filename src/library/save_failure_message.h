#pragma once
// The sentences that say why a font, or a version of it, could not be saved.

#include <exception>
#include <string>

namespace kadrill {

// Chosen in this order: a value the JSON form cannot hold; a disk or quota that is full; no
// permission to write; a read-only file system; otherwise the error's own description.
std::string saveFailureMessage(const std::exception& error);
// What failed, as one of those sentences tells it, without its word that nothing was lost: true
// while the font is open, not where quitting would lose what the failure kept from the disk.
std::string saveFailureCause(const std::string& message);
// A save that another program's lock on the font's file stopped.
inline constexpr const char* lockHeldSaveFailure =
    "Another program (kadrill, the MCP server or an editor) is using the font\u2019s file. Nothing was lost \u2014 the font is "
    "saved as soon as it lets go.";
// A save that found the library folder gone (moved away, or on a disk that was unmounted).
inline constexpr const char* folderGoneSaveFailure =
    "The font folder is not there any more (moved away, or its disk unmounted). Nothing was lost \u2014 the font is saved as soon "
    "as the folder is back.";

// A sync pass that found the library folder gone, or its disk away.
inline constexpr const char* folderGoneSyncDiagnostic =
    "The font folder is not there (moved away, or its disk unmounted). Syncing goes on once it is back.";
// A save that found another program still writing the font's file (it did not read as a font,
// and had not been quiet for long yet).
inline constexpr const char* unfinishedWriteSaveFailure =
    "Another program is still writing the font\u2019s file. Nothing was lost \u2014 the font is saved as soon as that "
    "program is done.";

// The same causes for a version of a font (one the user saves, or the one kept before a restore)
// that could not be written: what failed, that the font itself is unchanged, and what to do.
std::string versionSaveFailureMessage(const std::exception& error);

}  // namespace kadrill
