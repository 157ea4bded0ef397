/*
 * Holds the wording of the guides, tips and example subtitles, and draws the two figures that
 * explain advance and spacing. Guides and tips are built on first request and then kept, so
 * references and pointers handed out stay valid and their random ids stay the same while the
 * program runs. A guide step can carry a figure value, which the name table turns into text and
 * back. Both drawing functions read one shared sample font, work out positions in font units with
 * 100 to a cell, then scale and centre the result in the given area before adding it to the
 * display list.
 */
#include "screens/learning/learning_content.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <utility>

#include "geometry/document_path_extent.h"
#include "model/font_automation.h"
#include "model/glyph_action.h"
#include "model/grid_metrics.h"
#include "model/starter_alphabet.h"
#include "render/pixel_text_renderer.h"

namespace kadrill {
namespace {

// One table serves both directions, so a new figure needs one entry here and the array size raised
// with it. A size larger than the number of entries would still compile and leave an entry with an
// empty name, which an empty input would then match.
constexpr std::array<std::pair<std::string_view, LearnFigure>, 3> figureNames = {{
    {"advanceInGrid", LearnFigure::advanceInGrid},
    {"spacingGaps", LearnFigure::spacingGaps},
    {"weightAxis", LearnFigure::weightAxis},
}};

// Each call draws new ids, so callers go through Tutorial::starterGuides(), which keeps one
// result. Keys must differ across this list and the deep-dive list, since byKey() stops at the
// first match. A plain string becomes a step without a figure; a step with one spells out
// TutorialStep.
std::vector<Tutorial> makeStarterGuides() {
  return {
      Tutorial{
          .id = Uuid::random(),
          .key = "first",
          .title = "Your first typeface",
          .summary = "From an empty grid to a working font file",
          .symbol = "sparkles",
          .goal = "In about ten minutes you will have a real font file you can use on this computer or in Figma.",
          .steps =
              {
                  "Click the plus button, give the font a name and accept the proposed grid. You can change it later; the new "
                  "font starts without any glyphs.",
                  "Open the capital A. A click switches one pixel on or off; click and drag to paint a trail of pixels. Ctrl+Z "
                  "takes a stroke back.",
                  "Draw just two or three letters, then export. Seeing them in real text early teaches more than finishing the "
                  "whole alphabet first.",
                  "Choose Export at the top, pick TTF and save the file.",
                  "Install the file on this computer: open it with the font manager of your desktop and choose Install, or copy "
                  "it into ~/.local/share/fonts. Every program then offers it. To show it on other devices, use the web preview.",
                  "Carry on letter by letter: the arrow at the top right moves through the alphabet without leaving the editor.",
              },
      },
      Tutorial{
          .id = Uuid::random(),
          .key = "grid",
          .title = "What the grid is — and is not",
          .summary = "Drawing area, advance and why they are not the same",
          .symbol = "square.grid.3x3",
          .goal = "The grid decides how much room you have to draw in. It does not decide how wide a letter is in text — that "
                  "catches most people out once.",
          .steps =
              {
                  "Grid width and height, in cells, are shared by every glyph. The widest letter — say an M eleven columns wide "
                  "— sets them, and narrow letters simply leave columns empty.",
                  TutorialStep("Empty columns cost nothing. In a proportional font a letter is as wide as its ink plus both "
                               "margins plus the spacing of the whole font, whatever the grid. So size the grid for the widest "
                               "letter.",
                               LearnFigure::advanceInGrid),
                  "The two upright lines in the editor show where the letter begins and ends in text. They stay put when the "
                  "grid grows wider.",
                  "In a monospaced font (a font setting) every glyph takes the full grid width, so a wider grid widens the "
                  "whole typeface.",
                  "Descender rows lie below the baseline, the red line in the editor: a darker band kept for g, j, p and q.",
                  "The resolution is a matter of style, not of quality: 5×7 gives the quick classic terminal look, around "
                  "11×15 allows finer curves at the cost of many more cells.",
                  "Resizing the grid later keeps drawings on the baseline but drops cells that fall outside. Enlarge freely, "
                  "shrink with care.",
              },
      },
      Tutorial{
          .id = Uuid::random(),
          .key = "spacing",
          .title = "Setting the spacing",
          .summary = "The step that separates amateur from professional",
          .symbol = "arrow.left.and.right",
          .goal = "Good letters at bad spacing make a bad typeface. Work spent here pays off more than any further correction of "
                  "shapes.",
          .steps =
              {
                  "The sidebearing controls sit in the glyph's tool panel, under a preview of the letter between H and n.",
                  TutorialStep("Compare the white areas between the letters, not their distances, and aim for gaps that look "
                               "equally large.",
                               LearnFigure::spacingGaps),
                  "Straight-sided letters such as H, I and L want more room than round ones such as O and C. In pixel type the "
                  "effect is weaker, but it is there.",
                  "Work through the frequent letters first; a setting applies wherever the character appears.",
                  "Kerning (the double-arrow symbol) comes last: it mends single tight pairs such as AV, To and LT.",
                  "Kern in quarter cells against the preview. Needing many pairs is a sign that the base spacing still needs "
                  "work.",
              },
      },
  };
}

// Follows the same rules as makeStarterGuides(): fresh ids on each call, and keys that share one
// namespace with the starter guides.
std::vector<Tutorial> makeDeepDiveGuides() {
  return {
      Tutorial{
          .id = Uuid::random(),
          .key = "shapes-from-ho",
          .title = "Letters that belong together",
          .summary = "Why you should start with H and O",
          .symbol = "square.on.square",
          .goal = "A typeface only looks settled when every letter is built from the same parts. This order takes most of the "
                  "decisions off your hands.",
          .steps =
              {
                  "Start with H: it fixes the stem thickness and the cap height of the whole typeface.",
                  "Then O: it decides how curves are treated — chamfers, quarter circles or square corners.",
                  "Then n and o: they set the x-height of the lowercase, the strongest single influence on the character of "
                  "the typeface.",
                  "Derive the rest from these: E, F, L and T reuse the parts of H; C and G are an opened O.",
                  "Copy a glyph from the glyph menu, paste it into the target letter and change only what differs.",
                  "Check now and then in the preview (the Aa symbol) that all letters carry the same weight.",
              },
      },
      Tutorial{
          .id = Uuid::random(),
          .key = "weights",
          .title = "One typeface, many weights",
          .summary = "Variable fonts with weight, width and slant",
          .symbol = "slider.horizontal.3",
          .goal = "A single drawing becomes a whole family — from hairline to black, narrow to wide, upright to slanted.",
          .steps =
              {
                  TutorialStep("Weight comes from how much of its cell each pixel fills, not from moving pixels: small dots "
                               "read light, overlapping blocks read bold.",
                               LearnFigure::weightAxis),
                  "The coverage section of the font settings (the slider symbol) sets the lightest and the boldest extreme.",
                  "Too much coverage at the heavy end merges neighbouring pixels and fills the counters of a, e and o.",
                  "Width and slant have ranges of their own; a narrow variant often needs only 85 % rather than the preset 75 %.",
                  "Try the axes with the preview's sliders, then switch on the variable font option when you export.",
                  "The HTML web preview is a good way to show the work: one file with sliders that opens in any browser.",
              },
      },
      Tutorial{
          .id = Uuid::random(),
          .key = "shape-tools",
          .title = "Round and diagonal shapes",
          .summary = "When the grid gets too coarse",
          .symbol = "circle.bottomhalf.filled",
          .goal = "On small grids, diagonals and curves quickly look stepped. The shape tools smooth them without leaving the "
                  "grid.",
          .steps =
              {
                  "Choose a shape such as the quarter circle among the shapes of the tool panel and click a cell to give it "
                  "that shape.",
                  "Clicking the cell again turns the shape through its orientations, so one tool serves all four corners.",
                  "Chamfer gives straight-cut, more technical corners than round; triangles suit the diagonals of K, V and W.",
                  "Use the inward-curving concave shape sparingly, at inner corners such as in B or R, to keep the typeface "
                  "calm.",
                  "Treat like cases alike: chamfered corners on O mean chamfered corners on C, G and Q.",
                  "The export option for connected paths joins neighbouring pixels into one outline instead of separate "
                  "squares.",
              },
      },
      Tutorial{
          .id = Uuid::random(),
          .key = "reference",
          .title = "Drawing from a reference",
          .summary = "Bringing a photo or logo into the grid",
          .symbol = "photo",
          .goal = "Trace existing lettering — a logo, a sketch, a photo — as a faint layer behind the grid.",
          .steps =
              {
                  "Load a reference image from a file with the control at the bottom of the tool panel.",
                  "The image shows faintly behind the grid; a slider sets how strongly.",
                  "The adjust mode moves and scales the image (drag it, or use the slider) and pauses drawing meanwhile.",
                  "Line up the baseline and the height before drawing the first pixel.",
                  "Trace what you see, and take the simpler shape where a curve does not carry over to the grid.",
                  "The reference is a temporary aid: it is not saved with the font.",
              },
      },
  };
}

// The ids are new on each call here too, so QuickTip::all() calls this once and keeps the list.
std::vector<QuickTip> makeTips() {
  // The arguments come as title, symbol, text, while QuickTip declares text before symbol. All
  // three are strings, so a swapped pair compiles without complaint and shows only on screen.
  auto tip = [](std::string title, std::string symbol, std::string text) {
    return QuickTip{.id = Uuid::random(), .title = std::move(title), .text = std::move(text), .symbol = std::move(symbol)};
  };
  return {
      tip("Odd stems sit more calmly", "text.aligncenter",
          "An odd stem width has a middle column and centres cleanly; an even one cannot. On narrow grids it shows in M and W."),
      tip("Stretch grid reaches everywhere", "rectangle.split.3x3",
          "Column and row sizes belong to the whole font, so changing one moves every letter: handy for a taller lowercase, "
          "risky right before an export."),
      tip("First the characters you actually need", "checklist",
          "Start with the few characters a logo or a title needs and complete the set later."),
      tip("Build similar letters in groups", "square.on.square.dashed",
          "Make b, d, p and q from one drawing by copying and mirroring; they stay identical."),
      tip("Mistakes cost nothing", "arrow.uturn.backward",
          "Ctrl+Z and Ctrl+Shift+Z, or the arrows above the canvas, reach back through every earlier edit, grid and spacing "
          "changes included."),
      tip("Italic is more than slanting", "italic", "A slanted copy becomes a true italic only once letters such as a and e are redrawn."),
      tip("Which format for what", "square.and.arrow.up",
          "TTF for desktop use, WOFF (much smaller) for the web, OTF only when a program asks for it. The web preview is for "
          "showing, not installing."),
      tip("Check in real text, not on the grid", "textformat.size",
          "Judge spacing and weight in the preview or the preview text: the grid hides such problems."),
      tip("Your own pixel shape as a signature", "square.grid.2x2",
          "A custom block drawn in the font settings replaces the square or the circle as the shape of every pixel."),
      tip("Look at everything once before exporting", "eye", "The preview at several sizes shows undrawn characters as gaps."),
  };
}

// Channels run from 0 to 1; without an argument the colour is opaque.
RenderColor white(double alpha = 1) { return RenderColor{.red = 1, .green = 1, .blue = 1, .alpha = alpha}; }

// Takes the path by value so that callers can move a finished path in without copying its points.
// Stroke fields not set here keep their defaults.
DisplayList::Stroke line(RenderPath path, RenderColor color, double width) {
  DisplayList::Stroke stroke;
  stroke.path = std::move(path);
  stroke.color = color;
  stroke.width = width;
  return stroke;
}

}  // namespace

// The match is exact and case-sensitive: "spacingGaps" gives its figure, while "SpacingGaps" or an
// empty text gives nullopt.
std::optional<LearnFigure> learnFigureFromRaw(std::string_view raw) {
  for (const auto& [name, figure] : figureNames) {
    if (name == raw) return figure;
  }
  return std::nullopt;
}

// The view points at a string literal, so it may be kept for as long as the program runs. A value
// without a table entry gives an empty view.
std::string_view learnFigureRaw(LearnFigure figure) {
  for (const auto& [name, value] : figureNames) {
    if (value == figure) return name;
  }
  return {};
}

const std::vector<Tutorial>& Tutorial::starterGuides() {
  static const std::vector<Tutorial> guides = makeStarterGuides();  // a guarded once-only initialiser
  return guides;
}

// Built on the first call, independently of the starter guides, and not changed afterwards.
const std::vector<Tutorial>& Tutorial::deepDiveGuides() {
  static const std::vector<Tutorial> guides = makeDeepDiveGuides();
  return guides;
}

// The result points into the lists kept above: it is not to be deleted, and it stays valid because
// those vectors are const. Starter guides are searched first; an unknown key gives null.
const Tutorial* Tutorial::byKey(std::string_view key) {
  // Looping over the addresses keeps the vectors from being copied, which would leave the returned
  // pointer dangling.
  for (const auto* group : {&starterGuides(), &deepDiveGuides()}) {
    for (const Tutorial& guide : *group) {
      if (guide.key == key) return &guide;
    }
  }
  return nullptr;
}

// Counts the lists themselves, so a new guide is included without further change: 3 starter and 4
// deep-dive guides give 7. The first call builds both lists.
std::size_t Tutorial::guideCount() { return starterGuides().size() + deepDiveGuides().size(); }

// As with the guides, one list is made on first use, so a tip keeps its id between calls.
const std::vector<QuickTip>& QuickTip::all() {
  static const std::vector<QuickTip> tips = makeTips();
  return tips;
}

namespace Learning {

// Looks up the full family name exactly, so a renamed font, or one that is not in the table, gets
// the general word "Example" rather than an empty line.
std::string exampleSubtitle(std::string_view familyName) {
  // The size must equal the number of rows: unused rows would hold empty names, and an empty
  // family name would then get an empty subtitle instead of the fallback.
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> table = {{
      {"Kadrill Classic", "Square pixels, the plain grid"},
      {"Kadrill Round", "Rounded pixels, a softer stroke"},
      {"Kadrill Dots", "Round dots, set apart"},
      {"Kadrill Display", "Ticker type: joined across, separated down"},
      {"Kadrill Chamfer", "Broken outer corners, sharp inner ones"},
      {"Kadrill Block", "Block type: fattened down to slits, soft block corners"},
      {"Kadrill Grotesk", "A plain sans with every outer corner cut"},
      {"Kadrill Fraktur", "Blackletter as cross-stitch, dots that join up and down"},
      {"Kadrill Slant", "Leaning without a staircase — the rows shift, not the pixels"},
      {"Kadrill Stencil", "Every upright stroke cut once, like a stencil"},
      {"Kadrill Shadow", "Two colours: the letter and an offset shadow"},
      {"Kadrill Diagonal", "Curves and diagonals beyond the square cell"},
  }};
  for (const auto& [name, subtitle] : table) {
    if (name == familyName) return std::string(subtitle);
  }
  return "Example";
}

// The caller supplies both numbers; 7 and 12 give "7 GUIDES   /   12 EXAMPLE FONTS".
std::string countLine(std::size_t guides, std::size_t examples) {
  return std::to_string(guides) + " GUIDES   /   " + std::to_string(examples) + " EXAMPLE FONTS";
}

// Turns a zero-based index into a one-based label of at least two digits: 0 gives "01", 9 gives
// "10" and 99 gives "100".
std::string stepLabel(std::size_t index) {
  // Room to spare: the largest 64-bit number has 20 digits, plus the closing zero.
  char text[32];
  std::snprintf(text, sizeof text, "%02zu", index + 1);
  return text;
}

std::string stepCountText(std::size_t count) { return std::to_string(count) + " STEPS"; }

// True for each item but the last: of 3 items, 0 and 1 have a divider and 2 has none. Adding to
// the index, rather than subtracting from the count, keeps a count of 0 from wrapping round to a
// huge number.
bool dividerAfter(std::size_t index, std::size_t count) { return index + 1 < count; }

// The button takes the area less 48, up to 300, and does not go below 0: an area of 400 gives 300,
// 320 gives 272 and 40 gives 0.
int primaryButtonWidth(int areaWidth) { return std::max(0, std::min(300, areaWidth - 48)); }

// The font is assembled inside the initialiser, so callers see only the finished, read-only
// document. The first call bears the cost of making all the glyphs.
const PixelFontDocument& figureFont() {
  static const PixelFontDocument font = [] {
    PixelFontDocument document("Figure", 8, 11, 2);
    for (const auto& [character, pattern] : StarterAlphabet::patterns()) {
      // A pattern that yields no grid for this document is left out, which is why the drawing
      // functions look up each glyph before using it.
      if (auto grid = StarterAlphabet::glyph(character, document)) document.setGlyph(*grid, character);
    }
    // Has to follow the loop, since it works on the glyphs the document holds at that moment.
    FontAutomation::applyToAllGlyphs(GlyphAction::centerHorizontal, document);
    document.coverageMin = 0.3;
    document.coverageMax = 1.25;
    return document;
  }();
  return font;
}

// The channels are 8-bit values brought to the 0 to 1 range, about 0.43 and 0.41 for red and
// green. The decimal point in 110.0 matters: 110 / 255 in integers is 0.
RenderColor figureAccent() { return RenderColor{.red = 110.0 / 255, .green = 104.0 / 255, .blue = 1, .alpha = 1}; }

// Shows a narrow letter inside the full grid, with two upright marks for the room it takes in
// text. Nothing is added to the list when the letter is missing, has no ink or the grid has no
// size, because all those checks come before the first stroke.
void drawAdvanceInGrid(DisplayList& list, double w, double h) {
  const PixelFontDocument font = figureFont();
  // The 100 is the size of one cell in font units; the factor 25 used for quarter cells further
  // down depends on it.
  const auto columns = GridMetrics::axisLayout(font.columnWeights, font.columnGaps, 100);
  const auto rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, 100);
  // The last offset is taken as the length of the whole axis. The check for empty comes first
  // because back() on an empty vector is undefined.
  const double totalW = columns.offsets.empty() ? 0 : static_cast<double>(columns.offsets.back());
  const double totalH = rows.offsets.empty() ? 0 : static_cast<double>(rows.offsets.back());
  const auto glyph = font.glyphs.find("I");
  // Also keeps the divisions below from dividing by zero.
  if (glyph == font.glyphs.end() || totalW <= 0 || totalH <= 0) return;
  const auto extent = horizontalInkExtent(font, glyph->second);
  if (!extent) return;
  // The smaller ratio makes the whole grid fit without distortion, and the rest is split evenly on
  // both sides. Totals of 800 by 1100 in an area of 400 by 220 give ratios 0.5 and 0.2; at 0.2 the
  // grid is 160 wide, so x0 is 120 and y0 is 0.
  const double s = std::min(w / totalW, h / totalH);
  const double x0 = (w - totalW * s) / 2;
  const double y0 = (h - totalH * s) / 2;
  const double y1 = y0 + totalH * s;

