/*
 * Shows a card for each library file the store could not load and says in plain sentences what can
 * be read back from it. The first paint of a card posts its examination; the model reads and
 * diagnoses the file, and the card then redraws itself from the model's state. The recover and
 * move buttons go through the model to the store, whose change signal makes the sheet throw its
 * cards away and build new ones. What has to outlast a card, such as diagnoses, recoveries and
 * reasons for a failed move, is therefore kept in the model under the file name.
 */
#include "screens/library_trouble_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>

#include "library/font_store.h"
#include "library/library_file.h"
#include "platform/file_io.h"
#include "platform/unicode.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/symbols.h"
#include "ui/tab_order.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QLabel* symbolLabel(std::string_view symbol, const ShadeOf& color, int size, QWidget* parent) {
  auto* label = plainLabel(parent);
  followSymbol(label, symbol, QSize(size, size), color);
  label->setFixedSize(size, size);
  return label;
}

// A symbol and a text side by side, as a label with an image.
QWidget* imageLabel(std::string_view symbol, const QString& text, const ShadeOf& color, TextStyle style) {
  // The row has no parent yet: the layout or form row the caller puts it in takes it over.
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  // Aligned to the top so that the symbol stays beside the first line when the text wraps.
  layout->addWidget(symbolLabel(symbol, color, 16, row), 0, Qt::AlignTop);
  auto* label = plainLabel(text, row);
  label->setWordWrap(true);
  label->setFont(studioFont(style));
  followShade(label, color);
  layout->addWidget(label, 1);
  return row;
}

}  // namespace

// ---- the model

LibraryTroubleModel::LibraryTroubleModel(FontStore& store, OnRecovered onRecovered, Reader reader, Reveal reveal)
    : store_(store), onRecovered_(std::move(onRecovered)), reader_(std::move(reader)), reveal_(std::move(reveal)) {
  // Filled in once here, so that later calls need no test: calling an empty std::function throws.
  if (!reader_) reader_ = [](const std::filesystem::path& path) { return readLibraryFile(path); };
  if (!reveal_) reveal_ = [](const std::filesystem::path& path) { kadrill::showInFileManager(path); };
}

// The furthest stage is tested first, because a name stays in the earlier collections as it moves
// on. After a recovery the name is in checking_, diagnoses_ and recovered_ at once, and only this
// order makes the answer "recovered".
LibraryTroubleModel::FileState LibraryTroubleModel::state(const std::string& name) const {
  if (recovered_.count(name)) return FileState::recovered;
  if (diagnoses_.count(name)) return FileState::diagnosed;
  if (checking_.count(name)) return FileState::examining;
  return FileState::waiting;
}

// Runs to its end in the calling thread, and every std::exception on the way ends in a stored
// diagnosis, so a card does not stay at "Looking at what is left …" because a read failed.
void LibraryTroubleModel::diagnoseTask(const std::string& name) {
  if (diagnoses_.count(name)) return;
  // insert() reports false for a name already there, so a second call during an examination
  // returns here. The name is not taken out afterwards; state() looks at diagnoses_ first.
  if (!checking_.insert(name).second) return;
  DocumentRecovery::Diagnosis diagnosis;
  try {
    // Reading and diagnosing share one try block: an exception from either is turned into a
    // diagnosis below.
    diagnosis = DocumentRecovery::diagnose(reader_(store_.directory() / name), name);
  } catch (const ReadRefusedError& refused) {
    // What the guarded read found is the headline: the file's bytes were never looked at.
    diagnosis =
        DocumentRecovery::Diagnosis::refused(refused.refusal == ReadRefusal::tooLarge ? DocumentRecovery::Diagnosis::Kind::tooLarge
                                                                                      : DocumentRecovery::Diagnosis::Kind::notRegularFile);
  } catch (const std::exception&) {
    diagnosis = DocumentRecovery::Diagnosis::unreadable();
  }
  diagnoses_[name] = std::move(diagnosis);
}

std::string LibraryTroubleModel::readableName(const std::string& key) {
  const auto& labels = DocumentRecovery::fieldLabels();
  if (auto found = labels.find(key); found != labels.end()) return found->second;
  std::string words;
  // Each capital after the first character starts a new word. Without a label, "xHeight" becomes
  // "x height", while a run of capitals is split letter by letter: "gridPX" becomes "grid p x". A
  // leading capital gets no space before it, as words is still empty.
  for (char32_t scalar : Unicode::scalars(key)) {
    if (Unicode::isUppercase(scalar) && !words.empty()) words.push_back(' ');
    words += Unicode::lowercased(Unicode::fromScalar(scalar));
  }
  return words;
}

