/*
 * Makes accented letters out of base letters that the font already holds. deriveAccents pairs base
 * and target letters for each accent, puts each target on one list of the report and passes the
 * base grid to composeAccented. That works on a copy: it clears a detached dot, finds room for the
 * mark, asks markPixels for offsets and sets those cells. The offsets are relative to the base's
 * ink, so they become grid positions only there. No state is kept between calls, and the document
 * changes only through its glyph setter.
 */
#include "model/font_automation.h"

#include <algorithm>

#include "platform/unicode.h"

namespace kadrill::FontAutomation {

namespace {

// Each base letter followed by the combining mark, composed: "AOUaou" with U+0308 gives the
// umlauts, "Cc" with U+0327 the cedillas.
std::string composedWith(std::string_view bases, std::string_view combiningMark) {
  std::string letters;
  // The mark is added to each letter before composing; appended once to the whole text, it would
  // join only the last letter.
  for (char base : bases) letters += Unicode::nfc(std::string(1, base) + std::string(combiningMark));
  return letters;
}

bool hasInk(const PixelGrid& grid) {
  const std::uint64_t mask = grid.rowMask();
  return std::any_of(grid.rows.begin(), grid.rows.end(), [mask](std::uint64_t row) { return (row & mask) != 0; });
}

// These three can shrink from two rows to one. The dieresis and cedilla are one row high already,
// and the circumflex and tilde have no shorter form.
bool hasFlatMark(Accent accent) { return accent == Accent::acute || accent == Accent::grave || accent == Accent::ring; }

// Rows above the ink that a mark takes together with the empty row between mark and letter.
std::int64_t rowsNeededAbove(Accent accent, bool flat) { return flat || accent == Accent::dieresis ? 2 : 3; }

}  // namespace

std::string_view accentName(Accent accent) {
  switch (accent) {
    case Accent::dieresis:
      return "dieresis";
    case Accent::acute:
      return "acute";
    case Accent::grave:
      return "grave";
    case Accent::circumflex:
      return "circumflex";
    case Accent::tilde:
      return "tilde";
    case Accent::ring:
      return "ring";
    case Accent::cedilla:
      return "cedilla";
  }
  return "dieresis";
}

std::optional<Accent> accentNamed(std::string_view name) {
  for (Accent accent : allAccents)
    if (accentName(accent) == name) return accent;
  return std::nullopt;
}

std::pair<std::string, std::string> accentedLetters(Accent accent) {
  // Base letters are one byte each and targets take several, which is why deriveAccents indexes
  // the first text by byte and splits the second into graphemes.
  switch (accent) {
    case Accent::dieresis:
      return {"AOUaou", composedWith("AOUaou", "\u0308")};
    case Accent::acute:
      return {"AEIOUYaeiouy", "ÁÉÍÓÚÝáéíóúý"};
    case Accent::grave:
      return {"AEIOUaeiou", "ÀÈÌÒÙàèìòù"};
    case Accent::circumflex:
      return {"AEIOUaeiou", "ÂÊÎÔÛâêîôû"};
    case Accent::tilde:
      return {"ANOano", "ÃÑÕãñõ"};
    case Accent::ring:
      return {"Aa", "Åå"};
    case Accent::cedilla:
      return {"Cc", composedWith("Cc", "\u0327")};
  }
  return {};
}

std::vector<MarkOffset> markPixels(std::int64_t span, bool flat, Accent accent) {
  // All offsets stay within 0 to s, so a mark never reaches past the base's ink sideways. A base
  // five columns wide has s = 4, giving c = 2, l = 1, r = 3 and q = 1: its dieresis sits on
  // columns 1 and 3. With s = 0 all of them are 0.
  const std::int64_t s = span;
  const std::int64_t c = s / 2;
  const std::int64_t l = s >= 4 ? c - 1 : 0;
  const std::int64_t r = std::min(s, c + 1);
  const std::int64_t q = s / 4;
  const bool useFlat = flat && hasFlatMark(accent);
  std::vector<MarkOffset> points;
  switch (accent) {
    case Accent::dieresis:
      points = {{q, 0}, {s - q, 0}};
      break;
    case Accent::acute:
      points = useFlat ? std::vector<MarkOffset>{{r, 0}} : std::vector<MarkOffset>{{r, 0}, {c, 1}};
      break;
    case Accent::grave:
      points = useFlat ? std::vector<MarkOffset>{{l, 0}} : std::vector<MarkOffset>{{l, 0}, {c, 1}};
      break;
    case Accent::circumflex:
      points = {{c, 0}, {l, 1}, {r, 1}};
      break;
    case Accent::tilde:
      points = {{c, 0}, {r, 0}, {l, 1}};
      break;
    case Accent::ring:
      points = useFlat ? std::vector<MarkOffset>{{c, 0}} : std::vector<MarkOffset>{{c, 0}, {r, 0}, {c, 1}, {r, 1}};
      break;
    case Accent::cedilla:
      points = {{c, 0}};
      break;
  }
  // On a base one column wide the four ring points shrink to two, one above the other.
  std::vector<MarkOffset> distinct;
  for (const MarkOffset& point : points) {
    if (std::find(distinct.begin(), distinct.end(), point) == distinct.end()) distinct.push_back(point);
  }
  return distinct;
}

void removeDetachedDot(PixelGrid& grid) {
  const std::optional<InkBounds> bounds = grid.inkBounds();
  if (!bounds) return;
  const std::int64_t top = bounds->minY;
  std::vector<std::int64_t> columns;
  for (std::int64_t x = 0; x < std::min<std::int64_t>(grid.width, PixelGrid::keyStride); ++x) {
    if (grid.isInk(x, top)) columns.push_back(x);
  }
  const std::int64_t below = top + 1;
  // Three or more cells count as part of the letter, such as the bar of a T.
  if (columns.size() > 2 || below >= grid.height) return;
  for (std::int64_t x = 0; x < grid.width; ++x) {
    if (grid.isInk(x, below)) return;
  }
  for (std::int64_t x : columns) grid.setInk(false, x, top);
}

std::optional<PixelGrid> composeAccented(Accent accent, const PixelGrid& base, const PixelFontDocument& document) {
  const std::int64_t h = document.gridHeight;
  const std::int64_t d = document.descenderRows;
  PixelGrid grid = base;
  if (accent != Accent::cedilla) removeDetachedDot(grid);
  // Measured after the dot is gone, so the mark is placed from the stem. A base that was nothing
  // but a dot is empty by now, and deriveAccents lists it under noRoom.
  std::optional<InkBounds> bounds = grid.inkBounds();
  if (!bounds) return std::nullopt;

  // The full mark is tried first, and the flat one only when the full one found no room.
  for (const bool flat : {false, true}) {
    if (flat && !hasFlatMark(accent)) break;
    std::optional<std::int64_t> markTop;
    if (accent == Accent::cedilla) {
      // Adding 2 leaves one empty row between letter and cedilla. With h = 16 and ink ending on
      // row 12, the mark goes on row 14.
      if ((h - 1) - bounds->maxY >= 2) markTop = bounds->maxY + 2;
    } else {
      const std::int64_t needed = rowsNeededAbove(accent, flat);
      // Move the letter down towards the baseline, never past the last row above it; the move
      // stays for the flat attempt.
      const std::int64_t room = (h - d - 1) - bounds->maxY;
      // With h = 16 and d = 3, a letter on rows 1 to 10 has room = 2. A full acute needs 3 rows,
      // so the letter moves down by 2 and the mark starts on row 0. A letter with ink in the
      // descender has no room and stays put.
      if (bounds->minY < needed && room > 0) {
        grid.shift(0, std::min(needed - bounds->minY, room));
        bounds = grid.inkBounds();
        if (!bounds) return std::nullopt;
      }
      if (bounds->minY >= needed) markTop = bounds->minY - needed;
    }
    if (!markTop) continue;

    for (const MarkOffset& offset : markPixels(bounds->maxX - bounds->minX, flat, accent)) {
      const std::int64_t x = bounds->minX + offset.dx;
      const std::int64_t y = *markTop + offset.dy;
      if (x < PixelGrid::keyStride) grid.setInk(true, x, y);  // setInk ignores cells outside the grid
    }
    return grid;
  }
  return std::nullopt;
}

AccentReport deriveAccents(PixelFontDocument& document, const std::vector<Accent>& accents, bool overwrite) {
  AccentReport report;
  for (Accent accent : accents) {
    const auto [baseLetters, accented] = accentedLetters(accent);
    const std::vector<std::string> targets = Unicode::graphemes(accented);
    for (std::size_t i = 0; i < baseLetters.size() && i < targets.size(); ++i) {
      const std::string base(1, baseLetters[i]);
      const std::string& target = targets[i];
      const auto baseGlyph = document.glyphs.find(base);
      if (baseGlyph == document.glyphs.end() || !hasInk(baseGlyph->second)) {
        report.noBase.push_back(target);
        continue;
      }
      if (!overwrite) {
        const auto existing = document.glyphs.find(target);
        // A target that exists but is blank counts as not drawn and is filled even when
        // overwriting is off.
        if (existing != document.glyphs.end() && hasInk(existing->second)) {
          report.alreadyDrawn.push_back(target);
          continue;
        }
      }
      const PixelGrid baseGrid = baseGlyph->second;
      std::optional<PixelGrid> composed = composeAccented(accent, baseGrid, document);
      if (!composed) {
        report.noRoom.push_back(target);
        continue;
      }
      document.setGlyph(*composed, target);
      report.derived.push_back(target);
    }
  }
  return report;
}

}  // namespace kadrill::FontAutomation
