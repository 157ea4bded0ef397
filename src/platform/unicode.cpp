#include "platform/unicode.h"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/localpointer.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unorm2.h>
#include <unicode/utext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <type_traits>

namespace kadrill::Unicode {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool isAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// Decodes UTF-8 and calls `emit` with every scalar. An ill-formed sequence becomes one U+FFFD for
// each maximal subpart (the longest prefix of a well-formed sequence, or else a single byte), the
// same replacement ICU and the web platform make. Returns whether the text was well-formed.
template <class Emit>
bool decode(std::string_view text, Emit&& emit) {
  bool wellFormed = true;
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n) {
    const unsigned char lead = p[i];
    if (lead < 0x80) {
      emit(char32_t{lead});
      ++i;
      continue;
    }
    int length = 0;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, value = lead & 0x0F;
      if (lead == 0xE0) low = 0xA0;   // no overlong forms
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, value = lead & 0x07;
      if (lead == 0xF0) low = 0x90;   // no overlong forms
      if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
    }
    std::size_t j = i + 1;
    bool complete = length > 0;
    for (int k = 1; complete && k < length; ++k, ++j) {
      if (j >= n || p[j] < (k == 1 ? low : 0x80) || p[j] > (k == 1 ? high : 0xBF)) {
        complete = false;
        break;
      }
      value = (value << 6) | (p[j] & 0x3F);
    }
    if (complete) {
      emit(value);
    } else {
      wellFormed = false;
      emit(kReplacement);
    }
    i = j;
  }
  return wellFormed;
}

bool isWellFormed(std::string_view text) {
  return decode(text, [](char32_t) {});
}

}  // namespace

std::optional<char32_t> onlyScalar(std::string_view text) {
  if (text.empty() || text.size() > 4) return std::nullopt;
  char32_t scalar = 0;
  int count = 0;
  const bool wellFormed = decode(text, [&](char32_t decoded) {
    scalar = decoded;
    ++count;
  });
  if (!wellFormed || count != 1) return std::nullopt;
  return scalar;
}

namespace {

void append(std::string& out, char32_t scalar) {
  if (!isValidScalar(scalar)) scalar = kReplacement;
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

// The text as well-formed UTF-8: the text itself when it already is, otherwise a repaired copy
// kept in `storage`.
std::string_view wellFormed(std::string_view text, std::string& storage) {
  if (isWellFormed(text)) return text;
  storage.clear();
  storage.reserve(text.size() + 8);
  decode(text, [&](char32_t c) { append(storage, c); });
  return storage;
}

// ICU counts string lengths in int32_t.
icu::StringPiece piece(std::string_view text) {
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) throw std::length_error("text too long for Unicode processing");
  return icu::StringPiece(text.data(), static_cast<int32_t>(text.size()));
}

void check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) throw std::runtime_error(std::string(what) + " failed: " + u_errorName(status));
}

// Normalizer2 instances are process-wide singletons owned by ICU and safe to share between threads.
const icu::Normalizer2& normalizer(bool compose) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* instance = compose ? icu::Normalizer2::getNFCInstance(status) : icu::Normalizer2::getNFDInstance(status);
  check(status, "loading the Unicode normalizer");
  return *instance;
}

// The scalars that are their own NFC (or NFD) form wherever they stand: quick check Yes and
// combining class 0. A well-formed text of only such scalars is in that form, which answers for
// nearly every key of a font without the normalizer. Asked of ICU a block at a time, on first
// use, and kept for the process; threads that fill one block at once write the same bits.
class InertScalars {
 public:
  // Every scalar below `firstToAsk` is inert.
  constexpr InertScalars(UProperty quickCheck, char32_t firstToAsk) : quickCheck_(quickCheck), firstToAsk_(firstToAsk) {}

  bool contains(char32_t c) {
    if (c < firstToAsk_) return true;
    const std::size_t block = c / blockSize;
    if (!filled_[block].load(std::memory_order_acquire)) fill(block);
    return (bits_[c / 64].load(std::memory_order_relaxed) >> (c % 64)) & 1;
  }

