/* pixel_exact <font.bdf> <font.ttf> [--clipped <import report>] [--unicode-data <UnicodeData.txt>]
 *
 * Holds a TrueType font made from a BDF bitmap font against the BDF itself, through FreeType:
 * at one font pixel per device pixel, the 1-bit rendering of every encoded glyph must have
 * exactly the BDF glyph's ink, placed the same way relative to the origin and the baseline,
 * and the BDF glyph's advance as a whole number of pixels (an advance between two pixels is a
 * mismatch too).
 *
 * The pixel size comes from the TrueType file: the advance in font units of the mapped glyphs
 * divided by their DWIDTH gives the units per pixel (the value most glyphs agree on), and
 * unitsPerEm divided by that is the size in pixels per em.
 *
 * Glyphs are loaded without hinting: at that size every outline point of a font made from
 * cells lies on a pixel corner, so there is nothing to fit, and for a font without
 * instructions FreeType would otherwise run its auto-hinter, which moves edges to blue zones
 * of its own guessing. Unhinted, the rasteriser shows what the font itself says.
 *
 * Not every BDF glyph becomes a glyph of the font, and the check says which and why instead of
 * counting them as faults:
 *   - a glyph whose encoding is not a Unicode scalar value is not read at all ("unencoded");
 *   - a glyph without ink is not kept ("blank"); only the space is always in the font, and it
 *     is checked like any other glyph;
 *   - characters are kept under their canonical form, and of several glyphs that end up under
 *     one character (the Kelvin sign and "K", or two glyphs with the same encoding) the font
 *     has the last one in the file with ink whose own code point is that character, or when
 *     none has, the last one with ink; the others show its ink ("folded"). Which code points
 *     are look-alikes of another (a canonical decomposition to one code point) comes from
 *     Unicode's own UnicodeData.txt, by default Debian's /usr/share/unicode/UnicodeData.txt;
 *   - the glyphs the import listed as clipped, given by the `kadrill import` report, lost ink
 *     the font cannot show or were moved; a mismatch of theirs is counted apart ("clipped"). A
 *     document holds the rows from FONT_ASCENT down to FONT_DESCENT (up to 48 of them) and ink
 *     up to 8 pixels left of the origin, and places a glyph with bearings of at most 8 pixels
 *     either way (in a fixed-width font, a shift of at most 8 pixels from the centre of the
 *     cell), so a listed glyph whose ink all lies there and whose place fits those limits is a
 *     fault ("needlessly clipped").
 * A glyph with ink that has no glyph in the font is a fault ("missing"), and so is every
 * pixel lost or gained, whatever the reason.
 *
 * Prints one summary line and a picture of the first few mismatches. Exit status 0 when
 * nothing mismatched, 1 when something did, 2 when the files cannot be read.
 */

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* A box dimension beyond this is not a real bitmap glyph. */
#define MAX_BOX 4096
/* The rows a document's grid holds at most, and how far left of its origin a glyph's ink may
 * stand (the most negative left bearing). */
#define MAX_GRID 48
#define MIN_GRID_WIDTH 3
#define MAX_OVERHANG 8
/* The largest bearing either way, and the largest shift of a fixed-width glyph. */
#define MAX_BEARING 8
#define SHOWN_MISMATCHES 5

typedef struct {
  long encoding;
  long advance;
  int width, height, offsetX, offsetY; /* BBX */
  int inkCount;
  unsigned char* bits; /* height rows of (width + 7) / 8 bytes, top row first */
  FT_UInt glyphIndex;
  int clipped; /* listed as clipped by the import */
} BdfGlyph;

typedef struct {
  BdfGlyph* glyphs;
  size_t count, capacity;
  long unencoded;
  int hasAscent, hasDescent;
  long ascent, descent; /* FONT_ASCENT, FONT_DESCENT */
} BdfFont;

static void fail(const char* message, const char* detail) {
  fprintf(stderr, "pixel_exact: %s%s\n", message, detail ? detail : "");
  exit(2);
}

static char* readWholeFile(const char* path, size_t* size) {
  FILE* file = fopen(path, "rb");
  if (!file) fail("cannot open ", path);
  size_t capacity = 1 << 16, used = 0;
  char* data = malloc(capacity + 1);
  if (!data) fail("out of memory", NULL);
  for (;;) {
    if (used == capacity) {
      capacity *= 2;
      data = realloc(data, capacity + 1);
      if (!data) fail("out of memory", NULL);
    }
    size_t n = fread(data + used, 1, capacity - used, file);
    if (n == 0) break;
    used += n;
  }
  fclose(file);
  data[used] = '\0';
  *size = used;
  return data;
}

