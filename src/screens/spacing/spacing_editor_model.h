#pragma once
// What the spacing editor shows and does, without widgets: the current glyph and where it
// starts, the two proofs (texts, scale and origin), the glyph's advance and its bar, the
// sidebearing setters, the glyph strip's captions, the count of the glyph's kerning pairs and
// the font-wide cell spacing. Every change reads the document from the binding and writes the
// changed copy back whole.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "library/font_store_values.h"
#include "model/pixel_font_document.h"
#include "screens/font_detail/font_detail_model.h"
#include "screens/kerning/kerning_editor_model.h"
#include "screens/spacing/kerning_pair_counts.h"

namespace kadrill {

class Settings;

class SpacingEditorModel {
 public:
  static constexpr std::int64_t maxQuarters = 32;
  static constexpr double wordsMaxScale = 0.05;
  static inline const std::vector<std::string> controlChoices = {"n", "o", "H", "O"};

  // The settings (may be null) keep the control character and the test words across screens.
  SpacingEditorModel(FontBinding font, const SpacingPanelStart& start, Settings* settings = nullptr);

  PixelFontDocument document() const { return font_.get(); }

  // ---- current glyph and proofs
  const std::string& character() const { return character_; }
  void setCharacter(std::string character) { character_ = std::move(character); }
  // On showing the form: the start character when drawn, else the first drawn character when
  // the current one is not drawn.
  void selectStartGlyph();
  // The same with the drawn characters at hand; without them (nullptr) only the start character
  // is taken, and adoptDrawnCharacter takes the first drawn one later where needed.
  void selectStartGlyph(const std::vector<std::string>* drawn);
  void adoptDrawnCharacter(const std::vector<std::string>& drawn);

  const std::string& control() const { return control_; }
  const std::string& words() const { return words_; }
  void setControl(const std::string& control);
  void setWords(const std::string& words);
  // "nn·nn" for "n".
  static std::string controlTitle(const std::string& control);

  std::string controlCharacter() const;
  // c c g c c g c c.
  std::string testBetweenText() const;
  std::string previewWords() const;
  ProofPlacement testBetweenPlacement(double w, double h) const;
  ProofPlacement wordsPlacement(double w, double h) const;
  std::string wordsAccessibleLabel() const { return "Preview of \u201C" + previewWords() + "\u201D in this font"; }

  // ---- the glyph's advance (hundredths of a cell)
  std::int64_t inkWidth() const;
  std::int64_t leftBearing() const;
  std::int64_t rightBearing() const;
  std::int64_t advance() const;
  // 500 → "5", 525 → "5.25", -25 → "-0.25".
  static std::string cellsNumber(std::int64_t hundredths);
  // "Advance 4 cells", "Advance 1 cell", "No ink — no width".
  std::string advanceText() const;

  enum class BarPart { negativeMark, margin, ink };
  struct BarSegment {
    BarPart part = BarPart::ink;
    double width = 0;  // points
    friend bool operator==(const BarSegment&, const BarSegment&) = default;
  };
  static constexpr double negativeMarkWidth = 3;
  std::vector<BarSegment> advanceBar(double width) const;

  // ---- sidebearings (quarter cells)
  std::int64_t leftQuarters() const;
  std::int64_t rightQuarters() const;
  // "0 cells", "1.25 cells", "−0.75 cells".
  static std::string bearingText(std::int64_t quarters) { return PixelFontDocument::quarterCellsText(quarters); }
  void setLeftBearing(std::int64_t quarters);
  void setRightBearing(std::int64_t quarters);
  bool canReset() const { return leftQuarters() != 0 || rightQuarters() != 0; }
  void resetBearings();
  std::string sidebearingsHeader() const;

  // ---- glyph strip
  std::vector<std::string> stripCharacters() const { return KerningEditorModel::drawnCharacters(document()); }
  // "·", or "0.5 | 0".
  static std::string bearingCaption(const PixelFontDocument& font, const std::string& character);
  static std::string bearingCaption(std::int64_t leftQuarters, std::int64_t rightQuarters);
  // "A", or "A, left 0.5 cells, right −1 cell".
  static std::string chipAccessibleLabel(const PixelFontDocument& font, const std::string& character);

  // ---- the glyph's kerning pairs
  std::int64_t glyphPairs() const;
  // The same with the counts of the document's pairs at hand.
  std::int64_t glyphPairs(const KerningPairCounts& counts) const;

  // ---- cell spacing
  std::string trackingText() const;
  bool canTighten() const { return document().trackingQuarters > -maxQuarters; }
  bool canLoosen() const { return document().trackingQuarters < maxQuarters; }
  void tighten();
  void loosen();

 private:
  void setBearing(bool rightSide, std::int64_t quarters);
  void setTracking(std::int64_t quarters);

  FontBinding font_;
  Settings* settings_ = nullptr;
  std::string character_;
  std::string control_;
  std::string words_;
  std::optional<std::string> startAt_;
};

}  // namespace kadrill