 private:
  static constexpr std::size_t blockSize = 1024;
  static constexpr std::size_t scalarCount = 0x110000;

  void fill(std::size_t block) {
    for (std::size_t word = block * blockSize / 64; word < (block + 1) * blockSize / 64; ++word) {
      std::uint64_t bits = 0;
      for (std::size_t bit = 0; bit < 64; ++bit) {
        const auto c = static_cast<UChar32>(word * 64 + bit);
        if (u_getCombiningClass(c) == 0 && u_getIntPropertyValue(c, quickCheck_) == UNORM_YES) bits |= std::uint64_t{1} << bit;
      }
      bits_[word].store(bits, std::memory_order_relaxed);
    }
    filled_[block].store(true, std::memory_order_release);
  }

  UProperty quickCheck_;
  char32_t firstToAsk_;
  std::array<std::atomic<bool>, scalarCount / blockSize> filled_{};
  std::array<std::atomic<std::uint64_t>, scalarCount / 64> bits_{};
};

// U+0300 is the first scalar with a combining class or with another NFC form; U+00C0 the first
// with another NFD form.
constinit InertScalars inertInNfc(UCHAR_NFC_QUICK_CHECK, 0x300);
constinit InertScalars inertInNfd(UCHAR_NFD_QUICK_CHECK, 0xC0);

// Whether `text` is well-formed and certainly in the form already; false means maybe not.
bool quicklyNormalized(std::string_view text, bool compose) {
  InertScalars& inert = compose ? inertInNfc : inertInNfd;
  bool yes = true;
  const bool wellFormed = decode(text, [&](char32_t c) { yes = yes && inert.contains(c); });
  return wellFormed && yes;
}

// The normalized form of `text`: the text itself when it is already normalized (always true for
// ASCII), otherwise the normalized copy kept in `storage`.
std::string_view normalized(std::string_view text, bool compose, std::string& storage) {
  if (isAscii(text) || quicklyNormalized(text, compose)) return text;
  std::string repaired;
  const std::string_view valid = wellFormed(text, repaired);
  const icu::Normalizer2& n = normalizer(compose);
  UErrorCode status = U_ZERO_ERROR;
  const bool already = n.isNormalizedUTF8(piece(valid), status);
  check(status, "Unicode normalization");
  if (already) {
    if (valid.data() == text.data()) return text;
    storage = std::move(repaired);
    return storage;
  }
  std::string out;
  out.reserve(valid.size() + valid.size() / 2);
  icu::StringByteSink<std::string> sink(&out);
  n.normalizeUTF8(0, piece(valid), sink, nullptr, status);
  check(status, "Unicode normalization");
  storage = std::move(out);
  return storage;
}

// A break iterator holds per-text state, so each thread keeps its own.
icu::BreakIterator& characterBreaks() {
  thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> created(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    check(status, "creating the grapheme cluster iterator");
    return created;
  }();
  return *iterator;
}

