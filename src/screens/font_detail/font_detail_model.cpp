#include "screens/font_detail/font_detail_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "library/settings.h"
#include "model/character_key.h"
#include "model/character_sections_memo.h"
#include "platform/unicode.h"

namespace kadrill {

SpacingPanelStart SpacingPanelStart::stored(const Settings& settings) {
  SpacingPanelStart start;
  const auto text = [&settings](std::string_view key, std::string_view fallback) {
    return settings
        .stringValue(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())),
                     QString::fromUtf8(fallback.data(), static_cast<qsizetype>(fallback.size())))
        .toStdString();
  };
  start.control = text(controlKey, defaultControl);
  start.words = text(wordsKey, defaultWords);
  return start;
}

FontDetailModel::FontDetailModel(FontStore::Binding font, std::function<void(const std::string&)> openGlyph,
                                 std::function<bool()> reduceMotion)
    : font_(std::move(font)), openGlyph_(std::move(openGlyph)), reduceMotion_(std::move(reduceMotion)) {}

void FontDetailModel::setPreviewText(std::string text) { previewText_ = std::move(text); }

double FontDetailModel::snappedWeight(double weight) {
  if (!std::isfinite(weight)) return initialPreviewWeight;
  const double steps = std::round((std::clamp(weight, minimumWeight, maximumWeight) - minimumWeight) / weightStep);
  return minimumWeight + steps * weightStep;
}

void FontDetailModel::setPreviewWeight(double weight) { previewWeight_ = snappedWeight(weight); }

std::string FontDetailModel::weightText(double weight) {
  if (!std::isfinite(weight)) return "0";
  return std::to_string(static_cast<long long>(std::trunc(std::clamp(weight, -1e15, 1e15))));
}

void FontDetailModel::showSpecimen() {
  showSpecimen_ = true;
  if (listeners_.sheetsChanged) listeners_.sheetsChanged();
}

void FontDetailModel::showCharacterSets() {
  showCharacterSets_ = true;
  if (listeners_.sheetsChanged) listeners_.sheetsChanged();
}

void FontDetailModel::specimenDismissed() {
  if (!showSpecimen_) return;
  showSpecimen_ = false;
  if (listeners_.sheetsChanged) listeners_.sheetsChanged();
}

void FontDetailModel::characterSetsDismissed() {
  if (!showCharacterSets_) return;
  showCharacterSets_ = false;
  if (listeners_.sheetsChanged) listeners_.sheetsChanged();
}

InspectorAnimation FontDetailModel::selectInspector(std::optional<FontInspectorTab> tab) {
  const InspectorAnimation animation = inspectorAnimation(inspector_, tab, reduceMotion_ && reduceMotion_());
  if (inspector_ == tab) return animation;
  inspector_ = tab;
  if (listeners_.inspectorChanged) listeners_.inspectorChanged(animation);
  return animation;
}

void FontDetailModel::toggleInspector(FontInspectorTab tab, bool on) {
  if (on) {
    selectInspector(tab);
  } else if (isInspectorShown(tab)) {
    selectInspector(std::nullopt);
  }
}

void FontDetailModel::screenShown() {
  std::string mapped = font().drawableText(previewText_);
  if (mapped == previewText_) return;
  previewText_ = std::move(mapped);
  if (listeners_.fieldsChanged) listeners_.fieldsChanged();
}

bool FontDetailModel::isDrawn(const PixelFontDocument& font, std::string_view character) {
  const auto entry = font.glyphs.find(std::string(character));
  return entry != font.glyphs.end() && !entry->second.isEmpty();
}

FontDetailModel::DrawnGlyphs::DrawnGlyphs(const PixelFontDocument& font) : font_(font) {
  stored_.reserve(font.glyphs.size());
  for (const auto& [key, grid] : font.glyphs) stored_.emplace(key, &grid);
}

const PixelGrid* FontDetailModel::DrawnGlyphs::find(std::string_view character) const {
  const PixelGrid* grid = nullptr;
  if (const auto stored = stored_.find(character); stored != stored_.end()) {
    grid = stored->second;
  } else if (const auto equivalent = font_.glyphs.find(std::string(character)); equivalent != font_.glyphs.end()) {
    grid = &equivalent->second;
  }
  return grid && !grid->isEmpty() ? grid : nullptr;
}

std::string FontDetailModel::countLine(const PixelFontDocument& font) {
  return std::to_string(font.glyphs.size()) + " GLYPHS  /  " + std::to_string(font.gridWidth) + "\u00D7" + std::to_string(font.gridHeight) +
         " GRID";
}

int FontDetailModel::columnCount(double width) {
  if (!std::isfinite(width)) return 1;
  const double columns = std::floor((width + tileSpacing) / (tileMinimumWidth + tileSpacing));
  return static_cast<int>(std::clamp(columns, 1.0, 10000.0));
}

