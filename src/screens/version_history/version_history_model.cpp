/*
 * Keeps the state behind a version list and carries out saves, restores and deletions on it. A
 * restore is a fixed chain: read the snapshot, save the current state, replace the font.
 * restoreVersion walks it in one call, while restoreInBackground passes it from callback to
 * callback through countBeforeRestoring and saveBeforeRestoring; both end in applyRestored. A step
 * that fails ends the chain in fail, before the font is touched. The setters ignore a value equal
 * to the present one, so the change callback runs for real changes only.
 */
#include "screens/version_history/version_history_model.h"

#include <utility>

#include "library/font_store.h"
#include "model/document_difference.h"
#include "platform/date_text.h"
#include "platform/isolated_name.h"

namespace kadrill {

std::string DateLocale::format(Date date) const { return DateText::mediumDateShortTime(date, locale, zone); }

// The id is read from font_ because the parameter has been moved from by then; this needs font_
// declared before fontID_. It is read once, so the list stays with the font the model was made
// for.
VersionHistoryModel::VersionHistoryModel(FontBinding font, FontVersionStore& history, FontStore& store)
    : font_(std::move(font)), history_(history), store_(store), fontID_(font_.get().id) {}

const std::vector<FontVersion>& VersionHistoryModel::versions() const { return history_.versionsOf(fontID_); }

// The result refers into the version passed in, so it must not be kept longer than that version.
const std::string& VersionHistoryModel::versionTitle(const FontVersion& version) {
  return version.note.empty() ? version.summary : version.note;
}

std::optional<std::string> VersionHistoryModel::summaryLine(const FontVersion& version) {
  if (version.note.empty()) return std::nullopt;
  return version.summary;
}

void VersionHistoryModel::changed() {
  if (onChange_) onChange_();
}

void VersionHistoryModel::setNote(std::string note) {
  if (note == note_) return;
  note_ = std::move(note);
  changed();
}

void VersionHistoryModel::setPreview(std::optional<FontVersion> version) {
  if (version == preview_) return;
  preview_ = std::move(version);
  changed();
}

void VersionHistoryModel::setPendingRestore(std::optional<FontVersion> version) {
  if (version == pendingRestore_) return;
  pendingRestore_ = std::move(version);
  changed();
}

void VersionHistoryModel::dismissFailure() {
  if (!failureMessage_) return;
  failureMessage_.reset();
  changed();
}

// All three texts are in place before the callback runs, so a listener never sees a new message
// with an old title. The message alone tells whether a failure is shown: dismissFailure clears
// only that one.
void VersionHistoryModel::fail(std::string title, std::string message, std::string reason) {
  failureTitle_ = std::move(title);
  failureReason_ = std::move(reason);
  failureMessage_ = std::move(message);
  changed();
}

void VersionHistoryModel::saveVersion() {
  if (background_) {
    history_.saveNamedVersionInBackground(
        font_.get(), note_, [this, alive = lifetime_.guard(), typed = note_](std::optional<FontVersion> version, std::string why) {
          if (!alive) return;
          if (!version) return fail(saveAlertTitle, saveFailedMessage, std::move(why));
          // The note is compared with the text that was sent: if "First" was saved and the field
          // now reads "First week", the newer text stays.
          if (note_ == typed) setNote({});
        });
    return;
  }
  std::string why;
  if (!history_.saveNamedVersion(font_.get(), note_, why)) {
    fail(saveAlertTitle, saveFailedMessage, why);
    return;
  }
  setNote({});
}

void VersionHistoryModel::confirmRestore() {
  // A copy, because the next call empties the member while the restore still needs the version.
  std::optional<FontVersion> version = pendingRestore_;
  // The question is over before the restore reports anything of its own.
  setPendingRestore(std::nullopt);
  if (!version) return;
  if (background_)
    restoreInBackground(*version);
  else
    restoreVersion(*version);
}

void VersionHistoryModel::restoreInBackground(const FontVersion& version) {
  // Read sharing the current state's glyph storage: the store, the tiles and every view then
  // compare the restored state with the current one by what the restore changes.
  history_.readDocument(version, font_.get(),
                        [this, alive = lifetime_.guard(), version](std::optional<PixelFontDocument> snapshot, std::string why) {
                          // Must come before any use of a member: the model may have been
                          // destroyed while the snapshot was read.
                          if (!alive) return;
                          if (!snapshot) return fail(restoreAlertTitle, unreadableMessage, std::move(why));
                          countBeforeRestoring(version, std::move(*snapshot));
                        });
}

void VersionHistoryModel::countBeforeRestoring(const FontVersion& version, PixelFontDocument snapshot) {
  // The report names how many glyphs the restore leaves: in a large font, counting them is work
  // of its own, done beside the main thread like the read.
  struct Counted {
    PixelFontDocument snapshot;
    std::int64_t glyphs = 0;
  };
  history_.scheduler().runInBackground(
      lifetime_,
      [snapshot = std::move(snapshot)]() mutable {
        // Counted in a statement of its own, before the move on the next line empties the
        // snapshot.
        const std::int64_t glyphs = static_cast<std::int64_t>(snapshot.drawnGlyphCount());
        return Counted{std::move(snapshot), glyphs};
      },
      [this, version](BackgroundResult<Counted> counted) {
        if (!counted) return fail(restoreAlertTitle, unreadableMessage, counted.failureText({}));
        saveBeforeRestoring(version, std::move(counted->snapshot), counted->glyphs);
      });
}

void VersionHistoryModel::saveBeforeRestoring(const FontVersion& version, PixelFontDocument snapshot, std::int64_t glyphs) {
  // Keeps the state exactly as it is sent to be saved, to compare with the font once the write is
  // done. Each write during which the font changed leads to another round with a fresh copy, and
  // so to another saved version; the chain goes on only after a write with no edit in between.
  const PixelFontDocument current = font_.get();
  history_.saveNamedVersionInBackground(current, beforeRestoringNote,
                                        [this, alive = lifetime_.guard(), version, current, snapshot = std::move(snapshot), glyphs](
                                            std::optional<FontVersion> saved, std::string why) mutable {
                                          if (!alive) return;
                                          if (!saved) return fail(restoreAlertTitle, restoreFailedMessage, std::move(why));
                                          // An edit that landed while the version was written is not in it; the restore would lose it.
                                          if (!DocumentDifference::between(current, font_.get()).empty())
                                            return saveBeforeRestoring(version, std::move(snapshot), glyphs);
                                          // Reached only when the font still matches the version
                                          // just saved, so nothing unsaved is replaced.
                                          applyRestored(version, current, std::move(snapshot), glyphs);
                                        });
}

VersionHistoryModel::RestoreOutcome VersionHistoryModel::restoreVersion(const FontVersion& version) {
  std::string why;
  std::optional<PixelFontDocument> snapshot = history_.document(version, &why);
  if (!snapshot) {
    fail(restoreAlertTitle, unreadableMessage, why);
    return RestoreOutcome::unreadable;
  }
  const PixelFontDocument current = font_.get();
  // The alert promises that the current state is kept; without it the restore could not be undone.
  if (!history_.saveNamedVersion(current, beforeRestoringNote, why)) {
    fail(restoreAlertTitle, restoreFailedMessage, why);
    return RestoreOutcome::notSaved;
  }
  // Taken before the call below, which moves the snapshot away.
  const std::int64_t glyphs = static_cast<std::int64_t>(snapshot->drawnGlyphCount());
  applyRestored(version, current, std::move(*snapshot), glyphs);
  return RestoreOutcome::restored;
}

void VersionHistoryModel::applyRestored(const FontVersion& version, const PixelFontDocument& current, PixelFontDocument snapshot,
                                        std::int64_t glyphs) {
  // Only the content comes from the snapshot. With the current id the result replaces the shown
  // font instead of counting as another one, and its versions are still found under fontID_.
  PixelFontDocument restored = std::move(snapshot);
  restored.id = current.id;
  restored.createdAt = current.createdAt;
  restored.modifiedAt = Clock::stamp();
  font_.set(restored);
  // The library's binding has committed it already; this second, unchanged commit is dropped.
  store_.update(restored);
  // Reported last, when the font has already changed. The count picks the wording: 1 gives "1
  // glyph", 0 and 77 give "0 glyphs" and "77 glyphs".
  if (onRestored_) {
    onRestored_("Restored \u201C" + Unicode::isolatedName(versionTitle(version)) + "\u201D: " + std::to_string(glyphs) +
                (glyphs == 1 ? " glyph" : " glyphs"));
  }
}

// Preview and question are each cleared only if they concern the deleted version: with one version
// in the preview, deleting another leaves it open.
void VersionHistoryModel::deleteVersion(const FontVersion& version) {
  history_.deleteVersion(version);
  // A preview or question about a version that is gone has nothing left to show.
  if (preview_ && preview_->id == version.id) setPreview(std::nullopt);
  if (pendingRestore_ && pendingRestore_->id == version.id) setPendingRestore(std::nullopt);
}

// Reads the snapshot on the calling thread; a caller that already has one uses the other overload.
VersionPreviewContent VersionPreviewContent::make(const FontVersion& version, const FontVersionStore& history, const DateLocale& dates) {
  return make(version, history.document(version), dates);
}

VersionPreviewContent VersionPreviewContent::make(const FontVersion& version, std::optional<PixelFontDocument> snapshot,
                                                  const DateLocale& dates) {
  VersionPreviewContent content;
  content.title = VersionHistoryModel::versionTitle(version);
  content.summary = version.summary;
  content.snapshot = std::move(snapshot);
  // Tests the member, since the parameter has been moved from. An unreadable version still gets
  // its title and summary, while the texts below stay empty.
  if (!content.snapshot) return content;
  content.proofText = content.snapshot->drawableText(proofSample);
  content.savedText = dates.format(version.date);
  content.glyphsText = std::to_string(content.snapshot->drawnGlyphCount());
  content.gridText = gridSizeText(*content.snapshot);
  return content;
}

// Width comes first: a grid 8 wide and 11 high gives "8×11".
std::string VersionPreviewContent::gridSizeText(const PixelFontDocument& document) {
  return std::to_string(document.gridWidth) + "\u00D7" + std::to_string(document.gridHeight);
}

}  // namespace kadrill