// Calls `emit(begin, end)` with the byte range of every extended grapheme cluster of well-formed
// UTF-8 `text`, in order; an `emit` that returns false ends the walk there, so that a long text
// costs only what is looked at.
template <class Emit>
void forEachCluster(std::string_view text, Emit&& emit) {
  const auto goesOn = [&emit](std::size_t begin, std::size_t end) {
    if constexpr (std::is_same_v<decltype(emit(begin, end)), bool>) {
      return emit(begin, end);
    } else {
      emit(begin, end);
      return true;
    }
  };
  if (isAscii(text)) {
    // Among ASCII characters only CR LF stays together.
    for (std::size_t i = 0; i < text.size();) {
      const std::size_t length = (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      if (!goesOn(i, i + length)) return;
      i += length;
    }
    return;
  }
  const icu::StringPiece bytes = piece(text);  // break positions are int32_t
  UErrorCode status = U_ZERO_ERROR;
  icu::LocalUTextPointer utext(utext_openUTF8(nullptr, bytes.data(), bytes.length(), &status));
  check(status, "opening text for grapheme clusters");
  icu::BreakIterator& breaks = characterBreaks();
  breaks.setText(utext.getAlias(), status);
  check(status, "grapheme cluster iteration");
  // UText over UTF-8 reports native indices, which are byte offsets here.
  int32_t begin = breaks.first();
  for (int32_t end = breaks.next(); end != icu::BreakIterator::DONE; begin = end, end = breaks.next()) {
    if (!goesOn(static_cast<std::size_t>(begin), static_cast<std::size_t>(end))) break;
  }
  // Do not leave the iterator pointing at text that is about to go away.
  static const icu::UnicodeString none;
  breaks.setText(none);
}

bool hasProperty(char32_t scalar, UProperty property) {
  return scalar <= 0x10FFFF && u_hasBinaryProperty(static_cast<UChar32>(scalar), property);
}

enum class Case { upper, lower };

std::string mapCase(std::string_view text, Case target) {
  if (isAscii(text)) {
    std::string out(text);
    for (char& c : out) {
      if (target == Case::upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (target == Case::lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
  }
  std::string repaired;
  const std::string_view valid = wellFormed(text, repaired);
  std::string out;
  out.reserve(valid.size() + valid.size() / 4);
  icu::StringByteSink<std::string> sink(&out);
  UErrorCode status = U_ZERO_ERROR;
  // The root locale ("") gives the default full mappings, with no language tailoring.
  if (target == Case::upper) {
    icu::CaseMap::utf8ToUpper("", 0, piece(valid), sink, nullptr, status);
  } else {
    icu::CaseMap::utf8ToLower("", 0, piece(valid), sink, nullptr, status);
  }
  check(status, "Unicode case mapping");
  return out;
}

}  // namespace

std::vector<char32_t> scalars(std::string_view text) {
  std::vector<char32_t> out;
  out.reserve(text.size());
  decode(text, [&](char32_t c) { out.push_back(c); });
  return out;
}

std::string fromScalar(char32_t scalar) {
  std::string out;
  append(out, scalar);
  return out;
}

std::string fromScalars(const std::vector<char32_t>& scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (char32_t c : scalars) append(out, c);
  return out;
}

namespace {

// "U+001B", "U+1F600": at least four upper-case hex digits.
void appendCodePointName(std::string& out, char32_t c) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (char32_t rest = c; rest != 0 || hex.size() < 4; rest >>= 4) hex.insert(hex.begin(), digits[rest & 0xF]);
  out += "U+" + hex;
}

bool isBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string codePointNames(std::string_view text) {
  std::string out;
  for (char32_t c : scalars(text)) {
    if (!out.empty()) out += ' ';
    appendCodePointName(out, c);
  }
  return out;
}

std::string visibleKey(std::string_view key) {
  const std::vector<char32_t> decoded = scalars(key);
  const bool hidden = std::any_of(decoded.begin(), decoded.end(), [](char32_t c) {
    const GeneralCategory category = generalCategory(c);
    return category == GeneralCategory::control || category == GeneralCategory::format;
  });
  // Rebuilt from the scalars, so that bytes that are no UTF-8 leave as U+FFFD.
  if (!hidden) return fromScalars(decoded);
  std::string out;
  for (char32_t c : decoded) appendCodePointName(out, c);
  return out;
}

std::string visibleText(std::string_view text) {
  // Most lines are printable ASCII and leave as they came.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\t'; });
  if (plain) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (char32_t c : scalars(text)) {
    const bool control = (c < 0x20 && c != '\n' && c != '\t') || (c >= 0x7F && c <= 0x9F);
    if (control || isBidiControl(c)) {
      appendCodePointName(out, c);
    } else {
      out += fromScalar(c);
    }
  }
  return out;
}

bool isValidUTF8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      ++at;
      continue;
    }
    std::size_t length = 0;
    char32_t scalar = 0;
    char32_t smallest = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2, scalar = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, scalar = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, scalar = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    if (text.size() - at < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      scalar = scalar << 6 | (next & 0x3F);
    }
    if (scalar < smallest || !isValidScalar(scalar)) return false;
    at += length;
  }
  return true;
}

