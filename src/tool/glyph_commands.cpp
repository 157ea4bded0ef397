// Creating a font, reading it, drawing glyphs from text art and transforming them: the commands
// `new`, `info`, `get`, `set`, `transform` and their MCP twins.

#include <stdexcept>

#include "model/character_key.h"
#include "model/cli_error.h"
#include "model/document_file.h"
#include "model/font_automation.h"
#include "model/glyph_art.h"
#include "model/starter_alphabet.h"
#include "platform/file_io.h"
#include "platform/unicode.h"
#include "tool/arguments.h"
#include "tool/command_line.h"
#include "tool/commands.h"
#include "tool/mcp_service.h"
#include "tool/operations.h"
#include "tool/tool_document.h"

namespace kadrill {
namespace Operations {

// The one place where the two surfaces part over a key: the command line gets
// Unicode::visibleKey's form, while the tool gets the key unchanged. Keys that go into a command
// line report should pass through here.
std::string shownKey(std::string_view key, Surface surface) {
  return surface == Surface::commandLine ? Unicode::visibleKey(key) : std::string(key);
}

// The file check comes first, so a refusal happens before a document is built or anything is
// written. The returned sentence reads name and size back from the document, not from the request,
// and is reached only once writeDocument has returned.
std::string createFont(const NewFont& request) {
  // howToReplace carries the surface's own advice: the command passes "add --replace", the tool
  // replaceArgumentWords.
  refuseExistingDocument(request.path, request.replace, request.howToReplace);
  // Each size left out falls back on its own: a request with only width 16 asks for a 16×11 grid
  // with 2 descender rows.
  PixelFontDocument document(request.name, request.width.value_or(8), request.height.value_or(11), request.descenders.value_or(2));
  if (request.starter) addStarterAlphabet(document);
  writeDocument(document, request.path);
  return request.path + ": \u201C" + document.name + "\u201D, " + std::to_string(document.gridWidth) + "\u00D7" +
         std::to_string(document.gridHeight) + ", " + std::to_string(document.glyphs.size()) + " glyphs";
}

// Changes the document in memory only; createFont writes it afterwards.
void addStarterAlphabet(PixelFontDocument& document) {
  for (const auto& [character, pattern] : StarterAlphabet::patterns()) {
    // A letter whose pattern falls wholly outside a small grid stores nothing.
    if (auto grid = StarterAlphabet::glyph(character, document)) document.setGlyph(*grid, character);
  }
}

// Optional facts get a line only when there is something to say: designer and license when not
// empty, characters when at least one glyph is drawn. Groups are listed for the tool alone; on the
// command line `group` without --name lists them.
std::vector<std::string> fontSummary(const PixelFontDocument& document, Surface surface) {
  const bool tool = surface == Surface::tool;
  // The command line pads its labels to twelve characters; the tool ends each with one space.
  auto label = [tool](std::string text) {
    // The colon is added before the padding, so it counts towards the twelve: "Name:" gets seven
    // spaces and "Characters:" just one. A new label of twelve or more characters with its colon
    // would run into its value.
    text += ':';
    if (tool) return text + ' ';
    while (text.size() < 12) text += ' ';
    return text;
  };
  // The glyph count and the list of characters both come from this one list, so they agree.
  std::vector<DrawnGlyph> drawn = drawnGlyphsByScalar(document.glyphs);
  std::vector<std::string> lines;
  lines.push_back(label("Name") + document.name);
  lines.push_back(label("Grid") + std::to_string(document.gridWidth) + "\u00D7" + std::to_string(document.gridHeight) + ", " +
                  std::to_string(document.descenderRows) + " descender rows");
  lines.push_back(label("Glyphs") + std::to_string(drawn.size()));
  lines.push_back(label("Advance") + (document.monospaced ? "fixed" : "proportional"));
  if (!document.designer.empty()) lines.push_back(label("Designer") + document.designer);
  if (!document.license.empty()) lines.push_back(label("License") + document.license);
  if (tool) {
    for (const KerningGroup& group : document.kerningGroups) {
      lines.push_back("Group @" + group.name + " (" + std::string(kerningSideName(group.side)) + "): " + group.members);
    }
  }
  // Without this test an empty font would show the label with nothing after it.
  if (!drawn.empty()) {
    std::vector<std::string> keys;
    for (const DrawnGlyph& glyph : drawn) keys.push_back(shownKey(glyph.key, surface));
    lines.push_back(label("Characters") + joinLines(keys, " "));
  }
  return lines;
}

// The ink art is always the first block; styles, paths and regions follow in that order when the
// grid has them. Callers check the character with requireOneCharacter beforehand and put a blank
// line between the blocks.
std::vector<std::string> glyphBlocks(const PixelFontDocument& document, const std::string& character, Surface surface) {
  const PixelGrid grid = document.glyph(character);
  std::vector<std::string> blocks{GlyphArt::inkArt(grid)};
  if (GlyphArt::hasShapes(grid)) blocks.push_back(GlyphArt::styleArt(grid));
  if (!grid.paths.empty()) {
    // The command line listing takes the key in its visible form, as it is printed there; the tool
    // gets a single line with the paths separated by semicolons.
    if (surface == Surface::commandLine) {
      blocks.push_back(listPaths(grid, shownKey(character, surface), document));
    } else {
      std::vector<std::string> texts;
      for (const GlyphPath& path : grid.paths) texts.push_back(GlyphArt::pathText(path));
      blocks.push_back("Paths (intersections, y=0 at the top): " + joinLines(texts, "; "));
    }
  }
  if (!grid.regions.empty()) {
    if (surface == Surface::commandLine) {
      blocks.push_back(listRegions(grid, shownKey(character, surface)));
    } else {
      std::vector<std::string> texts;
      for (const ShapeRegion& region : grid.regions) texts.push_back(GlyphArt::regionText(region));
      blocks.push_back("Regions (x,y width\u00D7height shape): " + joinLines(texts, "; "));
    }
  }
  return blocks;
}

void requireOneCharacter(const std::string& character, Surface surface) {
  // No longer text normalises to one character: such a text is refused unread.
  constexpr std::size_t longestCharacterBytes = 64;
  // The size test must stay on the left: a text of 65 bytes is refused before it is normalised.
  // What remains is counted in Unicode scalars after normalisation, so a letter and a combining
  // mark pass where normalisation composes them, while "AB" counts two and is refused, as is empty
  // text, which has none.
  if (character.size() <= longestCharacterBytes && Unicode::scalars(CharacterKey::normalized(character)).size() == 1) return;
  throw UsageError("\u201C" + shownKey(character, surface) +
                   "\u201D is not one character: a glyph is drawn for a single character, such as \u201CA\u201D.");
}

// The grid is built from the art and the document's size alone, so nothing of a glyph already
// stored under the character is read or merged. The styles are optional. The count returned is
// that of the parsed grid, and a caller sees it only after the write has gone through.
std::int64_t drawGlyph(PixelFontDocument& document, const std::string& path, const std::string& character, std::string_view ink,
                       std::optional<std::string_view> styles) {
  PixelGrid grid = GlyphArt::parse(ink, styles, document.gridWidth, document.gridHeight);
  document.setGlyph(grid, character);
  writeDocument(document, path);
  return inkCellCount(grid);
}

// Built from allGlyphActions, so the "Available" texts of `transform` follow that list without a
// second one to maintain.
std::string actionList() {
  std::vector<std::string> names;
  for (GlyphAction action : allGlyphActions) names.emplace_back(glyphActionName(action));
  return joinLines(names, ", ");
}

// No character means the whole font, so callers must refuse an empty or malformed one before they
// come here. Both branches change the document in memory and share the single write at the end.
std::string transformGlyphs(PixelFontDocument& document, const std::string& path, GlyphAction action,
                            const std::optional<std::string>& character, Surface surface) {
  std::string report = std::string(glyphActionName(action)) + " on ";
  if (character) {
    // Reading and storing use the same normalised key; the report still shows the character as the
    // caller gave it.
    const std::string key = CharacterKey::normalized(*character);
    // This is a copy, so the action reaches the document only through setGlyph below.
    PixelGrid grid = document.glyph(key);
    applyGlyphAction(action, grid, document);
    document.setGlyph(grid, key);
    report += shownKey(*character, surface);
  } else {
    FontAutomation::applyToAllGlyphs(action, document);
    // Counted after the action has run, so the number describes the font as it is about to be
    // written.
    report += std::to_string(document.drawnGlyphCount()) + " glyphs";
  }
  writeDocument(document, path);
  return report;
}

}  // namespace Operations

namespace {

using Operations::Surface;

// Art from standard input; input that is not UTF-8 counts as empty text.
std::string readStandardInput() {
  std::string bytes = readArtFromStandardInput();
  return Unicode::isValidUTF8(bytes) ? bytes : std::string();
}

// An art or style file the user names; failures other than the guarded read's refusals are the
// platform's, not sentences of the command.
std::string readTextFile(const std::string& path) {
  std::string bytes = readArtFile(path);
  // Stricter than standard input, which falls back to empty text: a named file that is not UTF-8
  // ends the command. `set` reads its files before it draws, so the font file is still unchanged
  // then.
  if (!Unicode::isValidUTF8(bytes)) throw std::runtime_error("The file \u201C" + path + "\u201D is not UTF-8 text.");
  return bytes;
}

}  // namespace

// Sizes that were not given stay empty here, which leaves the defaults to createFont, shared with
// the tool.
int commandNew(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "new", Positionals::file,
                                          {{"name", OptionKind::text},
                                           {"width", OptionKind::integer},
                                           {"height", OptionKind::integer},
                                           {"descenders", OptionKind::integer},
                                           {"starter", OptionKind::flag},
                                           {"replace", OptionKind::flag}});
  if (parsed.positionals.empty()) throw CLIError("no target file given");
  // The values are matched to the fields of NewFont by position. Width, height and descenders have
  // the same type, so reordering those fields would swap them without a compile error.
  Operations::NewFont request{parsed.positionals[0],
                              parsed.stringOption("name").value_or("New pixel font"),
                              parsed.intOption("width"),
                              parsed.intOption("height"),
                              parsed.intOption("descenders"),
                              parsed.flags.count("starter") > 0,
                              parsed.flags.count("replace") > 0,
                              "add --replace"};
  printLine(Operations::createFont(request));
  return 0;
}

