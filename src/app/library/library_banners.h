#pragma once
// What the banners at the foot of the library sidebar say, as plain values: the status slot
// (save failures, sync not working, unreadable files, uploads waiting) and the activation slot
// (a failed registration, or the fonts active system-wide).

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "platform/date.h"
#include "platform/uuid.h"

namespace kadrill {

class FontStore;

enum class BannerTint { red, secondary };

// One banner. Which actions it carries is told by flags; the window supplies the actions.
struct LibraryBannerModel {
  enum class Kind { saveFailures, syncUnavailable, unreadableFiles, uploadsWaiting, activationError, activeFonts };
  Kind kind = Kind::saveFailures;
  std::string icon;
  std::string title;
  std::optional<std::string> detail;
  BannerTint tint = BannerTint::secondary;
  bool strong = false;
  std::optional<std::string> actionTitle;  // the text button ("Sync now"), running the sync
  bool actionBusy = false;
  bool dismissable = false;   // the activation error's dismiss control
  bool opensTrouble = false;  // the whole banner is a button that opens the damaged-files sheet

  friend bool operator==(const LibraryBannerModel&, const LibraryBannerModel&) = default;
};

// What the status slot reads of the library store.
struct LibraryStatusFacts {
  std::map<Uuid, SaveFailure> saveFailures;
  CloudSyncStatus status = CloudSyncStatus::checking;
  std::optional<std::string> diagnostic;
  std::size_t unreadableFiles = 0;  // the files the library lists rather than loads
  std::size_t copiesOfFonts = 0;    // of those, the other copies of fonts of the library
  std::size_t notFonts = 0;         // and the files that hold no font at all
  std::map<Uuid, PushFailure> pushFailures;

  static LibraryStatusFacts of(const FontStore& store);
};

// What the activation slot reads of the test-font activation.
struct LibraryActivationFacts {
  std::optional<std::string> lastError;
  std::set<Uuid> active;
  std::map<Uuid, std::string> familyNames;  // the family each registered font was registered under
  std::optional<Date> lastRefreshed;
};

std::optional<LibraryBannerModel> statusBanner(const LibraryStatusFacts& facts);
// The unreadable-files banner, for a count of at least one listed file, of which `copies` are
// copies of fonts and `notFonts` files that hold no font (neither a file that could not be read).
LibraryBannerModel unreadableBanner(std::size_t count, std::size_t copies = 0, std::size_t notFonts = 0);
// What is said aloud as the banners change from `before` to `now`: each banner that comes (or
// comes with a new title) and asks for attention or offers an action, its title and detail.
std::vector<std::string> bannerAnnouncements(const std::vector<LibraryBannerModel>& before, const std::vector<LibraryBannerModel>& now);
// What is said aloud when the saves that had failed of these fonts (their names) went through.
std::string savedAnnouncement(const std::vector<std::string>& names);
std::optional<LibraryBannerModel> activationBanner(const LibraryActivationFacts& facts, const std::vector<PixelFontDocument>& fonts);
// The names under which the given fonts are active: the registered family name, else the font's
// name; sorted and joined with ", ".
std::string activeFontNames(const std::vector<const PixelFontDocument*>& fonts, const LibraryActivationFacts& facts);
// A time of day in the user's locale, medium style (hours, minutes and seconds).
std::string mediumTimeText(Date date);

}  // namespace kadrill
