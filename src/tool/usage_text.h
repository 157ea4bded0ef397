/*
 * Holds the command line's help as one compile-time constant, running from the list of commands
 * through glyph shapes, export, kerning, regions and paths to a worked example. It is plain text:
 * nothing here parses an option or checks a value. The defaults and ranges it quotes, such as
 * --width 8 or 100…900, are typed in by hand and derived from no constant, so a change to a
 * command's options has to be repeated here. Because the constant is inline, any number of source
 * files can include the header and share one object.
 */
#pragma once
// The usage text of `kadrill`: printed on standard error when no command word is given, on
// standard output for help, and behind the message of an unknown command. It has no line feed
// after its last line; the callers add one where they need it.

#include <string_view>

namespace kadrill {

// A raw literal, so what stands here is printed character for character. Quotes need no escaping,
// and the example keeps its \n sequences and the backslash at its line end, which an ordinary
// literal would turn into line feeds and a joined line. The text starts right after the opening
// parenthesis and stops right before the closing one: a line break added at either place would be
// printed too. Signs such as × and … take several bytes in UTF-8, so size() is not a count of
// columns. The example's grid has seven rows of five characters, to match its --width 5 --height
// 7.
inline constexpr std::string_view usageText = R"USAGE(kadrill — pixel typefaces without a window

USAGE
  kadrill new <file.json> --name <name> [--width 8] [--height 11]
                             [--descenders 2] [--starter] [--replace]
  kadrill import <font.bdf> --out <file.json> [--replace]
  kadrill info <file.json>
  kadrill get <file.json> <character>
  kadrill set <file.json> <character> [--art <file|->] [--styles <file>]
  kadrill transform <file.json> <action> [--char <character>]
  kadrill kern <file.json> [--pair "AV" | --pair "T @diagonal"]
                             [--quarters -2 | --cells -0.5]
  kadrill group <file.json> [--name diagonal [--members AVW]
                              [--side left|right|both] [--remove]]
  kadrill cut <file.json> <character> --at <x,y> [--edge left|top] [--off]
  kadrill region <file.json> <character> --at <x,y> --size <w×h>
                                           [--style 1] [--remove] [--clear]
  kadrill path <file.json> <character> [--points "<x,y> <x,y> …"]
                                         [--from <x,y> --to <x,y>]
                                         [--closed] [--filled]
                                         [--remove] [--clear] [--width 0.35]
  kadrill check <file.json>
  kadrill export <file.json> --format ttf|otf|woff|html|bdf|atlas|layers
                               --out <path> [--weight 700]
                               [--size 11] [--padding 1]
                               [--fallback all|main] [--variable]
  kadrill preview <file.json> --text <text> --out <image.png> [--size 96]
  kadrill mcp

GLYPHS
  `set` reads an ASCII grid: `#` is ink, anything else is empty, row 0 is
  at the top. Without --art it reads from standard input.

  --styles lays a second grid of the same size on top, giving each cell
  its shape:

    #  full     o  round    x  chamfered
    1 2 3 4  triangle,     corner NE SE SW NW removed
    5 6 7 8  quarter circle, same order
    n e s w  half circle,  bulging N E S W
    i j k l  concave,      corner NE SE SW NW

  `get` prints both grids, the second one only where shapes are set.

EXPORT
  --weight sets the weight (100…900) for the static formats and for the
  atlas. It does not change the outline but the coverage: in a pixel
  typeface, bold is more ink in the cell, not a fattened stroke. The style
  name goes into the file, and for the atlas into the file name too.
  --variable builds a variable font instead (ttf, otf, woff, html): it
  needs no weight, as it carries the whole axis.

  `--format layers` writes one single-colour file per colour, all with the
  same advances and the same kerning. Stack them — one text frame per
  file, each in its colour — and you get the colour font even where COLR
  does not arrive. Figma, for one, reads no colour fonts at all. `--out`
  is the folder.

  --fallback decides what applications without colour support show of a
  colour font: `all` stacks every layer in one colour (the default),
  `main` shows only the layer in the text colour. On a shadowed typeface
  that is the difference between a doubled-looking and a plain letter.

  `--format atlas` writes a bitmap font in BMFont format: a `.fnt` with
  the metrics and a PNG beside it, in the text form that Godot, LÖVE and
  libGDX read. --size is the line height in pixels; without it, the font's
  crisp base size (so 11 for an 8 × 11 grid). --padding leaves free pixels
  between the characters in the texture.

  The glyphs are white on a transparent ground — that is what those
  loaders expect, and the engine tints them. Opened on a white background
  the texture looks empty; it is not.

  A texture holds whole cells. Rounded and chamfered corners, cuts and
  paths are drawn away — measured on a face with rounded corners, every
  cell stays a full square up to 8 pixels per cell. Export ttf or otf to
  keep the drawing as you see it.

KERNING
  --pair takes two characters ("AV") or two words, where @name stands for
  a group ("T @round"). A group's --side says where in a pair it applies:
  left, when its characters come first ("@round T"), right, when they
  come second ("T @round"), or both. A pair that puts a group on a side
  it is not kept for would do nothing, and is refused.

REGIONS
  A region lays ONE shape over a rectangle of cells — the same shape
  characters as above, only across several cells instead of one. The
  triangle becomes a slope that runs through, instead of a staircase.

  --at is the top left cell, --size the extent in cells ("3x6" or "3×6").
  --style takes a shape character from the legend above; without it, the
  full area.

  A region owns its cells: it sets them and displaces any region it
  overlaps. --remove takes the region at --at away along with its cells,
  --clear takes all of the glyph's.

PATHS
  A path runs over GRID INTERSECTIONS across the cells instead of filling
  them. Its coordinates therefore count lines, not cells: x from 0 to the
  width, y from 0 to the height, y = 0 at the top.

  --closed joins the last point to the first, --filled fills the enclosed
  area (and closes the path to do so). That is how a letter is made of
  straight lines, diagonal ones included.

  --remove takes exactly this path away again, --clear all of the glyph's.
  --width sets the stroke width in cells, for the whole font.

EXAMPLE
  kadrill new hall.json --name Halle --width 5 --height 7
  printf '.###.\n#...#\n#...#\n#####\n#...#\n#...#\n#...#\n' \
    | kadrill set hall.json A
  kadrill export hall.json --format ttf --out Halle.ttf)USAGE";

}  // namespace kadrill
