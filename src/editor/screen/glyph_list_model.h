#pragma once
// The glyph list popover's rules: which sections and characters a query shows, which tiles show
// a drawing, and what Return opens.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {
struct CharacterSections;
}

namespace kadrill::GlyphListModel {

// The font's character sections kept in order; an empty query keeps every section that has a
// character, any other keeps the characters containing the query (letter case ignored,
// diacritics significant) and drops sections left empty. Unfiltered, they are the font's shared
// sections themselves, not a copy. A query tests only the characters that hold a scalar of the
// query's first one's case (found by an index kept with each chunk of the lists, made by
// prepareQueries or else the first time a query reads the chunk, and shared by every state of the
// font that holds it), so a key typed in a font of 50,000 characters does not test them all.
using Shown = std::shared_ptr<const std::vector<PixelFontDocument::Section>>;
Shown sections(const PixelFontDocument& font, const std::string& query);
// Makes that index for every chunk of the sections' lists that lacks it, so that the first key
// typed finds it made instead of making it while the user waits. Safe from any thread, while
// queries run: a query that reaches a chunk being indexed waits for that chunk alone.
void prepareQueries(const CharacterSections& sections);
// An upright glyph with a path or ink within its width; italic drawings never count.
bool isDrawn(const PixelFontDocument& font, const std::string& character);
// The character Return opens: the query itself when it is in the navigation order, else the
// first character shown; nothing when nothing is shown.
std::optional<std::string> submitTarget(const std::string& query, const std::vector<PixelFontDocument::Section>& shown,
                                        const CharacterList& order);
// "Glyph a" or "Glyph a, empty".
std::string tileAccessibilityLabel(const std::string& character, bool drawn);

inline constexpr const char* placeholder = "Type a character";
inline constexpr const char* noMatches = "No glyph matches.";

}  // namespace kadrill::GlyphListModel
