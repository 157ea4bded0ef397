// The characters a font works on (basic sets, switched-on sets, its own additions), the classes
// of characters, and the sample texts that show a font with its drawn glyphs only.

#include <algorithm>
#include <array>
#include <iterator>
#include <unordered_set>

#include "model/character_sections_memo.h"
#include "model/drawn_classes.h"
#include "model/pixel_font_document.h"

namespace kadrill {
namespace {

using CharacterClass = PixelFontDocument::CharacterClass;

const std::vector<std::string>& basicList(std::size_t index) {
  static const std::array<std::vector<std::string>, 4> lists = {
      Unicode::graphemes("ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÜ"),
      Unicode::graphemes("abcdefghijklmnopqrstuvwxyzäöüß"),
      Unicode::graphemes("0123456789"),
      Unicode::graphemes(".,:;!?-_'\"()[]+*/=<>@#&%"),
  };
  return lists[index];
}

std::optional<char32_t> firstScalar(std::string_view character) {
  const std::vector<char32_t> scalars = Unicode::scalars(character);
  if (scalars.empty()) return std::nullopt;
  return scalars.front();
}

bool isWhiteSpaceCharacter(std::string_view character) {
  const std::optional<char32_t> first = firstScalar(character);
  return first && Unicode::isWhiteSpace(*first);
}

std::optional<char32_t> singleScalar(std::string_view character) {
  const std::vector<char32_t> scalars = Unicode::scalars(character);
  if (scalars.size() != 1) return std::nullopt;
  return scalars.front();
}

// A single scalar answers by its property; a longer character by whether case mapping changes it.
bool isCasedCharacter(std::string_view character) {
  if (const auto scalar = singleScalar(character)) return Unicode::isCased(*scalar);
  return !Unicode::canonicallyEqual(Unicode::uppercased(character), character) ||
         !Unicode::canonicallyEqual(Unicode::lowercased(character), character);
}

// A cased character that case mapping leaves alone counts as of that case, whether it is one
// scalar (ĸ, ª, ᴀ have no uppercase form and class as uppercase) or several.
bool isUppercaseCharacter(std::string_view character) {
  if (const auto scalar = singleScalar(character); scalar && Unicode::isUppercase(*scalar)) return true;
  return Unicode::canonicallyEqual(Unicode::uppercased(character), character) && isCasedCharacter(character);
}

bool isLowercaseCharacter(std::string_view character) {
  if (const auto scalar = singleScalar(character); scalar && Unicode::isLowercase(*scalar)) return true;
  return Unicode::canonicallyEqual(Unicode::lowercased(character), character) && isCasedCharacter(character);
}

bool isPunctuationOrSymbol(char32_t scalar) {
  using Category = Unicode::GeneralCategory;
  switch (Unicode::generalCategory(scalar)) {
    case Category::connectorPunctuation:
    case Category::dashPunctuation:
    case Category::openPunctuation:
    case Category::closePunctuation:
    case Category::initialPunctuation:
    case Category::finalPunctuation:
    case Category::otherPunctuation:
    case Category::mathSymbol:
    case Category::currencySymbol:
    case Category::modifierSymbol:
    case Category::otherSymbol:
      return true;
    default:
      return false;
  }
}

// The classes a character of a class may borrow a drawn character from, in order.
std::vector<CharacterClass> candidateClasses(CharacterClass characterClass) {
  switch (characterClass) {
    case CharacterClass::uppercase:
      return {CharacterClass::uppercase, CharacterClass::lowercase, CharacterClass::digit};
    case CharacterClass::lowercase:
      return {CharacterClass::lowercase, CharacterClass::uppercase, CharacterClass::digit};
    case CharacterClass::digit:
      return {CharacterClass::digit, CharacterClass::uppercase, CharacterClass::lowercase};
    case CharacterClass::punctuation:
      return {CharacterClass::punctuation};
  }
  return {};
}

bool canonicallyBefore(const std::string& a, const std::string& b) { return Unicode::canonicalCompare(a, b) < 0; }

// The drawn keys of each class, found by walking a glyph table from its start only as far as asked
// and no further than a few hundred entries.
class DrawnNearTheStart {
 public:
  explicit DrawnNearTheStart(const TextKeyedMap<PixelGrid>& glyphs) : glyphs_(glyphs), next_(glyphs.begin()) {}

