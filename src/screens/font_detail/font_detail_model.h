#pragma once
// The font home screen without its window: what the screen shows and offers for one font (the
// open inspector tab, the sheets, the live proof's text and weight, the add-characters field),
// the header's texts, the tile grid's column count, the palette commands of the "font" scope and
// the rule that adds a character. The view lays this out and paints it; everything it decides is
// here, where tests drive it without a widget.
//
// The document is read and written only through the binding. Main thread only.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "screens/font_detail/font_inspector_tab.h"
#include "ui/palette_command.h"

namespace kadrill {

class Scheduler;
class Settings;

// How the spacing panel starts: on "n", with the control text and test words the user last
// used, and no start character.
struct SpacingPanelStart {
  static constexpr std::string_view controlKey = "spacingControl";
  static constexpr std::string_view wordsKey = "spacingWords";
  static constexpr std::string_view defaultControl = "n";
  static constexpr std::string_view defaultWords = "Hamburgefonts minimum";

  std::string character = "n";
  std::string control{defaultControl};
  std::string words{defaultWords};
  std::optional<std::string> startAt;

  static SpacingPanelStart stored(const Settings& settings);
  friend bool operator==(const SpacingPanelStart&, const SpacingPanelStart&) = default;
};

class FontDetailModel {
 public:
  static constexpr std::string_view initialPreviewText = "Hamburgefonts 123";
  static constexpr double initialPreviewWeight = 400;
  static constexpr double minimumWeight = 100;
  static constexpr double maximumWeight = 900;
  static constexpr double weightStep = 25;
  static constexpr std::string_view scopeId = "font";
  // The tile grid: columns of at least this width with this gap between them.
  static constexpr double tileMinimumWidth = 72;
  static constexpr double tileSpacing = 10;

  // What the view follows. Each is called after the state changed; any may be empty.
  struct Listeners {
    std::function<void(InspectorAnimation)> inspectorChanged;
    std::function<void()> sheetsChanged;
    // previewText or newCharacter changed from inside the model.
    std::function<void()> fieldsChanged;
  };

  // `openGlyph` pushes a glyph key onto the navigation path; `reduceMotion` is read at each
  // change of the open tab. With a scheduler the palette's glyph keys are found in the background.
  FontDetailModel(FontBinding font, std::function<void(const std::string&)> openGlyph, std::function<bool()> reduceMotion = {},
                  Scheduler* scheduler = nullptr);

  void setListeners(Listeners listeners) { listeners_ = std::move(listeners); }
  PixelFontDocument font() const { return font_.get(); }
  const FontBinding& binding() const { return font_; }

  // ---- the screen's state
  const std::string& previewText() const { return previewText_; }
  void setPreviewText(std::string text);
  double previewWeight() const { return previewWeight_; }
  // Snapped to a step of 25 between 100 and 900.
  void setPreviewWeight(double weight);
  static double snappedWeight(double weight);
  // The weight shown beside the slider: the value truncated toward zero.
  static std::string weightText(double weight);

  bool showsSpecimen() const { return showSpecimen_; }
  bool showsCharacterSets() const { return showCharacterSets_; }
  void showSpecimen();
  void showCharacterSets();
  // The sheets were closed.
  void specimenDismissed();
  void characterSetsDismissed();

  std::optional<FontInspectorTab> inspector() const { return inspector_; }
  bool isInspectorShown(FontInspectorTab tab) const { return inspector_ == tab; }
  // Opens, switches or closes the panel; returns (and reports) how the change is animated.
  InspectorAnimation selectInspector(std::optional<FontInspectorTab> tab);
  // A tab toggle was switched: on selects its tab, off closes the panel.
  void toggleInspector(FontInspectorTab tab, bool on);

  // Each time the screen is shown: the preview text keeps only what the font can draw.
  void screenShown();

  // ---- the glyph overview
  // Drawn: an upright glyph with a path or an inked cell within its width.
  static bool isDrawn(const PixelFontDocument& font, std::string_view character);
  // "3 GLYPHS  /  8×11 GRID": upright entries, grid width and height.
  static std::string countLine(const PixelFontDocument& font);
  // As many columns of at least 72 with gaps of 10 as fit the width; at least one.
  static int columnCount(double width);

  // ---- commands
  // The "font" scope: the fixed commands, then one per drawn upright glyph in section order.
  std::vector<PaletteCommand> paletteCommands();
  // The same scope as the palette holds it: the fixed commands, and the glyph commands (tens of
  // thousands on a large font) as a family whose keys are found when the palette first reads
  // them, for the font as it is now.
  PaletteCommandList paletteCommandList();
  static constexpr std::string_view glyphCommandPrefix = "font.glyph.";
  void openGlyph(const std::string& character) const;

  // ---- adding characters
  const std::string& newCharacter() const { return newCharacter_; }
  void setNewCharacter(std::string text);
  // The first grapheme of the field's text without surrounding white space.
  std::optional<std::string> characterCandidate() const;
  // A candidate that no section of the font lists yet (by canonical equivalence).
  bool canAddCharacter() const;
  // Appends the candidate's key to the custom characters and empties the field; false (nothing
  // changes) when it cannot be added.
  bool addCharacter();

 private:
  FontBinding font_;
  std::function<void(const std::string&)> openGlyph_;
  std::function<bool()> reduceMotion_;
  Scheduler* scheduler_ = nullptr;
  Listeners listeners_;
  std::string previewText_{initialPreviewText};
  double previewWeight_ = initialPreviewWeight;
  bool showSpecimen_ = false;
  bool showCharacterSets_ = false;
  std::string newCharacter_;
  std::optional<FontInspectorTab> inspector_;
};

}  // namespace kadrill
