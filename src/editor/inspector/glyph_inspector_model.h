#pragma once
// What the inspector beside the canvas shows, as a plain value: the editor's figures and flags
// read at one moment, with the rules that decide which rows show, which controls are enabled
// and what they read. The panel rebuilds itself only when a new value differs from the last.
//
// The spacing and monospace writes live here too: each takes the document, changes it and
// returns it, and the panel writes the result through the font binding.

#include <QLocale>
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "editor/editor_commands.h"
#include "editor/editor_tool.h"
#include "editor/glyph_inspector_action.h"
#include "editor/inspector/glyph_grid_summary.h"
#include "model/cell_rect.h"
#include "model/glyph_action.h"
#include "model/pixel_font_document.h"
#include "model/pixel_style.h"

namespace kadrill {

class EditorClipboards;
class FontStore;
class GlyphEditorSession;
class GlyphSelection;

struct GlyphInspectorModel {
  // Compared in this order; the document includes every glyph and modifiedAt.
  PixelFontDocument font{"", 8, 10, 2};
  std::string character;
  EditorTool tool = EditorTool::toggle;
  std::optional<PixelStyle> toolStyle;
  GlyphGridSummary summary;
  // The ink width of the working grid as the font file measures it (tilt and path strokes
  // included); 0 when the summary finds no ink.
  std::int64_t readoutInkUnits = 0;
  std::optional<std::string> selectionSummary;
  bool hasArea = false;
  bool hasAreaClipboard = false;
  std::optional<std::string> underlayCharacter;
  bool underlayHidden = false;
  bool canUnderlay = false;
  std::int64_t pathDraftCount = 0;
  bool hasClipboard = false;
  std::string previewSample;
  bool hasReferenceImage = false;
  bool editingItalic = false;
  bool adjustingReference = false;
  double referenceOpacity = 0.35;
  double referenceScale = 1.0;
  bool showReferenceImporter = false;

  friend bool operator==(const GlyphInspectorModel&, const GlyphInspectorModel&) = default;

  // The editor's state now, with the editor's clipboards.
  static GlyphInspectorModel of(const GlyphEditorSession& session);
  // Whether "Paste" has something to paste: a glyph, or with the Select tool an area.
  static bool pasteAvailable(const EditorClipboards& clipboards, EditorTool tool);

  // ---- what the editor works out for the panel
  // An area counts when its cells, copied out of the grid, hold a path or ink inside the width.
  static bool areaHoldsDrawing(const PixelGrid& grid, const std::optional<CellRect>& area);
  // "3×2 area", "One cell", "2×3 cells", "Path · 4 points", or none.
  static std::optional<std::string> selectionSummaryText(const PixelGrid& grid, const std::optional<CellRect>& area,
                                                         const std::optional<GlyphSelection>& selection);

  // ---- the active tool
  static std::string_view toolHelpText(EditorTool tool);
  // Every column and row weight is 1 (empty lists count as such); gaps and shifts are not looked at.
  static bool gridWeightsEven(const PixelFontDocument& font);
  bool showsSlopeSwitch() const { return tool == EditorTool::line; }
  bool showsWeightReset() const { return tool == EditorTool::raster; }
  bool showsAreaTools() const { return tool == EditorTool::select && (hasArea || hasAreaClipboard); }
  bool showsPickedUp() const { return tool == EditorTool::select && selectionSummary.has_value(); }

  // ---- in context
  bool showsItalicCut() const { return font.slantMaxDegrees > 0; }
  bool canvasViewEnabled() const { return font.silhouetteRadius > 0; }

  // ---- paths and cuts
  bool showsCuts() const { return summary.cutCount > 0; }
  bool showsPathFillSwitch() const { return tool == EditorTool::stroke; }
  bool showsPathDraft() const { return tool == EditorTool::stroke && pathDraftCount > 0; }
  bool closePathEnabled() const { return pathDraftCount >= 3; }
  bool finishPathEnabled() const { return pathDraftCount >= 2; }
  QString pathDraftText() const { return QString::number(pathDraftCount) + QStringLiteral(" point(s)"); }
  bool showsPaths() const { return summary.pathCount > 0; }
  // Two fraction digits in the user's locale: "0.25", or "0,25" with a decimal comma.
  static QString strokeWidthText(double width, const QLocale& locale);

