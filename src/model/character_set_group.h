#pragma once
// The character sets a font can switch on beyond its four basic sets. A set's name is also its
// stored form in a document's `enabledCharacterSets`.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill {

enum class CharacterSetGroup { greek, cyrillic, latinAccents, symbols };

inline constexpr std::array<CharacterSetGroup, 4> allCharacterSetGroups = {CharacterSetGroup::greek, CharacterSetGroup::cyrillic,
                                                                           CharacterSetGroup::latinAccents, CharacterSetGroup::symbols};
std::string_view characterSetGroupName(CharacterSetGroup group);
// Exactly one of the four names; anything else, another letter case included, gives nothing.
std::optional<CharacterSetGroup> characterSetGroupNamed(std::string_view name);
// The title wherever the set is named to the user.
std::string_view characterSetGroupTitle(CharacterSetGroup group);
// The set's characters as one-character texts, in their fixed order.
const std::vector<std::string>& characterSetGroupCharacters(CharacterSetGroup group);

}  // namespace kadrill