std::string LibraryTroubleModel::diagnosisText(const DocumentRecovery::Diagnosis& diagnosis) {
  using Kind = DocumentRecovery::Diagnosis::Kind;
  // Each case returns its whole text except the unreadable one, which breaks out to the text after
  // the switch.
  switch (diagnosis.kind) {
    case Kind::newerFormat:
      return "This file was made with a newer version of Kadrill Lab (format " + std::to_string(diagnosis.version) +
             "; this version reads 1). It is not damaged \u2014 update the app and it will open.";
    case Kind::damaged: {
      // A diagnosis of the damaged kind must carry a salvage: it is dereferenced without a test
      // here, in sectionTitle() and in offersRecovery().
      const DocumentRecovery::Salvage& salvage = *diagnosis.salvage;
      std::string text;
      if (salvage.recoveredGlyphs == salvage.totalGlyphs) {
        text = "The drawing survived: all " + std::to_string(salvage.totalGlyphs) + " glyphs can be read back. ";
      } else {
        text = std::to_string(salvage.recoveredGlyphs) + " of " + std::to_string(salvage.totalGlyphs) + " glyphs can be read back";
        // Both counts come from one file and are far from the ends of the range.
        const std::int64_t lost = salvage.totalGlyphs - salvage.recoveredGlyphs;
        // With 94 of 95 glyphs the sentence ends in "; one is lost. ", with 90 of 95 in "; 5 are
        // lost. ". A negative difference, more glyphs read back than the total names, gives the
        // two counts and no loss.
        if (lost == 1)
          text += "; one is lost. ";
        else if (lost >= 2)
          text += "; " + std::to_string(lost) + " are lost. ";
        else
          text += ". ";
      }
      if (!salvage.resetFields.empty()) {
        text += salvage.resetFields.size() == 1 ? "One setting could not be read and goes back to its default: "
                                                : "These settings could not be read and go back to their default: ";
        // Two reset fields are listed as "a, b": the comma goes before each entry but the first.
        for (std::size_t i = 0; i < salvage.resetFields.size(); ++i) {
          if (i > 0) text += ", ";
          text += readableName(salvage.resetFields[i]);
        }
        text += ". ";
      }
      // Every piece put into text ends in a space, so this closing sentence can be appended as it
      // is.
      return text + "Recovering adds it to your library as a new font and leaves the damaged file untouched.";
    }
    case Kind::notRegularFile:
      return "This is not a regular file (it is a folder, a link, a device or a pipe), so it was not read. If this font also lives "
             "on another device or in the sync folder, that copy is unaffected \u2014 and an earlier state may still be in its "
             "version history.";
    case Kind::tooLarge:
      // Shifting right by 20 divides by 1,048,576, which turns bytes into whole MiB: 67,108,864
      // bytes would read as 64.
      return "This file is larger than " + std::to_string(FileIO::maximumDocumentBytes >> 20) +
             " MiB, far more than any font holds, so it was not read. If this font also lives on another device or in the sync "
             "folder, that copy is unaffected \u2014 and an earlier state may still be in its version history.";
    case Kind::notAFont:
      return "This file is not a Kadrill Lab font: it holds none of a font\u2019s settings or glyphs, so there is nothing to recover "
             "from it. It may belong to another program; it stays as it is unless you move it aside.";
    case Kind::unreadable:
      break;
  }
  return "Nothing can be read back from this file: it ends mid-way, or what is in it is not a font at all. If this font also "
         "lives on another device or in the sync folder, that copy is unaffected \u2014 and an earlier state may still be in "
         "its version history.";
}

// The answer changes once the examination is done, so the card asks again at each refresh.
std::string LibraryTroubleModel::sectionTitle(const std::string& name) const {
  auto found = diagnoses_.find(name);
  if (found != diagnoses_.end() && found->second.kind == DocumentRecovery::Diagnosis::Kind::damaged)
    return found->second.salvage->document.name;
  return name;
}

std::string LibraryTroubleModel::copyText(const std::string& fileName, const std::string& fontName) {
  return "\u201C" + fileName + "\u201D is another copy of the font \u201C" + fontName +
         "\u201D, not a damaged file. The library keeps the font in its own file and leaves this copy as it is; move it aside if "
         "you no longer need it.";
}

