#include "screens/export/export_sheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <map>
#include <mutex>

#include "render_widgets/text_view_widgets.h"
#include "ui/accessibility_hidden.h"
#include "ui/activation_return.h"
#include "ui/command_table.h"
#include "ui/confirmation_toast.h"
#include "ui/form_kit.h"
#include "ui/live_shade.h"
#include "ui/plain_text.h"
#include "ui/qt_text.h"
#include "ui/studio_colors.h"
#include "ui/symbols.h"
#include "ui/text_styles.h"

namespace kadrill {
namespace {

QLabel* wrappingLabel(TextStyle style, bool secondary, QWidget* parent) {
  auto* label = plainLabel(parent);
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  label->setFont(studioFont(style));
  if (secondary) followShade(label, StudioForeground::secondary);
  return label;
}

// The symbol of a note or finding at the callout size; nothing when the table lacks it.
QLabel* symbolLabel(std::string_view name, const ShadeOf& color, const QString& accessibleName, QWidget* parent) {
  auto* label = plainLabel(parent);
  const int side = static_cast<int>(textStylePixelSize(TextStyle::callout)) + 2;
  followSymbol(label, name, QSize(side, side), color);
  label->setFixedWidth(side);
  label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  label->setAccessibleName(accessibleName);
  return label;
}

// The heading every export note opens with: symbol, title, text.
QWidget* noteHeading(std::string_view symbol, const QString& name, QLabel*& title, QLabel*& text, QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  layout->addWidget(symbolLabel(symbol, shadeOf(StudioForeground::secondary), name, row), 0, Qt::AlignTop);
  auto* lines = new QVBoxLayout;
  lines->setSpacing(2);
  title = wrappingLabel(TextStyle::callout, false, row);
  text = wrappingLabel(TextStyle::caption, true, row);
  lines->addWidget(title);
  lines->addWidget(text);
  layout->addLayout(lines, 1);
  row->setAccessibleName(name);
  return row;
}

// A line of text after a symbol, added to `into`; the line shows and hides as a whole through
// the text label (its "lineRow" property names the row).
QLabel* symbolLine(std::string_view symbol, const ShadeOf& symbolColor, TextStyle style, bool secondary, QVBoxLayout* into,
                   QWidget* parent) {
  auto* row = new QWidget(parent);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(symbolLabel(symbol, symbolColor, QString(), row), 0, Qt::AlignTop);
  QLabel* text = wrappingLabel(style, secondary, row);
  layout->addWidget(text, 1);
  text->setProperty("lineRow", QVariant::fromValue(static_cast<QObject*>(row)));
  into->addWidget(row);
  return text;
}

// A note with a fixed heading and room below it for its own rows.
QWidget* noteBlock(std::string_view symbol, const QString& name, const QString& title, const QString& text, int spacing, QVBoxLayout*& rows,
                   QWidget* parent) {
  auto* note = new QWidget(parent);
  rows = new QVBoxLayout(note);
  rows->setContentsMargins(0, 2, 0, 2);
  rows->setSpacing(spacing);
  QLabel* titleLabel = nullptr;
  QLabel* textLabel = nullptr;
  rows->addWidget(noteHeading(symbol, name, titleLabel, textLabel, note));
  titleLabel->setText(title);
  textLabel->setText(text);
  return note;
}

// Shows or hides a part of the sheet. A hidden part keeps its layouts off: the picture the
// inspector takes of the page for its slide sends every widget its first resize, shown or not,
// and each hidden note would lay out its wrapped text there for nothing. They are on again before
// the part shows, which lays it out.
void showPart(QWidget* part, bool shown) {
  const auto enableLayouts = [part](bool enabled) {
    for (QLayout* layout : part->findChildren<QLayout*>()) layout->setEnabled(enabled);
  };
  if (shown) enableLayouts(true);
  part->setVisible(shown);
  if (!shown) enableLayouts(false);
}

QString severityWord(FontIssue::Severity severity) {
  switch (severity) {
    case FontIssue::Severity::error:
      return QStringLiteral("Error");
    case FontIssue::Severity::warning:
      return QStringLiteral("Warning");
    case FontIssue::Severity::note:
      return QStringLiteral("Note");
  }
  return {};
}

// "Save …", which keeps the keyboard while the export it started runs. Disabled under the
// keyboard, a button hands it to the window's next control (the library's search field), and the
// save dialog between the build and the write would give it back there; handed to a holder
// instead, assistive technology heard an unnamed filler take the focus before the dialog and
// again after it. Kept here, the keyboard is heard on "Save …", dimmed, then in the dialog, then
// on "Save …" again.
class SaveButton final : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  bool focusNextPrevChild(bool next) override {
    // Qt asks the control it disables to pass the keyboard on; one that stays in sight keeps it.
    if (keepsKeyboardWhileDisabled(this) && !isEnabled() && isVisible()) return true;
    return QPushButton::focusNextPrevChild(next);
  }
};

// The kind of each file as the dialog's list shows it, by the file's ending alone and worked out
// once for each ending. The standard provider asks the MIME database for every file of the folder
// as the dialog opens, matching each name against all the patterns it knows and reading the file
// where the name leaves a doubt: in a folder of a few hundred files that was most of the opening.
class FileKindsByEnding final : public QFileIconProvider {
 public:
  QString type(const QFileInfo& info) const override {
    if (info.isRoot() || info.isDir() || info.isSymLink()) return QFileIconProvider::type(info);
    const QString ending = info.completeSuffix();
    const auto kind = [&info] {
      const QMimeType mime = QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
      return mime.comment().isEmpty() ? mime.name() : mime.comment();
    };
    if (ending.isEmpty()) return kind();
    // The folder's reader asks from a thread of its own.
    const std::lock_guard lock(mutex_);
    auto found = kinds_.find(ending);
    if (found == kinds_.end()) found = kinds_.emplace(ending, kind()).first;
    return found->second;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::map<QString, QString> kinds_;
};

}  // namespace

ExportFileDialog::ExportFileDialog(QWidget* parent, bool folder, const QString& startPath,
                                   std::function<bool(const QString& name)> confirmReplace)
    : QFileDialog(parent, QStringLiteral("Export")), folder_(folder), confirmReplace_(std::move(confirmReplace)) {
  // The dialog keeps the provider without owning it, and its folder reader may still ask it after
  // the dialog has gone: one for the whole run, never torn down.
  static auto* const kinds = new FileKindsByEnding;
  setIconProvider(kinds);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  // The dialog's own accept decides about an existing folder, so it must be this one.
  if (folder_) setOption(QFileDialog::DontUseNativeDialog);
  const QFileInfo start(startPath);
  setDirectory(start.absolutePath());
  selectFile(start.fileName());
  if (!folder_) setNameFilter(QStringLiteral("*.") + start.fileName().section(QLatin1Char('.'), -1));
  if (!confirmReplace_) {
    confirmReplace_ = [this](const QString& name) {
      // A file's name, quoted: plain text, bounded as every alert's.
      QMessageBox box(QMessageBox::Question, QStringLiteral("Export"), QString(), QMessageBox::Yes | QMessageBox::No, this);
      box.setDefaultButton(QMessageBox::No);
      setPlainTexts(&box, QStringLiteral("\u201C%1\u201D already exists. Do you want to replace it?").arg(name));
      return box.exec() == QMessageBox::Yes;
    };
  }
}

void ExportFileDialog::accept() {
  const auto* nameField = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  const QStringList files = selectedFiles();
  if (folder_ && nameField && !nameField->text().trimmed().isEmpty() && !files.isEmpty()) {
    const QFileInfo chosen(files.first());
    if (chosen.isDir()) {
      // The name of an earlier export: replace it once the user says so, never open it.
      if (!confirmReplace_(chosen.fileName())) return;
      chosen_ = chosen.absoluteFilePath();
      QDialog::accept();
      return;
    }
  }
  QFileDialog::accept();
}

QString ExportFileDialog::chosenPath() const { return chosen_.isEmpty() ? selectedFiles().value(0) : chosen_; }

namespace {
QString& lastExportFolder() {
  static QString folder;
  return folder;
}
}  // namespace

QString FileDialogSaveDialog::startPath(const QString& suggestedName) {
  const QString& last = lastExportFolder();
  return last.isEmpty() ? suggestedName : QDir(last).filePath(suggestedName);
}

void FileDialogSaveDialog::rememberExport(const QString& path) { lastExportFolder() = QFileInfo(path).absolutePath(); }

namespace {
bool& preparedAhead() {
  static bool prepared = false;
  return prepared;
}
}  // namespace

bool FileDialogSaveDialog::prepared() { return preparedAhead(); }

StepsAhead FileDialogSaveDialog::findIconsAhead() {
  StepsAhead steps;
  // Asked for as the dialog's model asks, through the standard provider and the style.
  steps.push_back([] {
    const QIcon computer = QFileIconProvider().icon(QAbstractFileIconProvider::Computer);
    static_cast<void>(computer.isNull());  // the theme is searched at the first question
  });
  // The tool buttons' icons, as the dialog asks the style for them; the application's style keeps
  // them.
  for (const QStyle::StandardPixmap button :
       {QStyle::SP_ArrowBack, QStyle::SP_ArrowForward, QStyle::SP_FileDialogToParent, QStyle::SP_FileDialogNewFolder,
        QStyle::SP_FileDialogListView, QStyle::SP_FileDialogDetailedView})
    steps.push_back([button] { static_cast<void>(QApplication::style()->standardIcon(button)); });
  // The type each format's save is asked for: the first lookup reads the system's MIME database,
  // a twentieth of the first save's work after the click.
  steps.push_back([] {
    for (const FontFormat format : ExportSheetModel::formats()) static_cast<void>(ExportedPayload::contentType(format));
  });
  return steps;
}

void FileDialogSaveDialog::prepare() {
  if (preparedAhead()) return;
  preparedAhead() = true;
  // Made as a file export's dialog is, in the folder the next one opens in; off the screen, it
  // focuses nothing a screen reader should hear of.
  const UnheardStrayFocus quiet;
  ExportFileDialog ahead(parent_, false, startPath(QStringLiteral("Font.ttf")));
}

ExportSaveDialog::Answer FileDialogSaveDialog::choose(const Request& request) {
  ExportFileDialog dialog(parent_, request.folder, startPath(toQString(request.suggestedName)));
  if (dialog.exec() != QDialog::Accepted || dialog.chosenPath().isEmpty()) return Answer{.path = std::nullopt, .error = std::nullopt};
  const QString path = dialog.chosenPath();
  rememberExport(path);
  return Answer{.path = std::filesystem::path(path.toStdString()), .error = std::nullopt};
}

ExportSheet::ExportSheet(PixelFontDocument font, Scheduler& scheduler, FontActivation* activation, ExportSaveDialog* dialog, bool embedded,
                         std::function<void()> dismiss, QWidget* parent)
    : QWidget(parent), activation_(activation), dismiss_(std::move(dismiss)) {
  if (!dialog) {
    fileDialog_ = std::make_unique<FileDialogSaveDialog>(this);
    dialog = fileDialog_.get();
  }
  model_ = std::make_unique<ExportSheetModel>(std::move(font), scheduler, *dialog, activation);

  FormFrame frame{.name = QStringLiteral("Export")};
  if (!embedded) {
    frame.bar = {.title = QStringLiteral("Export"), .layout = FormBar::Layout::titleCentred, .onCancel = [this] {
                   if (dismiss_) dismiss_();
                 }};
    setFixedSize(440, 720);
  }
  const ScrollingForm form = layOutScrollingForm(this, frame);
  // In a panel narrower than its widest row the form scrolls sideways rather than cut the row off.
  form.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  QVBoxLayout* column = form.column;
  column->setContentsMargins(16, 16, 16, 16);
  QWidget* content = column->parentWidget();
  // Findings, rebuilt with each new document.
  findingsHolder_ = new QVBoxLayout;
  findingsHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(findingsHolder_);
  column->addWidget(makeNotes(content));
  column->addWidget(makeNameSection(content));
  column->addWidget(makeFormatSection(content));
  column->addWidget(makeOptionsSection(content));
  column->addWidget(makeSystemWide(content));
  column->addWidget(makePreviewStrip(content));
  column->addStretch(1);
  addSaveButton(embedded ? form.outer : nullptr, form.bar.row);

  toast_ = new ConfirmationToast(form.scroll, scheduler, QStringLiteral("checkmark.circle.fill"));

  if (activation_) {
    for (auto signal : {&FontActivation::activeChanged, &FontActivation::registeredChanged, &FontActivation::lastErrorChanged})
      connect(activation_, signal, this, [this] { refresh(); });
  }
  model_->setOnChange([this] { refresh(); });
  refresh();
}

// The pixel-exact, colour and bitmap notes.
FormSection* ExportSheet::makeNotes(QWidget* content) {
  notes_ = new FormSection(QString(), QString(), content);
  FormSection* notes = notes_;
  QLabel* title = nullptr;
  QWidget* heading = noteHeading("square.grid.2x2", QStringLiteral("Pixel-exact sizes"), title, pixelExact_, content);
  pixelExact_->setProperty("titleLabel", QVariant::fromValue(static_cast<QObject*>(title)));
  heading->setObjectName(QStringLiteral("pixelExactNote"));
  notes->addRow(heading);
  notes->addRow(makeColourNote(content));
  notes->addRow(makeBitmapNote(content));
  return notes;
}

QWidget* ExportSheet::makeColourNote(QWidget* content) {
  QVBoxLayout* rows = nullptr;
  colorNote_ = noteBlock("paintpalette", QStringLiteral("Colour font"), QStringLiteral("Colours reach browsers, macOS and Photoshop"),
                         QStringLiteral("The colours ride in COLR/CPAL. Figma reads no colour fonts at all \u2014 it draws the shape "
                                        "below in the text layer's fill colour. For those apps, export the layered fonts and stack "
                                        "one text frame per file."),
                         8, rows, content);
  fallback_ = new FormSegmentedPicker({QStringLiteral("All ink"), QStringLiteral("Main layer only")}, colorNote_);
  fallback_->setTitle(QStringLiteral("Without colour support"));
  rows->addWidget(fallback_);
  fallbackText_ = wrappingLabel(TextStyle::caption, true, colorNote_);
  rows->addWidget(fallbackText_);
  connect(fallback_, &FormSegmentedPicker::currentIndexChanged, this,
          [this](int index) { model_->setColorFallback(index == 1 ? ColorFallback::mainLayer : ColorFallback::allInk); });
  return colorNote_;
}

QWidget* ExportSheet::makeBitmapNote(QWidget* content) {
  QVBoxLayout* rows = nullptr;
  bitmapNote_ = noteBlock("square.grid.3x3", QStringLiteral("Bitmap format"), QStringLiteral("BDF stores cells, not shapes"),
                          QStringLiteral("Every cell comes out as a full square. Export TTF or OTF to keep the drawing as you see it."), 6,
                          rows, content);
  const ShadeOf orange = fixedShade(QColor(255, 149, 0));
  bitmapPaths_ = symbolLine("exclamationmark.triangle", orange, TextStyle::caption, false, rows, bitmapNote_);
  followShade(bitmapPaths_, orange);
  bitmapShapes_ = wrappingLabel(TextStyle::caption, true, bitmapNote_);
  bitmapCuts_ = wrappingLabel(TextStyle::caption, true, bitmapNote_);
  rows->addWidget(bitmapShapes_);
  rows->addWidget(bitmapCuts_);
  return bitmapNote_;
}

FormSection* ExportSheet::makeNameSection(QWidget* content) {
  auto* name = new FormSection(QStringLiteral("Name"),
                               QStringLiteral("This is what the font is called on the system. Leave it empty to use the project name. "
                                              "A name of its own makes a separate font \u2014 renaming the file is not enough for that."),
                               content);
  familyName_ = new QLineEdit(content);
  familyName_->setAccessibleName(QStringLiteral("Family name"));
  name->addRow(QStringLiteral("Family name"), familyName_);
  connect(familyName_, &QLineEdit::textEdited, this, [this](const QString& text) { model_->setFamilyName(text.toStdString()); });
  return name;
}

// The formats, the atlas's line height and the weight of a static export.
FormSection* ExportSheet::makeFormatSection(QWidget* content) {
  formatSection_ = new FormSection(QStringLiteral("Format"), QStringLiteral(" "), content);
  QStringList labels;
  for (FontFormat format : ExportSheetModel::formats()) labels << toQString(ExportSheetModel::formatLabel(format));
  formatPicker_ = new FormInlinePicker(labels, content);
  formatPicker_->setAccessibleName(QStringLiteral("Format"));
  connect(formatPicker_, &FormInlinePicker::currentIndexChanged, this,
          [this](int index) { model_->setFormat(ExportSheetModel::formats().at(static_cast<std::size_t>(index))); });
  formatSection_->addRow(formatPicker_);
  formatSection_->addRow(makeLineHeightRow(content));
  formatSection_->addRow(makeWeightBlock(content));
  return formatSection_;
}

QWidget* ExportSheet::makeLineHeightRow(QWidget* content) {
  lineHeight_ = new QComboBox(content);
  lineHeight_->setAccessibleName(QStringLiteral("Line height"));
  connect(lineHeight_, &QComboBox::activated, this, [this](int index) {
    if (index >= 0) model_->setAtlasSize(lineHeight_->itemData(index).toLongLong());
  });
  lineHeightRow_ = new QWidget(content);
  auto* row = new QHBoxLayout(lineHeightRow_);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(plainLabel(QStringLiteral("Line height"), lineHeightRow_));
  row->addStretch(1);
  row->addWidget(lineHeight_);
  return lineHeightRow_;
}

QWidget* ExportSheet::makeWeightBlock(QWidget* content) {
  weightBlock_ = new QWidget(content);
  auto* block = new QVBoxLayout(weightBlock_);
  block->setContentsMargins(0, 0, 0, 0);
  block->setSpacing(4);
  auto* header = new QHBoxLayout;
  header->addWidget(plainLabel(QStringLiteral("Weight"), weightBlock_));
  header->addStretch(1);
  weightValue_ = plainLabel(weightBlock_);
  weightValue_->setFont(studioFont(TextStyle::callout));
  followShade(weightValue_, StudioForeground::secondary);
  header->addWidget(weightValue_);
  block->addLayout(header);
  weightSlider_ = new FormSlider(100, 900, 100, {}, weightBlock_);
  weightSlider_->setAccessibleName(QStringLiteral("Weight"));
  weightSlider_->setValue(400);
  connect(weightSlider_, &FormSlider::valueChanged, this, [this](double value) { model_->setExportWeight(value); });
  block->addWidget(weightSlider_);
  weightNote_ = wrappingLabel(TextStyle::caption2, true, weightBlock_);
  block->addWidget(weightNote_);
  return weightBlock_;
}

FormSection* ExportSheet::makeOptionsSection(QWidget* content) {
  optionsSection_ = new FormSection(QStringLiteral("Options"), QStringLiteral(" "), content);
  variable_ = new QCheckBox(QStringLiteral("Variable font (weight axis)"), content);
  connected_ = new QCheckBox(QStringLiteral("Connected paths"), content);
  italic_ = new QCheckBox(QStringLiteral("Export the italic cut"), content);
  connect(variable_, &QCheckBox::toggled, this, [this](bool on) { model_->setVariable(on); });
  connect(connected_, &QCheckBox::toggled, this, [this](bool on) { model_->setConnected(on); });
  connect(italic_, &QCheckBox::toggled, this, [this](bool on) { model_->setExportItalic(on); });
  optionsSection_->addRow(variable_);
  optionsSection_->addRow(connected_);
  optionsSection_->addRow(italic_);
  return optionsSection_;
}

// The registration for testing, with its status lines below the section.
QWidget* ExportSheet::makeSystemWide(QWidget* content) {
  activationSection_ = new FormSection(QStringLiteral("System-wide"), QString(), content);
  testing_ = new QCheckBox(QStringLiteral("Activate for testing"), content);
  // However the box changed (a click, a key, an assistive technology's toggle), a state other than
  // the registration's asks for the registration; the box then shows the service's registrations.
  connect(testing_, &QCheckBox::toggled, this, [this](bool on) {
    if (on != model_->isTestActivated()) model_->setTestActivated();
    refresh();
  });
  activationSection_->addRow(testing_);
  activationSection_->addRow(makeSavedNote(content));
  QWidget* status = makeActivationStatus(content);
  auto* systemWide = new QWidget(content);
  auto* column = new QVBoxLayout(systemWide);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(activationSection_);
  column->addWidget(status);
  return systemWide;
}

QWidget* ExportSheet::makeSavedNote(QWidget* content) {
  savedNote_ = new QWidget(content);
  auto* note = new QVBoxLayout(savedNote_);
  note->setContentsMargins(0, 2, 0, 2);
  note->setSpacing(8);
  QLabel* text = symbolLine("arrow.down.doc", shadeOf(StudioForeground::primary), TextStyle::callout, false, note, savedNote_);
  text->setText(QStringLiteral(
      "Saved. The font is still registered for testing, so the system's font list will report the file as already installed."));
  unregister_ = new QPushButton(QStringLiteral("Unregister so the file can be installed"), savedNote_);
  connect(unregister_, &QPushButton::clicked, this, [this] { model_->unregisterAfterSave(); });
  note->addWidget(unregister_, 0, Qt::AlignLeft);
  return savedNote_;
}

QWidget* ExportSheet::makeActivationStatus(QWidget* content) {
  auto* status = new QWidget(content);
  auto* lines = new QVBoxLayout(status);
  lines->setContentsMargins(0, 0, 0, 0);
  lines->setSpacing(6);
  const ShadeOf secondary = shadeOf(StudioForeground::secondary);
  const ShadeOf red = fixedShade(QColor(255, 59, 48));
  registered_ = symbolLine("checkmark.circle", secondary, TextStyle::footnote, false, lines, status);
  installHint_ = symbolLine("info.circle", secondary, TextStyle::footnote, true, lines, status);
  unregistered_ = wrappingLabel(TextStyle::footnote, true, status);
  lines->addWidget(unregistered_);
  activationError_ = symbolLine("exclamationmark.triangle", red, TextStyle::footnote, false, lines, status);
  followShade(activationError_, red);
  return status;
}

// The sample at weight 400 in white on black.
QWidget* ExportSheet::makePreviewStrip(QWidget* content) {
  auto* strip = new QWidget(content);
  strip->setObjectName(QStringLiteral("previewStrip"));
  strip->setStyleSheet(QStringLiteral("#previewStrip { background: black; border-radius: 10px; }"));
  auto* layout = new QVBoxLayout(strip);
  layout->setContentsMargins(10, 10, 10, 10);
  preview_ = new PixelTextPreviewWidget(PixelTextPreview{model_->font(), model_->previewText(), 400, RenderColor{1, 1, 1, 1}}, strip);
  preview_->setFixedHeight(72);
  layout->addWidget(preview_);
  return strip;
}

// "Save …" in a bar of its own below the form, where Return presses it (`below`); or, in the sheet
// frame, at the end of its title bar, without Return.
void ExportSheet::addSaveButton(QVBoxLayout* below, QHBoxLayout* titleBar) {
  saveButton_ = new SaveButton(QStringLiteral("Save \u2026"), this);
  connect(saveButton_, &QPushButton::clicked, this, [this] { model_->startExport(); });
  // The pointer resting on the button or the keyboard reaching it comes before the click.
  if (fileDialog_) saveButton_->installEventFilter(this);
  if (!below) {
    titleBar->addWidget(saveButton_);
    return;
  }
  auto* bar = new QWidget(this);
  bar->setAutoFillBackground(true);
  followRole(bar, QPalette::Window, studioMaterial);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(10, 10, 10, 10);
  row->addStretch(1);
  row->addWidget(saveButton_);
  below->addWidget(bar);
  saveButton_->setDefault(true);
  commandShortcut({"export.save",
                   "Save \u2026",
                   {},
                   {"Return", "Enter"},
                   KeyScope::sheet,
                   {},
                   false,
                   true,
                   [this] {
                     if (saveButton_->isEnabled()) saveButton_->click();
                   }},
                  *this, Qt::WidgetWithChildrenShortcut);
}

ExportSheet::~ExportSheet() { model_->setOnChange({}); }

void ExportSheet::setFont(const PixelFontDocument& font) {
  model_->setFont(font);
  preview_->setPreview(PixelTextPreview{model_->font(), model_->previewText(), 400, RenderColor{1, 1, 1, 1}});
  refresh();
}

void ExportSheet::buildFindings() {
  if (findings_) {
    findingsHolder_->removeWidget(findings_);
    delete findings_;
    findings_ = nullptr;
  }
  if (model_->issues().empty()) return;
  findings_ = new FormSection(QStringLiteral("Before you export"), QString(), this);
  for (const FontIssue& issue : model_->issues()) {
    auto* row = new QWidget(findings_);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(8);
    std::string_view symbol = "info.circle";
    ShadeOf color = shadeOf(StudioForeground::secondary);
    if (issue.severity == FontIssue::Severity::error) {
      symbol = "exclamationmark.octagon.fill";
      color = fixedShade(QColor(255, 59, 48));
    } else if (issue.severity == FontIssue::Severity::warning) {
      symbol = "exclamationmark.triangle.fill";
      color = fixedShade(QColor(255, 149, 0));
    }
    layout->addWidget(symbolLabel(symbol, color, severityWord(issue.severity), row), 0, Qt::AlignTop);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    QLabel* title = wrappingLabel(TextStyle::callout, false, row);
    title->setText(toQString(issue.title));
    QLabel* detail = wrappingLabel(TextStyle::caption, true, row);
    detail->setText(toQString(issue.detail));
    lines->addWidget(title);
    lines->addWidget(detail);
    if (!issue.characters.empty()) {
      QLabel* characters = wrappingLabel(TextStyle::caption, true, row);
      QFont mono = characters->font();
      mono.setStyleHint(QFont::Monospace);
      mono.setFamily(QStringLiteral("monospace"));
      characters->setFont(mono);
      characters->setText(toQString(ExportSheetModel::characterLine(issue.characters)));
      characters->setMaximumHeight(characters->fontMetrics().lineSpacing() * 2 + 1);
      characters->setContentsMargins(0, 1, 0, 0);
      lines->addWidget(characters);
    }
    layout->addLayout(lines, 1);
    row->setAccessibleName(severityWord(issue.severity) + QStringLiteral(", ") + toQString(issue.title) + QStringLiteral(", ") +
                           toQString(issue.detail));
    findings_->addRow(row);
  }
  findingsHolder_->addWidget(findings_);
}

void ExportSheet::refresh() {
  if (refreshing_) return;
  refreshing_ = true;
  const ExportSheetModel& m = *model_;

  // The findings' rows are remade only when the findings changed; a large font's come later.
  if (m.issuesRevision() != shownIssuesRevision_) {
    shownIssuesRevision_ = m.issuesRevision();
    buildFindings();
  }

  const std::optional<std::string> exactTitle = m.pixelExactTitle();
  showPart(pixelExact_->parentWidget(), exactTitle.has_value());
  if (exactTitle) {
    qobject_cast<QLabel*>(pixelExact_->property("titleLabel").value<QObject*>())->setText(toQString(*exactTitle));
    pixelExact_->setText(toQString(*m.pixelExactText()));
  }
  showPart(colorNote_, m.showsColorNote());
  fallback_->setCurrentIndex(m.colorFallback() == ColorFallback::mainLayer ? 1 : 0);
  fallbackText_->setText(toQString(m.colorFallbackText()));
  showPart(bitmapNote_, m.showsBitmapNote());
  const auto setLine = [](QLabel* label, const std::optional<std::string>& text) {
    QObject* row = label->property("lineRow").value<QObject*>();
    showPart(row ? qobject_cast<QWidget*>(row) : label, text.has_value());
    if (text) label->setText(toQString(*text));
  };
  setLine(bitmapPaths_, m.bitmapPathsLine());
  setLine(bitmapShapes_, m.bitmapShapesLine());
  setLine(bitmapCuts_, m.bitmapCutsLine());
  // Without a note to show, the notes' card would stay behind as an empty strip.
  showPart(notes_, exactTitle || m.showsColorNote() || m.showsBitmapNote());

  familyName_->setPlaceholderText(userText(m.font().name));
  if (familyName_->text().toStdString() != m.familyName()) familyName_->setText(toQString(m.familyName()));

  const auto& formats = ExportSheetModel::formats();
  formatPicker_->setCurrentIndex(static_cast<int>(std::find(formats.begin(), formats.end(), m.format()) - formats.begin()));
  const std::optional<std::string> help = m.formatHelp();
  formatSection_->footerLabel()->setVisible(help.has_value());
  if (help) formatSection_->footerLabel()->setText(toQString(*help));

  const bool atlas = m.format() == FontFormat::atlas;
  showPart(lineHeightRow_, atlas);
  if (atlas && !lineHeightShown_) {
    lineHeightShown_ = true;
    refreshing_ = false;
    model_->adoptDefaultLineHeight();  // calls back into refresh
    refreshing_ = true;
  }
  lineHeightShown_ = atlas;
  lineHeight_->clear();
  int chosen = -1;
  for (const ExportSheetModel::LineHeightRow& row : ExportSheetModel::lineHeightRows(m.wholePixelHeight())) {
    if (row.value == m.atlasSize()) chosen = lineHeight_->count();
    lineHeight_->addItem(toQString(row.label), QVariant::fromValue<qlonglong>(row.value));
  }
  lineHeight_->setCurrentIndex(chosen);

  showPart(weightBlock_, m.showsWeightSlider());
  weightValue_->setText(toQString(m.weightLabel()));
  if (weightSlider_->value() != m.exportWeight()) weightSlider_->setValue(m.exportWeight());
  setLine(weightNote_, m.weightNote());

  variable_->setChecked(m.variable());
  connected_->setChecked(m.connected());
  italic_->setChecked(m.exportItalic());
  italic_->setVisible(m.showsItalicToggle());
  optionsSection_->footerLabel()->setText(toQString(m.optionsFooter()));

  {
    const QSignalBlocker quiet(testing_);
    testing_->setChecked(m.isTestActivated());
  }
  showPart(savedNote_, m.showsSavedWhileRegisteredNote());
  setLine(registered_, m.registeredText());
  setLine(installHint_, m.installHint());
  setLine(unregistered_, m.unregisteredText());
  setLine(activationError_, m.activationError());

  enableSave(m.saveEnabled());

  if (m.toast()) {
    toast_->setMessage(toQString(*m.toast()));
    refreshing_ = false;
    model_->clearToast();  // the toast widget keeps and clears its own copy
    refreshing_ = true;
  }
  refreshing_ = false;
  if (m.errorMessage() && !alert_) showError();
}

void ExportSheet::enableSave(bool enabled) {
  const bool busy = model_->building() || model_->saving();
  if (!enabled && busy && saveButton_->isEnabled() && window()->focusWidget() == saveButton_)
    setKeepsKeyboardWhileDisabled(saveButton_, true);
  saveButton_->setEnabled(enabled);
  if (keepsKeyboardWhileDisabled(saveButton_) && (enabled || !busy)) {
    setKeepsKeyboardWhileDisabled(saveButton_, false);
    // Unless the user took the keyboard elsewhere meanwhile, it is back on the button; an export
    // that ends with the button disabled (a finding came meanwhile) leaves it on the sheet's first
    // control.
    if (window()->focusWidget() == saveButton_)
      (enabled ? saveButton_ : static_cast<QWidget*>(familyName_))->setFocus(Qt::OtherFocusReason);
  }
}

bool ExportSheet::eventFilter(QObject* watched, QEvent* event) {
  if (watched == saveButton_ && fileDialog_) {
    switch (event->type()) {
      case QEvent::Enter:
      case QEvent::FocusIn:
        // Made once the pointer or the keyboard rests on the button: a click that comes with the
        // pointer opens its own dialog at once, and one made ahead too would only double it.
        if (!prepareTimer_) {
          prepareTimer_ = new QTimer(this);
          prepareTimer_->setSingleShot(true);
          prepareTimer_->setInterval(restBeforePreparing);
          connect(prepareTimer_, &QTimer::timeout, this, [this] {
            if (saveButton_->isDown() || QApplication::activeModalWidget()) return;
            saveButton_->removeEventFilter(this);
            fileDialog_->prepare();
          });
        }
        prepareTimer_->start();
        break;
      case QEvent::Leave:
      case QEvent::FocusOut:
      case QEvent::MouseButtonPress:
      case QEvent::KeyPress:
        if (prepareTimer_) prepareTimer_->stop();
        break;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ExportSheet::showError() {
  // The title shows in the alert itself too: a window's title shows only where a window manager
  // draws one.
  const QString title = QStringLiteral("Export failed");
  alert_ = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, this);
  setPlainTexts(alert_, title, toQString(model_->errorMessage().value_or(std::string())));
  alert_->setAttribute(Qt::WA_DeleteOnClose);
  alert_->setWindowModality(Qt::WindowModal);
  connect(alert_, &QMessageBox::finished, this, [this] { model_->clearErrorMessage(); });
  alert_->open();
}

}  // namespace kadrill

#include "moc_export_sheet.cpp"
