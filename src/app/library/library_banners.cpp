/*
 * Turns the state of the library into banner models and spoken sentences; nothing here keeps state
 * between calls. LibraryStatusFacts::of reads the store, and statusBanner picks at most one banner
 * from those facts, while activationBanner works from separate facts about registered fonts.
 * bannerAnnouncements then compares an earlier list of banners with the present one to find what
 * is newly worth saying.
 */
#include "app/library/library_banners.h"

#include <unicode/datefmt.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "library/font_store.h"
#include "platform/isolated_name.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

// Ascending by code point after canonical composition.
void sortCanonically(std::vector<std::string>& texts) {
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) { return Unicode::canonicalCompare(a, b) < 0; });
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& text : texts) {
    // The separator depends on the text so far, not on the position: "A" and "B" give "A, B",
    // while an empty first text adds no comma.
    if (!out.empty()) out += ", ";
    out += text;
  }
  return out;
}

// The one-entry title and the smallest message of a failure map (save or upload).
template <class Failure>
std::pair<std::string, std::string> namesAndFirstMessage(const std::map<Uuid, Failure>& failures) {
  std::vector<std::string> names, messages;
  for (const auto& [id, failure] : failures) {
    names.push_back(failure.name);
    messages.push_back(failure.message);
  }
  // Names and messages are sorted apart, so the result does not depend on the order of the ids,
  // and the message need not belong to the first name. Fonts B with "disk full" and A with "no
  // access" give "A, B" and "disk full".
  sortCanonically(names);
  sortCanonically(messages);
  // The map must not be empty, as front() needs an element; statusBanner checks this before each
  // call.
  return {joined(names), messages.front()};
}

// Fields not passed here, such as dismissable, opensTrouble and the action, keep their defaults
// until the caller sets them.
LibraryBannerModel makeBanner(LibraryBannerModel::Kind kind, std::string icon, std::string title, std::optional<std::string> detail,
                              BannerTint tint, bool strong) {
  LibraryBannerModel banner;
  banner.kind = kind;
  banner.icon = std::move(icon);
  banner.title = std::move(title);
  banner.detail = std::move(detail);
  banner.tint = tint;
  banner.strong = strong;
  return banner;
}

}  // namespace

LibraryStatusFacts LibraryStatusFacts::of(const FontStore& store) {
  const auto& listed = store.unreadableFiles();
  const auto copies = static_cast<std::size_t>(
      std::count_if(listed.begin(), listed.end(), [](const UnreadableFile& file) { return !file.copyOfFont.empty(); }));
  // A file marked as a copy is left out even when notAFont is set, so none is counted twice. Of 5
  // listed files with 2 copies and 1 other non-font, 2 remain as unread.
  const auto notFonts = static_cast<std::size_t>(
      std::count_if(listed.begin(), listed.end(), [](const UnreadableFile& file) { return file.copyOfFont.empty() && file.notAFont; }));
  // The values are matched by position, and a swap among the three counts would still compile.
  return {store.saveFailures(), store.cloudSyncStatus(), store.cloudSyncDiagnostic(), listed.size(), copies, notFonts,
          store.pushFailures()};
}

std::optional<LibraryBannerModel> statusBanner(const LibraryStatusFacts& facts) {
  using Kind = LibraryBannerModel::Kind;
  // The order of these checks is the priority: the first that holds hides the rest. With a failed
  // save and a failed upload together, only the failed save is shown.
  if (!facts.saveFailures.empty()) {
    const auto [names, message] = namesAndFirstMessage(facts.saveFailures);
    LibraryBannerModel banner = makeBanner(Kind::saveFailures, "exclamationmark.triangle", "", message, BannerTint::red, true);
    // With one entry the joined names are just that font's name; with more, only the number is
    // used.
    banner.title = facts.saveFailures.size() == 1 ? "Not saved: " + Unicode::isolatedName(names)
                                                  : std::to_string(facts.saveFailures.size()) + " fonts could not be saved";
    return banner;
  }
  if (facts.status == CloudSyncStatus::unavailable)
    return makeBanner(Kind::syncUnavailable, "exclamationmark.icloud", "Sync isn't working — your fonts are safe on this computer",
                      facts.diagnostic, BannerTint::secondary, false);
  if (facts.unreadableFiles > 0) return unreadableBanner(facts.unreadableFiles, facts.copiesOfFonts, facts.notFonts);
  if (!facts.pushFailures.empty()) {
    const auto [names, message] = namesAndFirstMessage(facts.pushFailures);
    LibraryBannerModel banner = makeBanner(Kind::uploadsWaiting, "exclamationmark.icloud", "", message, BannerTint::secondary, false);
    banner.title = facts.pushFailures.size() == 1 ? "Not uploaded yet: " + Unicode::isolatedName(names)
                                                  : std::to_string(facts.pushFailures.size()) + " fonts not uploaded yet";
    // While a sync check runs, the button stays in place with another text and is marked busy,
    // which the banner view shows as disabled.
    const bool checking = facts.status == CloudSyncStatus::checking;
    banner.actionTitle = checking ? "Syncing …" : "Sync now";
    banner.actionBusy = checking;
    return banner;
  }
  return std::nullopt;
}

