#pragma once
// Fonts in and out of the library as project files: the import road (a file chosen in the
// importer or opened with the application is read, decoded, and either added, or put to the user
// when the library already holds its font, or refused with the reason) and the export of one
// font to a file. The state lives here as plain values; ProjectTransferAlerts shows it.
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "library/project_file.h"
#include "screens/project_import_choice.h"

namespace kadrill {

class FontStore;

class ProjectTransfer {
 public:
  using OpenFont = std::function<void(const PixelFontDocument&)>;

  static inline const std::string importFailedTitle{"Import failed"};
  static inline const std::string exportFailedTitle{"Export failed"};

  // The store outlives the transfer.
  explicit ProjectTransfer(FontStore& store);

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
  void fail(const std::string& title, const std::string& message);
  void changed();

  FontStore& store_;
  OpenFont openFont_;
  std::function<void()> onChange_;
  bool showProjectImporter_ = false;
  ProjectImportChoice::Pending pendingImport_;
  std::optional<std::string> projectError_;
  std::string projectErrorTitle_ = importFailedTitle;
  std::optional<KadrillLabProjectFile> exportedProject_;
  std::string exportedProjectName_ = "Font";
  std::string exportedFontName_;  // the exported font's own name, for the failure sentence
};

}  // namespace kadrill
