#include "editor/screen/glyph_list_model.h"

#include <QString>
#include <algorithm>

#include "model/character_sections_memo.h"
#include "platform/unicode.h"

namespace kadrill::GlyphListModel {

Shown sections(const PixelFontDocument& font, const std::string& query) {
  const std::shared_ptr<const CharacterSections> shared = CharacterSections::of(font);
  const auto empty = [](const PixelFontDocument::Section& section) { return section.characters.empty(); };
  if (query.empty() && std::none_of(shared->sections().begin(), shared->sections().end(), empty)) return Shown(shared, &shared->sections());
  auto shown = std::make_shared<std::vector<PixelFontDocument::Section>>();
  const QString needle = QString::fromStdString(query);
  for (const PixelFontDocument::Section& section : shared->sections()) {
    if (query.empty()) {
      if (!section.characters.empty()) shown->push_back(section);
      continue;
    }
    PixelFontDocument::Section kept{section.title, {}};
    for (const std::string& c : section.characters)
      if (QString::fromStdString(c).contains(needle, Qt::CaseInsensitive)) kept.characters.push_back(c);
    if (!kept.characters.empty()) shown->push_back(std::move(kept));
  }
  return shown;
}

bool isDrawn(const PixelFontDocument& font, const std::string& character) {
  const auto found = font.glyphs.find(character);
  return found != font.glyphs.end() && !found->second.isEmpty();
}

std::optional<std::string> submitTarget(const std::string& query, const std::vector<PixelFontDocument::Section>& shown,
                                        const std::vector<std::string>& order) {
  if (std::find(order.begin(), order.end(), query) != order.end()) return query;
  if (!shown.empty() && !shown.front().characters.empty()) return shown.front().characters.front();
  return std::nullopt;
}

std::string tileAccessibilityLabel(const std::string& character, bool drawn) {
  const std::string shown = Unicode::visibleKey(character);
  return drawn ? "Glyph " + shown : "Glyph " + shown + ", empty";
}

}  // namespace kadrill::GlyphListModel
