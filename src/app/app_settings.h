#pragma once
// The words of the Settings window, free of widgets: the footer and the status for each state
// of sync, and the library layout the window keeps as a setting.

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "library/font_store_values.h"

namespace kadrill {

std::string syncFooter(bool syncEnabled, CloudSyncStatus status);
std::string syncStatusText(CloudSyncStatus status, bool syncEnabled);
// The failure detail under the status: only while the sync folder does not answer.
std::optional<std::string> syncDiagnosticShown(CloudSyncStatus status, const std::optional<std::string>& diagnostic);

enum class LibraryLayout : std::uint8_t { list, tiles };
// The stored value of `libraryLayout`: "list" or "tiles"; anything else (or nothing) reads tiles.
LibraryLayout libraryLayoutFrom(const std::optional<QString>& stored);

}  // namespace kadrill
