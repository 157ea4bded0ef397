#pragma once
// The export screen of one font without its widgets: the chosen options, what follows from them
// (file name, notes, footers, whether "Save …" is enabled) and the export itself, which builds
// in the background on values captured at the press, then asks the save dialog where to write.
//
// Phases: idle (nothing building, no payload), building (`building()`), saving (a payload waits
// for the save dialog, then is written). Everything runs on the main thread except the build, the
// write of the chosen file and the reads of a large font (its findings, what BDF loses), which run
// in the background.

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fontfile/bdf_writer.h"
#include "fontfile/export_build.h"
#include "fontfile/font_issue.h"
#include "fontfile/true_type_builder.h"
#include "library/exported_payload.h"
#include "model/pixel_font_document.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"
#include "screens/font_activation.h"

namespace kadrill {

// Where a built export goes: the application asks with a file dialog, tests answer at once.
class ExportSaveDialog {
 public:
  struct Request {
    std::string contentType;    // ExportedPayload::contentType of the format
    bool folder = false;        // atlases and layered fonts are saved as a folder
    std::string suggestedName;  // one file name
  };
  // A chosen path, or nothing when the user cancelled, or the text of a failure.
  struct Answer {
    std::optional<std::filesystem::path> path;
    std::optional<std::string> error;
  };
  virtual ~ExportSaveDialog() = default;
  virtual Answer choose(const Request& request) = 0;
};

class ExportSheetModel {
 public:
  // The result of one build: one file's bytes, or file name → bytes.
  using Built = std::variant<std::string, ExportedPayload::Folder>;

  // The values a build works on, taken when "Save …" is pressed.
  struct Captured {
    PixelFontDocument font;
    std::string familyName;
    FontFormat format = FontFormat::ttf;
    bool variable = false;
    bool connected = true;
    bool italic = false;
    double weight = 400;
    ColorFallback colorFallback = ColorFallback::allInk;
    std::int64_t atlasLineHeight = 0;
  };

  struct LineHeightRow {
    std::string label;
    std::int64_t value = 0;
  };

  // `activation` may be null: the screen then shows no registration and updates none.
  ExportSheetModel(PixelFontDocument font, Scheduler& scheduler, ExportSaveDialog& dialog, FontActivation* activation);
  ~ExportSheetModel();
  ExportSheetModel(const ExportSheetModel&) = delete;
  ExportSheetModel& operator=(const ExportSheetModel&) = delete;

  // Called after every change of the state (also the derived values).
  void setOnChange(std::function<void()> change) { onChange_ = std::move(change); }

  // ---- the font: the findings, the BDF losses and h follow each new document
  // A font of up to this many glyphs is read on the spot, in a few milliseconds; a larger one in
  // the background, and until its findings come the previous ones stay.
  static constexpr std::size_t readOnTheSpotUpTo = 4096;
  const PixelFontDocument& font() const { return font_; }
  void setFont(PixelFontDocument font);
  const std::vector<FontIssue>& issues() const { return issues_; }
  // Counts the changes of the findings: the screen rebuilds their list when it moves.
  std::uint64_t issuesRevision() const { return issuesRevision_; }
  // The findings of the current font are still being read.
  bool checking() const { return issuesChecked_ != issuesReading_; }
  // h: the grid's whole-pixel height.
  std::int64_t wholePixelHeight() const { return h_; }

  // ---- state
  FontFormat format() const { return format_; }
  void setFormat(FontFormat format);
  bool variable() const { return variable_; }
  void setVariable(bool on);
  bool connected() const { return connected_; }
  void setConnected(bool on);
  bool exportItalic() const { return exportItalic_; }
  void setExportItalic(bool on);
  std::int64_t atlasSize() const { return atlasSize_; }
  void setAtlasSize(std::int64_t size);
  ColorFallback colorFallback() const { return colorFallback_; }
  void setColorFallback(ColorFallback fallback);
  double exportWeight() const { return exportWeight_; }
  void setExportWeight(double weight);
  const std::string& familyName() const { return familyName_; }
  void setFamilyName(std::string name);
  const std::optional<std::string>& errorMessage() const { return errorMessage_; }
  void clearErrorMessage();
  const std::optional<std::string>& toast() const { return toast_; }
  void clearToast();
  bool building() const { return building_; }
  bool saving() const { return document_.has_value() || writing_; }
  bool savedWhileRegistered() const { return savedWhileRegistered_; }

  // ---- derived values
  // The trimmed field; else the font's name; "Font" when both are blank.
  std::string exportFamilyName() const;
  ActivationOptions activationOptions() const;
  bool hasBlockingIssue() const;
  // A font whose findings were never read yet is not exported unchecked.
  bool saveEnabled() const { return !hasBlockingIssue() && !building_ && !writing_ && issuesChecked_ != 0; }
  bool showsWeightSlider() const { return !variable_ && format_ != FontFormat::bdf; }
  std::int64_t atlasLineHeight() const { return atlasSize_ >= 1 ? atlasSize_ : h_; }
  std::optional<std::int64_t> weightVisibleFrom() const;
  std::string suggestedFileName() const;
  static std::string suggestedFileName(const Captured& values);

