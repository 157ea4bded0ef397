/*
 * Words the same-font question, shows it, and carries out the answer. The dialog changes no font
 * itself: it reports through callbacks which button closed it, and the replace and copy steps do
 * the work. Those steps copy the choice first, hand its documents to the store, open the document
 * the store gives back and clear the pending choice. They differ in timing: the background
 * replacement clears the question before the store starts, the other two after the font is opened.
 */
#include "screens/project_import_choice.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <QMessageBox>
#include <QPushButton>
#include <memory>

#include "library/font_store.h"
#include "ui/plain_text.h"

namespace kadrill {

// The name goes in as it stands; the dialog passes a copy of the choice whose name it has already
// isolated.
std::string ProjectImportChoice::title(const ProjectImportChoice& choice) { return choice.existing.name + " is already in your library"; }

std::string ProjectImportChoice::alertMessage(const ProjectImportChoice& choice) {
  // The first literal is wrapped in std::string because two plain literals cannot be joined with
  // +.
  return std::string(
             "This file is an earlier state of that font. Replacing keeps its version history \u2014 the current state is "
             "saved as a version first, so you can go back. Importing as a copy leaves it untouched and ") +
         "adds a second entry." + "\n\n" + "File saved " + formatMediumDateShortTime(choice.incoming.modifiedAt) + ", " + "library copy " +
         formatMediumDateShortTime(choice.existing.modifiedAt) + ".";
}

void ProjectImportChoice::replace(const ProjectImportChoice& given, Pending& pending, FontStore& store, const OpenFont& openFont,
                                  const ReportFailure& fail) {
  const ProjectImportChoice choice = given;  // `given` may be the pending choice cleared below
  try {
    // When this throws SafetyVersionError, openFont is skipped and the handler below clears the
    // question before it reports the reason. Another kind of exception passes through to the
    // caller with the question still pending.
    const PixelFontDocument stored = store.replaceFromProjectFile(choice.incoming, choice.existing);
    if (openFont) openFont(stored);
    pending.reset();
  } catch (const FontStore::SafetyVersionError& refused) {
    pending.reset();
    if (fail) fail(refused.what());
  }
}

void ProjectImportChoice::replaceInBackground(const ProjectImportChoice& given, Pending& pending, FontStore& store, OpenFont openFont,
                                              ReportFailure fail) {
  const ProjectImportChoice choice = given;
  // The answer arrives later, so the callback below holds no reference to `pending`, which may be
  // gone or hold a new question by then. The two functions come by value and are moved into it for
  // the same reason.
  pending.reset();
  store.replaceFromProjectFileInBackground(
      choice.incoming, choice.existing,
      [openFont = std::move(openFont), fail = std::move(fail)](std::optional<PixelFontDocument> stored, std::string failure) {
        // An empty `stored` means the replacement did not go ahead, and `failure` then holds the
        // sentence to show.
        if (!stored) {
          if (fail) fail(failure);
          return;
        }
        if (openFont) openFont(*stored);
      });
}

void ProjectImportChoice::importAsCopy(const ProjectImportChoice& given, Pending& pending, FontStore& store, const OpenFont& openFont) {
  const ProjectImportChoice choice = given;
  // If adding throws, the lines below do not run and the question stays pending. The document the
  // store returns is opened, not the decoded one.
  const PixelFontDocument added = store.addImportedFont(choice.incoming);
  if (openFont) openFont(added);
  pending.reset();
}

std::string formatMediumDateShortTime(Date date, const std::string& locale, const std::string& zone) {
  const icu::Locale where = locale.empty() ? icu::Locale::getDefault() : icu::Locale(locale.c_str());
  std::unique_ptr<icu::DateFormat> format(
      icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, where));
  // Without a formatter for the locale the date is still shown, in ISO 8601 form.
  if (!format) return ISO8601::format(date);
  // The formatter takes ownership of the zone, so it is not deleted here. ICU answers an id it
  // does not know with a zone that behaves as GMT, not with null.
  if (!zone.empty()) format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone)));
  icu::UnicodeString text;
  // UDate counts milliseconds since 1970 as a double: 1.5 seconds become 1500.0.
  format->format(static_cast<UDate>(date.secondsSince1970 * 1000.0), text);
  std::string result;
  text.toUTF8String(result);
  return result;
}

QMessageBox* presentProjectImportChoice(QWidget* parent, const ProjectImportChoice& choice, std::function<void()> onReplace,
                                        std::function<void()> onImportAsCopy, std::function<void()> onCancel) {
  auto* box = new QMessageBox(parent);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setIcon(QMessageBox::NoIcon);
  box->setObjectName(QStringLiteral("projectImportChoice"));
  // The name is the library's, from outside: shown as itself, cut when long, isolated in the sentence.
  ProjectImportChoice shown = choice;
  shown.existing.name = isolatedName(choice.existing.name).toStdString();
  const QString title = QString::fromStdString(ProjectImportChoice::title(shown));
  box->setWindowTitle(title);
  setPlainTexts(box, title, QString::fromStdString(ProjectImportChoice::alertMessage(choice)));
  // Both import buttons have the accept role, so the role cannot tell them apart; the handler
  // below compares the button pointers instead.
  QPushButton* replace = box->addButton(QStringLiteral("Replace"), QMessageBox::AcceptRole);
  QPushButton* copy = box->addButton(QStringLiteral("Import as Copy"), QMessageBox::AcceptRole);
  QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
  box->setEscapeButton(cancel);
  box->setDefaultButton(replace);
  // Whichever way it closes, exactly one of the three runs once.
  QObject::connect(box, &QMessageBox::finished, box,
                   [box, replace, copy, onReplace = std::move(onReplace), onImportAsCopy = std::move(onImportAsCopy),
                    onCancel = std::move(onCancel)](int) {
                     // Escape, the Cancel button and a close without a button end in the last
                     // branch, since what was clicked is then neither of the two import buttons.
                     QAbstractButton* clicked = box->clickedButton();
                     if (clicked == replace) {
                       if (onReplace) onReplace();
                     } else if (clicked == copy) {
                       if (onImportAsCopy) onImportAsCopy();
                     } else if (onCancel) {
                       onCancel();
                     }
                   });
  // open() returns at once, so the callbacks run after this function has ended and must not refer
  // to the caller's locals. The returned pointer is good until the box closes.
  box->open();
  return box;
}

}  // namespace kadrill