std::string LibraryTroubleModel::sheetTitle(const std::vector<UnreadableFile>& files) {
  // Named by what is there: a copy of a font and a file that holds no font are not damaged.
  const bool copies = std::any_of(files.begin(), files.end(), [](const UnreadableFile& file) { return !file.copyOfFont.empty(); });
  const bool notFonts =
      std::any_of(files.begin(), files.end(), [](const UnreadableFile& file) { return file.copyOfFont.empty() && file.notAFont; });
  const bool damaged =
      std::any_of(files.begin(), files.end(), [](const UnreadableFile& file) { return file.copyOfFont.empty() && !file.notAFont; });
  // Every file falls under exactly one of the three tests, a copy counting as a copy even if
  // notAFont is set. An empty list is named "damaged files", so kinds has at least one entry and
  // title[0] below exists.
  std::vector<std::string> kinds;
  if (damaged || files.empty()) kinds.emplace_back("damaged files");
  // Next to damaged files the short word is enough: "Damaged files and copies". Alone it has to
  // say of what: "Copies of fonts".
  if (copies) kinds.emplace_back(damaged ? "copies" : "copies of fonts");
  if (notFonts) kinds.emplace_back("files that are not fonts");
  std::string title;
  // The last entry is joined with " and ", those between with a comma. All three kinds give
  // "Damaged files, copies and files that are not fonts"; with two, the second is also the last
  // and gets " and ".
  for (std::size_t i = 0; i < kinds.size(); ++i) title += (i == 0 ? "" : i + 1 == kinds.size() ? " and " : ", ") + kinds[i];
  // toupper() is undefined for negative values, which a plain char can hold, hence the cast to
  // unsigned char first.
  title[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(title[0])));
  return title;
}

bool LibraryTroubleModel::offersRecovery(const std::string& name) const {
  auto found = diagnoses_.find(name);
  return found != diagnoses_.end() && found->second.kind == DocumentRecovery::Diagnosis::Kind::damaged &&
         found->second.salvage->recoveredGlyphs > 0;
}

std::string LibraryTroubleModel::recoverTitle(std::int64_t glyphs) { return "Recover " + std::to_string(glyphs) + " glyphs"; }

std::string LibraryTroubleModel::recoveredLabel(const std::string& fontName) { return "Recovered as \u201C" + fontName + "\u201D"; }

void LibraryTroubleModel::recover(const UnreadableFile& given) {
  const UnreadableFile file = given;  // the store's list entry may go during the recovery
  std::optional<PixelFontDocument> added = store_.recoverUnreadableFile(file);
  // Without a new font nothing is recorded: the state stays "diagnosed" and the card keeps its
  // buttons for another try.
  if (!added) return;
  // Recorded before the callback, so that anything it redraws already finds the file recovered.
  // The callback comes last, and no member is used after it.
  recovered_[file.name] = added->name;
  if (onRecovered_) onRecovered_(*added);
}

void LibraryTroubleModel::moveAside(const UnreadableFile& given) {
  // Copied for the same reason as in recover(): the name is still needed after the store call. The
  // store returns a reason when the file stayed and nothing when it moved, which also clears the
  // reason of an earlier try.
  const UnreadableFile file = given;
  // A file that stays is still listed; its card says why, or the button would seem dead.
  if (std::optional<std::string> why = store_.moveDamagedFileAside(file))
    moveFailures_[file.name] = *why;
  else
    moveFailures_.erase(file.name);
}

std::optional<std::string> LibraryTroubleModel::moveFailure(const std::string& name) const {
  const auto found = moveFailures_.find(name);
  if (found == moveFailures_.end()) return std::nullopt;
  return found->second;
}

std::string LibraryTroubleModel::moveFailureText(const std::string& reason) { return "Could not be moved: " + reason + "."; }

void LibraryTroubleModel::showInFileManager(const UnreadableFile& file) { reveal_(store_.directory() / file.name); }

// ---- the widget