bool isValidScalar(std::uint32_t value) { return value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF); }

std::string nfc(std::string_view text) {
  std::string storage;
  const std::string_view result = normalized(text, true, storage);
  return result.data() == storage.data() ? std::move(storage) : std::string(result);
}

std::string nfd(std::string_view text) {
  std::string storage;
  const std::string_view result = normalized(text, false, storage);
  return result.data() == storage.data() ? std::move(storage) : std::string(result);
}

std::vector<char32_t> nfcQuickCheckNotYes(char32_t first, char32_t last) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set;
  set.applyIntPropertyValue(UCHAR_NFC_QUICK_CHECK, UNORM_YES, status);
  check(status, "reading the NFC quick check");
  set.complement();
  set.retain(static_cast<UChar32>(first), static_cast<UChar32>(last));
  std::vector<char32_t> out;
  for (int32_t range = 0; range < set.getRangeCount(); ++range) {
    for (UChar32 c = set.getRangeStart(range); c <= set.getRangeEnd(range); ++c) {
      if (isValidScalar(static_cast<std::uint32_t>(c))) out.push_back(static_cast<char32_t>(c));
    }
  }
  return out;
}

std::vector<std::string> graphemes(std::string_view text) {
  std::string repaired;
  const std::string_view valid = wellFormed(text, repaired);
  std::vector<std::string> out;
  forEachCluster(valid, [&](std::size_t begin, std::size_t end) { out.emplace_back(valid.substr(begin, end - begin)); });
  return out;
}

std::size_t graphemeCount(std::string_view text) {
  std::string repaired;
  std::size_t count = 0;
  forEachCluster(wellFormed(text, repaired), [&](std::size_t, std::size_t) { ++count; });
  return count;
}

std::string graphemePrefix(std::string_view text, std::size_t count, std::size_t maxBytes) {
  std::string repaired;
  const std::string_view valid = wellFormed(text, repaired);
  std::size_t taken = 0, length = 0;
  forEachCluster(valid, [&](std::size_t, std::size_t end) {
    if (taken == count || end > maxBytes) return false;
    ++taken;
    length = end;
    return true;
  });
  return std::string(valid.substr(0, length));
}

bool continuesCluster(char32_t scalar) {
  if (scalar > 0x10FFFF) return false;
  const auto kind = static_cast<UGraphemeClusterBreak>(u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_GRAPHEME_CLUSTER_BREAK));
  return kind == U_GCB_EXTEND || kind == U_GCB_ZWJ || kind == U_GCB_SPACING_MARK;
}

GeneralCategory generalCategory(char32_t scalar) {
  using G = GeneralCategory;
  if (scalar > 0x10FFFF) return G::unassigned;
  switch (static_cast<UCharCategory>(u_charType(static_cast<UChar32>(scalar)))) {
    case U_UPPERCASE_LETTER:
      return G::uppercaseLetter;
    case U_LOWERCASE_LETTER:
      return G::lowercaseLetter;
    case U_TITLECASE_LETTER:
      return G::titlecaseLetter;
    case U_MODIFIER_LETTER:
      return G::modifierLetter;
    case U_OTHER_LETTER:
      return G::otherLetter;
    case U_NON_SPACING_MARK:
      return G::nonspacingMark;
    case U_COMBINING_SPACING_MARK:
      return G::spacingMark;
    case U_ENCLOSING_MARK:
      return G::enclosingMark;
    case U_DECIMAL_DIGIT_NUMBER:
      return G::decimalNumber;
    case U_LETTER_NUMBER:
      return G::letterNumber;
    case U_OTHER_NUMBER:
      return G::otherNumber;
    case U_CONNECTOR_PUNCTUATION:
      return G::connectorPunctuation;
    case U_DASH_PUNCTUATION:
      return G::dashPunctuation;
    case U_START_PUNCTUATION:
      return G::openPunctuation;
    case U_END_PUNCTUATION:
      return G::closePunctuation;
    case U_INITIAL_PUNCTUATION:
      return G::initialPunctuation;
    case U_FINAL_PUNCTUATION:
      return G::finalPunctuation;
    case U_OTHER_PUNCTUATION:
      return G::otherPunctuation;
    case U_MATH_SYMBOL:
      return G::mathSymbol;
    case U_CURRENCY_SYMBOL:
      return G::currencySymbol;
    case U_MODIFIER_SYMBOL:
      return G::modifierSymbol;
    case U_OTHER_SYMBOL:
      return G::otherSymbol;
    case U_SPACE_SEPARATOR:
      return G::spaceSeparator;
    case U_LINE_SEPARATOR:
      return G::lineSeparator;
    case U_PARAGRAPH_SEPARATOR:
      return G::paragraphSeparator;
    case U_CONTROL_CHAR:
      return G::control;
    case U_FORMAT_CHAR:
      return G::format;
    case U_SURROGATE:
      return G::surrogate;
    case U_PRIVATE_USE_CHAR:
      return G::privateUse;
    default:
      return G::unassigned;
  }
}