  // ---- spacing
  bool showsSpacing() const { return !font.monospaced; }
  bool showsMonospace() const { return font.monospaced; }
  std::int64_t leftBearing() const;
  std::int64_t rightBearing() const;
  std::int64_t nudge() const;
  bool backToZeroEnabled() const { return leftBearing() != 0 || rightBearing() != 0; }
  bool backToCentreEnabled() const { return font.monospaced && nudge() != 0; }
  QString nudgeText() const { return nudgeText(nudge()); }
  static QString nudgeText(std::int64_t nudge);
  static QString bearingText(std::int64_t quarters);

  // The advance in hundredths of a cell with what the bar draws.
  struct AdvanceReadout {
    std::int64_t left = 0;
    std::int64_t ink = 0;
    std::int64_t right = 0;
    std::int64_t advance = 0;
    std::int64_t barTotal = 0;
    // Points of the bar kept for the red marks of negative bearings: 0, 3 or 6.
    int reserve = 0;
    QString caption;
    friend bool operator==(const AdvanceReadout&, const AdvanceReadout&) = default;
  };
  static AdvanceReadout advanceReadout(std::int64_t inkUnits, std::int64_t leftQuarters, std::int64_t rightQuarters,
                                       std::int64_t trackingQuarters);
  // The glyph's read-out, from readoutInkUnits.
  AdvanceReadout advanceReadout() const { return advanceReadout(readoutInkUnits, leftBearing(), rightBearing(), font.trackingQuarters); }
  static std::int64_t measuredInkUnits(const PixelGrid& grid, const PixelFontDocument& font);
  // Hundredths as cells with at most two fraction digits, always with a point: 625 → "6.25".
  static QString advanceCellsText(std::int64_t advance);

  // ---- action tiles
  // What a tile runs: a command of the editor's table, named by its operation or by the transform
  // it applies, or an inspector action where no command exists. A command's tile takes its
  // enabled rule, and the title and keys its tooltip shows, from the command, whose keys are bound
  // where the command table says.
  using TileRoute = std::variant<EditorOperation, GlyphAction, GlyphInspectorAction>;
  struct Tile {
    std::string_view symbol;
    QString title;
    TileRoute route;
    QString help;            // an inspector action's tooltip; a command's is its title and keys
    QString accessibleName;  // empty: the tooltip
    bool destructive = false;

    Tile(std::string_view symbol, QString title, TileRoute route, QString help = {}, QString accessibleName = {}, bool destructive = false)
        : symbol(symbol),
          title(std::move(title)),
          route(route),
          help(std::move(help)),
          accessibleName(std::move(accessibleName)),
          destructive(destructive) {}
  };
  std::vector<Tile> glyphTiles() const;
  std::vector<Tile> areaTiles() const;
  static constexpr std::array<std::optional<GlyphAction>, 15> transformLayout = {GlyphAction::shiftLeft,      GlyphAction::shiftUp,
                                                                                 GlyphAction::shiftRight,  //
                                                                                 GlyphAction::flipHorizontal, GlyphAction::shiftDown,
                                                                                 GlyphAction::flipVertical,  //
                                                                                 GlyphAction::slantLeft,      GlyphAction::centerHorizontal,
                                                                                 GlyphAction::slantRight,     GlyphAction::erode,
                                                                                 GlyphAction::invert,         GlyphAction::dilate,  //
                                                                                 GlyphAction::thin,           std::nullopt,
                                                                                 GlyphAction::embolden};
  static Tile transformTile(GlyphAction action);

  // ---- reference
  QString underlayButtonTitle() const;
  // The eye shows the underlay's state; its tooltip is the command it runs.
  std::string_view underlayEyeSymbol() const { return underlayHidden ? "eye.slash" : "eye"; }
};

// The inspector's writes of the document, each returning the changed copy stamped with now.
namespace InspectorWrites {
// 0 removes the entry, anything else is clamped to −32…32; the whole-cell map follows.
PixelFontDocument setLeftBearing(PixelFontDocument font, const std::string& character, std::int64_t quarters);
PixelFontDocument setRightBearing(PixelFontDocument font, const std::string& character, std::int64_t quarters);
// 0 removes the entry, anything else is clamped to −8…8.
PixelFontDocument setNudge(PixelFontDocument font, const std::string& character, std::int64_t cells);
// Clamped to 0.05…1; modifiedAt is left to the store.
PixelFontDocument setStrokeWidth(PixelFontDocument font, double width);
}  // namespace InspectorWrites

}  // namespace kadrill
