#pragma once
// The question the library asks when a project file holds a font it already has: replace the
// library's copy, or import the file as a second font. The value holds the pending question; the
// dialog shows it with its title, its message with the two dates, and its three buttons.

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "model/pixel_font_document.h"
#include "platform/date.h"
#include "platform/uuid.h"

class QMessageBox;
class QWidget;

namespace kadrill {

class FontStore;

struct ProjectImportChoice {
  Uuid id = Uuid::random();
  PixelFontDocument incoming;  // the document decoded from the file
  PixelFontDocument existing;  // the library's copy when the file was read

  using Pending = std::optional<ProjectImportChoice>;
  // Makes the given document the open font, at its home.
  using OpenFont = std::function<void(const PixelFontDocument&)>;
  // Told the sentence of a replacement that did not go ahead.
  using ReportFailure = std::function<void(const std::string&)>;

  // The presentation binding over the window's pending choice.
  static bool isPresentedGetter(const Pending& pending) { return pending.has_value(); }
  static void isPresentedSetter(Pending& pending, bool presented) {
    if (!presented) pending.reset();
  }

  // "<existing name> is already in your library".
  static std::string title(const ProjectImportChoice& choice);
  // The explanation, an empty line, and the two modification dates (file first).
  static std::string alertMessage(const ProjectImportChoice& choice);

  // Replaces the library's copy and opens the stored document. When the version of the current
  // state could not be saved, nothing is replaced and `fail` gets the sentence. Clears `pending`.
  static void replace(const ProjectImportChoice& choice, Pending& pending, FontStore& store, const OpenFont& openFont,
                      const ReportFailure& fail);
  // The same with the version of the current state written in the background: `pending` is
  // cleared at once; `openFont` or `fail` runs when the replacement is done, never once the store
  // is gone.
  static void replaceInBackground(const ProjectImportChoice& choice, Pending& pending, FontStore& store, OpenFont openFont,
                                  ReportFailure fail);
  // Adds the file's document as a new font and opens it. Clears `pending`.
  static void importAsCopy(const ProjectImportChoice& choice, Pending& pending, FontStore& store, const OpenFont& openFont);
  static void cancel(Pending& pending) { pending.reset(); }
};

// A date as the user's locale writes it in the abbreviated date style with the short time, in
// the user's time zone. A locale name (ICU form, "en_US") and a zone id ("UTC") given override
// the defaults.
std::string formatMediumDateShortTime(Date date, const std::string& locale = {}, const std::string& zone = {});

// The same-font dialog: the title above, the message, "Replace", "Import as Copy" and "Cancel"
// (also Escape). Shown window-modal at once; it deletes itself when closed. Every way of closing
// it other than the first two buttons runs `onCancel`.
QMessageBox* presentProjectImportChoice(QWidget* parent, const ProjectImportChoice& choice, std::function<void()> onReplace,
                                        std::function<void()> onImportAsCopy, std::function<void()> onCancel);

}  // namespace kadrill
