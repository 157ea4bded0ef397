/*
 * Keeps the state of one font's page and turns user actions into changes of that state. Setters
 * called by the view change a field silently, while changes to the sheets, the open tab or the
 * fields made here store the new value first and then call a listener, which reads it back through
 * the getters. The document is fetched afresh through the binding whenever it is needed, and a new
 * character goes back through the same binding. Palette glyph keys come from a copy of the
 * document, found ahead on the scheduler if there is one and otherwise when the palette asks.
 */
#include "screens/font_detail/font_detail_model.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "library/settings.h"
#include "model/character_key.h"
#include "model/character_sections_memo.h"
#include "platform/unicode.h"
#include "runtime/lifetime_token.h"
#include "runtime/scheduler.h"

namespace kadrill {

SpacingPanelStart SpacingPanelStart::stored(const Settings& settings) {
  SpacingPanelStart start;
  // The sizes are passed on because a string_view need not end in a null character. The start
  // glyph and the start character are not read from the settings and keep their defaults.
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

FontDetailModel::FontDetailModel(FontBinding font, std::function<void(const std::string&)> openGlyph, std::function<bool()> reduceMotion,
                                 Scheduler* scheduler)
    : font_(std::move(font)), openGlyph_(std::move(openGlyph)), reduceMotion_(std::move(reduceMotion)), scheduler_(scheduler) {}

// No listener is called: the view sets this from its own field and redraws the proof itself.
void FontDetailModel::setPreviewText(std::string text) { previewText_ = std::move(text); }

// Clamping comes first, so the result stays within 100 to 900. For 437, (437 - 100) / 25 is 13.48,
// which rounds to 13 steps and gives 425. NaN and the infinities give 400.
double FontDetailModel::snappedWeight(double weight) {
  if (!std::isfinite(weight)) return initialPreviewWeight;
  const double steps = std::round((std::clamp(weight, minimumWeight, maximumWeight) - minimumWeight) / weightStep);
  return minimumWeight + steps * weightStep;
}

void FontDetailModel::setPreviewWeight(double weight) { previewWeight_ = snappedWeight(weight); }

std::string FontDetailModel::weightText(double weight) {
  if (!std::isfinite(weight)) return "0";
  // The clamp keeps the value within what long long can hold, since casting a larger double is
  // undefined. 412.9 gives "412".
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
  // The flag has to fall when the sheet closes. Left set, the next sheet change, even one for the
  // character sets, would make the view open the specimen again.
  showSpecimen_ = false;
  if (listeners_.sheetsChanged) listeners_.sheetsChanged();
}

void FontDetailModel::characterSetsDismissed() {
  if (!showCharacterSets_) return;
  showCharacterSets_ = false;
  if (listeners_.sheetsChanged) listeners_.sheetsChanged();
}

InspectorAnimation FontDetailModel::selectInspector(std::optional<FontInspectorTab> tab) {
  // Worked out before inspector_ changes, because it compares the old tab with the new one. An
  // empty reduceMotion_ counts as motion allowed.
  const InspectorAnimation animation = inspectorAnimation(inspector_, tab, reduceMotion_ && reduceMotion_());
  if (inspector_ == tab) return animation;
  inspector_ = tab;
  if (listeners_.inspectorChanged) listeners_.inspectorChanged(animation);
  return animation;
}

void FontDetailModel::toggleInspector(FontInspectorTab tab, bool on) {
  if (on) {
    // An "off" from a tab that is no longer the open one is ignored, so a toggle released after a
    // switch to another tab does not close the new panel.
    selectInspector(tab);
  } else if (isInspectorShown(tab)) {
    selectInspector(std::nullopt);
  }
}

void FontDetailModel::screenShown() {
  std::string mapped = font().drawableText(previewText_);
  // Unchanged text reports nothing, so showing the screen again does not make the view refresh its
  // fields.
  if (mapped == previewText_) return;
  previewText_ = std::move(mapped);
  if (listeners_.fieldsChanged) listeners_.fieldsChanged();
}

bool FontDetailModel::isDrawn(const PixelFontDocument& font, std::string_view character) {
  const auto entry = font.glyphs.find(std::string(character));
  return entry != font.glyphs.end() && !entry->second.isEmpty();
}

std::string FontDetailModel::countLine(const PixelFontDocument& font) {
  // Counts stored entries, including those whose grid is empty, so the number can be higher than
  // that of the drawn glyphs.
  return std::to_string(font.glyphs.size()) + " GLYPHS  /  " + std::to_string(font.gridWidth) + "\u00D7" + std::to_string(font.gridHeight) +
         " GRID";
}

int FontDetailModel::columnCount(double width) {
  if (!std::isfinite(width)) return 1;
  // n columns need n × 72 + (n - 1) × 10 pixels, hence the gap added to the width. At 400, 410 /
  // 82 gives 5 columns; at 399 it gives 4. The upper bound keeps the cast within int.
  const double columns = std::floor((width + tileSpacing) / (tileMinimumWidth + tileSpacing));
  return static_cast<int>(std::clamp(columns, 1.0, 10000.0));
}

namespace {

// The characters of the font's sections, in order, that isDrawn finds drawn. The glyphs are
// placed as the sections place them (CharacterSections::forEachListedKey): a key stored exactly as
// a section lists it is found by its bytes, any other character by canonical equivalence as
// isDrawn finds it.
std::vector<std::string> drawnGlyphKeys(const PixelFontDocument& document) {
  const std::shared_ptr<const CharacterSections> sections = CharacterSections::of(document);
  const CharacterList& characters = sections->characters();
  // The pointers lead into document.glyphs, so they hold only while the document is alive and
  // unchanged.
  std::vector<const PixelGrid*> stored(characters.size(), nullptr);  // at each character's first place
  sections->forEachListedKey(document.glyphs, [&](std::size_t at, const PixelGrid& grid) { stored[at] = &grid; });
  std::vector<std::string> keys;
  keys.reserve(characters.size());
  std::size_t i = 0;
  for (auto character = characters.begin(); character != characters.end(); ++character, ++i) {
    const PixelGrid* grid = stored[sections->firstPosition(i)];
    if (!grid) {
      const auto equivalent = document.glyphs.find(*character);
      grid = equivalent != document.glyphs.end() ? &equivalent->second : nullptr;
    }
    // The key handed on is spelled as the section lists it, even where the glyph was found under
    // an equivalent spelling.
    if (grid && !grid->isEmpty()) keys.push_back(*character);
  }
  return keys;
}

}  // namespace

PaletteCommandList FontDetailModel::paletteCommandList() {
  // One copy serves both the background search and the search on demand, so later edits do not
  // alter this list's glyphs.
  const PixelFontDocument document = font();
  const std::string& group = document.name;
  // The actions hold a bare pointer to the model and must not run after it is gone; the view wraps
  // them in a check that the screen still exists.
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
  // The keys are found in the background, in the font as it is now; a palette that reads them
  // before they are back finds them itself. A result that comes back after the palette let the
  // family go is dropped.
  struct FoundKeys {
    // No value means not found yet, or already handed out; an empty list is a real result for a
    // font with nothing drawn.
    std::optional<std::vector<std::string>> keys;
    LifetimeToken<FoundKeys> lifetime{*this};
  };
  auto found = std::make_shared<FoundKeys>();
  if (scheduler_ != nullptr) {
    scheduler_->runInBackground(
        found->lifetime, [document] { return drawnGlyphKeys(document); },
        [found = found.get()](BackgroundResult<std::vector<std::string>> result) {
          // A failed search leaves keys unset, and the palette's read then does the work itself.
          if (result) found->keys = std::move(*result);
        });
  }
  PaletteCommandFamily glyphs{std::string(glyphCommandPrefix),
                              "Glyph ",
                              group,
                              "square.grid.3x3",
                              {"glyph", "letter"},
                              [found, document] {
                                if (!found->keys) return drawnGlyphKeys(document);
                                std::vector<std::string> keys = std::move(*found->keys);
                                // Moving the vector out leaves the optional engaged, so without
                                // the reset a second read would return the emptied vector.
                                found->keys.reset();  // a second read finds them again
                                return keys;
                              },
                              [self](const std::string& character) { self->openGlyph(character); }};
  return {std::move(commands), std::move(glyphs)};
}

std::vector<PaletteCommand> FontDetailModel::paletteCommands() {
  PaletteCommandList list = paletteCommandList();
  for (const std::string& key : list.family.keys()) list.commands.push_back(list.family.member(key));
  // A member of a local is not moved by a plain return, which would copy the whole list.
  return std::move(list.commands);
}

void FontDetailModel::openGlyph(const std::string& character) const {
  if (openGlyph_) openGlyph_(character);
}

void FontDetailModel::setNewCharacter(std::string text) { newCharacter_ = std::move(text); }

// For "  ab " the candidate is "a": the rest of the field is ignored.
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
  // Held in a local so that the sections outlive the loop over them.
  const std::shared_ptr<const CharacterSections> shared = CharacterSections::of(font());
  for (const PixelFontDocument::Section& section : shared->sections())
    for (const std::string& character : section.characters)
      if (Unicode::canonicallyEqual(character, *candidate)) return false;
  return true;
}

bool FontDetailModel::addCharacter() {
  if (!canAddCharacter()) return false;
  PixelFontDocument document = font();
  // Reading the candidate without a check is valid here: canAddCharacter has just found one, and
  // the field has not changed since.
  document.customCharacters += CharacterKey::normalized(*characterCandidate());
  font_.set(document);
  // The whole field is emptied, so typing "ab" adds "a" and drops the "b".
  newCharacter_.clear();
  if (listeners_.fieldsChanged) listeners_.fieldsChanged();
  return true;
}

}  // namespace kadrill
