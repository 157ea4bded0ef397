#pragma once
// The operations of `kadrill`, each told once: the command handler and its MCP twin read their
// arguments in their own way and then call the same function here, which reads and writes the
// document and returns what both report.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fontfile/font_issue.h"
#include "fontfile/true_type_builder.h"
#include "model/glyph_action.h"
#include "model/kerning_group.h"
#include "model/pixel_font_document.h"
#include "model/shape_region.h"
#include "platform/codec.h"

namespace kadrill::Operations {

// Which surface a report is for, where the command line and the MCP tool word it differently.
enum class Surface { commandLine, tool };

// A character key as a report for the surface quotes it: on the command line through
// Unicode::visibleKey, so that no key can put control characters on a terminal; the tool's
// answers travel as JSON, which escapes them, and keep the key as it is.
std::string shownKey(std::string_view key, Surface surface);

// ---- creating a font
struct NewFont {
  std::string path;
  std::string name;
  std::optional<std::int64_t> width;       // 8 when absent, clamped to 3…48
  std::optional<std::int64_t> height;      // 11 when absent, clamped to 4…48
  std::optional<std::int64_t> descenders;  // 2 when absent, clamped to 0…height − 2
  bool starter = false;
  // An existing document at the path is refused unless this asks to replace it, in the words
  // the refusal names.
  bool replace = false;
  std::string_view howToReplace;
};
// Writes the new document and returns its one report line.
std::string createFont(const NewFont& request);
// Stores the starter letters at the document's grid size.
void addStarterAlphabet(PixelFontDocument& document);

// ---- reading
std::vector<std::string> fontSummary(const PixelFontDocument& document, Surface surface);
// The ink block, then the style, path and region blocks that apply.
std::vector<std::string> glyphBlocks(const PixelFontDocument& document, const std::string& character, Surface surface);

// ---- drawing and transforming
// Refuses a key that is not one character: a glyph is counted and exported under a text that
// normalises to a single Unicode scalar, so one stored under a longer key would never be used.
void requireOneCharacter(const std::string& character, Surface surface);
// Parses the art at the document's size, stores it under the character, writes the document and
// returns the number of ink cells.
std::int64_t drawGlyph(PixelFontDocument& document, const std::string& path, const std::string& character, std::string_view ink,
                       std::optional<std::string_view> styles);
// The action's names in declaration order, joined by ", ".
std::string actionList();
// Applies the action to one glyph (character given) or to every upright glyph, writes the
// document and returns the report line.
std::string transformGlyphs(PixelFontDocument& document, const std::string& path, GlyphAction action,
                            const std::optional<std::string>& character, Surface surface);

// ---- kerning
// Fails with "There is no group @x" and how to make it when a side names a group the document
// lacks.
void checkKerningSides(const PixelFontDocument& document, const std::pair<std::string, std::string>& sides, Surface surface);
// Fails, naming the group's side, when the pair puts a group on a side it is not kept for.
void checkGroupSides(const PixelFontDocument& document, const std::string& pair, const std::pair<std::string, std::string>& sides,
                     Surface surface);
// Quarter cells from cells, rounded half away from zero; absent for a value that is not finite.
// Values beyond what any kerning could mean saturate far outside the stored range.
std::optional<std::int64_t> quartersFromCells(double cells);
// What a change of a pair left stored: its quarters as the document keeps them (rounded, then
// clamped to ±32), none when no pair is left; `removed` when the change took one away.
struct StoredKerning {
  std::optional<std::int64_t> quarters;
  bool removed = false;
};
StoredKerning setKerning(PixelFontDocument& document, const std::string& path, const std::pair<std::string, std::string>& sides,
                         std::int64_t quarters);
// The report of a change: "AV: -2 quarters" on the command line, "AV: -0.5 cells" from the tool,
// with ", the pair was removed" when it was.
std::string kerningReport(const std::string& pair, const StoredKerning& stored, Surface surface);
// The listing of `kern` and the line of a group in `group`, for the command line.
std::vector<std::string> kerningListing(const PixelFontDocument& document);
std::string groupLine(const KerningGroup& group);
// The pair as `kern` typed it ("AV", "T @diagonal"), its characters as the command line shows them.
std::string pairText(const std::string& spec, const std::pair<std::string, std::string>& sides);

struct GroupChange {
  std::string name;  // as given; one leading "@" is dropped
  std::optional<std::string> members;
  std::optional<KerningSide> side;
};
// Removes the group; fails with "There is no group @name". Returns the name without its "@".
std::string removeGroup(PixelFontDocument& document, const std::string& path, const std::string& name);
struct ChangedGroup {
  KerningGroup group;  // as it now stands
  // One line per other group that lost members to it ("oc moved from @round to @curvy"); the
  // members are in the surface's form.
  std::vector<std::string> moved;
};
// Creates or changes the group, writes the document and returns the group as it now stands.
// Refuses, writing nothing, a change that would leave a pair doing nothing: a side that puts one
// of the group's pairs on the other side, or members that leave a group some pair uses empty.
ChangedGroup changeGroup(PixelFontDocument& document, const std::string& path, const GroupChange& change, Surface surface);
// The name with one leading "@" removed.
std::string groupNameOf(const std::string& name);

// ---- regions and cuts
// The shape code of a shape character text: its first character, "#" (full) when empty. Fails
// with "Unknown shape character “text”".
std::uint8_t shapeCode(const std::string& text);
// Each of these stores the glyph under the character, writes the document and returns the
// glyph's region list.
std::string clearRegions(PixelFontDocument& document, const std::string& path, const std::string& character, Surface surface);
// Fails with "There is no region at " + atText + " in " + character.
std::string removeRegionAt(PixelFontDocument& document, const std::string& path, const std::string& character, std::int64_t x,
                           std::int64_t y, const std::string& atText, Surface surface);
// Returns false when the region does not lie in the grid (nothing written then).
std::optional<std::string> layRegion(PixelFontDocument& document, const std::string& path, const std::string& character,
                                     const ShapeRegion& region, Surface surface);

// ---- paths
enum class PathMode { add, remove, clear };
struct PathChange {
  std::optional<double> strokeWidth;  // already checked or clamped to 0.05…1
  PathMode mode = PathMode::add;
  std::vector<GlyphPath::Point> points;
  bool closed = false;
  bool filled = false;
};
// Applies the change, writes the document and returns the changed glyph. Fails with "There is no
// such path in " + character when the path to remove is not there.
PixelGrid changePath(PixelFontDocument& document, const std::string& path, const std::string& character, const PathChange& change,
                     Surface surface);

// ---- export
// The document a static build of the weight draws: heavier is more ink in each cell, so the
// coverage moves from coverageMin at 100 through the stored coverage at 400 to coverageMax at
// 900. A variable build, or weight 400, keeps the document as it is.
PixelFontDocument documentAtWeight(PixelFontDocument document, double weight, bool variable);
// The options of an export to ttf, otf, woff or html; a weight that is not finite counts as 400,
// any other is clamped to 100…900.
TrueTypeBuilder exportBuilder(PixelFontDocument document, bool variable, double weight, ColorFallback fallback);
// Builds the format and writes it to `out`, replacing any file there; returns "out: N bytes".
std::string exportFontFile(PixelFontDocument document, FontFormat format, const std::string& out, bool variable, double weight,
                           ColorFallback fallback);
// Writes the bytes to the path by the rules of every file the tool writes (complete aside, then
// renamed in; a link followed; a FIFO or character device written into); throws FileError, or
// WriteRefusedError for what is never written to.
void writeOutputFile(const std::string& path, const Bytes& bytes);

// ---- checks and previews
// The pre-export findings as the command prints them (two lines each) or as the tool lists them
// (one line each); "No findings" when there are none.
std::vector<std::string> findingLines(const std::vector<FontIssue>& issues, Surface surface);
// "Hamburgefonts" mapped onto the drawn glyphs.
std::string defaultSampleText(const PixelFontDocument& document);
// The TrueType file the preview sets its text in: the document as it is, upright, weight 400.
Bytes previewFont(const PixelFontDocument& document);
// "“text” at 96 pt": the size truncated toward zero.
std::string previewCaption(std::string_view text, double size);

}  // namespace kadrill::Operations
