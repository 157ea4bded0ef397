#include "model/character_set_group.h"

#include "platform/unicode.h"

namespace kadrill {
namespace {

struct SetEntry {
  std::string_view name;
  std::string_view title;
  std::string_view characters;
};

// clang-format off
constexpr std::array<SetEntry, 4> setTable = {{
    // Capitals U+0391…U+03A9 without the unassigned U+03A2, small letters U+03B1…U+03C9 without
    // final sigma, then final sigma last.
    {"greek", "Greek", "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρστυφχψως"},
    // U+0410…U+042F and U+0430…U+044F, with Ё and ё after Е and е.
    {"cyrillic", "Cyrillic", "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
    // Ä, Ö, Ü, ä, ö, ü and ß are basic characters and not repeated here.
    {"latinAccents", "Latin accents", "ÀÁÂÃÅÆÇÈÉÊËÌÍÎÏÑÒÓÔÕØÙÚÛÝàáâãåæçèéêëìíîïñòóôõøùúûýÿ"},
    {"symbols", "Currency & math", "€£¥¢₽§°±×÷≈≠≤≥µ∞†‡•…‹›«»„“”–—←↑→↓"},
}};
// clang-format on

const SetEntry& entry(CharacterSetGroup group) { return setTable[static_cast<std::size_t>(group)]; }

}  // namespace

std::string_view characterSetGroupName(CharacterSetGroup group) { return entry(group).name; }

std::optional<CharacterSetGroup> characterSetGroupNamed(std::string_view name) {
  for (CharacterSetGroup group : allCharacterSetGroups)
    if (characterSetGroupName(group) == name) return group;
  return std::nullopt;
}

std::string_view characterSetGroupTitle(CharacterSetGroup group) { return entry(group).title; }

const std::vector<std::string>& characterSetGroupCharacters(CharacterSetGroup group) {
  static const std::array<std::vector<std::string>, 4> lists = [] {
    std::array<std::vector<std::string>, 4> out;
    for (CharacterSetGroup g : allCharacterSetGroups) out[static_cast<std::size_t>(g)] = Unicode::graphemes(entry(g).characters);
    return out;
  }();
  return lists[static_cast<std::size_t>(group)];
}

}  // namespace kadrill
