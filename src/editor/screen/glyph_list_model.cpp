#include "editor/screen/glyph_list_model.h"

#include <QChar>
#include <QString>
#include <algorithm>
#include <functional>

#include "model/character_sections_memo.h"
#include "platform/unicode.h"

namespace kadrill::GlyphListModel {

namespace {

// A chunk's characters as the query compares them: each character's scalars case-folded, all in
// one block, and the least and greatest of them, so that a chunk with none near the query's is
// passed over whole.
struct FoldedChunk : CharacterList::ChunkMemo {
  std::vector<char32_t> scalars;
  std::vector<std::uint32_t> ends;  // one past each character's last scalar
  char32_t least = 0x10FFFF;
  char32_t greatest = 0;
};

// Stands for the scalars of a character that is not well-formed UTF-8: one the query always
// tests, as Qt reads such bytes its own way.
constexpr char32_t anyScalar = 0xFFFFFFFF;

// The scalars of well-formed UTF-8 (checked as it is read), or anyScalar alone.
void appendScalars(std::string_view text, std::vector<char32_t>& out) {
  const std::size_t from = out.size();
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    const std::size_t length = lead >= 0xC2 && lead < 0xE0 ? 2 : lead >= 0xE0 && lead < 0xF0 ? 3 : lead >= 0xF0 && lead < 0xF5 ? 4 : 0;
    char32_t scalar = lead & (0x7Fu >> length);
    bool formed = length != 0 && i + length <= text.size();
    for (std::size_t k = 1; formed && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      formed = (next & 0xC0) == 0x80;
      scalar = (scalar << 6) | (next & 0x3Fu);
    }
    // No overlong form, surrogate or scalar past the last.
    formed = formed && scalar >= (length == 3 ? 0x800u : length == 4 ? 0x10000u : 0x80u) && (scalar < 0xD800 || scalar > 0xDFFF) && scalar <= 0x10FFFF;
    if (!formed) {
      out.resize(from);
      out.push_back(anyScalar);
      return;
    }
    out.push_back(scalar);
    i += length;
  }
}

std::unique_ptr<FoldedChunk> foldChunk(const std::vector<std::string>& characters) {
  auto folded = std::make_unique<FoldedChunk>();
  folded->ends.reserve(characters.size());
  std::size_t bytes = 0;
  for (const std::string& character : characters) bytes += character.size();
  folded->scalars.reserve(bytes);
  for (const std::string& character : characters) {
    const std::size_t from = folded->scalars.size();
    appendScalars(character, folded->scalars);
    for (std::size_t i = from; i < folded->scalars.size(); ++i) {
      char32_t& scalar = folded->scalars[i];
      if (scalar == anyScalar) {
        folded->least = 0;
        folded->greatest = 0x10FFFF;
        continue;
      }
      scalar = QChar::toCaseFolded(scalar);
      folded->least = std::min(folded->least, scalar);
      folded->greatest = std::max(folded->greatest, scalar);
    }
    folded->ends.push_back(static_cast<std::uint32_t>(folded->scalars.size()));
  }
  return folded;
}

// The one way every chunk's index is made: a chunk holds one kind of memo, whoever asks first.
const FoldedChunk& foldedChunk(const CharacterList& list, std::size_t chunk) {
  static const std::function<std::unique_ptr<FoldedChunk>(const std::vector<std::string>&)> make = foldChunk;
  return list.chunkMemo(chunk, make);
}

// Whether the character holds the query, as the list has always compared them.
bool contains(const std::string& character, const QString& needle) {
  return QString::fromStdString(character).contains(needle, Qt::CaseInsensitive);
}

// The sections with the characters `keep` keeps; none left empty.
template <typename Keep>
Shown kept(const CharacterSections& shared, Keep keep) {
  auto shown = std::make_shared<std::vector<PixelFontDocument::Section>>();
  for (const PixelFontDocument::Section& section : shared.sections()) {
    PixelFontDocument::Section shownSection{section.title, {}};
    keep(section.characters, shownSection.characters);
    if (!shownSection.characters.empty()) shown->push_back(std::move(shownSection));
  }
  return shown;
}

}  // namespace

Shown sections(const PixelFontDocument& font, const std::string& query) {
  const std::shared_ptr<const CharacterSections> shared = CharacterSections::of(font);
  const auto empty = [](const PixelFontDocument::Section& section) { return section.characters.empty(); };
  if (query.empty()) {
    if (std::none_of(shared->sections().begin(), shared->sections().end(), empty)) return Shown(shared, &shared->sections());
    return kept(*shared, [](const CharacterList& from, CharacterList& to) { to = from; });
  }
  const QString needle = QString::fromStdString(query);
  // A character holds the query only where one of its scalars folds as the query's first one does.
  const std::vector<char32_t> queried = Unicode::scalars(query);
  const char32_t first = QChar::toCaseFolded(queried.front());
  return kept(*shared, [&](const CharacterList& from, CharacterList& to) {
    for (std::size_t c = 0; c < from.chunkCount(); ++c) {
      const FoldedChunk& folded = foldedChunk(from, c);
      if (first < folded.least || first > folded.greatest) continue;
      const std::vector<std::string>& characters = from.chunk(c);
      std::uint32_t begin = 0;
      for (std::size_t i = 0; i < characters.size(); begin = folded.ends[i++]) {
        const auto end = folded.scalars.begin() + folded.ends[i];
        const bool candidate = std::any_of(folded.scalars.begin() + begin, end, [&](char32_t s) { return s == first || s == anyScalar; });
        if (candidate && contains(characters[i], needle)) to.push_back(characters[i]);
      }
    }
  });
}

void prepareQueries(const CharacterSections& sections) {
  for (const PixelFontDocument::Section& section : sections.sections())
    for (std::size_t c = 0; c < section.characters.chunkCount(); ++c) foldedChunk(section.characters, c);
}

bool isDrawn(const PixelFontDocument& font, const std::string& character) {
  const auto found = font.glyphs.find(character);
  return found != font.glyphs.end() && !found->second.isEmpty();
}

std::optional<std::string> submitTarget(const std::string& query, const std::vector<PixelFontDocument::Section>& shown,
                                        const CharacterList& order) {
  if (std::find(order.begin(), order.end(), query) != order.end()) return query;
  if (!shown.empty() && !shown.front().characters.empty()) return shown.front().characters.front();
  return std::nullopt;
}

std::string tileAccessibilityLabel(const std::string& character, bool drawn) {
  const std::string shown = Unicode::visibleKey(character);
  return drawn ? "Glyph " + shown : "Glyph " + shown + ", empty";
}

}  // namespace kadrill::GlyphListModel