int commandInfo(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "info", Positionals::file, {});
  if (parsed.positionals.empty()) throw CLIError("no file given");
  printLines(Operations::fontSummary(loadDocument(parsed.positionals[0]), Surface::commandLine));
  return 0;
}

int commandGet(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "get", Positionals::fileAndCharacter, {});
  if (parsed.positionals.size() < 2) throw CLIError("give a file and a character");
  const std::string& character = parsed.positionals[1];
  // Checked before the file is opened, so a bad character is reported whatever state the file is
  // in.
  Operations::requireOneCharacter(character, Surface::commandLine);
  PixelFontDocument document = loadDocument(parsed.positionals[0]);
  printLine(joinLines(Operations::glyphBlocks(document, character, Surface::commandLine), "\n\n"));
  // The empty grid stays the answer, which callers draw from; the note says why it is empty.
  if (!document.holdsCharacter(character))
    printNotice("\u201C" + Operations::shownKey(character, Surface::commandLine) + "\u201D is not in the font.");
  // A character that is not in the font still counts as success; only the notice tells the
  // difference.
  return 0;
}

// Everything that can be refused early is settled first: the character, the document, then the
// clash of paths. Art is read only after that, and drawGlyph does the one write.
int commandSet(const CommandArguments& arguments) {
  ParsedArguments parsed =
      parseArguments(arguments, "set", Positionals::fileAndCharacter, {{"art", OptionKind::text}, {"styles", OptionKind::text}});
  if (parsed.positionals.size() < 2) throw CLIError("give a file and a character");
  const std::string& path = parsed.positionals[0];
  const std::string& character = parsed.positionals[1];
  Operations::requireOneCharacter(character, Surface::commandLine);
  PixelFontDocument document = loadDocumentForChange(path);
  auto art = parsed.stringOption("art");
  std::vector<std::string> textFiles;
  // "-" stands for standard input and is no path, so it stays out of the comparison with the font
  // file.
  if (art && *art != "-") textFiles.push_back(*art);
  const std::optional<std::string> stylesPath = parsed.stringOption("styles");
  if (stylesPath) textFiles.push_back(*stylesPath);
  // The font file is written at the end, so it is compared with the art and style files before
  // either is read.
  refuseOutputOverInput(path, textFiles);
  // Leaving --art out and giving "-" mean the same: the art comes from standard input.
  std::string ink = (!art || *art == "-") ? readStandardInput() : readTextFile(*art);
  std::optional<std::string> styles;
  if (stylesPath) styles = readTextFile(*stylesPath);
  // The view points into styles, which has to outlive this call. An empty optional says that no
  // styles were given, which is not the same as a style file without text.
  std::int64_t count =
      Operations::drawGlyph(document, path, character, ink, styles ? std::optional<std::string_view>(*styles) : std::nullopt);
  printLine(Operations::shownKey(character, Surface::commandLine) + ": " + std::to_string(count) + " pixels set");
  return 0;
}