NumericType numericType(char32_t scalar) {
  if (scalar > 0x10FFFF) return NumericType::none;
  switch (u_getIntPropertyValue(static_cast<UChar32>(scalar), UCHAR_NUMERIC_TYPE)) {
    case U_NT_DECIMAL:
      return NumericType::decimal;
    case U_NT_DIGIT:
      return NumericType::digit;
    case U_NT_NUMERIC:
      return NumericType::numeric;
    default:
      return NumericType::none;
  }
}

namespace {

bool standsAloneByProperties(char32_t scalar) {
  if (!isValidScalar(scalar)) return false;
  const auto c = static_cast<UChar32>(scalar);
  return u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER && u_getCombiningClass(c) == 0 &&
         u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES;
}

// The answers for the basic multilingual plane, worked out 256 scalars at a time the first time
// one of them is asked about, and kept (8 KB at most): a font's million kerning keys are a few
// thousand scalars asked about again and again, each otherwise three property look-ups.
class StandsAloneTable {
 public:
  static StandsAloneTable& shared() {
    static StandsAloneTable table;
    return table;
  }

  bool ask(char32_t scalar) {
    const std::size_t block = scalar / blockSize;
    if (!made_[block].load(std::memory_order_acquire)) {
      const std::lock_guard lock(mutex_);
      if (!made_[block].load(std::memory_order_relaxed)) {
        for (char32_t offset = 0; offset < blockSize; ++offset)
          if (standsAloneByProperties(static_cast<char32_t>(block * blockSize) + offset))
            bits_[block][offset / 64] |= std::uint64_t{1} << (offset % 64);
        made_[block].store(true, std::memory_order_release);
      }
    }
    const char32_t offset = scalar % blockSize;
    return (bits_[block][offset / 64] >> (offset % 64)) & 1;
  }

  static constexpr char32_t blockSize = 256;
  static constexpr char32_t end = 0x10000;

 private:
  std::array<std::atomic<bool>, end / blockSize> made_{};
  std::array<std::array<std::uint64_t, blockSize / 64>, end / blockSize> bits_{};
  std::mutex mutex_;
};

}  // namespace

bool standsAlone(char32_t scalar) {
  // The printable ASCII characters and the CJK ideographs, the usual kerning keys, are known.
  if ((scalar >= 0x20 && scalar < 0x7F) || (scalar >= 0x3400 && scalar <= 0x4DBF) || (scalar >= 0x4E00 && scalar <= 0x9FFF)) return true;
  return scalar < StandsAloneTable::end ? StandsAloneTable::shared().ask(scalar) : standsAloneByProperties(scalar);
}

bool isWhiteSpace(char32_t scalar) { return hasProperty(scalar, UCHAR_WHITE_SPACE); }
bool isUppercase(char32_t scalar) { return hasProperty(scalar, UCHAR_UPPERCASE); }
bool isLowercase(char32_t scalar) { return hasProperty(scalar, UCHAR_LOWERCASE); }
bool isCased(char32_t scalar) { return hasProperty(scalar, UCHAR_CASED); }

