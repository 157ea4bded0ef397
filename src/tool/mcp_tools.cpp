// The tools of the MCP server: name, description, input schema and handler. The texts
// are what an assistant reads to decide how to call a tool, so they explain the grid, the shape
// legend and the units. No property carries a default or a range: those live in the
// descriptions and in the handlers.

#include "model/glyph_action.h"
#include "tool/mcp_service.h"

namespace kadrill::MCPService {
namespace {

// Builds the smallest schema, a type and nothing else, for arguments whose name already tells the
// client what to send. The schemas only inform the client: callTool checks the size of the
// arguments and not their types, so each handler still has to check what it reads.
Object property(const char* type) { return Object{{"type", type}}; }

Object property(const char* type, const char* description) { return Object{{"type", type}, {"description", description}}; }

// The list limits what a client should send, but callTool does not compare the argument with it. A
// handler can therefore still receive a string outside the list.
Object enumProperty(std::vector<std::string> values) { return Object{{"type", "string"}, {"enum", std::move(values)}}; }

// Extends the schema of the overload above, so the form of an enumeration is decided in one place;
// assigning to the absent key "description" adds it to the object.
Object enumProperty(std::vector<std::string> values, const char* description) {
  Object schema = enumProperty(std::move(values));
  schema["description"] = description;
  return schema;
}

// `items` is the schema of one element, so nesting gives lists of lists. No length is stated: [1,
// 2, 3] satisfies an array of integers, while parsePoint accepts exactly two whole numbers.
Object arrayProperty(Object items, const char* description) {
  return Object{{"type", "array"}, {"items", std::move(items)}, {"description", description}};
}

// Takes the names from allGlyphActions, so an action added there appears in the schema of
// transform_glyphs without a change here, and the client sees them in that order.
std::vector<std::string> glyphActionNames() {
  std::vector<std::string> names;
  for (GlyphAction action : allGlyphActions) names.emplace_back(glyphActionName(action));
  return names;
}

// Shared by the tools that draw into one glyph. transform_glyphs words its own description,
// because leaving the character out has a meaning there.
const char* const singleCharacter = "A single character, for example \"A\"";

// An existing font is never replaced by a slip: the call that makes a new file must ask for it.
const char* const replaceDescription = "Replace a file that already exists at the target (otherwise it is left as it is)";

// Each entry fills the fields of Tool in their declared order: name, description, properties,
// required, handler. The order of the entries is the order tools/list reports. Names must be
// unique, since callTool runs the first match and a second entry of the same name would never be
// reached.
std::vector<Tool> buildTools() {
  std::vector<Tool> table;
  // One place per entry below, so the vector does not reallocate and move tools while it fills.
  // The number is only a capacity: another entry would still fit, at the cost of one reallocation.
  table.reserve(13);

  table.push_back({"new_font",
                   "Creates a new pixel font as a JSON file. With starter=true it comes with an alphabet of 5\u00D77 patterns.",
                   {{"path", property("string", "Target file, for example /tmp/font.json")},
                    {"name", property("string")},
                    {"width", property("integer", "Grid width in cells")},
                    {"height", property("integer", "Grid height in cells")},
                    {"descenders", property("integer", "Rows below the baseline")},
                    {"starter", property("boolean")},
                    {"replace", property("boolean", replaceDescription)}},
                   {"path", "name"},
                   newFont});

  // Two files are involved, so they are called `source` and `out` in place of the `path` other
  // tools use for the font. The adjacent literals join into one string, which is why each piece
  // but the last ends with a space.
  table.push_back({"convert_bdf",
                   "Reads a BDF file \u2014 the exchange format of the pixel type world \u2014 and turns it into a Kadrill Lab font. "
                   "BDF gives every glyph a box of its own; the import settles on one shared grid and reports whatever did not fit "
                   "into it.",
                   {{"source", property("string", "Path to the .bdf file")},
                    {"out", property("string", "Target file for the font")},
                    {"replace", property("boolean", replaceDescription)}},
                   {"source", "out"},
                   convertBDF});

  // A single pair in double braces still becomes an object, {"path": {"type": "string"}}, because
  // nlohmann/json reads a list of pairs that begin with strings as an object. With one pair of
  // braces fewer it would become an array.
  table.push_back(
      {"describe_font", "Name, grid, character set and metadata of a font.", {{"path", property("string")}}, {"path"}, describeFont});

  // The shape characters of the second grid are not explained here; their legend stands in the
  // description of set_glyph, the one place a client can learn them.
  table.push_back({"read_glyph",
                   "Reads a glyph as a grid. `#` is ink, row 0 at the top; shapes come as a second grid where they are set.",
                   {{"path", property("string")}, {"character", property("string")}},
                   {"path", "character"},
                   readGlyph});

  // The digits and `ijkl` follow the corner order NE, SE, SW, NW: for SW, `3` is the triangle, `7`
  // the quarter circle and `k` the concave shape. place_region refers to this legend by tool name,
  // so both texts must change together. The keys `ink` and `styles` are also matched by name in
  // oversizedArgument, which gives them their own refusal sentence.
  table.push_back({"set_glyph",
                   "Draws a glyph. `ink` is a grid of `#` (ink) and `.` (empty), row 0 at the top, at most as large as the font's "
                   "grid.\n\n"
                   "`styles` is a second grid of the same size and gives each set cell its shape:\n"
                   "`#` full, `o` round, `x` chamfered, `1234` triangle with corner NE/SE/SW/NW removed, `5678` quarter circle "
                   "likewise, `news` half circle bulging N/E/S/W, `ijkl` concave NE/SE/SW/NW.",
                   {{"path", property("string")},
                    {"character", property("string", singleCharacter)},
                    {"ink", property("string")},
                    {"styles", property("string")}},
                   {"path", "character", "ink"},
                   setGlyph});

  // The schema of one point, used as the element of `points`. `from` and `to` are each a single
  // point, so they are plain arrays of integers, one level less deep.
  Object pointSchema = Object{{"type", "array"}, {"items", property("integer")}};
  // Only path and character are required, because the rest depends on `mode`: `clear` needs no
  // points, and a segment may come as `from` and `to`. A grid 5 cells wide has x from 0 to 5, six
  // lines. The example points, closed, form a right triangle with sides 4 and 5, an area of 10
  // cells.
  table.push_back(
      {"set_path",
       "Draws a path in a glyph, or takes it away.\n\n"
       "A path runs over GRID INTERSECTIONS across the cells instead of filling them. Closed and filled it becomes an area \u2014 "
       "that is how a letter is made of straight lines, diagonal ones included, which a cell grid has no way to hold. Its "
       "coordinates therefore count lines, not cells: `x` from 0 to the grid width, `y` from 0 to the grid height, `y = 0` at "
       "the top.\n\n"
       "`points` is the sequence of points, for example `[[0,1],[4,1],[4,6]]`. For a single segment, `from` and `to` are "
       "enough. `closed` joins the last point to the first, `filled` fills the enclosed area (it only matters together with "
       "`closed`).\n\n"
       "`mode` is `add` (the default), `remove` for exactly this path, or `clear` for every path of the glyph. `width` sets the "
       "stroke width in cells \u2014 it holds for the whole font and does not affect filled areas.",
       {{"path", property("string", "File path of the font")},
        {"character", property("string", singleCharacter)},
        {"points", arrayProperty(pointSchema, "Sequence of points as [[x, y], \u2026]")},
        {"from", arrayProperty(property("integer"), "[x, y] \u2014 shorthand for a single segment")},
        {"to", arrayProperty(property("integer"), "[x, y] \u2014 shorthand for a single segment")},
        {"closed", property("boolean")},
        {"filled", property("boolean")},
        {"mode", enumProperty({"add", "remove", "clear"})},
        {"width", property("number", "Stroke width in cells (0.05\u20261), for the whole font")}},
       {"path", "character"},
       setPath});

  // Here coordinates count cells, unlike the lines of set_path: x=1, y=2, width=3, height=2 covers
  // columns 1 to 3 and rows 2 to 3. Position, extent and style are not required, since `clear`
  // uses none of them.
  table.push_back(
      {"place_region",
       "Lays ONE shape over a rectangle of cells \u2014 or takes it away.\n\n"
       "The same shapes as in `set_glyph`, only across several cells instead of one: the triangle becomes a slope that runs "
       "through, instead of a staircase of steps. That is exactly what a capital A or a W needs.\n\n"
       "`x`/`y` is the top left cell, `width`/`height` the extent in cells. `style` is a shape character from the legend of "
       "`set_glyph` (`#` full, `1`\u2026`4` triangle, `5`\u2026`8` quarter circle, `news` half circle, `ijkl` concave, `o` "
       "round, `x` chamfered).\n\n"
       "A region owns its cells: it sets them and displaces any region it overlaps. `mode` is `add` (the default), `remove` for "
       "the region at `x`/`y` along with its cells, or `clear` for every region of the glyph.",
       {{"path", property("string", "File path of the font")},
        {"character", property("string", singleCharacter)},
        {"x", property("integer", "Column of the top left cell")},
        {"y", property("integer", "Row of the top left cell")},
        {"width", property("integer", "Width in cells")},
        {"height", property("integer", "Height in cells")},
        {"style", property("string", "Shape character, for example \"1\" for triangle NE")},
        {"mode", enumProperty({"add", "remove", "clear"})}},
       {"path", "character"},
       placeRegion});

  // `character` must stay out of the required list: its absence is what selects the whole font,
  // which Operations::transformGlyphs takes as every upright glyph.
  table.push_back({"transform_glyphs",
                   "Applies a transform \u2014 to one glyph, or to all of them when `character` is omitted.",
                   {{"path", property("string")},
                    {"action", enumProperty(glyphActionNames())},
                    {"character", property("string", "A single character, for example \"A\"; leave it out to transform every glyph")}},
                   {"path", "action"},
                   transformGlyphs});

  // `cells` is a number and not an integer because kerning is stored in quarter cells: -0.5
  // becomes -2 quarters, and 0.125 rounds away from zero to 1. The limit of 8 cells either way is
  // the stored range of 32 quarters.
  table.push_back({"set_kerning",
                   "Sets the spacing of a pair in cells (negative = tighter). 0 removes the pair. One side may be a group \u2014 the "
                   "value then holds for all of its characters.",
                   {{"path", property("string")},
                    {"pair", property("string",
                                      "Two characters (\"AV\") or two tokens separated by a space (\"T @diagonal\", "
                                      "\"@round @diagonal\")")},
                    {"cells", property("number", "Spacing in cells, \u22128\u20268 (negative = tighter)")}},
                   {"path", "pair", "cells"},
                   setKerning});

  // Members and side are optional so that a call can change one and keep the other, or read the
  // group by giving neither. A name sent with its "@" also works, as groupNameOf drops one:
  // "@diagonal" and "diagonal" are the same group.
  table.push_back({"set_kerning_group",
                   "Creates or changes a kerning group. Characters in a group are kerned together; a pair set on its own beats the "
                   "group. A character is in one group per side: members given here leave the other groups of the same side, and a "
                   "change that would leave a group some pair uses without members is refused. Without \u201Cmembers\u201D and "
                   "\u201Cside\u201D it only reads.",
                   {{"path", property("string")},
                    {"name", property("string", "Name without @, for example \"diagonal\"")},
                    {"members", property("string", "The characters of the group, for example \"AVWY\"")},
                    {"side", enumProperty({"left", "right", "both"},
                                          "Where in a pair the group applies: left when its characters come first (\"@round T\"), "
                                          "right when they come second (\"T @round\"), both for either. A pair that puts the group "
                                          "on a side it is not kept for is refused.")},
                    {"remove", property("boolean")}},
                   {"path", "name"},
                   setKerningGroup});

  // Takes no output path, as the findings travel in the reply; findingLines gives a tool one line
  // per finding, where the command line prints two.
  table.push_back({"review_font",
                   "Checks a font before exporting: kerning that does nothing, missing characters, spacing traps, missing licence "
                   "details. Reports nothing when there is nothing to report.",
                   {{"path", property("string")}},
                   {"path"},
                   reviewFont});

  // There is no `replace` here, unlike in the tools that create a font document: exportFontFile
  // replaces any file at `out`. `weight` matters only to a static build, where 1000 counts as 900
  // and 400 leaves the coverage as stored; a variable build ignores it when preparing the
  // document.
  table.push_back({"build_font",
                   "Builds the font file: ttf, otf, woff, html (a self-contained preview page), bdf (bitmap format, loses cell "
                   "shapes), atlas (BMFont: .fnt and PNG) or layers (one single-colour file per colour, to be stacked \u2014 for "
                   "applications like Figma that read no colour fonts). For `atlas` and `layers`, `out` is a folder.",
                   {{"path", property("string")},
                    {"format", enumProperty({"ttf", "otf", "woff", "html", "bdf", "atlas", "layers"})},
                    {"out", property("string")},
                    {"variable", property("boolean", "Variable font with axes for weight, width and slant")},
                    {"weight", property("number", "Weight of the static file, 100\u2026900")},
                    {"fallback", enumProperty({"all", "main"},
                                              "What applications without colour fonts show: every layer in one colour (the default) "
                                              "or only the text colour")}},
                   {"path", "format", "out"},
                   buildFont});

  // The preview is drawn by FreeType and HarfBuzz from the built file, so the sentence names them.
  table.push_back({"render_preview",
                   "Renders text in the font and returns the image. What gets drawn is the exported file, through FreeType and "
                   "HarfBuzz \u2014 so the image shows what another program would see, advances and kerning included.",
                   {{"path", property("string")},
                    {"text", property("string")},
                    {"size", property("number", "Font size in points, 8\u20262048, 96 by default")},
                    {"out", property("string", "Optional path; without it the image is not kept")}},
                   {"path"},
                   renderPreview});

  return table;
}

}  // namespace

// toolsListResult and callTool both read this one table, so a tool that is listed can also be
// called under the same name. The reference stays valid until the program ends.
const std::vector<Tool>& tools() {
  // A local static is initialised once, on the first call, even when threads race for it. Building
  // it this late also avoids depending on the order in which globals of other source files are
  // initialised.
  static const std::vector<Tool> table = buildTools();
  return table;
}

}  // namespace kadrill::MCPService
