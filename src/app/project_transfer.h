#pragma once
// Fonts in and out of the library as project files: the import road (a file chosen in the
// importer or opened with the application is read, decoded, and either added, or put to the user
// when the library already holds its font, or refused with the reason) and the export of one
// font to a file. The state lives here as plain values; ProjectTransferAlerts shows it.
//
// Main thread only. With a background scheduler (the application's), reading and decoding a file
// and writing the version a replacement keeps run off the main thread: the choice or the alert
// comes when that work is done, files handed over together are taken in their order, and what
// comes back after the transfer is gone is dropped.

#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/project_file.h"
#include "runtime/lifetime_token.h"
#include "screens/project_import_choice.h"

namespace kadrill {

class FontStore;
class Scheduler;

class ProjectTransfer {
 public:
  using OpenFont = std::function<void(const PixelFontDocument&)>;

  static inline const std::string importFailedTitle{"Import failed"};
  static inline const std::string exportFailedTitle{"Export failed"};

  // The store and the scheduler outlive the transfer; without a scheduler everything runs at once.
  explicit ProjectTransfer(FontStore& store, Scheduler* background = nullptr);

  // Opens a font in the library window: it becomes the selection, at its home.
  void setOpenFont(OpenFont openFont) { openFont_ = std::move(openFont); }
  // Runs after every change of the state below.
  void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

  // ---- state
  bool showProjectImporter() const { return showProjectImporter_; }
  void setShowProjectImporter(bool shown);
  const ProjectImportChoice::Pending& pendingImport() const { return pendingImport_; }
  // The same-font dialog's presentation: false clears the choice.
  void setPendingImportPresented(bool presented);
  const std::optional<std::string>& projectError() const { return projectError_; }
  // "Import failed", or "Export failed" for an error of the export.
  const std::string& projectErrorTitle() const { return projectErrorTitle_; }
  // The alert's presentation: false clears the error.
  void setProjectErrorPresented(bool presented);
  const std::optional<KadrillLabProjectFile>& exportedProject() const { return exportedProject_; }
  // The file name the save dialog proposes, without extension.
  const std::string& exportedProjectName() const { return exportedProjectName_; }

  // ---- import
  // A file chosen in the importer or opened with the application.
  void importProject(const std::filesystem::path& file);
  // Files read or decoding in the background, not yet taken.
  std::size_t importsUnderWay() const { return waitingFiles_.size() + (decoding_ ? 1 : 0); }
  // The importer failed: its description is shown.
  void importFailed(const std::string& description);
  // Files handed to the application (at start or by a later start), one after the other.
  void openFiles(const std::vector<std::filesystem::path>& files);
  // The same-font dialog's buttons.
  void replace();
  void importAsCopy();
  void cancelImport();

  // ---- export
  // Encodes the font as the library holds it and waits for the save dialog.
  void exportProject(const PixelFontDocument& document);
  // The save dialog's completion: the chosen file (written now), or nothing when cancelled. A
  // failed write is reported; the pending export is cleared whatever happens.
  void finishExport(const std::optional<std::filesystem::path>& destination);

 private:
  // A project file read and decoded, or why not. Touches no state, so it runs on any thread.
  struct DecodedProject {
    std::optional<PixelFontDocument> document;
    std::string failure;
  };
  static DecodedProject decodeProjectFile(const std::filesystem::path& file);
  void takeDecoded(DecodedProject decoded);
  void decodeNextFile();
  void fail(const std::string& title, const std::string& message);
  void changed();

  FontStore& store_;
  Scheduler* background_;
  OpenFont openFont_;
  std::function<void()> onChange_;
  bool showProjectImporter_ = false;
  ProjectImportChoice::Pending pendingImport_;
  std::optional<std::string> projectError_;
  std::string projectErrorTitle_ = importFailedTitle;
  std::optional<KadrillLabProjectFile> exportedProject_;
  std::string exportedProjectName_ = "Font";
  std::string exportedFontName_;  // the exported font's own name, for the failure sentence
  std::deque<std::filesystem::path> waitingFiles_;
  bool decoding_ = false;
  // Background results hold this weakly: a transfer that has gone drops them.
  LifetimeToken<ProjectTransfer> lifetime_{*this};
};

}  // namespace kadrill
