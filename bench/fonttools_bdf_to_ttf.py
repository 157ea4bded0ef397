#!/usr/bin/python3
"""The peer the whole-process benchmark measures BDF → TTF against: a plain fontTools script that
reads a BDF font and builds a TrueType font with one rectangle per horizontal run of ink pixels.

    python3 bench/fonttools_bdf_to_ttf.py in.bdf out.ttf
"""

import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_PIXEL = 64


def read_bdf(path):
    """Returns (pixel size, ascent, descent, glyphs); each glyph is (codepoint, advance, bbx, rows)."""
    glyphs, ascent, descent, size = [], 0, 0, 16
    with open(path, encoding="latin-1") as bdf:
        lines = iter(bdf.read().splitlines())
    for line in lines:
        words = line.split()
        if not words:
            continue
        if words[0] == "FONT_ASCENT":
            ascent = int(words[1])
        elif words[0] == "FONT_DESCENT":
            descent = int(words[1])
        elif words[0] == "PIXEL_SIZE":
            size = int(words[1])
        elif words[0] == "STARTCHAR":
            code, advance, bbx = -1, 0, (0, 0, 0, 0)
            for line in lines:
                words = line.split()
                if words[0] == "ENCODING":
                    code = int(words[1])
                elif words[0] == "DWIDTH":
                    advance = int(words[1])
                elif words[0] == "BBX":
                    bbx = tuple(int(w) for w in words[1:5])
                elif words[0] == "BITMAP":
                    rows = [int(next(lines), 16) for _ in range(bbx[1])]
                    next(lines)  # ENDCHAR
                    break
            if code >= 0:
                glyphs.append((code, advance, bbx, rows))
    return size, ascent or size, descent, glyphs


def outline(bbx, rows):
    width, height, x0, y0 = bbx
    pen = TTGlyphPen(None)
    bits = ((width + 7) // 8) * 8
    for r, row in enumerate(rows):
        y = (y0 + height - 1 - r) * UNITS_PER_PIXEL
        x = 0
        while x < width:
            if row >> (bits - 1 - x) & 1:
                start = x
                while x < width and row >> (bits - 1 - x) & 1:
                    x += 1
                left, right = (x0 + start) * UNITS_PER_PIXEL, (x0 + x) * UNITS_PER_PIXEL
                pen.moveTo((left, y))
                pen.lineTo((left, y + UNITS_PER_PIXEL))
                pen.lineTo((right, y + UNITS_PER_PIXEL))
                pen.lineTo((right, y))
                pen.closePath()
            else:
                x += 1
    return pen.glyph()


def main():
    source, target = sys.argv[1], sys.argv[2]
    size, ascent, descent, glyphs = read_bdf(source)
    names = [".notdef"] + [f"uni{code:04X}" if code <= 0xFFFF else f"u{code:X}" for code, *_ in glyphs]
    builder = FontBuilder(size * UNITS_PER_PIXEL, isTTF=True)
    builder.setupGlyphOrder(names)
    builder.setupCharacterMap({code: name for (code, *_), name in zip(glyphs, names[1:])})
    shapes = {".notdef": TTGlyphPen(None).glyph()}
    metrics = {".notdef": (size * UNITS_PER_PIXEL // 2, 0)}
    for (code, advance, bbx, rows), name in zip(glyphs, names[1:]):
        shapes[name] = outline(bbx, rows)
        metrics[name] = (advance * UNITS_PER_PIXEL, bbx[2] * UNITS_PER_PIXEL)
    builder.setupGlyf(shapes)
    builder.setupHorizontalMetrics(metrics)
    builder.setupHorizontalHeader(ascent=ascent * UNITS_PER_PIXEL, descent=-descent * UNITS_PER_PIXEL)
    builder.setupNameTable({"familyName": "Peer", "styleName": "Regular"})
    builder.setupOS2(sTypoAscender=ascent * UNITS_PER_PIXEL, sTypoDescender=-descent * UNITS_PER_PIXEL,
                     usWinAscent=ascent * UNITS_PER_PIXEL, usWinDescent=descent * UNITS_PER_PIXEL)
    builder.setupPost()
    builder.save(target)


if __name__ == "__main__":
    main()
