/*
 * Turns one font and its sample text into labelled lines ready for layout. Most rows pass through
 * sampleLine, which fixes the font, text and fitting mode and leaves size, weight, width and slant
 * to the caller; the inventory rows bring their own text instead. The builders read the sample as
 * it stands, so prepareSample has to come first when mapped text is wanted.
 */
#include "render/specimen_sheet.h"

#include "model/character_sections_memo.h"

namespace kadrill {

namespace {

// Replaces each "%lld" of the format, in order, by the next number.
std::string filled(const std::string& format, const std::vector<long long>& numbers) {
  std::string result;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    // Once the numbers run out, further placeholders are copied as plain text; surplus numbers are
    // ignored. Inserted digits are not scanned again.
    if (format.compare(i, 4, "%lld") == 0 && next < numbers.size()) {
      result += std::to_string(numbers[next++]);
      i += 4;
    } else {
      result.push_back(format[i++]);
    }
  }
  return result;
}

}  // namespace

std::string SpecimenSheet::countsText(const std::string& format) const {
  // The placeholders carry no positions, so a translated format must keep the order glyph count,
  // width, height.
  return filled(format, {static_cast<long long>(font.glyphs.size()), static_cast<long long>(font.gridWidth),
                         static_cast<long long>(font.gridHeight)});
}

const std::vector<SpecimenSheet::Section>& SpecimenSheet::sections() {
  static const std::vector<Section> list = {
      {"01", "Scale", "One voice, five reading distances"},
      {"02", "Glyph inventory", "The complete working character set"},
      {"03", "Variable behaviour", "Weight, proportion and direction"},
  };
  return list;
}

SpecimenLine SpecimenSheet::sampleLine(double size, double weight, double widthPercent, double slant, const RenderColor& color) const {
  return SpecimenLine{font, sample, size, weight, widthPercent, slant, SpecimenLine::Fit::size, color};
}

SpecimenLine SpecimenSheet::liveProof(const RenderColor& white) const { return sampleLine(82, 400, 100, 0, white); }

std::vector<SpecimenSheet::Row> SpecimenSheet::scaleRows(const RenderColor& primary) const {
  std::vector<Row> rows;
  for (const double size : scaleSizes)
    rows.push_back({std::to_string(static_cast<long long>(size)), sampleLine(size, 400, 100, 0, primary), true});
  // Safe on the back row because scaleSizes is a non-empty constant list.
  rows.back().dividerBelow = false;
  return rows;
}

std::vector<SpecimenSheet::Row> SpecimenSheet::inventoryRows(const RenderColor& primary) const {
  std::vector<Row> rows;
  // Held for the whole loop so the sections being walked stay alive.
  const std::shared_ptr<const CharacterSections> shared = CharacterSections::of(font);
  for (const PixelFontDocument::Section& section : shared->sections()) {
    // Chunk by chunk: a section of a large font lists tens of thousands of characters.
    const CharacterList& characters = section.characters;
    // Counts bytes, not characters, since that is what reserve needs; a first pass over the chunks
    // spares the text repeated regrowth.
    std::size_t length = 0;
    for (std::size_t chunk = 0; chunk < characters.chunkCount(); ++chunk)
      for (const std::string& character : characters.chunk(chunk)) length += character.size();
    std::string text;
    text.reserve(length);  // a section of a large font runs to hundreds of kilobytes
    for (std::size_t chunk = 0; chunk < characters.chunkCount(); ++chunk)
      for (const std::string& character : characters.chunk(chunk)) text.append(character);
    // Unlike the sample lines, these use the width fit, as their text length depends on the
    // section.
    rows.push_back({section.title, SpecimenLine{font, text, 27, 400, 100, 0, SpecimenLine::Fit::width, primary}, true});
  }
  // A font may yield no sections, and calling back on an empty vector is undefined.
  if (!rows.empty()) rows.back().dividerBelow = false;
  return rows;
}

std::vector<SpecimenSheet::Row> SpecimenSheet::weightRows(const RenderColor& primary) const {
  return {{"Light", sampleLine(27, 100, 100, 0, primary), false},
          {"Regular", sampleLine(27, 400, 100, 0, primary), false},
          {"Black", sampleLine(27, 900, 100, 0, primary), false}};
}

std::vector<SpecimenSheet::Row> SpecimenSheet::widthAndSlantRows(const RenderColor& primary) const {
  // Italic takes the negative angle and the backward slant the positive one: a maximum of 12 gives
  // -12 and 12. The width rows likewise use the font's own limits, whereas the weight rows use
  // fixed values.
  const auto slant = static_cast<double>(font.slantMaxDegrees);
  return {{"Condensed", sampleLine(27, 400, static_cast<double>(font.widthMinPercent), 0, primary), false},
          {"Expanded", sampleLine(27, 400, static_cast<double>(font.widthMaxPercent), 0, primary), false},
          {"Italic", sampleLine(27, 400, 100, -slant, primary), false},
          {backslantName, sampleLine(27, 400, 100, slant, primary), false}};
}

}  // namespace kadrill