namespace {

// One command per drawn upright glyph, in section order.
std::vector<PaletteCommand> drawnGlyphCommands(FontDetailModel& screen, const PixelFontDocument& document) {
  const std::shared_ptr<const CharacterSections> shared = CharacterSections::of(document);
  const FontDetailModel::DrawnGlyphs drawn(document);
  std::vector<PaletteCommand> commands;
  commands.reserve(shared->characters.size());
  for (const std::string& character : shared->characters) {
    if (!drawn.find(character)) continue;
    commands.push_back({std::string(FontDetailModel::glyphCommandPrefix) + character,
                        "Glyph " + character,
                        document.name,
                        "square.grid.3x3",
                        std::nullopt,
                        {character, "glyph", "letter"},
                        [self = &screen, character] { self->openGlyph(character); }});
  }
  return commands;
}

}  // namespace

PaletteCommandList FontDetailModel::paletteCommandList() {
  const PixelFontDocument document = font();
  const std::string& group = document.name;
  FontDetailModel* self = this;
  const auto select = [self](FontInspectorTab tab) { return [self, tab] { self->selectInspector(tab); }; };
  const std::string kerningTitle{fontInspectorTabInfo(FontInspectorTab::kerning).label};
  std::vector<PaletteCommand> commands = {
      {"font.specimen", "Preview", group, "textformat", std::nullopt, {"specimen", "sample", "proof"}, [self] { self->showSpecimen(); }},
      {"font.spacing",
       "Spacing",
       group,
       "arrow.right.and.line.vertical.and.arrow.left",
       std::nullopt,
       {"sidebearing", "advance", "margins"},
       select(FontInspectorTab::spacing)},
      {"font.kerning",
       kerningTitle,
       group,
       "arrow.left.and.right.square",
       std::nullopt,
       {"letterfit", "spacing"},
       select(FontInspectorTab::kerning)},
      {"font.automation",
       "Automation",
       group,
       "wand.and.stars",
       std::nullopt,
       {"automation", "batch", "all glyphs"},
       select(FontInspectorTab::automation)},
      {"font.history",
       "Versions",
       group,
       "clock.arrow.circlepath",
       std::nullopt,
       {"history", "snapshot", "revert"},
       select(FontInspectorTab::versions)},
      {"font.settings",
       "Font settings",
       group,
       "slider.horizontal.3",
       std::nullopt,
       {"grid", "coverage", "shape"},
       select(FontInspectorTab::settings)},
      {"font.charactersets",
       "Character sets",
       group,
       "character.book.closed",
       std::nullopt,
       {"greek", "cyrillic", "accents", "symbols"},
       [self] { self->showCharacterSets(); }},
      {"font.export",
       "Export",
       group,
       "square.and.arrow.up",
       std::nullopt,
       {"ttf", "otf", "woff", "variable"},
       select(FontInspectorTab::export_)},
  };
  // Made when the palette first reads them, from the font as it is now.
  DeferredPaletteCommands glyphs{std::string(glyphCommandPrefix), [self, document] { return drawnGlyphCommands(*self, document); }};
  return {std::move(commands), std::move(glyphs)};
}

std::vector<PaletteCommand> FontDetailModel::paletteCommands() {
  PaletteCommandList list = paletteCommandList();
  std::vector<PaletteCommand> glyphs = list.deferred.make();
  list.commands.insert(list.commands.end(), std::make_move_iterator(glyphs.begin()), std::make_move_iterator(glyphs.end()));
  return std::move(list.commands);
}

void FontDetailModel::openGlyph(const std::string& character) const {
  if (openGlyph_) openGlyph_(character);
}

void FontDetailModel::setNewCharacter(std::string text) { newCharacter_ = std::move(text); }

std::optional<std::string> FontDetailModel::characterCandidate() const {
  const std::string text = Unicode::trimmed(newCharacter_);
  if (text.empty()) return std::nullopt;
  std::vector<std::string> characters = Unicode::graphemes(text);
  if (characters.empty()) return std::nullopt;
  return std::move(characters.front());
}

bool FontDetailModel::canAddCharacter() const {
  const std::optional<std::string> candidate = characterCandidate();
  if (!candidate) return false;
  const std::shared_ptr<const CharacterSections> shared = CharacterSections::of(font());
  for (const PixelFontDocument::Section& section : shared->sections)
    for (const std::string& character : section.characters)
      if (Unicode::canonicallyEqual(character, *candidate)) return false;
  return true;
}

bool FontDetailModel::addCharacter() {
  if (!canAddCharacter()) return false;
  PixelFontDocument document = font();
  document.customCharacters += CharacterKey::normalized(*characterCandidate());
  font_.set(document);
  newCharacter_.clear();
  if (listeners_.fieldsChanged) listeners_.fieldsChanged();
  return true;
}

}  // namespace kadrill
