#pragma once
// The search of the library window's sidebar, which the gallery shares: the fonts whose name
// contains the search text, ignoring case, in library order.

#include <string>
#include <string_view>
#include <vector>

#include "model/pixel_font_document.h"

namespace kadrill {

// The search text without the spaces and tabs at its ends; line breaks stay.
std::string trimmedSearch(std::string_view search);

// Full case folding by ICU (locale independent) and NFC; accents are kept, so "é" folds to "é".
std::string caseFolded(std::string_view text);

// Whether `name` contains `search` regardless of case; an empty search is found everywhere.
bool nameMatchesSearch(std::string_view name, std::string_view foldedSearch);

// The fonts the sidebar and the gallery show: all of them when the trimmed search is empty, else
// those whose name contains it regardless of case, in the order of `fonts`.
std::vector<const PixelFontDocument*> filteredFonts(const std::vector<PixelFontDocument>& fonts, std::string_view search);

}  // namespace kadrill
