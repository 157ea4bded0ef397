/*
 * Answers what each drawing tool is called, shown as and bound to from one constant table, and
 * which cell styles the shape tools can draw from small constant arrays. The selection object
 * holds the current tool and a turn count per tool; styleForTool joins the count with the tool's
 * array to give the style to draw. Picking a different tool goes through setTool, picking the
 * current one through turn, which stores its new count through setRotations. Both setters compare
 * before they store, so a signal means a real change.
 */
#include "editor/editor_tool.h"

namespace kadrill {
namespace {

struct ToolInfo {
  std::string_view name;
  std::string_view title;
  std::string_view symbol;
  char shortcut;
};

// In case order. The Square, Round and Select symbols are our own choice of system names.
constexpr std::array<ToolInfo, 13> toolTable = {{
    {"toggle", "Square", "square.fill", '1'},
    {"round", "Round", "circle.fill", '2'},
    {"chamfer", "Chamfer", "octagon", '3'},
    {"quarter", "Quarter", "circle.bottomhalf.filled", '4'},
    {"triangle", "Triangle", "triangle", '5'},
    {"half", "Half circle", "capsule", '6'},
    {"inverted", "Concave", "moon", '7'},
    {"erase", "Erase", "eraser", '8'},
    {"line", "Line", "line.diagonal", 'l'},
    {"stroke", "Path", "pencil.line", 'd'},
    {"cut", "Cut", "scissors", 's'},
    {"select", "Select", "cursorarrow", 'v'},
    {"raster", "Stretch grid", "rectangle.split.3x3", 'r'},
}};

// Quarter circles, triangles and concave shapes are listed by their corners NE, SE, SW, NW; half
// circles by the side they bulge to, N, E, S, W.
template <typename Orientation>
constexpr std::array<std::uint8_t, 4> byOrientation(PixelStyle (*shape)(Orientation)) {
  // The loop index is cast to the orientation's enum value, so the array follows the enumerators'
  // order and a turn count can index it directly.
  std::array<std::uint8_t, 4> codes{};
  for (int turn = 0; turn < 4; ++turn) codes[static_cast<std::size_t>(turn)] = shape(static_cast<Orientation>(turn)).rawValue;
  return codes;
}
// A single style is too few for turn() to act on, yet styleForTool still finds it at index 0
// whatever the count.
constexpr std::array<std::uint8_t, 1> roundStyles = {PixelStyle::round().rawValue};
constexpr std::array<std::uint8_t, 1> chamferStyles = {PixelStyle::chamfered().rawValue};
constexpr std::array<std::uint8_t, 4> quarterStyles = byOrientation(PixelStyle::quarterCircle);
constexpr std::array<std::uint8_t, 4> triangleStyles = byOrientation(PixelStyle::triangle);
constexpr std::array<std::uint8_t, 4> halfStyles = byOrientation(PixelStyle::halfCircle);
constexpr std::array<std::uint8_t, 4> concaveStyles = byOrientation(PixelStyle::concave);

// Indexes by the enum value without a bounds check, so the table's rows must stay in enum order:
// line has value 8 and reads the ninth row.
const ToolInfo& info(EditorTool tool) { return toolTable[static_cast<std::size_t>(tool)]; }

}  // namespace

std::string_view editorToolName(EditorTool tool) { return info(tool).name; }

std::optional<EditorTool> editorToolNamed(std::string_view name) {
  for (EditorTool tool : allEditorTools)
    if (info(tool).name == name) return tool;
  return std::nullopt;
}

std::string_view editorToolTitle(EditorTool tool) { return info(tool).title; }
std::string_view editorToolSymbol(EditorTool tool) { return info(tool).symbol; }
char editorToolShortcut(EditorTool tool) { return info(tool).shortcut; }

// The spans view constants of static storage and stay valid for the whole run. An empty span is
// how callers recognise a tool without styles.
std::span<const std::uint8_t> editorToolOrientations(EditorTool tool) {
  switch (tool) {
    case EditorTool::round:
      return roundStyles;
    case EditorTool::chamfer:
      return chamferStyles;
    case EditorTool::quarter:
      return quarterStyles;
    case EditorTool::triangle:
      return triangleStyles;
    case EditorTool::half:
      return halfStyles;
    case EditorTool::inverted:
      return concaveStyles;
    default:
      return {};
  }
}

const std::array<std::span<const EditorTool>, 3>& editorToolGroups() {
  // Cut by position in allEditorTools: 0 to 6, 7 to 11, and 12. Adding or moving a tool there
  // means adjusting these offsets too.
  static const std::array<std::span<const EditorTool>, 3> groups = {
      std::span<const EditorTool>(allEditorTools).subspan(0, 7),
      std::span<const EditorTool>(allEditorTools).subspan(7, 5),
      std::span<const EditorTool>(allEditorTools).subspan(12, 1),
  };
  return groups;
}

void EditorToolSelection::setTool(EditorTool tool) {
  if (tool == tool_) return;
  tool_ = tool;
  emit toolChanged();
}

void EditorToolSelection::setRotations(std::map<EditorTool, std::int64_t> rotations) {
  // Compares whole maps, so an explicit 0 in place of a missing entry counts as a change although
  // both mean no turn.
  if (rotations == rotations_) return;
  rotations_ = std::move(rotations);
  emit rotationsChanged();
}

void EditorToolSelection::turn(EditorTool tool) {
  const auto styles = editorToolOrientations(tool);
  if (styles.size() < 2) return;
  const auto count = static_cast<std::int64_t>(styles.size());
  // Works on a copy, because setRotations must still see the old map to notice the difference and
  // emit.
  auto next = rotations_;
  const auto found = next.find(tool);
  const std::int64_t current = found == next.end() ? 0 : found->second;
  // The remainder keeps the sign of its left side, hence the added count: 3 of 4 goes to 0, and a
  // stored -2 goes to 3.
  next[tool] = ((current + 1) % count + count) % count;
  setRotations(std::move(next));
}

std::optional<PixelStyle> EditorToolSelection::styleForTool(EditorTool tool) const {
  const auto styles = editorToolOrientations(tool);
  if (styles.empty()) return std::nullopt;
  const auto count = static_cast<std::int64_t>(styles.size());
  const auto found = rotations_.find(tool);
  const std::int64_t turns = found == rotations_.end() ? 0 : found->second;
  // setRotations accepts counts of any size, so they are reduced again here: with four styles, 5
  // reads index 1 and -1 reads index 3.
  return PixelStyle(styles[static_cast<std::size_t>((turns % count + count) % count)]);
}

void EditorToolSelection::pick(EditorTool tool) {
  if (tool != tool_) {
    setTool(tool);
  } else {
    turn(tool);
  }
}

}  // namespace kadrill

#include "moc_editor_tool.cpp"
