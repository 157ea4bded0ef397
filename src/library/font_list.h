#pragma once
// The library store's list of fonts as its parts (the loader, the saver, the sync engine) see it.
// A part reads the list and changes it only through these calls; the store sends the signals that
// tell the screens, and a font leaves the list by one way only, remove(), which every part hears
// of, so that no save waiting, no file still loading and no memory of the sync folder brings it
// back.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "platform/uuid.h"

namespace kadrill {

class VersionHistory;

// Why a font leaves the list; each part forgets it as the reason asks.
enum class FontRemoval : std::uint8_t {
  deletedHere,       // the user deleted it: its files and versions go, and its deletion is sent
  deletedElsewhere,  // another device's deletion reached this one: its files and versions go
  goneFromDisk,      // the folder was read anew without it: what is on disk stays as it is
};

// What changed beside the list of fonts, told by the part that owns it.
enum class StoreState : std::uint8_t {
  pendingPersists,
  saveFailures,
  saveEnded,  // a save's outcome is in, written or failed: the fonts not yet on disk may be fewer
  pushFailures,
  pendingDeletions,
  cloudSyncStatus,
  cloudSyncDiagnostic,
  syncEnabled,
  refreshTask,
  loading,
};

class FontList {
 public:
  // ---- the fonts
  virtual const std::vector<PixelFontDocument>& fonts() const = 0;
  std::optional<std::size_t> indexOf(const Uuid& id) const;
  std::optional<PixelFontDocument> fontWithID(const Uuid& id) const;
  // Puts the font at that place of the list.
  virtual void insert(std::size_t position, PixelFontDocument document) = 0;
  // Puts the document in the place of the font at `index`; `change` says what differs (compared
  // here when not given). Nothing is told when nothing differs.
  virtual void replace(std::size_t index, const PixelFontDocument& document, const FontChange& change) = 0;
  virtual void replace(std::size_t index, const PixelFontDocument& document) = 0;
  // Takes the font out of the list, and every part forgets it as the reason asks (a font not in
  // the list is forgotten all the same). `document`: the font's last state when it is no longer
  // in the list (a deletion here names the state deleted).
  virtual void remove(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>& document = std::nullopt) = 0;
  // The list as a read of the folder found it; the fonts no longer in it leave as gone from disk.
  virtual void reset(std::vector<PixelFontDocument> fonts) = 0;
  // Moves the font at `from` to the place `to` of the list without it. Nothing else changes.
  virtual void move(std::size_t from, std::size_t to) = 0;
  // Puts the fonts in the order `comesBefore` gives, keeping the order of those it does not tell
  // apart; told as one change of the list when a font moved. Nothing else changes.
  virtual void arrange(const std::function<bool(const PixelFontDocument&, const PixelFontDocument&)>& comesBefore) = 0;
  // Makes the changes of `changes` (through the calls above) and tells them as one change of the
  // list once they are made, when they changed it (a batch of files read, the fonts a read of the
  // folder lost put back): the screens lay out the list once, not once per font.
  virtual void changeTogether(const std::function<void()>& changes) = 0;

  // ---- the files that did not load, and the versions
  virtual const std::vector<UnreadableFile>& unreadableFiles() const = 0;
  virtual void setUnreadableFiles(std::vector<UnreadableFile> files) = 0;
  // Sets aside the unreadable file of this name, if one is listed; false when it is listed and
  // still in place.
  virtual bool setAsideUnreadableFileNamed(const std::string& name) = 0;
  virtual VersionHistory* history() const = 0;

  // ---- what the parts tell; the store sends it on
  virtual void changed(StoreState state) = 0;
  virtual void postSyncNotices(std::vector<SyncNotice> notices) = 0;
  virtual void outsideChangeTaken(const Uuid& id, const std::string& fontName) = 0;
  virtual void outsideFileSetAside(const Uuid& id, const std::string& fontName, const std::string& asideName) = 0;

 protected:
  ~FontList() = default;
};

// In the order the list of unreadable files shows: by name.
void sortByName(std::vector<UnreadableFile>& files);

}  // namespace kadrill
