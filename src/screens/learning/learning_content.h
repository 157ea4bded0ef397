#pragma once
// The built-in learning content: guides of numbered steps (some steps carry a live figure) and
// quick tips. Written into the program, never stored or loaded. Each table is
// built once per run on first use (safe under concurrent first use); every id is drawn at random
// then, so the same guide compares equal all run long and other code refers to a guide only by
// its key. Also the small rules of the learning screens that need no window.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_font_document.h"
#include "platform/uuid.h"
#include "render/display_list.h"

namespace kadrill {

enum class LearnFigure { advanceInGrid, spacingGaps, weightAxis };

// The figure whose raw value (its case name) is exactly the text; nothing for any other text.
std::optional<LearnFigure> learnFigureFromRaw(std::string_view raw);
std::string_view learnFigureRaw(LearnFigure figure);

struct TutorialStep {
  Uuid id = Uuid::random();
  std::string text;
  std::optional<LearnFigure> figure;

  TutorialStep(const char* text) : text(text) {}  // NOLINT: a bare text is a step without a figure
  TutorialStep(std::string text, std::optional<LearnFigure> figure) : text(std::move(text)), figure(figure) {}
  friend bool operator==(const TutorialStep&, const TutorialStep&) = default;
};

struct Tutorial {
  Uuid id = Uuid::random();
  std::string key;
  std::string title;
  std::string summary;
  std::string symbol;
  std::string goal;
  std::vector<TutorialStep> steps;
  friend bool operator==(const Tutorial&, const Tutorial&) = default;

  // The starter group ("first", "grid", "spacing") and the deep-dive group.
  static const std::vector<Tutorial>& starterGuides();
  static const std::vector<Tutorial>& deepDiveGuides();
  // The first guide of the starter group, then the deep-dive group, whose key equals `key`
  // exactly.
  static const Tutorial* byKey(std::string_view key);
  static std::size_t guideCount();
};

struct QuickTip {
  Uuid id = Uuid::random();
  std::string title;
  std::string text;
  std::string symbol;

  static const std::vector<QuickTip>& all();
};

namespace Learning {

// The one-line description of an example font by its exact family name; "Example" otherwise.
std::string exampleSubtitle(std::string_view familyName);
// The field guide's count line.
std::string countLine(std::size_t guides, std::size_t examples);
// A step's label: its 1-based number with at least two digits.
std::string stepLabel(std::size_t index);
// The process header's count: "6 STEPS".
std::string stepCountText(std::size_t count);
// Whether a divider follows the step at `index` of `count`.
bool dividerAfter(std::size_t index, std::size_t count);
// The empty library's main button: 300 wide, narrower when the area less its two 24-point insets
// leaves less.
int primaryButtonWidth(int areaWidth);

// The figure font shared by the figures: 8 × 11 with 2 descender rows, the starter alphabet
// centred, coverage from 0.3 to 1.25. Built once per run.
const PixelFontDocument& figureFont();
// The figure accent colour.
RenderColor figureAccent();
// The two canvases of the figures, drawn into a list for a canvas of width w and height h.
void drawAdvanceInGrid(DisplayList& list, double w, double h);
void drawSpacingGaps(DisplayList& list, double w, double h);
// The weights of the weight figure's rows, top to bottom.
inline constexpr double figureWeights[] = {200, 400, 800};

}  // namespace Learning
}  // namespace kadrill