int commandTransform(const CommandArguments& arguments) {
  ParsedArguments parsed = parseArguments(arguments, "transform", Positionals::fileAndAction, {{"char", OptionKind::text}});
  // Too few words may mean that only the action was forgotten, so the message lists the actions.
  if (parsed.positionals.size() < 2) throw CLIError("give a file and an action. Available: " + Operations::actionList());
  const std::string& path = parsed.positionals[0];
  PixelFontDocument document = loadDocumentForChange(path);
  const std::string& word = parsed.positionals[1];
  auto action = glyphActionNamed(word);
  if (!action) throw CLIError("Unknown action \u201C" + word + "\u201D. Available: " + Operations::actionList());
  // Three cases follow: no --char changes every glyph, an empty value is refused, and other text
  // must be one character.
  std::optional<std::string> character = parsed.stringOption("char");
  // Only a --char left out means every glyph: an empty value is more likely a variable that was
  // never set than a wish to change the whole font.
  if (character && character->empty())
    throw UsageError("--char is empty: give one character, such as \u201CA\u201D, or leave --char out to apply " + word +
                     " to every glyph.");
  if (character) Operations::requireOneCharacter(*character, Surface::commandLine);
  printLine(Operations::transformGlyphs(document, path, *action, character, Surface::commandLine));
  return 0;
}

