/*
 * Implements the font list over a plain vector and records calls in public fields that a test
 * reads afterwards. Changes to which fonts there are or to their order pass through one private
 * counter, while replacing a font notes just its id. Inside changeTogether() the counted changes
 * collapse into one, added when the outermost call ends. A test that writes to the vector directly
 * leaves no record.
 */
#pragma once
// A stand-in for the library store's list, for tests that drive one part of the store alone: it
// holds the fonts and notes what the part did to them and what it told.

#include <algorithm>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "library/font_list.h"

namespace kadrill::test_support {

class FakeFontList final : public FontList {
 public:
  std::vector<PixelFontDocument> list;
  std::vector<UnreadableFile> unreadable;
  // Not owned; stays null unless a test sets it, and history() hands it out as it is.
  VersionHistory* versions = nullptr;

  // The fonts a change named (their ids), and the changes of the list told as a whole.
  std::vector<Uuid> replaced;
  int wholeListChanges = 0;
  std::vector<std::pair<Uuid, FontRemoval>> removed;
  // Calls of changed() per state; a state that was not told has no entry.
  std::map<StoreState, int> told;
  std::vector<SyncNotice> notices;

  const std::vector<PixelFontDocument>& fonts() const override { return list; }
  void insert(std::size_t position, PixelFontDocument document) override {
    // A position equal to the list's size appends; a larger one is not allowed.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(position), std::move(document));
    tellWholeList();
  }
  // The index must lie within the list, and what the change covered is not recorded.
  void replace(std::size_t index, const PixelFontDocument& document, const FontChange&) override {
    list[index] = document;
    replaced.push_back(document.id);
  }
  void replace(std::size_t index, const PixelFontDocument& document) override { replace(index, document, FontChange::everything()); }
  // An id that matches no font is still noted and still counts as a change of the list.
  void remove(const Uuid& id, FontRemoval reason, const std::optional<PixelFontDocument>&) override {
    std::erase_if(list, [&](const PixelFontDocument& font) { return font.id == id; });
    removed.emplace_back(id, reason);
    tellWholeList();
  }
  void reset(std::vector<PixelFontDocument> fonts) override {
    list = std::move(fonts);
    tellWholeList();
  }
  void move(std::size_t from, std::size_t to) override {
    PixelFontDocument font = std::move(list[from]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
    // The target counts in the list without the moved font, so it is the font's final index:
    // moving 0 to 2 in a, b, c gives b, c, a.
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(font));
    tellWholeList();
  }
  void arrange(const std::function<bool(const PixelFontDocument&, const PixelFontDocument&)>& comesBefore) override {
    // Fonts that compare equal keep their present order.
    std::stable_sort(list.begin(), list.end(), comesBefore);
    tellWholeList();
  }
  void changeTogether(const std::function<void()>& changes) override {
    ++together_;
    changes();
    // Only the outermost call may count, and only if something changed: two inserts inside add 1,
    // none adds 0. The exchange also clears the flag for the next group.
    if (--together_ == 0 && std::exchange(changedTogether_, false)) ++wholeListChanges;
  }

  const std::vector<UnreadableFile>& unreadableFiles() const override { return unreadable; }
  void setUnreadableFiles(std::vector<UnreadableFile> files) override { unreadable = std::move(files); }
  // Returns true even when no file has that name.
  bool setAsideUnreadableFileNamed(const std::string& name) override {
    std::erase_if(unreadable, [&](const UnreadableFile& file) { return file.name == name; });
    return true;
  }
  VersionHistory* history() const override { return versions; }

  void changed(StoreState state) override { ++told[state]; }
  void postSyncNotices(std::vector<SyncNotice> posted) override { notices.insert(notices.end(), posted.begin(), posted.end()); }
  void outsideChangeTaken(const Uuid&, const std::string&) override {}
  void outsideFileSetAside(const Uuid&, const std::string&, const std::string&) override {}

  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const PixelFontDocument& font : list) result.push_back(font.name);
    return result;
  }

 private:
  void tellWholeList() {
    if (together_ > 0)
      changedTogether_ = true;
    else
      ++wholeListChanges;
  }
  // Depth of nested changeTogether() calls; above zero, changes only raise the flag below.
  int together_ = 0;
  bool changedTogether_ = false;
};

}  // namespace kadrill::test_support
