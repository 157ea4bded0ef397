#pragma once
// Unicode services over ICU (Unicode 15.0): normalisation, grapheme clusters, character
// properties and case mapping. Texts are UTF-8 std::string throughout; invalid UTF-8 is read
// with U+FFFD in place of each bad sequence (each maximal ill-formed subpart). Every function is
// safe to call from several threads at once; texts longer than INT32_MAX bytes, ICU's limit, throw
// std::length_error from the functions that hand them to ICU.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kadrill::Unicode {

// Decoding and encoding of UTF-8.
std::vector<char32_t> scalars(std::string_view text);
// The one scalar well-formed UTF-8 holds, if it holds exactly one; without building a list.
std::optional<char32_t> onlyScalar(std::string_view text);
std::string fromScalar(char32_t scalar);
std::string fromScalars(const std::vector<char32_t>& scalars);
bool isValidScalar(std::uint32_t value);  // 0…0x10FFFF without surrogates
// Whether the bytes are well-formed UTF-8: no stray or cut-off sequence, no overlong form, no
// surrogate, nothing past U+10FFFF.
bool isValidUTF8(std::string_view bytes);

// Normalization Form C (canonical composition).
std::string nfc(std::string_view text);
// Normalization Form D (canonical decomposition).
std::string nfd(std::string_view text);
// The scalars of first…last, ascending, whose NFC quick check is not Yes: the only scalars that
// NFC can change when they stand alone. Found from ICU's property ranges, without asking every
// code point.
std::vector<char32_t> nfcQuickCheckNotYes(char32_t first, char32_t last);

// Whether the scalar is a character by itself wherever it stands beside another such scalar: its
// own NFC form, composing with nothing (NFC quick check Yes, combining class 0) and a grapheme
// cluster of its own (Grapheme_Cluster_Break Other). Two of them run together are two characters
// and already NFC.
bool standsAlone(char32_t scalar);

// Extended grapheme clusters (user-perceived characters), in order.
std::vector<std::string> graphemes(std::string_view text);
std::size_t graphemeCount(std::string_view text);
// The longest run of whole user-perceived characters from the start of the text with at most
// `count` characters and at most `maxBytes` bytes (bytes that are not UTF-8 repaired as above).
// Only the characters taken and the one after them are looked at: a long text costs what its
// prefix costs, not what the whole would.
std::string graphemePrefix(std::string_view text, std::size_t count, std::size_t maxBytes = SIZE_MAX);
// Whether a character cluster goes on through the scalar whatever plain character stands before
// it (a mark, a joiner, a spacing vowel sign): the scalar never begins a cluster after a letter.
bool continuesCluster(char32_t scalar);

// General category, with the case names of Unicode's long property value aliases in lowerCamelCase.
// clang-format off
enum class GeneralCategory {
  uppercaseLetter, lowercaseLetter, titlecaseLetter, modifierLetter, otherLetter,
  nonspacingMark, spacingMark, enclosingMark,
  decimalNumber, letterNumber, otherNumber,
  connectorPunctuation, dashPunctuation, openPunctuation, closePunctuation,
  initialPunctuation, finalPunctuation, otherPunctuation,
  mathSymbol, currencySymbol, modifierSymbol, otherSymbol,
  spaceSeparator, lineSeparator, paragraphSeparator,
  control, format, surrogate, privateUse, unassigned,
};
// clang-format on
GeneralCategory generalCategory(char32_t scalar);

// A character key as a line of text shows it: a key with a control or format character in it
// (general category Cc or Cf) becomes "U+XXXX" for each of its scalars, run together ("U+001B",
// "U+0041U+200D"), so that no key can steer the terminal or vanish from the line; any other key
// stays as it is.
std::string visibleKey(std::string_view key);

// The code points of a text, "U+212B" or "U+0308 U+0301": at least four upper-case hex digits
// each, separated by single spaces.
std::string codePointNames(std::string_view text);

// A text as a terminal is to show it: each control character other than line feed and tab, and
// each bidi format character (Bidi_Control), becomes "U+XXXX" as in visibleKey, and bytes that
// are not UTF-8 become U+FFFD, so that no name can steer the terminal or reorder the line; any
// other character stays as it is.
std::string visibleText(std::string_view text);

enum class NumericType { none, decimal, digit, numeric };
NumericType numericType(char32_t scalar);

bool isWhiteSpace(char32_t scalar);
bool isUppercase(char32_t scalar);  // the Uppercase property
bool isLowercase(char32_t scalar);  // the Lowercase property
bool isCased(char32_t scalar);      // the Cased property

// Full (multi-character) case mapping, locale independent.
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);

// The text without White_Space characters (spaces, tabs, line breaks, …) at either end.
std::string trimmed(std::string_view text);

// The form in which searches compare texts, insensitive to case and diacritics: full case folding
// (locale independent), canonical decomposition, every non-spacing mark (General_Category Mn)
// removed, then NFC. "É", "é" and "e" + U+0301 all fold to "e".
std::string searchFolded(std::string_view text);

// Comparison by canonical equivalence: texts are equal when their NFC forms are; order is the
// code-point order of the NFC forms.
bool canonicallyEqual(std::string_view a, std::string_view b);
int canonicalCompare(std::string_view a, std::string_view b);  // <0, 0, >0

// Transparent, so that maps keyed by std::string can be searched with a std::string_view.
struct CanonicalHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const;
};
struct CanonicalEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return canonicallyEqual(a, b); }
};
struct CanonicalLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const { return canonicalCompare(a, b) < 0; }
};

}  // namespace kadrill::Unicode