  RenderPath lines;
  // Letting i reach gridWidth allows one line more than there are columns: 8 columns have 8 left
  // edges and a closing right edge. The test on the size keeps the index within the offsets.
  for (std::size_t i = 0; i < columns.offsets.size() && static_cast<std::int64_t>(i) <= font.gridWidth; ++i) {
    const double x = x0 + static_cast<double>(columns.offsets[i]) * s;
    lines.moveTo({x, y0});
    lines.lineTo({x, y1});
  }
  list.stroke(line(std::move(lines), white(0.16), 1));

  // The pen starts at the left edge of the ink in the grid, the same x as the first mark below, so
  // that letter and mark share one origin.
  PixelTextRenderer::drawLine("I", font, list, white(), x0 + extent->minX * s, y0, s, font.pixelCoverage);

  RenderPath marks;
  // The first mark stands at the start of the ink, the second at its end plus the font's tracking,
  // which is counted in quarter cells of 25 units. Ink from 300 to 400 with a tracking of 4 puts
  // the marks at 300 and 500, before scaling.
  for (double x : {x0 + extent->minX * s, x0 + (extent->maxX + 25.0 * static_cast<double>(font.trackingQuarters)) * s}) {
    marks.moveTo({x, y0});
    marks.lineTo({x, y1});
  }
  // Stroked last, so the marks lie over both the grid lines and the letter.
  list.stroke(line(std::move(marks), figureAccent(), 1.5));
}

// Shades the white space between neighbouring letters of a short word. It walks the word once to
// find where each letter's ink lies, turns the gaps between those spans into blocks, and draws the
// word over them from the same origin.
void drawSpacingGaps(DisplayList& list, double w, double h) {
  const PixelFontDocument font = figureFont();
  const auto rows = GridMetrics::axisLayout(font.rowWeights, font.rowGaps, 100);
  const double totalH = rows.offsets.empty() ? 0 : static_cast<double>(rows.offsets.back());
  const std::string text = "HOH";
  const double width = PixelTextRenderer::lineWidth(text, font);
  // An empty or tiny line width is replaced by 1, so the scale below does not divide by zero.
  const double divisor = width > 1 ? width : 1;

  // The stretch one letter's ink covers, in unscaled font units from the start of the line.
  struct Span {
    double start;
    double end;
  };
  std::vector<Span> spans;
  double pen = 0;
  for (char c : text) {
    // Glyphs are keyed by string. Taking one char at a time works because the word is plain ASCII;
    // a character of several bytes would be split into keys that match nothing.
    const std::string character(1, c);
    const auto glyph = font.glyphs.find(character);
    // A letter without a glyph, or without ink just below, adds no span and does not move the pen,
    // so the next letter takes its place.
    if (glyph == font.glyphs.end()) continue;
    const auto extent = horizontalInkExtent(font, glyph->second);
    if (!extent) continue;
    const auto bearing = font.leftBearingQuarters.find(character);
    // The left bearing is in quarter cells, and a letter without an entry has 0. With the pen at
    // 600 and a bearing of 2, the ink starts at 650.
    const double start = pen + 25.0 * static_cast<double>(bearing == font.leftBearingQuarters.end() ? 0 : bearing->second);
    // Only the width of the ink counts, not its place in the grid: ink from 100 to 600 gives a
    // span 500 long, wherever it was drawn.
    spans.push_back({start, start + (extent->maxX - extent->minX)});
    // Takes the step from the renderer instead of working it out again, so a change to the
    // renderer's spacing rule carries over to the blocks.
    pen += PixelTextRenderer::advance(character, font);
  }

  // Without any row height the width alone sets the scale, which avoids a division by zero.
  const double s = totalH > 0 ? std::min(w / divisor, h / totalH) : w / divisor;
  const double x0 = (w - width * s) / 2;
  const double y0 = (h - totalH * s) / 2;
  RenderPath blocks;
  // Each block needs a letter on both sides, so three spans give two blocks, and one or none gives
  // no block. Writing i + 1 avoids size() - 1, which would wrap round for an empty list.
  for (std::size_t i = 0; i + 1 < spans.size(); ++i) {
    // Runs from the end of one letter's ink to the start of the next. Spans 0 to 500 and 700 to
    // 1200 at a scale of 0.1 with x0 at 20 give a block from 70 to 90, as tall as the grid.
    const double left = x0 + spans[i].end * s;
    const double right = x0 + spans[i + 1].start * s;
    blocks.moveTo({left, y0});
    blocks.lineTo({right, y0});
    blocks.lineTo({right, y0 + totalH * s});
    blocks.lineTo({left, y0 + totalH * s});
    blocks.closeSubpath();
  }
  // A local copy, so making it translucent does not affect the opaque marks of the other figure.
  RenderColor accent = figureAccent();
  accent.alpha = 0.55;
  if (!spans.empty()) list.fill(blocks, accent);
  // Drawn after the blocks so that the letters stay on top, and from x0, where the spans counted
  // their pen as 0; another starting point would shift the letters against the blocks.
  PixelTextRenderer::drawLine(text, font, list, white(), x0, y0, s, font.pixelCoverage);
}

}  // namespace Learning
}  // namespace kadrill
