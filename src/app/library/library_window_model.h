#pragma once
// The state of the library window and every handler that changes it, without widgets: which font
// is open and the pages above its home, which sheet is up, the confirmation toast, the search,
// the project import and export fields, and what the window does when the list of fonts changes
// or the application becomes active. The widgets read this state and call these handlers; each
// change is reported through `onChange`.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/library/library_commands.h"
#include "library/font_store_values.h"
#include "platform/uuid.h"

namespace kadrill {

class FontStore;

// The pages pushed above the open font's home, each named by its page.
using NavigationPath = std::vector<std::string>;

class LibraryWindowModel {
 public:
  // What the detail column shows.
  enum class Detail { font, emptyLibrary, gallery };
  // The application's state, as the window sees its scene.
  enum class ScenePhase { active, inactive, background };

  static inline const std::string defaultFontName = "New pixel font";

  // The store outlives the model.
  explicit LibraryWindowModel(FontStore& store);

  FontStore& store() const { return store_; }

  // ---- state
  const std::optional<Uuid>& selection() const { return selection_; }
  const NavigationPath& path() const { return path_; }
  void setPath(NavigationPath path);
  bool showExamplePicker() const { return showExamplePicker_; }
  const std::optional<std::string>& toast() const { return toast_; }
  // Counts the messages set, so that the same text set twice shows twice.
  std::uint64_t toastSerial() const { return toastSerial_; }
  void setToast(std::optional<std::string> toast);
  const std::string& search() const { return search_; }
  void setSearch(std::string search);
  bool showNewFontDialog() const { return showNewFontDialog_; }
  const std::string& newFontName() const { return newFontName_; }
  void setNewFontName(std::string name) { newFontName_ = std::move(name); }
  bool showTips() const { return showTips_; }
  const std::optional<std::string>& learnTopic() const { return learnTopic_; }
  bool showProjectImporter() const { return showProjectImporter_; }
  const std::string& exportedProjectName() const { return exportedProjectName_; }
  const std::optional<std::string>& projectError() const { return projectError_; }
  bool showTrouble() const { return showTrouble_; }
  // Sheets set their flag back to false however they are dismissed.
  void setShowNewFontDialog(bool shown);
  void setShowTips(bool shown);
  void setShowExamplePicker(bool shown);
  void setShowProjectImporter(bool shown);
  void setShowTrouble(bool shown);
  void setProjectError(std::optional<std::string> error);

  // Called after every change of the state above.
  void setOnChange(std::function<void()> change) { onChange_ = std::move(change); }
  // The project export road: run with the font to export (its file dialog belongs to the road).
  void setExportProjectHook(std::function<void(const PixelFontDocument&)> hook) { exportProject_ = std::move(hook); }

  // ---- derived
  bool holdsFont(const Uuid& id) const;
  Detail detail() const;
  // The open font while the library holds it.
  std::optional<PixelFontDocument> openFontDocument() const;
  std::vector<const PixelFontDocument*> filteredFonts() const;
  std::vector<Uuid> fontIDs() const;
  std::vector<PaletteCommand> paletteCommands() const;
  // The palette commands' actions; each reaches this model through `guard` when one is given.
  LibraryCommandActions commandActions(std::function<std::function<void()>(std::function<void()>)> guard = {}) const;

  // ---- handlers
  // A sidebar row, the palette, creation, the example picker, recovery: the font at its home.
  void selectFont(const Uuid& id);
  // The palette's open command: the path emptied, then the font selected.
  void openFont(const Uuid& id);
  // A gallery tile: the selection alone (the path is empty while the gallery shows).
  void selectTile(const Uuid& id);
  // Back to the gallery, or to the start screen with an empty library.
  void showLibrary();
  void clearSearch() { setSearch({}); }
  void newFontAction();
  void importAction();
  void openExamplePicker();
  void openTips();
  void openGuide(const std::string& key);
  void openTroubleSheet();
  // The new-font sheet's create action.
  void createFont(int width, int height, int descenders);
  void examplePicked(const PixelFontDocument& document);
  void fontRecovered(const PixelFontDocument& document);
  void loadExamples(const std::vector<PixelFontDocument>& examples);
  void exportProject(const PixelFontDocument& document);
  void duplicateFont(const PixelFontDocument& document);
  void deleteFont(const PixelFontDocument& document);
  // Another program changed the font while it had unsaved changes here: the toast says that they
  // are kept as a version.
  void outsideChangeTaken(const std::string& fontName);
  // Another program put something that is not the font in its file's place: the toast names the
  // file it was set aside as.
  void outsideFileSetAside(const std::string& fontName, const std::string& asideName);
  // The menus' "Delete" asks first: the font waits here until the answer comes.
  const std::optional<Uuid>& pendingDeletion() const { return pendingDeletion_; }
  void askToDeleteFont(const PixelFontDocument& document);
  // "Delete": the font goes, with its versions; nothing when it is gone already.
  void confirmDeletion();
  // "Cancel", Escape or a click outside: the font stays.
  void cancelDeletion();
  // Asks the store for a pass; a pass under way is joined. Nothing waits for it.
  void syncNow();
  // Each phase the scene reports; the first only sets the starting point, a later change to
  // active starts a refresh.
  void scenePhaseChanged(ScenePhase phase);
  // The store's fonts changed; runs the id handler when the list of ids did. Returns whether it did.
  bool fontsChanged();
  // Closes a selection whose font the library no longer holds.
  void fontIDsChanged();
  // Examples the "Load examples" command adds; the learning content supplies them.
  void setExampleSource(std::function<std::vector<PixelFontDocument>()> source) { examples_ = std::move(source); }

 private:
  void changed();
  void open(const Uuid& id);

  FontStore& store_;
  std::optional<Uuid> selection_;
  NavigationPath path_;
  bool showExamplePicker_ = false;
  std::optional<std::string> toast_;
  std::uint64_t toastSerial_ = 0;
  std::string search_;
  bool showNewFontDialog_ = false;
  std::string newFontName_;
  bool showTips_ = false;
  std::optional<std::string> learnTopic_;
  bool showProjectImporter_ = false;
  std::string exportedProjectName_ = "Font";
  std::optional<std::string> projectError_;
  bool showTrouble_ = false;
  std::optional<Uuid> pendingDeletion_;

  std::optional<ScenePhase> phase_;
  std::vector<Uuid> lastIDs_;
  std::function<void()> onChange_;
  std::function<void(const PixelFontDocument&)> exportProject_;
  std::function<std::vector<PixelFontDocument>()> examples_;
};

}  // namespace kadrill