static int isScalar(long code) { return code >= 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF); }

static int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

static int startsWithWord(const char* line, const char* word) {
  size_t n = strlen(word);
  return strncmp(line, word, n) == 0 && (line[n] == ' ' || line[n] == '\t' || line[n] == '\0');
}

static int bitAt(const BdfGlyph* glyph, int column, int row) {
  const int rowBytes = (glyph->width + 7) / 8;
  return (glyph->bits[row * rowBytes + column / 8] >> (7 - column % 8)) & 1;
}

/* FONTBOUNDINGBOX, ENCODING, DWIDTH, BBX and BITMAP of a BDF file; every other line is ignored. */
static void readBdf(const char* path, BdfFont* font) {
  size_t size = 0;
  char* text = readWholeFile(path, &size);
  memset(font, 0, sizeof *font);
  int sawFontBox = 0;
  BdfGlyph current;
  int inGlyph = 0, rowsLeft = 0, row = 0;

  char* line = text;
  while (line && *line) {
    char* end = strpbrk(line, "\r\n");
    char* next = NULL;
    if (end) {
      next = end + 1;
      if (*end == '\r' && *next == '\n') ++next;
      *end = '\0';
    }
    while (*line == ' ' || *line == '\t') ++line;

    if (inGlyph && rowsLeft > 0) {
      const int rowBytes = (current.width + 7) / 8;
      for (int byte = 0; byte < rowBytes; ++byte) {
        /* A short line leaves the rest of the row blank. */
        const int high = line[0] ? hexDigit(line[0]) : -1;
        const int low = high >= 0 && line[1] ? hexDigit(line[1]) : -1;
        if (high < 0 || low < 0) break;
        current.bits[row * rowBytes + byte] = (unsigned char)(high << 4 | low);
        line += 2;
      }
      /* Bits past the box width are not part of the glyph. */
      if (current.width % 8) current.bits[row * rowBytes + rowBytes - 1] &= (unsigned char)(0xFF << (8 - current.width % 8));
      ++row;
      --rowsLeft;
    } else if (startsWithWord(line, "FONTBOUNDINGBOX")) {
      sawFontBox = 1;
    } else if (startsWithWord(line, "FONT_ASCENT")) {
      font->hasAscent = sscanf(line + 11, "%ld", &font->ascent) == 1;
    } else if (startsWithWord(line, "FONT_DESCENT")) {
      font->hasDescent = sscanf(line + 12, "%ld", &font->descent) == 1;
    } else if (startsWithWord(line, "STARTCHAR")) {
      memset(&current, 0, sizeof current);
      current.encoding = -1;
      inGlyph = 1;
    } else if (inGlyph && startsWithWord(line, "ENCODING")) {
      char* after = NULL;
      current.encoding = strtol(line + 8, &after, 10);
      if (after == line + 8) current.encoding = -1;
    } else if (inGlyph && startsWithWord(line, "DWIDTH")) {
      current.advance = strtol(line + 6, NULL, 10);
    } else if (inGlyph && startsWithWord(line, "BBX")) {
      if (sscanf(line + 3, "%d %d %d %d", &current.width, &current.height, &current.offsetX, &current.offsetY) != 4)
        fail("a BBX line does not read in ", path);
      if (current.width < 0 || current.height < 0 || current.width > MAX_BOX || current.height > MAX_BOX)
        fail("a glyph box is out of range in ", path);
    } else if (inGlyph && startsWithWord(line, "BITMAP")) {
      free(current.bits);
      current.bits = calloc((size_t)current.height * (size_t)((current.width + 7) / 8) + 1, 1);
      if (!current.bits) fail("out of memory", NULL);
      rowsLeft = current.height;
      row = 0;
    } else if (inGlyph && startsWithWord(line, "ENDCHAR")) {
      if (rowsLeft > 0) fail("a glyph ends before its bitmap in ", path);
      if (!current.bits) current.bits = calloc(1, 1);
      inGlyph = 0;
      if (!isScalar(current.encoding)) {
        ++font->unencoded;
        free(current.bits);
      } else {
        for (int y = 0; y < current.height; ++y) {
          for (int x = 0; x < current.width; ++x) current.inkCount += bitAt(&current, x, y);
        }
        if (font->count == font->capacity) {
          font->capacity = font->capacity ? font->capacity * 2 : 256;
          font->glyphs = realloc(font->glyphs, font->capacity * sizeof *font->glyphs);
          if (!font->glyphs) fail("out of memory", NULL);
        }
        font->glyphs[font->count++] = current;
      }
    }
    line = next;
  }
  free(text);
  if (!sawFontBox) fail("no FONTBOUNDINGBOX line: not a BDF file: ", path);
}

