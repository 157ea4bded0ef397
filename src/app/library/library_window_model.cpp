/*
 * Turns user actions, scene phases and changes of the store's fonts into window state, and reports
 * the result through one callback. Handlers that touch several fields write them directly and
 * report last, so a listener gets the finished state in a single call. Fonts stay in the store:
 * the model keeps ids and looks them up again when asked, so an id whose font has gone reads as no
 * open font. fontsChanged() has to be called after the store's list changes, since that is where a
 * stale selection or deletion question is dropped.
 */
#include "app/library/library_window_model.h"

#include "app/library/library_filter.h"
#include "library/font_store.h"
#include "platform/isolated_name.h"
#include "platform/unicode.h"

namespace kadrill {

// Starts from the ids the store holds now, so the first fontsChanged() reacts only to a difference
// since construction.
LibraryWindowModel::LibraryWindowModel(FontStore& store) : store_(store), lastIDs_(fontIDs()) {}

void LibraryWindowModel::changed() {
  if (onChange_) onChange_();
}

void LibraryWindowModel::setPath(NavigationPath path) {
  // An equal path is not reported, so a listener that writes back the path it has just read does
  // not set off another round.
  if (path == path_) return;
  path_ = std::move(path);
  changed();
}

void LibraryWindowModel::setToast(std::optional<std::string> toast) {
  toast_ = std::move(toast);
  // Clearing the toast with nullopt advances the serial too.
  ++toastSerial_;
  changed();
}

void LibraryWindowModel::setSearch(std::string search) {
  if (search == search_) return;
  search_ = std::move(search);
  changed();
}

#define KADRILL_FLAG_SETTER(Name, field)      \
  void LibraryWindowModel::Name(bool shown) { \
    if (field == shown) return;               \
    field = shown;                            \
    changed();                                \
  }
KADRILL_FLAG_SETTER(setShowNewFontDialog, showNewFontDialog_)
KADRILL_FLAG_SETTER(setShowTips, showTips_)
KADRILL_FLAG_SETTER(setShowExamplePicker, showExamplePicker_)
KADRILL_FLAG_SETTER(setShowProjectImporter, showProjectImporter_)
KADRILL_FLAG_SETTER(setShowTrouble, showTrouble_)
#undef KADRILL_FLAG_SETTER

void LibraryWindowModel::setProjectError(std::optional<std::string> error) {
  projectError_ = std::move(error);
  changed();
}

bool LibraryWindowModel::holdsFont(const Uuid& id) const {
  for (const PixelFontDocument& font : store_.fonts())
    if (font.id == id) return true;
  return false;
}

LibraryWindowModel::Detail LibraryWindowModel::detail() const {
  // The selection is checked against the store, because a deleted font's id can linger until
  // fontIDsChanged() runs; meanwhile the gallery or the start screen is chosen.
  if (selection_ && holdsFont(*selection_)) return Detail::font;
  // While the library is still being read, an empty list says nothing yet: the gallery waits.
  if (store_.fonts().empty() && !store_.isLoading()) return Detail::emptyLibrary;
  return Detail::gallery;
}

std::optional<PixelFontDocument> LibraryWindowModel::openFontDocument() const {
  if (!selection_) return std::nullopt;
  return store_.fontWithID(*selection_);
}

// The qualifier is needed: inside the class the plain name finds this member, not the free
// function.
std::vector<const PixelFontDocument*> LibraryWindowModel::filteredFonts() const { return kadrill::filteredFonts(store_.fonts(), search_); }

std::vector<Uuid> LibraryWindowModel::fontIDs() const {
  std::vector<Uuid> ids;
  ids.reserve(store_.fonts().size());
  for (const PixelFontDocument& font : store_.fonts()) ids.push_back(font.id);
  return ids;
}

LibraryCommandActions LibraryWindowModel::commandActions(std::function<std::function<void()>(std::function<void()>)> guard) const {
  // The actions change the model although this method is const, and they hold a bare pointer to
  // it. They must not run after the model is destroyed unless the guard prevents it.
  auto* self = const_cast<LibraryWindowModel*>(this);
  auto wrap = [guard](std::function<void()> action) { return guard ? guard(std::move(action)) : action; };
  LibraryCommandActions actions;
  actions.newFont = wrap([self] { self->newFontAction(); });
  actions.importProject = wrap([self] { self->importAction(); });
  actions.loadExamples = wrap([self] {
    // The source is looked up when the command runs, so one set after the actions were built is
    // still used.
    if (self->examples_) self->loadExamples(self->examples_());
  });
  actions.openTips = wrap([self] { self->openTips(); });
  actions.showLibrary = wrap([self] { self->showLibrary(); });
  actions.syncNow = wrap([self] { self->syncNow(); });
  actions.openTrouble = wrap([self] { self->openTroubleSheet(); });
  // The id is known only at the call, so the guard is applied then and its result run at once.
  actions.openFont = [self, wrap](const Uuid& id) { wrap([self, id] { self->openFont(id); })(); };
  return actions;
}

// Does not report: callers add their own changes and call changed() once.
void LibraryWindowModel::open(const Uuid& id) {
  selection_ = id;
  path_.clear();
}

void LibraryWindowModel::selectFont(const Uuid& id) {
  open(id);
  changed();
}

void LibraryWindowModel::openFont(const Uuid& id) {
  path_.clear();
  selection_ = id;
  changed();
}

void LibraryWindowModel::selectTile(const Uuid& id) {
  selection_ = id;
  changed();
}

void LibraryWindowModel::showLibrary() {
  selection_.reset();
  path_.clear();
  changed();
}

void LibraryWindowModel::newFontAction() {
  newFontName_.clear();
  showNewFontDialog_ = true;
  changed();
}

void LibraryWindowModel::importAction() { setShowProjectImporter(true); }

void LibraryWindowModel::openExamplePicker() { setShowExamplePicker(true); }

void LibraryWindowModel::openTips() {
  learnTopic_.reset();
  showTips_ = true;
  changed();
}

void LibraryWindowModel::openGuide(const std::string& key) {
  learnTopic_ = key;
  // Set directly, not through setShowTips(), which would return early with the sheet already up
  // and leave the new topic unreported.
  showTips_ = true;
  changed();
}

void LibraryWindowModel::openTroubleSheet() { setShowTrouble(true); }

void LibraryWindowModel::createFont(int width, int height, int descenders) {
  std::string name = Unicode::trimmed(newFontName_);
  // A name of spaces only, such as "   ", trims to nothing and becomes "New pixel font".
  if (name.empty()) name = defaultFontName;
  const PixelFontDocument created = store_.createFont(name, width, height, descenders);
  open(created.id);
  toast_ = "\u201C" + Unicode::isolatedName(created.name) + "\u201D created";
  ++toastSerial_;
  changed();
}

void LibraryWindowModel::examplePicked(const PixelFontDocument& document) {
  toast_ = "\u201C" + Unicode::isolatedName(document.name) + "\u201D added";
  ++toastSerial_;
  open(document.id);
  changed();
}

void LibraryWindowModel::fontRecovered(const PixelFontDocument& document) {
  showTrouble_ = false;
  open(document.id);
  changed();
}

void LibraryWindowModel::loadExamples(const std::vector<PixelFontDocument>& examples) { store_.addExampleFonts(examples); }

void LibraryWindowModel::exportProject(const PixelFontDocument& document) {
  if (exportProject_) exportProject_(document);
}

void LibraryWindowModel::outsideChangeTaken(const std::string& fontName) {
  setToast("Another program changed \u201C" + Unicode::isolatedName(fontName) + "\u201D. Your changes are kept as a version.");
}

void LibraryWindowModel::outsideFileSetAside(const std::string& fontName, const std::string& asideName) {
  setToast("Another program put a file that is not \u201C" + Unicode::isolatedName(fontName) +
           "\u201D in its place. It is set aside as \u201C" + Unicode::isolatedName(asideName) + "\u201D, and the font is saved again.");
}

void LibraryWindowModel::askToDeleteFont(const PixelFontDocument& document) {
  pendingDeletion_ = document.id;
  changed();
}

void LibraryWindowModel::confirmDeletion() {
  if (!pendingDeletion_) return;
  const Uuid id = *pendingDeletion_;
  // Cleared before the store is called, so a change notice arriving during the deletion finds no
  // question left to cancel, and a second confirmation does nothing.
  pendingDeletion_.reset();
  if (auto font = store_.fontWithID(id)) store_.deleteFont(*font);
  changed();
}

void LibraryWindowModel::cancelDeletion() {
  if (!pendingDeletion_) return;
  pendingDeletion_.reset();
  changed();
}

void LibraryWindowModel::scenePhaseChanged(ScenePhase phase) {
  const bool first = !phase_;
  const bool changedPhase = phase_ != phase;
  phase_ = phase;
  // For active, inactive, background, active, only the last starts a refresh: the first has no
  // predecessor, and a repeated phase is ignored.
  if (first || !changedPhase) return;
  if (phase == ScenePhase::active) store_.refresh();
}

bool LibraryWindowModel::fontsChanged() {
  std::vector<Uuid> ids = fontIDs();
  // Order counts, so a reordered list is a change, while an edit that keeps the same ids is not.
  if (ids == lastIDs_) return false;
  // Stored before the handler runs, so a nested call from a listener compares equal and stops.
  lastIDs_ = std::move(ids);
  fontIDsChanged();
  return true;
}

void LibraryWindowModel::fontIDsChanged() {
  // A font deleted elsewhere (another device) while its question is up: nothing is left to ask.
  if (pendingDeletion_ && !holdsFont(*pendingDeletion_)) cancelDeletion();
  // cancelDeletion() may already have reported with the old selection in place; if the open font
  // was the one in question, a second report follows here.
  if (!selection_ || holdsFont(*selection_)) return;
  selection_.reset();
  path_.clear();
  changed();
}

std::vector<PaletteCommand> LibraryWindowModel::paletteCommands() const { return libraryPaletteCommands(store_.fonts(), commandActions()); }

void LibraryWindowModel::duplicateFont(const PixelFontDocument& document) { store_.duplicateFont(document); }

void LibraryWindowModel::deleteFont(const PixelFontDocument& document) { store_.deleteFont(document); }

void LibraryWindowModel::syncNow() { store_.refresh(); }

}  // namespace kadrill