  // ---- texts of the form
  static const std::vector<FontFormat>& formats();
  static std::string formatLabel(FontFormat format);
  std::optional<std::string> formatHelp() const;
  static std::vector<LineHeightRow> lineHeightRows(std::int64_t h);
  // The line-height picker came into view: 0 becomes h, a chosen value stays.
  void adoptDefaultLineHeight();
  std::string weightLabel() const;
  std::optional<std::string> weightNote() const;
  bool showsItalicToggle() const { return hasItalic_; }
  std::string optionsFooter() const;

  // The characters line of a finding: 24 characters, then " +" and the rest's count.
  static std::string characterLine(const std::vector<std::string>& characters);
  // The pixel-exact note's title and text; none when the grid has no whole-pixel height.
  // The pixel-exact sizes, for an export whose weight keeps every cell edge on a whole pixel.
  std::optional<std::string> pixelExactTitle() const;
  std::optional<std::string> pixelExactText() const;
  bool showsColorNote() const { return colored_; }
  std::string colorFallbackText() const;
  // The BDF note, only with BDF chosen and something lost.
  bool showsBitmapNote() const;
  static std::string bitmapCharacterList(const std::vector<std::string>& characters, std::size_t limit = 12);
  std::optional<std::string> bitmapPathsLine() const;
  std::optional<std::string> bitmapShapesLine() const;
  std::optional<std::string> bitmapCutsLine() const;

  // The preview strip's sample: the font's drawable form of "Hamburg 123".
  std::string previewText() const { return font_.drawableText("Hamburg 123"); }

  // ---- testing with the system
  bool isTestActivated() const;
  void setTestActivated();
  bool showsSavedWhileRegisteredNote() const { return savedWhileRegistered_ && isTestActivated(); }
  void unregisterAfterSave();
  // The footer's lines: the registered status, the install hint, the unregistered text.
  std::optional<std::string> registeredText() const;
  std::optional<std::string> installHint() const;
  std::optional<std::string> unregisteredText() const;
  std::optional<std::string> activationError() const;

  // ---- the export
  void startExport();
  // The build of the captured values; throws the builder's error.
  static Built buildPayload(const Captured& values);

 private:
  bool showsPixelExactSizes() const;
  void buildFinished(const Captured& values, BackgroundResult<Built> built);
  void presentSaveDialog(const Captured& values);
  void exportFinished(const ExportSaveDialog::Answer& answer);
  void writeFinished(const std::filesystem::path& path, std::optional<std::string> error);
  void changed();
  // Stores a new value of a state field and reports the change; the same value changes nothing.
  template <class T>
  void assign(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    changed();
  }
  // An option the outlines follow: whether they draw whole pixels is read again only when it
  // changes (the controls set their options once more as they are made).
  template <class T>
  void assignShaping(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    readWholePixels();
    changed();
  }
  Captured capture() const;
  // Reads what the screen derives from font_.
  void readFont();
  void readIssues();
  // Asks again whether the export draws whole pixels: a small font when it is asked, a large
  // one in the background (the shown answer stays until the new one comes).
  void readWholePixels();
  ExportBuild::Options shapingOptions() const;
  void takeIssues(std::vector<FontIssue> issues, std::uint64_t reading);
  void readBitmapLossesInBackground();
  bool readsOnTheSpot() const { return font_.glyphs.size() <= readOnTheSpotUpTo; }

  PixelFontDocument font_;
  Scheduler& scheduler_;
  ExportSaveDialog& dialog_;
  QPointer<FontActivation> activation_;
  std::function<void()> onChange_;
  // Results of builds and dialogs look here before touching the model; gone with it.
  LifetimeToken<ExportSheetModel> lifetime_{*this};

  std::vector<FontIssue> issues_;
  std::uint64_t issuesRevision_ = 0;
  // Counts the findings asked for, and names the last whose answer is in (0: none yet); a late
  // answer to an older font is dropped.
  std::uint64_t issuesReading_ = 0;
  std::uint64_t issuesChecked_ = 0;
  // What BDF loses (no text), and the glyphs it was read from; none while it is not read.
  BDFWriter::Output bdf_;
  std::optional<TextKeyedMap<PixelGrid>> bdfGlyphs_;
  std::uint64_t bdfReading_ = 0;  // counts the fonts handed in, so a late read finds itself out of date
  std::uint64_t bdfStarted_ = 0;  // the font whose losses are being read in the background (0: none)
  std::int64_t h_ = 0;
  // Whether the export as now chosen draws on whole pixels at h; read when first asked, or for a
  // large font in the background.
  mutable std::optional<bool> pixelExact_;
  // Counts the fonts and outline options handed in; a late answer for an older one is dropped.
  std::uint64_t wholePixelsReading_ = 0;
  bool colored_ = false;
  bool hasItalic_ = false;

  FontFormat format_ = FontFormat::ttf;
  bool variable_ = false;
  bool connected_ = true;
  bool exportItalic_ = false;
  std::optional<std::string> errorMessage_;
  std::optional<std::string> toast_;
  std::optional<ExportedPayload> document_;
  std::int64_t atlasSize_ = 0;
  ColorFallback colorFallback_ = ColorFallback::allInk;
  double exportWeight_ = 400;
  bool building_ = false;
  bool writing_ = false;  // the chosen file is being written in the background
  bool savedWhileRegistered_ = false;
  std::string familyName_;
  ActivationOptions lastActivationOptions_;
};

}  // namespace kadrill