namespace MCPService {

// Fields are set by name here, unlike in commandNew, and the defaults for missing sizes again come
// from createFont.
Object newFont(const Object& arguments) {
  Operations::NewFont request;
  request.path = stringArgument(arguments, "path");
  request.name = stringArgument(arguments, "name");
  request.width = optionalWholeNumber(arguments, "width");
  request.height = optionalWholeNumber(arguments, "height");
  request.descenders = optionalWholeNumber(arguments, "descenders");
  request.starter = isTrue(arguments, "starter");
  request.replace = isTrue(arguments, "replace");
  request.howToReplace = replaceArgumentWords;
  return textContent(Operations::createFont(request));
}

Object describeFont(const Object& arguments) {
  PixelFontDocument document = loadDocument(stringArgument(arguments, "path"));
  return textContent(joinLines(Operations::fontSummary(document, Surface::tool)));
}

Object readGlyph(const Object& arguments) {
  PixelFontDocument document = loadDocument(stringArgument(arguments, "path"));
  std::string character = stringArgument(arguments, "character");
  Operations::requireOneCharacter(character, Surface::tool);
  return textContent(joinLines(Operations::glyphBlocks(document, character, Surface::tool), "\n\n"));
}

// Ink and styles arrive as text in the arguments. No input file is named, so there is no path to
// compare with the output as in commandSet.
Object setGlyph(const Object& arguments) {
  std::string path = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocumentForChange(path);
  std::string character = stringArgument(arguments, "character");
  Operations::requireOneCharacter(character, Surface::tool);
  std::string ink = stringArgument(arguments, "ink");
  std::optional<std::string> styles = optionalString(arguments, "styles");
  std::int64_t count =
      Operations::drawGlyph(document, path, character, ink, styles ? std::optional<std::string_view>(*styles) : std::nullopt);
  return textContent(character + ": " + std::to_string(count) + " pixels");
}

Object transformGlyphs(const Object& arguments) {
  std::string path = stringArgument(arguments, "path");
  PixelFontDocument document = loadDocumentForChange(path);
  std::string name = stringArgument(arguments, "action");
  auto action = glyphActionNamed(name);
  if (!action) throw CLIError("Unknown transform \u201C" + name + "\u201D");
  // Only a "character" left out means every glyph; an empty or non-text one is refused, as a
  // mistaken call must not change the whole font.
  std::optional<std::string> character;
  // Presence is tested apart from the value, because optionalString alone leaves a missing key and
  // a value without text looking alike, and the first of them means the whole font.
  if (arguments.is_object() && arguments.contains("character")) {
    character = optionalString(arguments, "character");
    if (!character || character->empty())
      throw UsageError(
          "\u201Ccharacter\u201D is empty or not text: give one character, such as \"A\", or leave \u201Ccharacter\u201D out to apply " +
          name + " to every glyph.");
  }
  // From here an empty optional can only mean that the key was absent.
  if (character) Operations::requireOneCharacter(*character, Surface::tool);
  // The qualification is needed: inside this namespace the bare name finds the function being
  // defined.
  return textContent(Operations::transformGlyphs(document, path, *action, character, Surface::tool));
}

}  // namespace MCPService
}  // namespace kadrill
