/*
 * Filters fonts by name: the search is trimmed, then folded once, and each name is folded the same
 * way before a plain byte search in UTF-8. Both sides must pass through the same folding, or equal
 * text could differ in bytes.
 */
#include "app/library/library_filter.h"

#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace kadrill {
namespace {

bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The white space a search loses at its ends: the space separators (Zs) and the tab, never a
// line break.
bool isTrimmedSpace(UChar32 c) { return c == '\t' || u_charType(c) == U_SPACE_SEPARATOR; }

}  // namespace

std::string trimmedSearch(std::string_view search) {
  const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(search.data(), static_cast<int32_t>(search.size())));
  int32_t begin = 0;
  int32_t end = text.length();
  while (begin < end && isTrimmedSpace(text.char32At(begin))) begin = text.moveIndex32(begin, 1);
  // Steps back by whole code points, since a character may take two UTF-16 units; stopping at
  // begin leaves an all-space search empty.
  while (end > begin) {
    const int32_t previous = text.moveIndex32(end, -1);
    if (!isTrimmedSpace(text.char32At(previous))) break;
    end = previous;
  }
  std::string out;
  text.tempSubStringBetween(begin, end).toUTF8String(out);
  return out;
}

std::string caseFolded(std::string_view text) {
  // ASCII needs no ICU: lowering A to Z equals full folding there, and NFC leaves it unchanged.
  if (isAscii(text)) {
    std::string out(text);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  icu::UnicodeString folded = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  // Folding can lengthen text: "Straße" becomes "strasse", so "STRASSE" finds it.
  folded.foldCase(U_FOLD_CASE_DEFAULT);
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  if (U_SUCCESS(status)) {
    // Composing makes "e" plus a combining acute equal to "é"; on failure the folded text is used
    // as it is.
    icu::UnicodeString composed = nfc->normalize(folded, status);
    if (U_SUCCESS(status)) folded = composed;
  }
  std::string out;
  folded.toUTF8String(out);
  return out;
}

bool nameMatchesSearch(std::string_view name, std::string_view foldedSearch) {
  if (foldedSearch.empty()) return true;
  return caseFolded(name).find(foldedSearch) != std::string::npos;
}

std::vector<const PixelFontDocument*> filteredFonts(const std::vector<PixelFontDocument>& fonts, std::string_view search) {
  const std::string needle = caseFolded(trimmedSearch(search));
  std::vector<const PixelFontDocument*> shown;
  shown.reserve(fonts.size());
  // The pointers refer into the caller's vector and dangle once it reallocates or is destroyed.
  for (const PixelFontDocument& font : fonts)
    if (nameMatchesSearch(font.name, needle)) shown.push_back(&font);
  return shown;
}

}  // namespace kadrill
