/*
 * Moves project files into and out of the font store and keeps what the user must be shown as
 * plain state. An import goes through decodeProjectFile() to takeDecoded(), which ends in an
 * error, a pending choice or an added font; the choice is then settled by replace(),
 * importAsCopy() or cancelImport(). An export is encoded first, held, and written by
 * finishExport(). Changes of the shown state end in changed(), whose listener may call straight
 * back in, so fields are set before it runs.
 */
#include "app/project_transfer.h"

#include "library/font_store.h"
#include "model/document_file.h"
#include "platform/file_io.h"
#include "platform/isolated_name.h"
#include "platform/unicode.h"
#include "runtime/scheduler.h"

namespace kadrill {

ProjectTransfer::ProjectTransfer(FontStore& store, Scheduler* background) : store_(store), background_(background) {}

void ProjectTransfer::changed() {
  if (onChange_) onChange_();
}

void ProjectTransfer::setShowProjectImporter(bool shown) {
  // Without this test, setting the same value again would notify the listener for nothing.
  if (showProjectImporter_ == shown) return;
  showProjectImporter_ = shown;
  changed();
}

void ProjectTransfer::setPendingImportPresented(bool presented) {
  if (presented || !pendingImport_) return;
  ProjectImportChoice::isPresentedSetter(pendingImport_, false);
  changed();
}

void ProjectTransfer::setProjectErrorPresented(bool presented) {
  if (presented || !projectError_) return;
  projectError_.reset();
  changed();
}

// A later failure overwrites an earlier one, title included. It notifies by itself, so callers
// return right after it.
void ProjectTransfer::fail(const std::string& title, const std::string& message) {
  projectErrorTitle_ = title;
  projectError_ = message;
  changed();
}

void ProjectTransfer::importFailed(const std::string& description) { fail(importFailedTitle, description); }

// Turns exceptions into a result, so nothing is thrown across to the scheduler. On failure the
// document stays empty, and takeDecoded() goes by that, not by the text.
ProjectTransfer::DecodedProject ProjectTransfer::decodeProjectFile(const std::filesystem::path& file) {
  DecodedProject decoded;
  try {
    // A file the user named: a link is followed, but only a regular file within the cap is read,
    // so a FIFO or a device never blocks and a huge file is turned down by its size.
    const std::string bytes = FileIO::readRegularFile(file, FileIO::maximumDocumentBytes);
    decoded.document = DocumentFile::decode(bytes, file.filename().string());
  } catch (const CLIError& refused) {
    decoded.failure = refused.message;
  } catch (const std::exception& error) {
    decoded.failure = error.what();
  }
  return decoded;
}

void ProjectTransfer::importProject(const std::filesystem::path& file) {
  if (!background_) return takeDecoded(decodeProjectFile(file));
  waitingFiles_.push_back(file);
  decodeNextFile();
}

// Decodes one file at a time, which keeps the order. With A, B and C handed over together, A is
// decoding and two wait, so importsUnderWay() is 3; each completion starts the next.
void ProjectTransfer::decodeNextFile() {
  if (decoding_ || waitingFiles_.empty()) return;
  decoding_ = true;
  std::filesystem::path file = std::move(waitingFiles_.front());
  waitingFiles_.pop_front();
  background_->runInBackground([file = std::move(file)] { return decodeProjectFile(file); },
                               [this, alive = lifetime_.guard()](DecodedProject decoded) {
                                 // Tested before any member is touched, since the transfer may be
                                 // gone by now.
                                 if (!alive) return;
                                 // Cleared before the result is taken, so a listener called from
                                 // there no longer counts this file as under way.
                                 decoding_ = false;
                                 takeDecoded(std::move(decoded));
                                 decodeNextFile();
                               });
}

void ProjectTransfer::takeDecoded(DecodedProject decoded) {
  if (!decoded.document) return fail(importFailedTitle, decoded.failure);
  if (store_.isLoading()) {
    // Whether the library holds the font is known once the library has been read.
    auto held = std::make_shared<DecodedProject>(std::move(decoded));
    store_.whenLoaded([this, alive = lifetime_.guard(), held] {
      if (alive) takeDecoded(std::move(*held));
    });
    return;
  }
  PixelFontDocument& incoming = *decoded.document;
  if (std::optional<PixelFontDocument> existing = store_.fontWithID(incoming.id)) {
    // The random id marks this choice as new even when the same font is imported twice, which is
    // how the dialogs tell it from the one on show.
    pendingImport_ = ProjectImportChoice{Uuid::random(), std::move(incoming), std::move(*existing)};
    changed();
    return;
  }
  // Opens the font the store returned, not the one that was read.
  const PixelFontDocument added = store_.addImportedFont(incoming);
  if (openFont_) openFont_(added);
  changed();
}

void ProjectTransfer::openFiles(const std::vector<std::filesystem::path>& files) {
  for (const std::filesystem::path& file : files) importProject(file);
}

void ProjectTransfer::replace() {
  if (!pendingImport_) return;
  // A copy, because pendingImport_ itself is handed to the call along with it and may be cleared
  // there.
  const ProjectImportChoice choice = *pendingImport_;
  if (background_) {
    const auto alive = lifetime_.guard();
    ProjectImportChoice::replaceInBackground(
        choice, pendingImport_, store_,
        [this, alive](const PixelFontDocument& stored) {
          if (!alive) return;
          if (openFont_) openFont_(stored);
          changed();
        },
        [this, alive](const std::string& sentence) {
          if (alive) fail(importFailedTitle, sentence);
        });
    changed();
    return;
  }
  // The failure callback sets the fields directly instead of calling fail(), so that the changed()
  // below is the one notification.
  ProjectImportChoice::replace(choice, pendingImport_, store_, openFont_, [this](const std::string& sentence) {
    projectErrorTitle_ = importFailedTitle;
    projectError_ = sentence;
  });
  changed();
}

void ProjectTransfer::importAsCopy() {
  if (!pendingImport_) return;
  const ProjectImportChoice choice = *pendingImport_;
  ProjectImportChoice::importAsCopy(choice, pendingImport_, store_, openFont_);
  changed();
}

void ProjectTransfer::cancelImport() {
  ProjectImportChoice::cancel(pendingImport_);
  changed();
}

void ProjectTransfer::exportProject(const PixelFontDocument& document) {
  std::string bytes;
  try {
    // Encoded before the save dialog appears, so edits made while it is open do not reach the
    // file.
    bytes = DocumentFile::encoder().encode(document);
  } catch (const std::exception& error) {
    fail(exportFailedTitle, Unicode::isolatedName(document.name) + " could not be written: " + error.what());
    return;
  }
  exportedProject_ = KadrillLabProjectFile{std::move(bytes)};
  exportedProjectName_ = proposedFileName(document.name);
  exportedFontName_ = document.name;
  changed();
}

void ProjectTransfer::finishExport(const std::optional<std::filesystem::path>& destination) {
  if (!exportedProject_) return;
  const KadrillLabProjectFile project = std::move(*exportedProject_);
  // Cleared before writing: a failed write notifies the listener, which would otherwise find an
  // export still waiting and could ask for a file again.
  exportedProject_.reset();
  if (destination) {
    try {
      project.write(*destination);
    } catch (const std::exception& error) {
      fail(exportFailedTitle, Unicode::isolatedName(exportedFontName_) + " could not be written: " + error.what());
      return;
    }
  }
  changed();
}

}  // namespace kadrill
