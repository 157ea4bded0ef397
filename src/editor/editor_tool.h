#pragma once
// The drawing tools of the glyph editor, and the one shared record of which tool is
// current and how far each shape tool has been turned.

#include <QObject>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string_view>

#include "model/pixel_style.h"

namespace kadrill {

enum class EditorTool : std::uint8_t {
  toggle,
  round,
  chamfer,
  quarter,
  triangle,
  half,
  inverted,
  erase,
  line,
  stroke,
  cut,
  select,
  raster
};

inline constexpr std::array<EditorTool, 13> allEditorTools = {
    EditorTool::toggle, EditorTool::round,    EditorTool::chamfer, EditorTool::quarter, EditorTool::triangle,
    EditorTool::half,   EditorTool::inverted, EditorTool::erase,   EditorTool::line,    EditorTool::stroke,
    EditorTool::cut,    EditorTool::select,   EditorTool::raster};

// The raw value: the case name ("stroke" is the Path tool).
std::string_view editorToolName(EditorTool tool);
// The tool whose raw value is exactly the text.
std::optional<EditorTool> editorToolNamed(std::string_view name);
// "Square", "Round", … "Stretch grid".
std::string_view editorToolTitle(EditorTool tool);
// The symbol image name.
std::string_view editorToolSymbol(EditorTool tool);
// The single key that picks the tool: "1" … "8" for the tools without a letter of their own.
char editorToolShortcut(EditorTool tool);
// The cell styles a shape tool can draw, in turning order; empty for the other tools.
std::span<const std::uint8_t> editorToolOrientations(EditorTool tool);

// The three groups of the tool dock and the Tools menu: the cell shapes, the working tools and
// the stretch grid.
const std::array<std::span<const EditorTool>, 3>& editorToolGroups();

class EditorToolSelection : public QObject {
  Q_OBJECT

 public:
  explicit EditorToolSelection(QObject* parent = nullptr) : QObject(parent) {}

  EditorTool tool() const { return tool_; }
  // A different tool becomes current and is announced; the same one changes nothing.
  void setTool(EditorTool tool);
  // Turns per tool; a missing entry counts as 0.
  const std::map<EditorTool, std::int64_t>& rotations() const { return rotations_; }
  void setRotations(std::map<EditorTool, std::int64_t> rotations);

  // Advances the tool's orientation, only for a tool with two or more.
  void turn(EditorTool tool);
  // The style the tool draws now; none for the tools without orientations.
  std::optional<PixelStyle> styleForTool(EditorTool tool) const;
  // Makes the tool current; picking the current tool again turns it.
  void pick(EditorTool tool);

 signals:
  void toolChanged();
  void rotationsChanged();

 private:
  EditorTool tool_ = EditorTool::toggle;
  std::map<EditorTool, std::int64_t> rotations_;
};

}  // namespace kadrill
