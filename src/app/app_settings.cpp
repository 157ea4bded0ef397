/*
 * Maps the sync switch and the sync status to display text, and a stored string to a layout. The
 * functions keep no state, so the caller asks again whenever an input changes.
 */
#include "app/app_settings.h"

namespace kadrill {

std::string syncFooter(bool syncEnabled, CloudSyncStatus status) {
  // The switch is tested first, so with sync disabled the status has no influence on the footer.
  if (!syncEnabled)
    return "Your fonts stay on this computer. Everything works \u2014 drawing, saving, exporting, installing \u2014 they "
           "just don't travel to your other devices. Turning this off also stops the app from asking the sync folder "
           "anything.";
  switch (status) {
    case CloudSyncStatus::checking:
      return "Asking the sync folder whether it can take over \u2026";
    case CloudSyncStatus::off:
      return std::string("Sync is on, but ") + "this computer" +
             " has no sync folder chosen \u2014 so nothing travels yet. Your fonts are safe here; choose a sync folder "
             "and they start syncing on their own.";
    case CloudSyncStatus::unavailable:
      return "Sync is on, but the sync folder is not answering right now. Your fonts are safe here, and the app keeps "
             "trying \u2014 nothing is lost in the meantime.";
    case CloudSyncStatus::available:
      return "Your fonts sync to your other devices through your private sync folder. Nothing passes through our "
             "hands.";
  }
  // Reached only for a value outside the enumerators; the footer is then empty.
  return {};
}

// Here the switch matters only for `off`; the other states read the same either way.
std::string syncStatusText(CloudSyncStatus status, bool syncEnabled) {
  switch (status) {
    case CloudSyncStatus::checking:
      return "Checking \u2026";
    case CloudSyncStatus::off:
      return syncEnabled ? "Off \u2014 no sync folder chosen on this device" : "Off";
    case CloudSyncStatus::unavailable:
      return "Not working right now";
    case CloudSyncStatus::available:
      return "Syncing";
  }
  return {};
}

// Even while unavailable the result can be empty, when no diagnostic was given.
std::optional<std::string> syncDiagnosticShown(CloudSyncStatus status, const std::optional<std::string>& diagnostic) {
  if (status != CloudSyncStatus::unavailable) return std::nullopt;
  return diagnostic;
}

// The comparison is exact and case-sensitive: "list" gives list, while "List" gives tiles.
LibraryLayout libraryLayoutFrom(const std::optional<QString>& stored) {
  return stored && *stored == QStringLiteral("list") ? LibraryLayout::list : LibraryLayout::tiles;
}

}  // namespace kadrill