/* Whether the BDF glyph has ink at x (right of the origin) and y (up from the baseline; 0 is the
 * row just above it). */
static int bdfInk(const BdfGlyph* glyph, int x, int y) {
  const int column = x - glyph->offsetX;
  const int row = glyph->height - 1 - (y - glyph->offsetY);
  if (column < 0 || column >= glyph->width || row < 0 || row >= glyph->height) return 0;
  return bitAt(glyph, column, row);
}

/* Whether some ink of the glyph lies where no document holds it: above FONT_ASCENT, below
 * FONT_DESCENT or more than MAX_OVERHANG pixels left of the origin. Without those lines, or with
 * more rows than a grid holds, the import's word is taken. */
static int inkBeyondDocument(const BdfFont* font, const BdfGlyph* glyph) {
  if (!font->hasAscent || !font->hasDescent || font->descent < 0 || font->ascent < 2 || font->ascent + font->descent > MAX_GRID) return 1;
  for (int row = 0; row < glyph->height; ++row) {
    for (int column = 0; column < glyph->width; ++column) {
      if (!bitAt(glyph, column, row)) continue;
      const int x = glyph->offsetX + column;
      const int y = glyph->offsetY + glyph->height - 1 - row;
      if (y >= font->ascent || y < -font->descent || x < -MAX_OVERHANG) return 1;
    }
  }
  return 0;
}

static int minInt(int a, int b) { return a < b ? a : b; }
static int maxInt(int a, int b) { return a > b ? a : b; }

/* The glyph's ink from x = *left to x = *right - 1 (relative to the origin); 0 without ink. */
static int inkColumns(const BdfGlyph* glyph, int* left, int* right) {
  if (glyph->inkCount == 0) return 0;
  *left = glyph->width;
  *right = 0;
  for (int row = 0; row < glyph->height; ++row) {
    for (int column = 0; column < glyph->width; ++column) {
      if (!bitAt(glyph, column, row)) continue;
      *left = minInt(*left, column);
      *right = maxInt(*right, column + 1);
    }
  }
  *left += glyph->offsetX;
  *right += glyph->offsetX;
  return 1;
}

/* The document's grid width, and whether the import makes it a fixed-width font: every glyph
 * with one advance, equal to that width, and no ink left of its origin. */
static int fixedWidth(const BdfFont* font, int* gridWidth) {
  long widest = 1;
  int fixed = font->count > 0;
  for (size_t i = 0; i < font->count; ++i) {
    const BdfGlyph* glyph = &font->glyphs[i];
    widest = glyph->advance > widest ? glyph->advance : widest;
    widest = maxInt(glyph->offsetX, 0) + glyph->width > widest ? maxInt(glyph->offsetX, 0) + glyph->width : widest;
    int left = 0, right = 0;
    if (glyph->advance != font->glyphs[0].advance || (inkColumns(glyph, &left, &right) && left < 0)) fixed = 0;
  }
  *gridWidth = (int)(widest < MIN_GRID_WIDTH ? MIN_GRID_WIDTH : widest > MAX_GRID ? MAX_GRID : widest);
  return fixed && font->glyphs[0].advance == *gridWidth;
}

/* Whether the glyph's place needs more than a document holds: a bearing beyond MAX_BEARING, or
 * in a fixed-width font a shift from the centred place beyond it. The import moves such a glyph. */
static int placeBeyondDocument(const BdfGlyph* glyph, int fixed, int gridWidth) {
  int left = 0, right = 0;
  if (!inkColumns(glyph, &left, &right)) return 0;
  if (fixed) {
    const int free = gridWidth - (right - left);
    const int centred = free > 0 ? free / 2 : 0;
    return abs(left - centred) > MAX_BEARING;
  }
  return left > MAX_BEARING || labs(glyph->advance - right) > MAX_BEARING;
}