LibraryBannerModel unreadableBanner(std::size_t count, std::size_t copies, std::size_t notFonts) {
  // A copy of a font reads fine, and a file that holds no font (notes beside the fonts) is no
  // damaged font: neither is a file that could not be read, nor is anything to recover from it.
  copies = std::min(copies, count);
  // Clamping in this order keeps the unsigned subtraction below from wrapping. A count of 3 with 5
  // copies and 2 non-fonts becomes 3 copies, 0 non-fonts and 0 unread.
  notFonts = std::min(notFonts, count - copies);
  const std::size_t unread = count - copies - notFonts;
  // The singular is a whole phrase with its own "1", while the plural follows the number and so
  // starts with a space.
  const auto counted = [](std::size_t number, const char* one, const std::string& more) {
    return number == 1 ? std::string(one) : std::to_string(number) + more;
  };
  std::string title;
  // Unread files take the title alone: 4 files with 1 copy and 1 non-font give "2 files could not
  // be read". Copies and non-fonts are named together only when nothing is unread: 2 and 1 give "2
  // copies of fonts and 1 other file are not loaded".
  if (unread > 0)
    title = counted(unread, "1 file could not be read", " files could not be read");
  else if (notFonts == 0)
    title = counted(copies, "1 copy of a font is not loaded", " copies of fonts are not loaded");
  else if (copies == 0)
    title = counted(notFonts, "1 file is not a font", " files are not fonts");
  else
    title = counted(copies, "1 copy of a font", " copies of fonts") + " and " + counted(notFonts, "1 other file", " other files") +
            " are not loaded";
  LibraryBannerModel banner =
      makeBanner(LibraryBannerModel::Kind::unreadableFiles, "doc.badge.ellipsis", title,
                 unread == 0 ? "Nothing was deleted. Click to see them." : "Nothing was deleted. Click to see what can be recovered.",
                 BannerTint::secondary, false);
  banner.opensTrouble = true;
  return banner;
}

std::string activeFontNames(const std::vector<const PixelFontDocument*>& fonts, const LibraryActivationFacts& facts) {
  std::vector<std::string> names;
  for (const PixelFontDocument* font : fonts) {
    auto family = facts.familyNames.find(font->id);
    // The family name given in the facts wins; a font without an entry there goes by its document
    // name.
    names.push_back(family != facts.familyNames.end() ? family->second : font->name);
  }
  sortCanonically(names);
  return joined(names);
}

std::optional<LibraryBannerModel> activationBanner(const LibraryActivationFacts& facts, const std::vector<PixelFontDocument>& fonts) {
  using Kind = LibraryBannerModel::Kind;
  // An error takes the place of the active fonts, which are not listed while lastError is set.
  if (facts.lastError) {
    LibraryBannerModel banner = makeBanner(Kind::activationError, "exclamationmark.triangle",
                                           "A font could not be registered with the system", facts.lastError, BannerTint::red, true);
    banner.dismissable = true;
    return banner;
  }
  // These pointers lead into the caller's `fonts` and are used only during this call; the banner
  // keeps strings alone.
  std::vector<const PixelFontDocument*> active;
  for (const PixelFontDocument& font : fonts)
    if (facts.active.contains(font.id)) active.push_back(&font);
  if (active.empty()) return std::nullopt;
  LibraryBannerModel banner = makeBanner(Kind::activeFonts, "checkmark.seal", "", std::nullopt, BannerTint::secondary, false);
  banner.title = active.size() == 1 ? "Active system-wide: " + Unicode::isolatedName(activeFontNames(active, facts))
                                    : std::to_string(active.size()) + " fonts active system-wide";
  if (facts.lastRefreshed) banner.detail = "Updated " + mediumTimeText(*facts.lastRefreshed);
  return banner;
}

std::vector<std::string> bannerAnnouncements(const std::vector<LibraryBannerModel>& before, const std::vector<LibraryBannerModel>& now) {
  std::vector<std::string> said;
  for (const LibraryBannerModel& banner : now) {
    // A fact shown quietly (the fonts active system-wide) is not said; a failure or a banner that
    // offers something to do is, once: a new detail or a busy "Sync now" under the same title is
    // the same banner still.
    if (!banner.strong && !banner.opensTrouble && !banner.actionTitle) continue;
    // The title carries the count, so going from 2 to 3 unsaved fonts is a new banner and is said
    // again, while a changed detail alone is not.
    const bool shown = std::any_of(before.begin(), before.end(), [&banner](const LibraryBannerModel& earlier) {
      return earlier.kind == banner.kind && earlier.title == banner.title;
    });
    if (!shown) said.push_back(banner.detail ? banner.title + ". " + *banner.detail : banner.title);
  }
  return said;
}

std::string savedAnnouncement(const std::vector<std::string>& names) {
  // Empty text stands for nothing to announce.
  if (names.empty()) return {};
  if (names.size() > 1) return std::to_string(names.size()) + " fonts saved";
  return "Saved: " + Unicode::isolatedName(names.front());
}

std::string mediumTimeText(Date date) {
  // The caller owns the formatter ICU returns, hence the unique_ptr. It uses the default locale
  // and time zone, and may be null, in which case the text is empty.
  std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium));
  if (!format) return {};
  icu::UnicodeString text;
  // ICU counts time in milliseconds as a double, so 1.5 seconds is passed as 1500.
  format->format(date.secondsSince1970 * 1000.0, text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

}  // namespace kadrill
