#include "screens/export/export_sheet_model.h"

#include <cmath>
#include <exception>
#include <utility>

#include "fontfile/atlas_builder.h"
#include "fontfile/export_build.h"
#include "fontfile/layered_font_builder.h"
#include "library/project_file.h"
#include "model/grid_metrics.h"
#include "platform/file_names.h"
#include "platform/isolated_name.h"
#include "platform/unicode.h"

namespace kadrill {
namespace {

std::string joined(const std::vector<std::string>& items, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < items.size(); ++i) {
    if (i > 0) text += ' ';
    text += Unicode::visibleKey(items[i]);
  }
  return text;
}

std::string extension(FontFormat format) {
  switch (format) {
    case FontFormat::otf:
      return "otf";
    case FontFormat::woff:
      return "woff";
    case FontFormat::htmlPreview:
      return "html";
    case FontFormat::bdf:
      return "bdf";
    default:
      return "ttf";
  }
}

std::string bytesText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

ExportSheetModel::ExportSheetModel(PixelFontDocument font, Scheduler& scheduler, ExportSaveDialog& dialog, FontActivation* activation)
    : font_(std::move(font)), scheduler_(scheduler), dialog_(dialog), activation_(activation) {
  // A registration outlives the screen: a new screen starts from its own options and leaves the
  // registration as it is until the user changes one of them.
  readFont();
  lastActivationOptions_ = activationOptions();
}

ExportSheetModel::~ExportSheetModel() = default;

void ExportSheetModel::changed() {
  const ActivationOptions options = activationOptions();
  if (options != lastActivationOptions_) {
    lastActivationOptions_ = options;
    if (activation_) activation_->update(font_, options);
  }
  if (onChange_) onChange_();
}

void ExportSheetModel::setFont(PixelFontDocument font) {
  font_ = std::move(font);
  readFont();
  // Most changes of the document leave the options alone (the activation service rebuilds a
  // registered font on its own); a new name with the family field empty changes the family the
  // registration carries, and changed() passes that on.
  changed();
}

void ExportSheetModel::readFont() {
  h_ = ExportBuild::wholePixelHeight(font_);
  readIssues();
  colored_ = font_.isColored();
  hasItalic_ = font_.hasItalic();
  // What BDF loses depends on the drawings alone, and shows only with BDF chosen: it is read when
  // it can show, in the background while the screen is up, and kept while the glyphs stay.
  if (bdfGlyphs_ && *bdfGlyphs_ == font_.glyphs) return;
  bdfGlyphs_.reset();
  ++bdfReading_;
  if (format_ == FontFormat::bdf) readBitmapLossesInBackground();
}

void ExportSheetModel::readIssues() {
  const std::uint64_t reading = ++issuesReading_;
  // Keys in findings as the app prints keys: a control character reads U+XXXX, not a box.
  const auto find = [](const PixelFontDocument& font) {
    return FontIssue::findIssues(font, [](std::string_view key) { return Unicode::visibleKey(key); });
  };
  if (readsOnTheSpot()) {
    takeIssues(find(font_), reading);
    readWholePixels();
    return;
  }
  // Whether the font draws whole pixels is read in the same pass.
  const std::uint64_t wholePixels = ++wholePixelsReading_;
  scheduler_.runInBackground(
      lifetime_,
      [font = font_, find, options = shapingOptions()] {
        return std::pair{find(font), ExportBuild::drawsWholePixels(font, options)};
      },
      [this, reading, wholePixels](BackgroundResult<std::pair<std::vector<FontIssue>, bool>> read) {
        // A later font has taken its place. A check that failed is not taken for a font without
        // issues: the sheet stays checking, and saving stays off.
        if (issuesReading_ != reading || !read) return;
        takeIssues(std::move(read->first), reading);
        if (wholePixelsReading_ == wholePixels) pixelExact_ = read->second;
        changed();
      });
}

ExportBuild::Options ExportSheetModel::shapingOptions() const {
  return ExportBuild::Options{
      .familyName = {}, .variable = variable_, .connected = connected_, .italic = exportItalic_, .weight = exportWeight_};
}

void ExportSheetModel::readWholePixels() {
  const std::uint64_t reading = ++wholePixelsReading_;
  if (readsOnTheSpot()) {
    pixelExact_.reset();
    return;
  }
  scheduler_.runInBackground(
      lifetime_, [font = font_, options = shapingOptions()] { return ExportBuild::drawsWholePixels(font, options); },
      [this, reading](BackgroundResult<bool> exact) {
        if (wholePixelsReading_ != reading || !exact) return;
        pixelExact_ = *exact;
        changed();
      });
}

void ExportSheetModel::takeIssues(std::vector<FontIssue> issues, std::uint64_t reading) {
  issuesChecked_ = reading;
  if (issues == issues_) return;
  issues_ = std::move(issues);
  ++issuesRevision_;
}

void ExportSheetModel::readBitmapLossesInBackground() {
  bdfStarted_ = bdfReading_;
  const std::uint64_t reading = bdfReading_;
  scheduler_.runInBackground(
      lifetime_,
      [font = font_] {
        return std::pair{font.glyphs, BDFWriter::losses(font)};
      },
      [this, reading](BackgroundResult<std::pair<TextKeyedMap<PixelGrid>, BDFWriter::Output>> read) {
        // A later font or a read on the spot has taken its place; a read that failed is done on
        // the spot when the note is asked for.
        if (!read || bdfReading_ != reading || bdfGlyphs_) return;
        bdfGlyphs_ = std::move(read->first);
        bdf_ = std::move(read->second);
        changed();
      });
}

void ExportSheetModel::setFormat(FontFormat format) {
  // Choosing BDF shows its note at once: the losses of a font not read yet are read on the spot,
  // or for a large font in the background (once per font), the note showing when they come.
  if (format == FontFormat::bdf && format_ != format && !bdfGlyphs_) {
    if (readsOnTheSpot()) {
      bdf_ = BDFWriter::losses(font_);
      bdfGlyphs_ = font_.glyphs;
    } else if (bdfStarted_ != bdfReading_) {
      readBitmapLossesInBackground();
    }
  }
  assign(format_, format);
}
void ExportSheetModel::setVariable(bool on) {
  assignShaping(variable_, on);
}
void ExportSheetModel::setConnected(bool on) {
  assignShaping(connected_, on);
}
void ExportSheetModel::setExportItalic(bool on) {
  assignShaping(exportItalic_, on);
}
void ExportSheetModel::setAtlasSize(std::int64_t size) { assign(atlasSize_, size); }
void ExportSheetModel::setColorFallback(ColorFallback fallback) { assign(colorFallback_, fallback); }
void ExportSheetModel::setExportWeight(double weight) {
  assignShaping(exportWeight_, weight);
}
void ExportSheetModel::setFamilyName(std::string name) { assign(familyName_, std::move(name)); }
void ExportSheetModel::clearErrorMessage() {
  if (!errorMessage_) return;
  errorMessage_.reset();
  changed();
}
void ExportSheetModel::clearToast() {
  if (!toast_) return;
  toast_.reset();
  changed();
}

// ---- derived values

std::string ExportSheetModel::exportFamilyName() const {
  std::string name = Unicode::trimmed(familyName_);
  if (!name.empty()) return name;
  // A nameless font would make a hidden ".ttf" and a family without a name.
  return familyNameOf(font_);
}

ActivationOptions ExportSheetModel::activationOptions() const {
  return ActivationOptions{.familyName = exportFamilyName(),
                           .variable = variable_,
                           .connected = connected_,
                           .italic = exportItalic_,
                           .familyFollowsName = Unicode::trimmed(familyName_).empty()};
}

bool ExportSheetModel::hasBlockingIssue() const {
  for (const FontIssue& issue : issues_) {
    if (issue.severity == FontIssue::Severity::error) return true;
  }
  return false;
}

std::optional<std::int64_t> ExportSheetModel::weightVisibleFrom() const {
  if (format_ != FontFormat::atlas) return std::nullopt;
  const std::optional<std::int64_t> m = AtlasBuilder::minimumSizeForWeight(font_, exportWeight_);
  if (!m || atlasLineHeight() >= *m) return std::nullopt;
  return m;
}

ExportSheetModel::Captured ExportSheetModel::capture() const {
  return Captured{.font = font_,
                  .familyName = exportFamilyName(),
                  .format = format_,
                  .variable = variable_,
                  .connected = connected_,
                  .italic = exportItalic_,
                  .weight = exportWeight_,
                  .colorFallback = colorFallback_,
                  .atlasLineHeight = atlasLineHeight()};
}

std::string ExportSheetModel::suggestedFileName() const { return suggestedFileName(capture()); }

std::string ExportSheetModel::suggestedFileName(const Captured& values) {
  std::string base;
  for (char c : values.familyName) {
    if (c != ' ') base += c;
  }
  // The family name may come from an imported file: it must not pick a folder for the dialog.
  base = proposedFileName(base);
  std::string ending;
  if (!values.variable) {
    const std::string weight = TrueTypeBuilder::weightName(values.weight);
    if (weight != "Regular") ending += "-" + weight;
  }
  if (values.italic) ending += "-Italic";
  switch (values.format) {
    case FontFormat::atlas:
      ending += "-Atlas";
      break;
    case FontFormat::layers:
      ending += "-Layers";
      break;
    default:
      ending += std::string(values.variable ? "-Variable" : "") + "." + extension(values.format);
  }
  // A long family name is cut to what a file name takes, never the ending that says what it is.
  return FileNames::fitted(base, ending, FileNames::usualMaximumBytes);
}

// ---- texts

const std::vector<FontFormat>& ExportSheetModel::formats() {
  static const std::vector<FontFormat> all{FontFormat::ttf, FontFormat::otf,   FontFormat::woff,  FontFormat::htmlPreview,
                                           FontFormat::bdf, FontFormat::atlas, FontFormat::layers};
  return all;
}

std::string ExportSheetModel::formatLabel(FontFormat format) {
  switch (format) {
    case FontFormat::ttf:
      return "TrueType (.ttf)";
    case FontFormat::otf:
      return "OpenType (.otf, TrueType outlines)";
    case FontFormat::woff:
      return "Web font (.woff)";
    case FontFormat::htmlPreview:
      return "Web preview (.html)";
    case FontFormat::bdf:
      return "Bitmap font (.bdf)";
    case FontFormat::atlas:
      return "Sprite atlas (.fnt + .png)";
    case FontFormat::layers:
      return "Layered fonts (one .ttf per colour)";
  }
  return {};
}

std::optional<std::string> ExportSheetModel::formatHelp() const {
  switch (format_) {
    case FontFormat::layers:
      return "Writes one .ttf per colour, all with the same widths and kerning. Stack two text frames in the same place, one per "
             "file, and give each its own colour \u2014 that is how you get a colour font into Figma, which does not read colour "
             "fonts at all.";
    case FontFormat::atlas:
      return "Writes a folder with two files: a .fnt table and a PNG texture, in the text form of the AngelCode BMFont layout that "
             "Godot, L\u00D6VE and libGDX read.\n\n"
             "Drawn from the exported font, with antialiasing off, so the texture is what the letters are \u2014 sample it with "
             "nearest-neighbour and it stays crisp at any multiple.\n\n"
             "The glyphs are white on a transparent ground, the way those loaders expect; your engine tints them. Opened on a "
             "white background the texture looks empty \u2014 it is not.\n\n"
             "A texture holds whole cells: rounded and chamfered corners, cuts and paths are drawn away. You see them in the app "
             "and in the TTF, not in the PNG.";
    default:
      return std::nullopt;
  }
}

std::vector<ExportSheetModel::LineHeightRow> ExportSheetModel::lineHeightRows(std::int64_t h) {
  std::vector<LineHeightRow> rows;
  for (std::int64_t m = 1; m <= 4; ++m) {
    std::string label = std::to_string(h * m) + " px";
    if (m > 1) label += "  (" + std::to_string(m) + "\u00D7)";
    rows.push_back({.label = std::move(label), .value = h * m});
  }
  return rows;
}

void ExportSheetModel::adoptDefaultLineHeight() {
  if (atlasSize_ == 0) setAtlasSize(h_);
}

std::string ExportSheetModel::weightLabel() const {
  const double shown = std::isfinite(exportWeight_) ? std::trunc(exportWeight_) : 400;
  return std::to_string(static_cast<long long>(shown)) + "  " + TrueTypeBuilder::weightName(exportWeight_);
}

std::optional<std::string> ExportSheetModel::weightNote() const {
  const std::optional<std::int64_t> m = weightVisibleFrom();
  if (!m) return std::nullopt;
  return "At " + std::to_string(atlasLineHeight()) +
         " px this weight changes nothing \u2014 one cell is one pixel, and the extra ink is less than half of it. Visible from " +
         std::to_string(*m) + " px upward.";
}

std::string ExportSheetModel::optionsFooter() const {
  if (connected_ && variable_)
    return "Connected paths and a variable font together: the axis moves the outer contour instead of scaling each pixel on its "
           "own.";
  if (connected_) return "Adjoining pixels are merged into one path \u2014 fewer points, cleaner corners.";
  return "Every pixel is stamped as its own shape \u2014 many more points, and the outline has a seam wherever two pixels meet.";
}

std::string ExportSheetModel::characterLine(const std::vector<std::string>& characters) {
  std::string line = joined(characters, 24);
  if (characters.size() >= 25) line += " +" + std::to_string(characters.size() - 24);
  return line;
}

// Sizes are named only where they are true: where the export draws every glyph on whole pixels.
// Read once for each font and set of options that changes the outlines; a large font's answer
// comes from the background, and until the first comes no sizes are named.
bool ExportSheetModel::showsPixelExactSizes() const {
  if (!pixelExact_ && readsOnTheSpot()) pixelExact_ = ExportBuild::drawsWholePixels(font_, shapingOptions());
  return pixelExact_.value_or(false);
}

std::optional<std::string> ExportSheetModel::pixelExactTitle() const {
  if (!showsPixelExactSizes()) return std::nullopt;
  return "Pixel-exact at " + std::to_string(h_) + ", " + std::to_string(2 * h_) + ", " + std::to_string(3 * h_) + " px";
}

std::optional<std::string> ExportSheetModel::pixelExactText() const {
  if (!showsPixelExactSizes()) return std::nullopt;
  return "Every multiple of " + std::to_string(h_) +
         " px puts each cell edge on a whole pixel. In between, the rasteriser splits an edge across two and the letters soften.";
}

std::string ExportSheetModel::colorFallbackText() const {
  if (colorFallback_ == ColorFallback::mainLayer)
    return "Apps without colour font support draw only the text-colour layer. A shadow font shows the plain letter instead of a "
           "doubled one.";
  return "Apps without colour font support draw every layer in one colour. Nothing is lost, but a shadow ends up the same colour "
         "as the letter.";
}

bool ExportSheetModel::showsBitmapNote() const {
  return format_ == FontFormat::bdf && !(bdf_.pathsLost.empty() && bdf_.shapesLost.empty() && bdf_.cutsLost.empty());
}

std::string ExportSheetModel::bitmapCharacterList(const std::vector<std::string>& characters, std::size_t limit) {
  if (characters.size() <= limit) return joined(characters, characters.size());
  return joined(characters, limit) + " \u2026 (" + std::to_string(characters.size()) + " glyphs)";
}

std::optional<std::string> ExportSheetModel::bitmapPathsLine() const {
  if (!showsBitmapNote() || bdf_.pathsLost.empty()) return std::nullopt;
  return "Paths are dropped, not flattened \u2014 they sit between cells, so nothing of them reaches the file: " +
         bitmapCharacterList(bdf_.pathsLost);
}
std::optional<std::string> ExportSheetModel::bitmapShapesLine() const {
  if (!showsBitmapNote() || bdf_.shapesLost.empty()) return std::nullopt;
  return "Rounded, chamfered and region shapes become squares: " + bitmapCharacterList(bdf_.shapesLost);
}
std::optional<std::string> ExportSheetModel::bitmapCutsLine() const {
  if (!showsBitmapNote() || bdf_.cutsLost.empty()) return std::nullopt;
  return "Cut edges close up again: " + bitmapCharacterList(bdf_.cutsLost);
}

// ---- testing with the system

bool ExportSheetModel::isTestActivated() const { return activation_ && activation_->active().contains(font_.id); }

void ExportSheetModel::setTestActivated() {
  if (activation_) activation_->toggle(font_, activationOptions());
}

void ExportSheetModel::unregisterAfterSave() {
  if (activation_) activation_->deactivate(font_);
  savedWhileRegistered_ = false;
  changed();
}

std::optional<std::string> ExportSheetModel::registeredText() const {
  if (!isTestActivated()) return std::nullopt;
  const auto entry = activation_->registered().find(font_.id);
  const std::string name = entry != activation_->registered().end() ? entry->second.options.familyName : exportFamilyName();
  return "Registered as \u201C" + Unicode::isolatedName(name) +
         "\u201D while Kadrill Lab is open. Changes you make are picked up automatically.";
}

std::optional<std::string> ExportSheetModel::installHint() const {
  if (!isTestActivated() || savedWhileRegistered_) return std::nullopt;
  return "To install the exported file afterwards, turn this off first \u2014 otherwise the system's font list reports it as already "
         "installed.";
}

std::optional<std::string> ExportSheetModel::unregisteredText() const {
  if (isTestActivated()) return std::nullopt;
  return "Registers the font with the system \u2014 it then shows up right away in Figma, InDesign or the browser. The registration "
         "lasts while Kadrill Lab is open and goes when you quit it; to keep the font, export it.";
}

std::optional<std::string> ExportSheetModel::activationError() const {
  if (!activation_) return std::nullopt;
  return activation_->lastError();
}

// ---- the export

ExportSheetModel::Built ExportSheetModel::buildPayload(const Captured& values) {
  switch (values.format) {
    case FontFormat::layers: {
      ExportedPayload::Folder folder;
      for (const LayeredFontBuilder::Layer& layer :
           LayeredFontBuilder::build(values.font, values.familyName, values.connected, values.weight))
        folder[layer.fileName] = bytesText(layer.data);
      return folder;
    }
    case FontFormat::atlas: {
      const AtlasBuilder::Atlas atlas = AtlasBuilder::build(values.font, values.familyName, values.weight, values.atlasLineHeight, 1);
      return ExportedPayload::Folder{{atlas.descriptorName, bytesText(atlas.descriptor)}, {atlas.imageName, bytesText(atlas.image)}};
    }
    default:
      return bytesText(ExportBuild::builder(values.font, ExportBuild::Options{.familyName = values.familyName,
                                                                              .variable = values.variable,
                                                                              .connected = values.connected,
                                                                              .italic = values.italic,
                                                                              .weight = values.weight,
                                                                              .colorFallback = values.colorFallback})
                           .build(values.format));
  }
}

void ExportSheetModel::startExport() {
  if (building_ || writing_) return;
  building_ = true;
  Captured values = capture();
  scheduler_.runInBackground(
      lifetime_, [values] { return buildPayload(values); },
      [this, values](BackgroundResult<Built> built) { buildFinished(values, std::move(built)); });
  changed();
}

void ExportSheetModel::buildFinished(const Captured& values, BackgroundResult<Built> built) {
  building_ = false;
  if (!built) {
    errorMessage_ = built.failureText("The font could not be built.");
    changed();
    return;
  }
  if (auto* bytes = std::get_if<std::string>(&*built)) {
    document_ = ExportedPayload::file(std::move(*bytes));
  } else {
    document_ = ExportedPayload::folder(std::move(std::get<ExportedPayload::Folder>(*built)));
  }
  changed();
  // The dialog opens after this turn of the event loop, so a modal dialog never runs inside the
  // build's completion.
  const LifetimeToken<ExportSheetModel>::Guard guard = lifetime_.guard();
  scheduler_.post([guard, values] {
    if (ExportSheetModel* self = guard.get()) self->presentSaveDialog(values);
  });
}

void ExportSheetModel::presentSaveDialog(const Captured& values) {
  if (!document_) return;
  // The type and name are those of the build, not of options changed while it ran.
  const ExportSaveDialog::Request request{.contentType = ExportedPayload::contentType(values.format),
                                          .folder = document_->isFolder(),
                                          .suggestedName = suggestedFileName(values)};
  const LifetimeToken<ExportSheetModel>::Guard guard = lifetime_.guard();
  const ExportSaveDialog::Answer answer = dialog_.choose(request);
  // The dialog runs an event loop of its own, in which the screen may have closed.
  if (guard) exportFinished(answer);
}

void ExportSheetModel::exportFinished(const ExportSaveDialog::Answer& answer) {
  if (answer.error) errorMessage_ = *answer.error;
  if (answer.error || !answer.path || !document_) {
    document_.reset();
    changed();
    return;
  }
  // A large font's file takes tens of milliseconds to write: it goes to disk in the background, and
  // the screen stays in its saving phase until the write's answer is in. The write finishes even if
  // the screen closes meanwhile; only its answer is dropped.
  writing_ = true;
  changed();
  const std::filesystem::path path = *answer.path;
  scheduler_.runInBackground(
      lifetime_, [payload = std::move(*document_), path] { payload.write(path, true); },
      [this, path](BackgroundResult<void> written) {
        writeFinished(path, written ? std::nullopt : std::optional(written.failureText("The file could not be written.")));
      });
  document_.reset();
}

void ExportSheetModel::writeFinished(const std::filesystem::path& path, std::optional<std::string> error) {
  writing_ = false;
  if (error) {
    errorMessage_ = std::move(error);
  } else {
    savedWhileRegistered_ = isTestActivated();
    toast_ = "\u201C" + Unicode::isolatedName(path.filename().string()) + "\u201D saved";
  }
  changed();
}

}  // namespace kadrill