static int fontInk(const FT_GlyphSlot slot, int x, int y) {
  const FT_Bitmap* bitmap = &slot->bitmap;
  const int column = x - slot->bitmap_left;
  const int row = slot->bitmap_top - 1 - y;
  if (column < 0 || row < 0 || column >= (int)bitmap->width || row >= (int)bitmap->rows) return 0;
  return (bitmap->buffer[row * bitmap->pitch + column / 8] >> (7 - column % 8)) & 1;
}

static int fontInkCount(const FT_GlyphSlot slot) {
  int count = 0;
  for (int row = 0; row < (int)slot->bitmap.rows; ++row) {
    for (int column = 0; column < (int)slot->bitmap.width; ++column) {
      count += (slot->bitmap.buffer[row * slot->bitmap.pitch + column / 8] >> (7 - column % 8)) & 1;
    }
  }
  return count;
}

static int sameInk(const BdfGlyph* glyph, const FT_GlyphSlot slot) {
  if (fontInkCount(slot) != glyph->inkCount) return 0;
  for (int row = 0; row < glyph->height; ++row) {
    for (int column = 0; column < glyph->width; ++column) {
      if (!bitAt(glyph, column, row)) continue;
      const int x = glyph->offsetX + column;
      const int y = glyph->offsetY + glyph->height - 1 - row;
      if (!fontInk(slot, x, y)) return 0;
    }
  }
  return 1;
}

/* Both inks over the union of their boxes, the origin column and the baseline included:
 * "#" in both, "o" only in the BDF (lost), "x" only in the font (gained). */
static void printPicture(const BdfGlyph* glyph, const FT_GlyphSlot slot) {
  int left = minInt(0, glyph->offsetX), right = maxInt(1, glyph->offsetX + glyph->width);
  int bottom = minInt(0, glyph->offsetY), top = maxInt(1, glyph->offsetY + glyph->height);
  if (slot && slot->bitmap.width > 0 && slot->bitmap.rows > 0) {
    left = minInt(left, slot->bitmap_left);
    right = maxInt(right, slot->bitmap_left + (int)slot->bitmap.width);
    top = maxInt(top, slot->bitmap_top);
    bottom = minInt(bottom, slot->bitmap_top - (int)slot->bitmap.rows);
  }
  for (int y = top - 1; y >= bottom; --y) {
    printf("    %s", y == 0 ? "base " : "     ");
    for (int x = left; x < right; ++x) {
      const int inBdf = bdfInk(glyph, x, y);
      const int inFont = slot ? fontInk(slot, x, y) : 0;
      putchar(inBdf && inFont ? '#' : inBdf ? 'o' : inFont ? 'x' : (x == 0 ? '|' : '.'));
    }
    putchar('\n');
  }
}

#define CODE_POINTS 0x110000

/* Marks every code point whose canonical decomposition is one other code point: its character
 * is stored under that one's key. */
static unsigned char* readLookAlikes(const char* path) {
  size_t size = 0;
  char* text = readWholeFile(path, &size);
  unsigned char* lookAlike = calloc(CODE_POINTS, 1);
  if (!lookAlike) fail("out of memory", NULL);
  for (char* line = text; line && *line;) {
    char* next = strchr(line, '\n');
    if (next) *next++ = '\0';
    /* code;name;category;combining;bidi;decomposition;... */
    char* field = line;
    for (int k = 0; k < 5 && field; ++k) {
      field = strchr(field, ';');
      if (field) ++field;
    }
    if (field && *field != '<' && *field != ';') {
      char* end = NULL;
      strtol(field, &end, 16);
      if (end != field && *end == ';') {
        const long code = strtol(line, NULL, 16);
        if (code >= 0 && code < CODE_POINTS) lookAlike[code] = 1;
      }
    }
    line = next;
  }
  free(text);
  return lookAlike;
}

/* Decodes one UTF-8 character filling the whole token, or -1. */
static long scalarOfToken(const char* token, size_t length) {
  const unsigned char* bytes = (const unsigned char*)token;
  if (length == 0) return -1;
  size_t need = bytes[0] < 0x80 ? 1 : (bytes[0] & 0xE0) == 0xC0 ? 2 : (bytes[0] & 0xF0) == 0xE0 ? 3 : (bytes[0] & 0xF8) == 0xF0 ? 4 : 0;
  if (need == 0 || need != length) return -1;
  long code = need == 1 ? bytes[0] : bytes[0] & (0x7F >> need);
  for (size_t k = 1; k < need; ++k) code = code << 6 | (bytes[k] & 0x3F);
  return code;
}