std::string uppercased(std::string_view text) { return mapCase(text, Case::upper); }
std::string lowercased(std::string_view text) { return mapCase(text, Case::lower); }

std::string trimmed(std::string_view text) {
  if (isValidUTF8(text)) {
    // Only the ends are looked at: a text of many megabytes costs what its blank ends do.
    const auto sequenceLength = [](unsigned char lead) { return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; };
    const auto blank = [](std::string_view sequence) {
      bool white = false;
      decode(sequence, [&white](char32_t c) { white = isWhiteSpace(c); });
      return white;
    };
    std::size_t begin = 0, end = text.size();
    while (begin < end) {
      const std::size_t length = static_cast<std::size_t>(sequenceLength(static_cast<unsigned char>(text[begin])));
      if (!blank(text.substr(begin, length))) break;
      begin += length;
    }
    while (end > begin) {
      std::size_t start = end - 1;
      while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
      if (!blank(text.substr(start, end - start))) break;
      end = start;
    }
    return std::string(text.substr(begin, end - begin));
  }
  const std::vector<char32_t> all = scalars(text);
  auto begin = all.begin(), end = all.end();
  while (begin != end && isWhiteSpace(*begin)) ++begin;
  while (end != begin && isWhiteSpace(*(end - 1))) --end;
  std::string out;
  out.reserve(static_cast<std::size_t>(end - begin));
  for (auto it = begin; it != end; ++it) append(out, *it);
  return out;
}

namespace {

// Whether folding leaves the scalar as it is wherever it stands: it has no case folding, is no
// non-spacing mark, and is its own NFD and NFC form (a Hangul syllable decomposes into letters and
// composes back). Nearly every key of a large font is such a scalar.
bool foldsToItself(char32_t c) {
  const bool normalized = (c >= 0xAC00 && c <= 0xD7A3) || (inertInNfd.contains(c) && inertInNfc.contains(c));
  return normalized && !hasProperty(c, UCHAR_CHANGES_WHEN_CASEFOLDED) && u_charType(static_cast<UChar32>(c)) != U_NON_SPACING_MARK;
}

}  // namespace

std::string searchFolded(std::string_view text) {
  if (isAscii(text)) return mapCase(text, Case::lower);  // folding ASCII only lowers A…Z
  bool unchanged = true;
  if (decode(text, [&](char32_t c) { unchanged = unchanged && foldsToItself(c); }) && unchanged) return std::string(text);
  std::string repaired;
  const std::string_view valid = wellFormed(text, repaired);
  std::string folded;
  folded.reserve(valid.size());
  icu::StringByteSink<std::string> sink(&folded);
  UErrorCode status = U_ZERO_ERROR;
  icu::CaseMap::utf8Fold(U_FOLD_CASE_DEFAULT, piece(valid), sink, nullptr, status);
  check(status, "Unicode case folding");
  std::string bare;
  bare.reserve(folded.size());
  decode(nfd(folded), [&](char32_t c) {
    if (u_charType(static_cast<UChar32>(c)) != U_NON_SPACING_MARK) append(bare, c);
  });
  return nfc(bare);
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
  if (a == b) return true;
  std::string storageA, storageB;
  return normalized(a, true, storageA) == normalized(b, true, storageB);
}

int canonicalCompare(std::string_view a, std::string_view b) {
  std::string storageA, storageB;
  // Byte order of UTF-8 is code-point order (std::char_traits<char> compares as unsigned char).
  const int order = normalized(a, true, storageA).compare(normalized(b, true, storageB));
  return order < 0 ? -1 : order > 0 ? 1 : 0;
}

std::size_t CanonicalHash::operator()(std::string_view text) const {
  std::string storage;
  return std::hash<std::string_view>{}(normalized(text, true, storage));
}

}  // namespace kadrill::Unicode