  // The drawn key of the class at the turn, counted round the class's drawn keys, or null when the
  // class has none; nothing when that is not known within the walk's reach.
  std::optional<const std::string*> at(CharacterClass characterClass, std::size_t turn) {
    std::vector<const std::string*>& found = found_[static_cast<std::size_t>(characterClass)];
    while (found.size() <= turn && next_ != glyphs_.end()) {
      if (++walked_ > reach) return std::nullopt;
      const auto& [key, grid] = *next_++;
      if (grid.isEmpty()) continue;
      if (const std::optional<CharacterClass> keyClass = PixelFontDocument::characterClass(key))
        found_[static_cast<std::size_t>(*keyClass)].push_back(&key);
    }
    if (found.size() > turn) return found[turn];
    // The whole table was walked: the class's keys are all known.
    if (found.empty()) return nullptr;
    return found[turn % found.size()];
  }

 private:
  static constexpr std::size_t reach = 256;
  const TextKeyedMap<PixelGrid>& glyphs_;
  TextKeyedMap<PixelGrid>::const_iterator next_;
  std::size_t walked_ = 0;
  std::array<std::vector<const std::string*>, 4> found_;
};

using CanonicalTextSet = std::unordered_set<std::string, Unicode::CanonicalHash, Unicode::CanonicalEqual>;

}  // namespace

const std::vector<std::string>& PixelFontDocument::uppercaseCharacters() { return basicList(0); }
const std::vector<std::string>& PixelFontDocument::lowercaseCharacters() { return basicList(1); }
const std::vector<std::string>& PixelFontDocument::digitCharacters() { return basicList(2); }
const std::vector<std::string>& PixelFontDocument::punctuationCharacters() { return basicList(3); }

std::optional<PixelFontDocument::CharacterClass> PixelFontDocument::characterClass(std::string_view text) {
  // A single scalar is one character by itself: most glyph keys need no cluster breaking.
  std::string character;
  if (Unicode::isValidUTF8(text) && singleScalar(text)) {
    character = text;
  } else {
    std::vector<std::string> characters = Unicode::graphemes(text);
    if (characters.empty()) return std::nullopt;
    character = std::move(characters.front());
  }
  const char32_t first = *firstScalar(character);
  if (Unicode::numericType(first) != Unicode::NumericType::none) return CharacterClass::digit;
  if (isUppercaseCharacter(character)) return CharacterClass::uppercase;
  if (isLowercaseCharacter(character)) return CharacterClass::lowercase;
  if (isPunctuationOrSymbol(first)) return CharacterClass::punctuation;
  return std::nullopt;
}

bool PixelFontDocument::characterClassContains(CharacterClass characterClass, std::string_view character) {
  return PixelFontDocument::characterClass(character) == characterClass;
}

std::vector<CharacterSetGroup> PixelFontDocument::enabledGroups() const {
  std::vector<CharacterSetGroup> out;
  for (CharacterSetGroup group : allCharacterSetGroups)
    if (enabledCharacterSets.count(std::string(characterSetGroupName(group))) != 0) out.push_back(group);
  return out;
}

std::vector<PixelFontDocument::Section> PixelFontDocument::characterSections() const { return CharacterSections::of(*this)->sections(); }

std::vector<PixelFontDocument::Section> CharacterSections::make(const PixelFontDocument& font) {
  CanonicalTextSet fixed;
  return make(font, fixed);
}

std::vector<PixelFontDocument::Section> CharacterSections::make(const PixelFontDocument& font, CanonicalTextSet& fixed) {
  using Section = PixelFontDocument::Section;
  std::vector<Section> sections = {
      {"Uppercase", PixelFontDocument::uppercaseCharacters()},
      {"Lowercase", PixelFontDocument::lowercaseCharacters()},
      {"Figures", PixelFontDocument::digitCharacters()},
      {"Punctuation", PixelFontDocument::punctuationCharacters()},
  };
  // Looked up once per glyph key: hashed by canonical equivalence, not searched by comparisons.
  CanonicalTextSet& listed = fixed;
  listed.clear();
  for (const Section& section : sections) listed.insert(section.characters.begin(), section.characters.end());

  for (CharacterSetGroup group : font.enabledGroups()) {
    Section section{std::string(characterSetGroupTitle(group)), {}};
    for (const std::string& character : characterSetGroupCharacters(group))
      if (listed.count(character) == 0) section.characters.push_back(character);
    if (section.characters.empty()) continue;
    listed.insert(section.characters.begin(), section.characters.end());
    sections.push_back(std::move(section));
  }

  std::vector<std::string> custom;
  for (std::string& character : Unicode::graphemes(font.customCharacters))
    if (listed.count(character) == 0) custom.push_back(std::move(character));  // repeats stay
  // The glyph keys come in canonical order and no two are equivalent, so the unlisted ones need
  // no sorting: they are merged into the sorted custom characters, which come first among equals,
  // as a stable sort of the custom characters followed by the keys would have them.
  const CanonicalTextSet gathered(custom.begin(), custom.end());
  std::vector<std::string> keys;
  keys.reserve(font.glyphs.size());
  for (const auto& [key, grid] : font.glyphs) {
    if (key == " " || listed.count(key) != 0 || (!gathered.empty() && gathered.count(key) != 0)) continue;
    keys.push_back(key);
  }
  std::vector<std::string> merged;
  if (custom.empty()) {
    merged = std::move(keys);  // nothing to merge: a large font's keys are not moved twice
  } else {
    std::stable_sort(custom.begin(), custom.end(), canonicallyBefore);
    merged.reserve(custom.size() + keys.size());
    std::merge(std::make_move_iterator(custom.begin()), std::make_move_iterator(custom.end()), std::make_move_iterator(keys.begin()),
               std::make_move_iterator(keys.end()), std::back_inserter(merged), canonicallyBefore);
  }
  if (!merged.empty()) sections.push_back(Section{"Custom", std::move(merged)});
  listed.insert(gathered.begin(), gathered.end());
  return sections;
}

std::string PixelFontDocument::drawableText(std::string_view text) const {
  const std::vector<std::string> characters = Unicode::graphemes(text);
  const auto isDrawn = [this](const std::string& character) {
    const auto drawn = glyphs.find(character);
    return drawn != glyphs.end() && !drawn->second.isEmpty();
  };
  // A text the font draws whole (or all white space) stays as it is, with no look at other glyphs.
  if (std::all_of(characters.begin(), characters.end(),
                  [&](const std::string& character) { return isWhiteSpaceCharacter(character) || isDrawn(character); }))
    return std::string(text);
  // The stand-ins are the drawn keys of a class in the glyph table's order, taken in turn. Most
  // texts need the first few of a class, which lie near the table's start: those are found by
  // walking the table only that far. A text that needs more (a class with none drawn near the
  // start, or fewer than the text's turns) takes the classes of every drawn glyph, kept for the
  // glyph table and carried forward from its last state.
  DrawnNearTheStart near(glyphs);
  std::shared_ptr<const DrawnClasses> drawnByClass;
  // The stand-in of the class at the turn, counted round the class's drawn keys; null when the
  // class has none drawn.
  const auto standIn = [&](CharacterClass candidate, std::size_t turn) -> const std::string* {
    if (!drawnByClass) {
      if (const std::optional<const std::string*> found = near.at(candidate, turn)) return *found;
      drawnByClass = DrawnClasses::of(glyphs);
    }
    const DrawnClasses::Keys& keys = drawnByClass->keys(candidate);  // ascending, as the glyph table
    return keys.empty() ? nullptr : &keys.nth(turn % keys.size())->first;
  };

  std::array<std::size_t, 4> turns{};
  std::string out;
  bool visible = false;
  for (const std::string& character : characters) {
    if (isWhiteSpaceCharacter(character)) {
      out += character;
      continue;
    }
    if (isDrawn(character)) {
      out += character;
      visible = true;
      continue;
    }
    const std::optional<CharacterClass> characterClass = PixelFontDocument::characterClass(character);
    if (!characterClass) continue;
    for (CharacterClass candidate : candidateClasses(*characterClass)) {
      const auto index = static_cast<std::size_t>(candidate);
      const std::string* key = standIn(candidate, turns[index]);
      if (!key) continue;
      out += *key;
      ++turns[index];
      visible = true;
      break;
    }
  }
  return visible ? out : std::string(text);
}

std::string PixelFontDocument::galleryPreviewText() const { return drawableText("Hamburg") + "\n" + drawableText("fonts 123"); }

std::string PixelFontDocument::spacingProof(std::string_view character) const {
  const std::string h = drawableText("H");
  const std::string n = drawableText("n");
  const std::string c(character);
  return h + h + c + h + h + "  " + n + n + c + n + n;
}

std::string PixelFontDocument::quarterCellsText(std::int64_t quarters, bool showPlus) {
  // The magnitude as unsigned, so that the most negative value has one too.
  const std::uint64_t magnitude = quarters < 0 ? 0 - static_cast<std::uint64_t>(quarters) : static_cast<std::uint64_t>(quarters);
  static constexpr std::array<const char*, 4> fractions = {"", ".25", ".5", ".75"};
  std::string out;
  if (quarters > 0 && showPlus) out += "+";
  if (quarters < 0) out += "\u2212";
  out += std::to_string(magnitude / 4);
  out += fractions[magnitude % 4];
  out += (quarters == 4 || quarters == -4) ? " cell" : " cells";
  return out;
}

}  // namespace kadrill