/* Marks the glyphs the import report lists as clipped. Each entry of its "Clipped" line is the
 * character itself (a control character included, even NUL), or U+XXXX when it was written as
 * its code point. */
static void markClipped(const char* path, BdfFont* font) {
  static const char prefix[] = "Clipped (did not fit the shared grid): ";
  const size_t prefixLength = sizeof prefix - 1;
  size_t size = 0;
  char* text = readWholeFile(path, &size);
  for (size_t line = 0; line < size;) {
    size_t lineEnd = line;
    while (lineEnd < size && text[lineEnd] != '\n') ++lineEnd;
    if (lineEnd - line >= prefixLength && memcmp(text + line, prefix, prefixLength) == 0) {
      for (size_t token = line + prefixLength; token < lineEnd;) {
        size_t tokenEnd = token;
        while (tokenEnd < lineEnd && text[tokenEnd] != ' ') ++tokenEnd;
        long code = scalarOfToken(text + token, tokenEnd - token);
        if (code < 0 && tokenEnd - token > 2 && strncmp(text + token, "U+", 2) == 0) code = strtol(text + token + 2, NULL, 16);
        for (size_t i = 0; i < font->count; ++i) {
          if (font->glyphs[i].encoding == code) font->glyphs[i].clipped = 1;
        }
        token = tokenEnd + 1;
      }
    }
    line = lineEnd + 1;
  }
  free(text);
}

/* The font units per pixel that most mapped glyphs with an advance agree on: their advance in
 * font units divided by their DWIDTH. */
static long unitsPerPixel(FT_Face face, const BdfFont* font) {
  enum { slots = 32 };
  long candidates[slots], votes[slots];
  int used = 0;
  for (size_t i = 0; i < font->count; ++i) {
    const BdfGlyph* glyph = &font->glyphs[i];
    if (glyph->glyphIndex == 0 || glyph->advance <= 0) continue;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(face, glyph->glyphIndex, FT_LOAD_NO_SCALE, &advance)) continue;
    if (advance <= 0 || advance % glyph->advance) continue;
    const long unit = (long)(advance / glyph->advance);
    int k = 0;
    while (k < used && candidates[k] != unit) ++k;
    if (k == used) {
      if (used == slots) continue;
      candidates[used] = unit;
      votes[used++] = 0;
    }
    ++votes[k];
  }
  long best = 0, bestVotes = 0;
  for (int k = 0; k < used; ++k) {
    if (votes[k] > bestVotes) best = candidates[k], bestVotes = votes[k];
  }
  return best;
}

