#pragma once
// The state and operations of a font's version history, without widgets: the font's versions
// (newest first, read from the version store each time, so the list follows every change), the
// texts of a row, the note field, the version whose preview is open, the version waiting for the
// restore question, and the message of a restore that could not go ahead.
//
// Saving and deleting act at once. A restore first reads the version's snapshot, then records
// the current state as the named version "Before restoring", and changes the font only when that
// version was written: a restore that could not be undone does not happen. A save or a restore
// that fails says why in an alert; a note whose version could not be saved stays in its field.
//
// With background work on (the application's screens), a save and a confirmed restore read,
// compare, encode and write their snapshots off the main thread and finish when that is done;
// what comes back after the model is gone is dropped (the version store still records a version
// whose snapshot was written).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "library/font_version.h"
#include "library/font_version_store.h"
#include "model/pixel_font_document.h"
#include "platform/uuid.h"
#include "runtime/lifetime_token.h"

namespace kadrill {

class FontStore;

// Where dates are shown: a locale and a time zone, empty for the user's own.
struct DateLocale {
  std::string locale;
  std::string zone;
  // Medium date and short time.
  std::string format(Date date) const;
};

class VersionHistoryModel {
 public:
  static inline const std::string beforeRestoringNote = "Before restoring";
  static inline const std::string restoreFailedMessage = "The current state could not be saved, so nothing was restored.";
  static inline const std::string restoreAlertTitle = "Restore this version?";
  static inline const std::string saveAlertTitle = "Save version";
  static inline const std::string saveFailedMessage = "The version could not be saved.";
  static inline const std::string unreadableMessage = "This version could not be read, so nothing was restored.";

  enum class RestoreOutcome { restored, unreadable, notSaved };

  // The stores must outlive the model; the binding reads and writes the shown font.
  VersionHistoryModel(FontBinding font, FontVersionStore& history, FontStore& store);

  // Saves and confirmed restores run in the background through the version store (off: at once,
  // on this thread).
  void setBackgroundWork(bool on) { background_ = on; }
  bool backgroundWork() const { return background_; }

  const Uuid& fontID() const { return fontID_; }
  // The font's versions, newest first; empty when it has none.
  const std::vector<FontVersion>& versions() const;

  // ---- texts of a version
  // The note when there is one, else the summary.
  static const std::string& versionTitle(const FontVersion& version);
  // The line under the title: the summary, only when the note took the title's place.
  static std::optional<std::string> summaryLine(const FontVersion& version);
  std::string dateText(const FontVersion& version) const { return dates_.format(version.date); }
  const DateLocale& dateLocale() const { return dates_; }
  void setDateLocale(DateLocale dates) { dates_ = std::move(dates); }

  // ---- state. Every change calls the change callback.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  // Called once for each restore that changed the font, with what it did ("Restored “First week”:
  // 77 glyphs"), which the screen shows only as other tiles and counts.
  void setOnRestored(std::function<void(const std::string& report)> onRestored) { onRestored_ = std::move(onRestored); }
  const std::string& note() const { return note_; }
  void setNote(std::string note);
  const std::optional<FontVersion>& preview() const { return preview_; }
  void setPreview(std::optional<FontVersion> version);
  const std::optional<FontVersion>& pendingRestore() const { return pendingRestore_; }
  // Asks the restore question for the version (nothing: the question goes away).
  void setPendingRestore(std::optional<FontVersion> version);
  // The message of a save or restore that did not happen, while its alert is shown; the alert's
  // title, and the reason the file system or the snapshot gave.
  const std::optional<std::string>& failureMessage() const { return failureMessage_; }
  const std::string& failureTitle() const { return failureTitle_; }
  const std::string& failureReason() const { return failureReason_; }
  void dismissFailure();

  // ---- operations
  // Records the font as a named version with the note as typed (the store trims it) and empties
  // the note. When it could not be saved the note stays and the failure says why. In the
  // background, the note is emptied when the version is saved, unless another was typed meanwhile.
  void saveVersion();
  // The question's "Restore": the question goes away and the waiting version is restored (in the
  // background, see restoreInBackground).
  void confirmRestore();
  // The question's "Cancel".
  void cancelRestore() { setPendingRestore(std::nullopt); }
  // Unreadable snapshot or safety version not written: nothing changes and the failure message
  // says why. Otherwise the font takes the snapshot's content, keeping its own id
  // and creation date, dated now.
  RestoreOutcome restoreVersion(const FontVersion& version);
  // The same with the snapshot read and the state before written in the background; the font
  // changes, or the failure is shown, when both are done. An edit that lands meanwhile is saved
  // as a version too before the font is replaced.
  void restoreInBackground(const FontVersion& version);
  void deleteVersion(const FontVersion& version);

 private:
  void changed();
  void fail(std::string title, std::string message, std::string reason);
  void countBeforeRestoring(const FontVersion& version, PixelFontDocument snapshot);
  // `glyphs`: the snapshot's drawn glyphs, which the report names.
  void saveBeforeRestoring(const FontVersion& version, PixelFontDocument snapshot, std::int64_t glyphs);
  void applyRestored(const FontVersion& version, const PixelFontDocument& current, PixelFontDocument snapshot, std::int64_t glyphs);

  FontBinding font_;
  FontVersionStore& history_;
  FontStore& store_;
  Uuid fontID_;
  DateLocale dates_;
  std::function<void()> onChange_;
  std::function<void(const std::string&)> onRestored_;
  std::string note_;
  std::optional<FontVersion> preview_;
  std::optional<FontVersion> pendingRestore_;
  std::optional<std::string> failureMessage_;
  std::string failureTitle_;
  std::string failureReason_;
  bool background_ = false;
  // Background results hold this weakly: a model that has gone drops them.
  LifetimeToken<VersionHistoryModel> lifetime_{*this};
};

// What the preview of one version shows, read from the version store when it is made.
struct VersionPreviewContent {
  static inline const std::string proofSample = "Hamburgefonts 123";

  std::string title;
  std::string summary;
  // Nothing when the snapshot cannot be read: the preview says "Version unreadable".
  std::optional<PixelFontDocument> snapshot;
  // The rest only with a snapshot.
  std::string proofText;
  std::string savedText;
  std::string glyphsText;
  std::string gridText;

  static VersionPreviewContent make(const FontVersion& version, const FontVersionStore& history, const DateLocale& dates);
  // The same from a snapshot already read (nothing: unreadable).
  static VersionPreviewContent make(const FontVersion& version, std::optional<PixelFontDocument> snapshot, const DateLocale& dates);
  // "8×11".
  static std::string gridSizeText(const PixelFontDocument& document);
};

}  // namespace kadrill