namespace {

// One file's card: examined the first time it comes into view (is painted), on the next turn of
// the event loop, so that it says "Looking at what is left …" until then. Cards further down the
// list read their files only when scrolled to: each may hold up to 64 MiB.
class TroubleCard : public QWidget {
 public:
  // The status and action boxes stay for the life of the card while refresh() replaces what is in
  // them. The technical detail is built once and left alone, so a refresh does not rebuild it. The
  // header label is part of the surrounding section; the card only sets its text.
  TroubleCard(LibraryTroubleModel& model, UnreadableFile file, QLabel* header, QWidget* parent = nullptr)
      : QWidget(parent), model_(model), file_(std::move(file)), header_(header) {
    setObjectName(QString::fromStdString("troubleCard:" + file_.name));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(10);
    status_ = new QWidget;
    layout->addWidget(status_);
    // A layout constructed with a widget installs itself on it, so it is reached through
    // status_->layout() from here on.
    new QVBoxLayout(status_);
    status_->layout()->setContentsMargins(0, 0, 0, 0);
    actions_ = new QWidget;
    layout->addWidget(actions_);
    new QHBoxLayout(actions_);
    actions_->layout()->setContentsMargins(0, 0, 0, 0);
    auto* reason = plainLabel(userText(file_.reason));
    reason->setObjectName(QStringLiteral("technicalDetail"));
    reason->setWordWrap(true);
    reason->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QFont mono = studioFont(TextStyle::caption2);
    mono.setFamily(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    reason->setFont(mono);
    followShade(reason, shadeOf(QPalette::PlaceholderText));
    detail_ = new FormDisclosureGroup(QStringLiteral("Technical detail"), reason);
    detail_->setFont(studioFont(TextStyle::caption));
    layout->addWidget(detail_);
    // Comes last, since refresh() uses the status box, the action box and the detail group.
    refresh();
  }

  // Draws the card anew from the model's state. It runs at construction, after the examination and
  // after an action, and keeps nothing from the previous drawing.
  void refresh() {
    const std::string& name = file_.name;
    header_->setText(userText(model_.sectionTitle(name)));
    clear(status_);
    clear(actions_);
    // A copy is what it is: nothing to examine or recover.
    const bool copy = !file_.copyOfFont.empty();
    // A copy is given the diagnosed state to get the button row, but it has no entry in
    // diagnoses_. The tests of copy below therefore have to come before any diagnoses().at(name),
    // which would throw.
    const auto state = copy ? LibraryTroubleModel::FileState::diagnosed : model_.state(name);
    const ShadeOf secondary = shadeOf(QPalette::PlaceholderText);
    if (copy) {
      auto* text = plainLabel(QString::fromStdString(
          LibraryTroubleModel::copyText(userText(file_.name).toStdString(), isolatedName(file_.copyOfFont).toStdString())));
      text->setObjectName(QStringLiteral("diagnosis"));
      text->setWordWrap(true);
      text->setFont(studioFont(TextStyle::callout));
      status_->layout()->addWidget(text);
    } else if (state == LibraryTroubleModel::FileState::diagnosed || state == LibraryTroubleModel::FileState::recovered) {
      // The entry also exists in the recovered state: the recover button appears only after a
      // diagnosis, and diagnoses_ is never emptied.
      auto* text = plainLabel(QString::fromStdString(LibraryTroubleModel::diagnosisText(model_.diagnoses().at(name))));
      text->setObjectName(QStringLiteral("diagnosis"));
      text->setWordWrap(true);
      text->setFont(studioFont(TextStyle::callout));
      status_->layout()->addWidget(text);
    } else {
      auto* waiting = imageLabel("hourglass", QStringLiteral("Looking at what is left \u2026"), secondary, TextStyle::callout);
      waiting->setObjectName(QStringLiteral("lookingLabel"));
      status_->layout()->addWidget(waiting);
    }
    if (state == LibraryTroubleModel::FileState::recovered) {
      auto* done =
          imageLabel("checkmark.circle.fill",
                     QString::fromStdString(LibraryTroubleModel::recoveredLabel(isolatedName(model_.recovered().at(name)).toStdString())),
                     fixedShade(QColor(0x34, 0xC7, 0x59)), TextStyle::callout);
      done->setObjectName(QStringLiteral("recoveredLabel"));
      actions_->layout()->addWidget(done);
    } else if (state == LibraryTroubleModel::FileState::diagnosed) {
      // The cast reaches addStretch(), which QLayout does not have; the constructor gave this box
      // a QHBoxLayout.
      auto* row = static_cast<QHBoxLayout*>(actions_->layout());
      if (!copy && model_.offersRecovery(name)) {
        // offersRecovery() has just confirmed the damaged kind, so the salvage can be read here.
        const auto glyphs = model_.diagnoses().at(name).salvage->recoveredGlyphs;
        auto* recover = new QPushButton(QString::fromStdString(LibraryTroubleModel::recoverTitle(glyphs)));
        recover->setObjectName(QStringLiteral("recoverButton"));
        recover->setDefault(true);
        connect(recover, &QPushButton::clicked, this, [this] { act([this] { model_.recover(file_); }); });
        row->addWidget(recover);
      }
      auto* aside = new QPushButton(QStringLiteral("Move aside"));
      aside->setObjectName(QStringLiteral("moveAsideButton"));
      connect(aside, &QPushButton::clicked, this, [this] { act([this] { model_.moveAside(file_); }); });
      row->addWidget(aside);
      auto* reveal = new QPushButton(QStringLiteral("Show in File Manager"));
      reveal->setObjectName(QStringLiteral("showButton"));
      // Called directly and not through act(): revealing the file changes nothing that the card
      // shows.
      connect(reveal, &QPushButton::clicked, this, [this] { model_.showInFileManager(file_); });
      row->addWidget(reveal);
      row->addStretch(1);
      // The reason goes into the status box, under the diagnosis, so that the row of buttons stays
      // as it is and the move can be tried again.
      if (const auto why = model_.moveFailure(name)) {
        auto* failure = imageLabel("exclamationmark.triangle", userText(LibraryTroubleModel::moveFailureText(*why)),
                                   fixedShade(QColor(0xFF, 0x3B, 0x30)), TextStyle::callout);
        failure->setObjectName(QStringLiteral("moveAsideFailure"));
        status_->layout()->addWidget(failure);
      }
    }
    // Hidden while there is nothing to offer, because a box layout gives a hidden widget neither
    // room nor spacing. Copies count as diagnosed and keep their row.
    actions_->setVisible(state != LibraryTroubleModel::FileState::waiting && state != LibraryTroubleModel::FileState::examining);
    // The buttons are made anew, after the disclosure below them: Tab goes down the card.
    std::vector<QWidget*> stops = tabStopsWithin(actions_);
    for (QWidget* stop : tabStopsWithin(detail_)) stops.push_back(stop);
    std::erase_if(stops, [](const QWidget* stop) { return stop->isHidden(); });  // the buttons going
    placeAfterInTabOrder(nullptr, stops);
  }

 protected:
  // A widget may be painted many times, so the flag lets a card post one examination only. The
  // state test covers cards built by a later rebuild: the model still knows the diagnosis, and the
  // file is not read again.
  void paintEvent(QPaintEvent* event) override {
    QWidget::paintEvent(event);
    if (examinationPosted_ || !file_.copyOfFont.empty() || model_.state(file_.name) != LibraryTroubleModel::FileState::waiting) return;
    examinationPosted_ = true;
    // Refreshing replaces child widgets, which must not happen in the middle of painting; the zero
    // timer puts it off until control is back in the event loop. With the card as context, the
    // call is dropped if the card is destroyed first.
    QTimer::singleShot(0, this, [this] {
      model_.diagnoseTask(file_.name);
      refresh();
    });
  }

 private:
  // An action may rebuild the sheet (the store's list changes) and so delete this card.
  void act(const std::function<void()>& action) {
    // QPointer turns null when the card is destroyed, so no member may be used after the action
    // without this test.
    QPointer<TroubleCard> self(this);
    action();
    // Also needed when the store's list did not change: after a failed move this refresh is what
    // brings up the reason.
    if (self) refresh();
  }

  // takeAt() hands the layout item to the caller, and deleting the item does not delete its
  // widget, so each is disposed of separately. The widget goes through deleteLater() because this
  // can run inside the click handler of one of the very buttons being removed.
  static void clear(QWidget* box) {
    while (QLayoutItem* item = box->layout()->takeAt(0)) {
      if (QWidget* widget = item->widget()) {
        // The old widget remains a child of the box until the event loop deletes it; hiding it
        // keeps it from showing beside its replacement.
        widget->hide();
        widget->deleteLater();
      }
      delete item;
    }
  }

  LibraryTroubleModel& model_;
  // The card's own copy, as the store's entry may be gone while the card still exists.
  UnreadableFile file_;
  QLabel* header_;
  QWidget* status_ = nullptr;
  QWidget* actions_ = nullptr;
  QWidget* detail_ = nullptr;
  bool examinationPosted_ = false;
};

}  // namespace

LibraryTroubleSheet::LibraryTroubleSheet(FontStore& store, LibraryTroubleModel::OnRecovered onRecovered, std::function<void()> onDone,
                                         QWidget* parent)
    : LibraryTroubleSheet(std::make_unique<LibraryTroubleModel>(store, std::move(onRecovered)), std::move(onDone), parent) {}

LibraryTroubleSheet::LibraryTroubleSheet(std::unique_ptr<LibraryTroubleModel> model, std::function<void()> onDone, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), onDone_(std::move(onDone)) {
  setObjectName(QStringLiteral("libraryTroubleSheet"));
  setMinimumSize(sheetMinimumWidth, sheetMinimumHeight);
  auto* layout = new QVBoxLayout(this);
  setWindowTitle(QStringLiteral("Damaged files"));
  title_ = plainLabel(QStringLiteral("Damaged files"));
  title_->setObjectName(QStringLiteral("sheetTitle"));
  title_->setFont(studioFont(TextStyle::headline));
  title_->setAlignment(Qt::AlignHCenter);
  layout->addWidget(title_);
  body_ = new QVBoxLayout;
  layout->addLayout(body_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addStretch(1);
  auto* done = new QPushButton(QStringLiteral("Done"));
  done->setObjectName(QStringLiteral("doneButton"));
  connect(done, &QPushButton::clicked, this, [this] {
    // The callback may be empty, in which case the button does nothing.
    if (onDone_) onDone_();
  });
  bottom->addWidget(done);
  layout->addLayout(bottom);
  // Every change of the store's list rebuilds the whole sheet, including changes set off by a
  // card's own button. With the sheet as receiver, the connection ends when the sheet is
  // destroyed.
  connect(&model_->store(), &FontStore::unreadableFilesChanged, this, &LibraryTroubleSheet::rebuild);
  // Needs title_ and body_, so it comes after both are set up.
  rebuild();
}

LibraryTroubleSheet::~LibraryTroubleSheet() = default;

// Replaces the title and the content below it to match the store's present list. Both paths must
// set content_ again, since the old pointer is about to become invalid.
void LibraryTroubleSheet::rebuild() {
  if (content_) {
    content_->hide();
    // The signal may come from a click on a button inside this content, so it cannot be deleted on
    // the spot. Hidden, it takes no room in the layout beside its successor.
    content_->deleteLater();
  }
  const auto& files = model_->store().unreadableFiles();
  const QString title = QString::fromStdString(LibraryTroubleModel::sheetTitle(files));
  title_->setText(title);
  setWindowTitle(title);
  // Also reached while the sheet is open, once the last listed file has been recovered or moved
  // and the store reports an empty list.
  if (files.empty()) {
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("emptyState"));
    auto* column = new QVBoxLayout(content_);
    column->addStretch(1);
    column->addWidget(symbolLabel("checkmark.circle", shadeOf(QPalette::PlaceholderText), 48, this), 0, Qt::AlignHCenter);
    auto* heading = plainLabel(QStringLiteral("Nothing damaged"));
    heading->setFont(studioFont(TextStyle::title2));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    auto* description = plainLabel(QStringLiteral("Every file in your library reads fine."));
    column->addWidget(description, 0, Qt::AlignHCenter);
    column->addStretch(1);
    body_->addWidget(content_);
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setAccessibleName(title);
  // The list is no stop of its own: Tab goes to its buttons, and the list scrolls to show them.
  scroll->setFocusPolicy(Qt::NoFocus);
  scroll->setObjectName(QStringLiteral("troubleList"));
  // Lets the list take the width of the viewport, so that long sentences wrap to it.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  auto* note = new FormSection(QString(), QString());
  note->addRow(imageLabel("checkmark.shield",
                          QStringLiteral("Nothing was deleted. These files are still on this device, exactly as they were."),
                          shadeOf(QPalette::WindowText), TextStyle::callout));
  column->addWidget(note);
  // Building the cards reads no file: each examines its own at its first paint.
  for (const UnreadableFile& file : files) column->addWidget(makeSection(file));
  // Takes up the spare height, so that a short list stays at the top.
  column->addStretch(1);
  scroll->setWidget(list);
  // The scroll area is the content, so the next rebuild removes the whole list through this one
  // pointer.
  content_ = scroll;
  body_->addWidget(content_);
}

QWidget* LibraryTroubleSheet::makeSection(const UnreadableFile& file) {
  // The header shows the file name until the examination names the salvaged font.
  auto* section = new FormSection(userText(file.name), QString());
  section->setObjectName(QString::fromStdString("troubleSection:" + file.name));
  // The card keeps a bare pointer to the section's header label. As the card is a row of that same
  // section, the two are built and discarded together.
  section->addRow(new TroubleCard(*model_, file, section->headerLabel()));
  return section;
}

}  // namespace kadrill

#include "moc_library_trouble_sheet.cpp"