int main(int argc, char** argv) {
  const char* clippedReport = NULL;
  const char* unicodeData = "/usr/share/unicode/UnicodeData.txt";
  int usage = argc < 3 || (argc - 3) % 2 != 0;
  for (int k = 3; !usage && k + 1 < argc; k += 2) {
    if (strcmp(argv[k], "--clipped") == 0) {
      clippedReport = argv[k + 1];
    } else if (strcmp(argv[k], "--unicode-data") == 0) {
      unicodeData = argv[k + 1];
    } else {
      usage = 1;
    }
  }
  if (usage) {
    fprintf(stderr, "usage: pixel_exact <font.bdf> <font.ttf> [--clipped <import report>] [--unicode-data <UnicodeData.txt>]\n");
    return 2;
  }
  BdfFont font;
  readBdf(argv[1], &font);
  if (clippedReport) markClipped(clippedReport, &font);
  unsigned char* lookAlike = readLookAlikes(unicodeData);

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library)) fail("FreeType does not start", NULL);
  if (FT_New_Face(library, argv[2], 0, &face)) fail("FreeType cannot open ", argv[2]);
  if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE)) fail("no scalable font with a Unicode cmap: ", argv[2]);

  for (size_t i = 0; i < font.count; ++i) font.glyphs[i].glyphIndex = FT_Get_Char_Index(face, (FT_ULong)font.glyphs[i].encoding);

  const long unit = unitsPerPixel(face, &font);
  if (unit <= 0 || face->units_per_EM % unit) {
    fprintf(stderr, "pixel_exact: no whole pixel size: unitsPerEm %u, %ld units per pixel\n", face->units_per_EM, unit);
    return 2;
  }
  const long ppem = face->units_per_EM / unit;
  if (FT_Set_Pixel_Sizes(face, 0, (FT_UInt)ppem)) fail("FreeType does not take the pixel size", NULL);

  /* Per font glyph, the BDF glyph it keeps: the last one in the file with ink that maps to it
   * and is no look-alike, else the last look-alike with ink. */
  long* keeper = malloc(sizeof(long) * (face->num_glyphs + 1));
  if (!keeper) fail("out of memory", NULL);
  for (long g = 0; g <= face->num_glyphs; ++g) keeper[g] = -1;
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < font.count; ++i) {
      const BdfGlyph* glyph = &font.glyphs[i];
      if (glyph->glyphIndex == 0 || glyph->inkCount == 0 || glyph->glyphIndex > (FT_UInt)face->num_glyphs) continue;
      const int own = !lookAlike[glyph->encoding];
      if (pass == 0 && own) keeper[glyph->glyphIndex] = (long)i;
      if (pass == 1 && !own && (keeper[glyph->glyphIndex] < 0 || lookAlike[font.glyphs[keeper[glyph->glyphIndex]].encoding]))
        keeper[glyph->glyphIndex] = (long)i;
    }
  }

  long checked = 0, inkMismatches = 0, advanceMismatches = 0, blank = 0, folded = 0, missing = 0, clipped = 0, shown = 0;
  long needlesslyClipped = 0;
  int gridWidth = 0;
  const int fixed = fixedWidth(&font, &gridWidth);
  for (size_t i = 0; i < font.count; ++i) {
    const BdfGlyph* glyph = &font.glyphs[i];
    if (!glyph->clipped || inkBeyondDocument(&font, glyph) || placeBeyondDocument(glyph, fixed, gridWidth)) continue;
    ++needlesslyClipped;
    if (shown++ < SHOWN_MISMATCHES) printf("U+%04lX: listed as clipped, but all its ink and its place fit a document\n", glyph->encoding);
  }
  for (size_t i = 0; i < font.count; ++i) {
    const BdfGlyph* glyph = &font.glyphs[i];
    if (glyph->glyphIndex == 0) {
      if (glyph->inkCount == 0) {
        ++blank;
        continue;
      }
      if (glyph->clipped) {
        ++clipped;
        continue;
      }
      ++checked;
      ++missing;
      ++inkMismatches;
      if (shown++ < SHOWN_MISMATCHES) {
        printf("U+%04lX: has ink but no glyph in the font\n", glyph->encoding);
        printPicture(glyph, NULL);
      }
      continue;
    }
    if (FT_Load_Glyph(face, glyph->glyphIndex, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_NO_HINTING))
      fail("FreeType cannot render a glyph of ", argv[2]);
    const FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP || slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO) {
      if (slot->bitmap.width != 0 || slot->bitmap.rows != 0) fail("FreeType gave no 1-bit bitmap for a glyph of ", argv[2]);
    }
    const FT_Pos advance = slot->advance.x;
    const int inkOk = sameInk(glyph, slot);
    const int advanceOk = advance % 64 == 0 && advance / 64 == glyph->advance;
    if (!(inkOk && advanceOk) && keeper[glyph->glyphIndex] >= 0 && keeper[glyph->glyphIndex] != (long)i) {
      ++folded;
      continue;
    }
    if (!(inkOk && advanceOk) && glyph->clipped) {
      ++clipped;
      continue;
    }
    ++checked;
    if (inkOk && advanceOk) continue;
    if (!inkOk) ++inkMismatches;
    if (!advanceOk) ++advanceMismatches;
    if (shown++ < SHOWN_MISMATCHES) {
      printf("U+%04lX:%s", glyph->encoding, inkOk ? "" : " ink differs");
      if (!advanceOk) printf("%s advance %ld in the BDF, %ld/64 px in the font", inkOk ? "" : ";", glyph->advance, (long)advance);
      printf(" (# both, o only BDF, x only font)\n");
      printPicture(glyph, slot);
    }
  }

  printf(
      "%s: %ld glyphs checked at %ld px per em, %ld mismatched ink, %ld mismatched advance, %ld not in font (%ld blank, %ld folded into "
      "another character), %ld missing, %ld clipped by the import (%ld needlessly), %ld unencoded skipped\n",
      argv[1], checked, ppem, inkMismatches, advanceMismatches, blank + folded, blank, folded, missing, clipped, needlesslyClipped,
      font.unencoded);

  for (size_t i = 0; i < font.count; ++i) free(font.glyphs[i].bits);
  free(font.glyphs);
  free(keeper);
  free(lookAlike);
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  return inkMismatches || advanceMismatches || needlesslyClipped ? 1 : 0;
}
