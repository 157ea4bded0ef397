#include "platform/isolated_name.h"
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_map>

using namespace kadrill;
using Unicode::GeneralCategory;
using Unicode::NumericType;

namespace {

// The Unicode Character Database as Debian's unicode-data package installs it.
const std::filesystem::path kUcd = "/usr/share/unicode";

// The lines of a UCD file; Debian ships the larger ones compressed with bzip2.
std::vector<std::string> ucdLines(const std::string& name) {
  std::vector<std::string> lines;
  const std::filesystem::path plain = kUcd / name;
  std::string text;
  if (std::filesystem::exists(plain)) {
    std::ifstream in(plain, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = buffer.str();
  } else if (std::filesystem::exists(plain.string() + ".bz2")) {
    const std::string command = "bzcat '" + plain.string() + ".bz2'";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char chunk[65536];
      for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, n);
      if (pclose(pipe) != 0) text.clear();
    }
  }
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  if (lines.empty()) ADD_FAILURE() << "cannot read " << plain << " (Debian package unicode-data, and bzip2 for compressed files)";
  return lines;
}

std::string trim(std::string_view s) {
  const auto begin = s.find_first_not_of(" \t");
  if (begin == std::string_view::npos) return {};
  return std::string(s.substr(begin, s.find_last_not_of(" \t") - begin + 1));
}

// "0044 0307" as UTF-8 text.
std::string textOf(const std::string& hexList) {
  std::istringstream in(hexList);
  std::vector<char32_t> out;
  for (std::string hex; in >> hex;) out.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
  return Unicode::fromScalars(out);
}

// A code point, and a text as code points, in hex for failure messages.
std::string hexOf(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(c));
  return buffer;
}
std::string hexOf(std::string_view text) {
  std::string out;
  for (char32_t c : Unicode::scalars(text)) out += (out.empty() ? "" : " ") + hexOf(c);
  return "<" + out + ">";
}

// Counts the failures of a conformance table and reports them as one failure with a few examples.
class Mismatches {
 public:
  void add(const std::string& example) {
    if (count_++ < 8) examples_ += "\n  " + example;
  }
  void check(const std::string& table, std::size_t cases) const {
    EXPECT_GT(cases, 0u) << table << ": no test cases read";
    EXPECT_EQ(count_, 0u) << table << ": " << count_ << " of " << cases << " cases wrong, for example:" << examples_;
  }

 private:
  std::size_t count_ = 0;
  std::string examples_;
};

// Calls `visit(first, last, value)` for every "XXXX..YYYY ; Value" line of a UCD property file.
template <class Visit>
void forEachRange(const std::string& file, Visit&& visit) {
  for (const std::string& raw : ucdLines(file)) {
    const std::string line = raw.substr(0, raw.find('#'));
    const auto semicolon = line.find(';');
    if (semicolon == std::string::npos) continue;
    const std::string range = trim(std::string_view(line).substr(0, semicolon));
    const auto dots = range.find("..");
    const char32_t first = static_cast<char32_t>(std::stoul(range, nullptr, 16));
    const char32_t last = dots == std::string::npos ? first : static_cast<char32_t>(std::stoul(range.substr(dots + 2), nullptr, 16));
    visit(first, last, trim(std::string_view(line).substr(semicolon + 1)));
  }
}

constexpr char32_t kCodeSpace = 0x110000;

// An alert's sentence quotes names at most a few words long, and is itself bounded.
TEST(Unicode, BoundedMessagesCutWhatTheyQuote) {
  const std::string q = "\u201C", p = "\u201D", fsi = "\u2068", pdi = "\u2069", more = "\u2026";
  const std::string eight = "abcdefgh";
  const struct {
    std::string message;
    std::string bounded;
  } cases[] = {
      {"Nothing quoted.", "Nothing quoted."},
      {q + "abcd" + p + " fits.", q + "abcd" + p + " fits."},
      {q + eight + p + " has no second colour.", q + fsi + "abcd" + more + pdi + p + " has no second colour."},
      // Isolated already: cut inside its isolation; short enough, as it is.
      {q + fsi + eight + pdi + p + " is not saved.", q + fsi + "abcd" + more + pdi + p + " is not saved."},
      {q + fsi + "abcde" + pdi + p, q + fsi + "abcde" + pdi + p},
      // Each quote by itself; the words between them stay whole.
      {"The folder " + q + eight + p + " couldn\u2019t be saved in " + q + "/tmp/" + eight + p + ": full.",
       "The folder " + q + fsi + "abcd" + more + pdi + p + " couldn\u2019t be saved in " + q + fsi + "/tmp" + more + pdi + p + ": full."},
      {q + p, q + p},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::boundedMessage(c.message, 5, 200), c.bounded) << c.message;
  // A quote that never closes is left to the bound of the whole, 25 characters here.
  EXPECT_EQ(Unicode::boundedMessage("Open " + q + eight + eight + eight, 5, 25), "Open " + q + eight + eight + "ab" + more);
  const std::string name(5000, 'N');
  const std::string bounded = Unicode::boundedMessage(q + name + p + " could not be written: No space left on device.");
  EXPECT_EQ(bounded, q + Unicode::isolatedName(name) + p + " could not be written: No space left on device.");
}

}  // namespace

TEST(UnicodeConformance, NormalizationTest) {
  Mismatches wrong;
  std::size_t cases = 0;
  bool partOne = false;
  std::vector<bool> listedInPartOne(kCodeSpace);
  for (const std::string& line : ucdLines("NormalizationTest.txt")) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '@') {
      partOne = line.rfind("@Part1", 0) == 0;
      continue;
    }
    std::vector<std::string> c;
    std::istringstream fields(line.substr(0, line.find('#')));
    for (std::string field; std::getline(fields, field, ';') && c.size() < 5;) c.push_back(textOf(field));
    if (c.size() != 5) continue;
    ++cases;
    if (partOne) listedInPartOne[Unicode::scalars(c[0]).front()] = true;
    // NFC: c2 == NFC(c1) == NFC(c2) == NFC(c3), c4 == NFC(c4) == NFC(c5).
    // NFD: c3 == NFD(c1) == NFD(c2) == NFD(c3), c5 == NFD(c4) == NFD(c5).
    const bool nfcRight = Unicode::nfc(c[0]) == c[1] && Unicode::nfc(c[1]) == c[1] && Unicode::nfc(c[2]) == c[1] &&
                          Unicode::nfc(c[3]) == c[3] && Unicode::nfc(c[4]) == c[3];
    const bool nfdRight = Unicode::nfd(c[0]) == c[2] && Unicode::nfd(c[1]) == c[2] && Unicode::nfd(c[2]) == c[2] &&
                          Unicode::nfd(c[3]) == c[4] && Unicode::nfd(c[4]) == c[4];
    if (!nfcRight || !nfdRight) {
      wrong.add(line.substr(0, line.find('#')) + " gives NFC " + hexOf(Unicode::nfc(c[0])) + ", NFD " + hexOf(Unicode::nfd(c[0])));
    }
  }
  // Every code point not listed in part 1 is its own NFC and NFD.
  for (char32_t c = 0; c < kCodeSpace; ++c) {
    if (!Unicode::isValidScalar(c) || listedInPartOne[c]) continue;
    ++cases;
    const std::string text = Unicode::fromScalar(c);
    if (Unicode::nfc(text) != text || Unicode::nfd(text) != text) wrong.add(hexOf(text) + " is not invariant");
  }
  wrong.check("NormalizationTest.txt", cases);
}

TEST(UnicodeConformance, GraphemeBreakTest) {
  Mismatches wrong;
  std::size_t cases = 0;
  for (const std::string& raw : ucdLines("auxiliary/GraphemeBreakTest.txt")) {
    const std::string line = raw.substr(0, raw.find('#'));
    if (trim(line).empty()) continue;
    // "÷ 0020 × 0308 ÷ 0020 ÷": ÷ marks a boundary, × none.
    std::string text;
    std::vector<std::string> expected;
    std::istringstream tokens(line);
    for (std::string token; tokens >> token;) {
      if (token == "÷") {
        expected.emplace_back();
      } else if (token != "×") {
        const std::string scalar = textOf(token);
        text += scalar;
        expected.back() += scalar;
      }
    }
    expected.pop_back();  // after the final boundary
    ++cases;
    const std::vector<std::string> actual = Unicode::graphemes(text);
    if (actual != expected || Unicode::graphemeCount(text) != expected.size()) {
      std::string got;
      for (const std::string& cluster : actual) got += hexOf(cluster);
      wrong.add(trim(line) + " gives " + got);
    }
  }
  wrong.check("GraphemeBreakTest.txt", cases);
}

// Every code point's binary properties, numeric type and general category against the UCD files.
TEST(UnicodeConformance, CharacterProperties) {
  std::map<std::string, std::vector<bool>> binary;
  for (const char* name : {"White_Space", "Uppercase", "Lowercase", "Cased"}) binary[name].resize(kCodeSpace);
  const auto mark = [&](char32_t first, char32_t last, const std::string& property) {
    if (auto found = binary.find(property); found != binary.end()) {
      for (char32_t c = first; c <= last; ++c) found->second[c] = true;
    }
  };
  forEachRange("PropList.txt", mark);
  forEachRange("DerivedCoreProperties.txt", mark);

  const std::map<std::string, NumericType> numericNames = {
      {"Decimal", NumericType::decimal}, {"Digit", NumericType::digit}, {"Numeric", NumericType::numeric}};
  std::vector<NumericType> numeric(kCodeSpace, NumericType::none);
  forEachRange("extracted/DerivedNumericType.txt", [&](char32_t first, char32_t last, const std::string& value) {
    for (char32_t c = first; c <= last; ++c) numeric[c] = numericNames.at(value);
  });

  using G = GeneralCategory;
  const std::map<std::string, G> categoryNames = {
      {"Lu", G::uppercaseLetter},    {"Ll", G::lowercaseLetter},  {"Lt", G::titlecaseLetter},  {"Lm", G::modifierLetter},
      {"Lo", G::otherLetter},        {"Mn", G::nonspacingMark},   {"Mc", G::spacingMark},      {"Me", G::enclosingMark},
      {"Nd", G::decimalNumber},      {"Nl", G::letterNumber},     {"No", G::otherNumber},      {"Pc", G::connectorPunctuation},
      {"Pd", G::dashPunctuation},    {"Ps", G::openPunctuation},  {"Pe", G::closePunctuation}, {"Pi", G::initialPunctuation},
      {"Pf", G::finalPunctuation},   {"Po", G::otherPunctuation}, {"Sm", G::mathSymbol},       {"Sc", G::currencySymbol},
      {"Sk", G::modifierSymbol},     {"So", G::otherSymbol},      {"Zs", G::spaceSeparator},   {"Zl", G::lineSeparator},
      {"Zp", G::paragraphSeparator}, {"Cc", G::control},          {"Cf", G::format},           {"Cs", G::surrogate},
      {"Co", G::privateUse},         {"Cn", G::unassigned}};
  std::vector<G> category(kCodeSpace, G::unassigned);
  forEachRange("extracted/DerivedGeneralCategory.txt", [&](char32_t first, char32_t last, const std::string& value) {
    for (char32_t c = first; c <= last; ++c) category[c] = categoryNames.at(value);
  });

  const std::pair<const char*, bool (*)(char32_t)> checks[] = {{"White_Space", Unicode::isWhiteSpace},
                                                               {"Uppercase", Unicode::isUppercase},
                                                               {"Lowercase", Unicode::isLowercase},
                                                               {"Cased", Unicode::isCased}};
  for (const auto& [name, function] : checks) {
    Mismatches wrong;
    const std::vector<bool>& expected = binary.at(name);
    for (char32_t c = 0; c < kCodeSpace; ++c) {
      if (function(c) != expected[c]) wrong.add(hexOf(c) + (expected[c] ? " lacks " : " has ") + name);
    }
    wrong.check(name, kCodeSpace);
  }
  Mismatches wrongNumeric, wrongCategory;
  for (char32_t c = 0; c < kCodeSpace; ++c) {
    if (Unicode::numericType(c) != numeric[c]) wrongNumeric.add(hexOf(c) + " has the wrong Numeric_Type");
    if (Unicode::generalCategory(c) != category[c]) wrongCategory.add(hexOf(c) + " has the wrong General_Category");
  }
  wrongNumeric.check("Numeric_Type", kCodeSpace);
  wrongCategory.check("General_Category", kCodeSpace);
  // Beyond the code space nothing is anything.
  EXPECT_EQ(Unicode::generalCategory(0x110000), G::unassigned);
  EXPECT_EQ(Unicode::numericType(0xFFFFFFFF), NumericType::none);
  EXPECT_FALSE(Unicode::isWhiteSpace(0x110020));
}

TEST(Unicode, OnlyScalarNamesTheOneScalarOfWellFormedText) {
  const struct {
    std::string text;
    std::optional<char32_t> scalar;
  } cases[] = {
      {"a", U'a'},           {"\u00E9", U'\u00E9'}, {"\u20AC", U'\u20AC'}, {"\U0001F600", U'\U0001F600'},
      {"", std::nullopt},    {"ab", std::nullopt},  {"e\u0301", std::nullopt},
      {"\xC0\x80", std::nullopt},                      // overlong
      {"\xED\xA0\x80", std::nullopt},                  // a surrogate
      {"\x80", std::nullopt},                          // a lone continuation byte
      {"\xE2\x82", std::nullopt},                      // cut short
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::onlyScalar(c.text), c.scalar) << hexOf(c.text);
}

TEST(Unicode, Utf8DecodingReplacesEachMaximalBadSequence) {
  const char32_t r = 0xFFFD;
  const struct {
    std::string bytes;
    std::vector<char32_t> expected;
  } cases[] = {
      {"", {}},
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
      // The example of the Unicode Standard's chapter 3: truncated sequences are one U+FFFD each,
      // stray continuation bytes one each.
      {"a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\x80\xBF"
       "d",
       {'a', r, r, r, 'b', r, 'c', r, r, 'd'}},
      {"\xC0\xAF", {r, r}},                // overlong
      {"\xE0\x80\x80", {r, r, r}},         // overlong
      {"\xED\xA0\x80", {r, r, r}},         // surrogate
      {"\xF4\x90\x80\x80", {r, r, r, r}},  // beyond U+10FFFF
      {"\xF0\x9F\x98", {r}},               // truncated at the end
      {"\xFF\xFEx", {r, r, 'x'}},
      {std::string("\0z", 2), {0, 'z'}},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::scalars(c.bytes), c.expected) << hexOf(c.bytes);

  for (char32_t c : {0x0u, 0x7Fu, 0x80u, 0x7FFu, 0x800u, 0xD7FFu, 0xE000u, 0xFFFFu, 0x10000u, 0x10FFFFu}) {
    EXPECT_EQ(Unicode::scalars(Unicode::fromScalar(c)), std::vector<char32_t>{c});
  }
  EXPECT_EQ(Unicode::fromScalars({0xD800, 'a', 0x110000}), "\uFFFDa\uFFFD");
  EXPECT_FALSE(Unicode::isValidScalar(0xDFFF));
  EXPECT_FALSE(Unicode::isValidScalar(0x110000));
  EXPECT_TRUE(Unicode::isValidScalar(0x10FFFF));

  // Every service reads bad bytes the same way.
  EXPECT_EQ(Unicode::nfc("e\xFF"), "e\uFFFD");
  EXPECT_EQ(Unicode::nfd("\xC3"), "\uFFFD");
  EXPECT_EQ(Unicode::graphemes("a\xFF\xFE"), (std::vector<std::string>{"a", "\uFFFD", "\uFFFD"}));
  EXPECT_EQ(Unicode::uppercased("\xC3\xA9\xC3"), "\u00C9\uFFFD");
  EXPECT_TRUE(Unicode::canonicallyEqual("x\xFF", "x\uFFFD"));
}

TEST(Unicode, CanonicalEqualityOrderAndHash) {
  const struct {
    const char* a;
    const char* b;
    bool equal;
  } pairs[] = {
      {"e\u0301", "\u00E9", true},               // decomposed é
      {"\u212A", "K", true},                     // KELVIN SIGN decomposes canonically to K
      {"\u212B", "\u00C5", true},                // ANGSTROM SIGN
      {"q\u0307\u0323", "q\u0323\u0307", true},  // combining marks in canonical order
      {"\u1100\u1161\u11A8", "\uAC01", true},    // Hangul jamo compose
      {"\uFB01", "fi", false},                   // compatibility only
      {"\u00C5", "A", false},
      {"abc", "abc", true},
      {"", "", true},
  };
  Unicode::CanonicalHash hash;
  for (const auto& p : pairs) {
    EXPECT_EQ(Unicode::canonicallyEqual(p.a, p.b), p.equal) << hexOf(p.a) << " vs " << hexOf(p.b);
    EXPECT_EQ(Unicode::canonicalCompare(p.a, p.b) == 0, p.equal) << hexOf(p.a) << " vs " << hexOf(p.b);
    if (p.equal) {
      EXPECT_EQ(hash(p.a), hash(p.b)) << hexOf(p.a);
    }
  }
  EXPECT_EQ(Unicode::nfc("\u212A"), "K");
  EXPECT_EQ(Unicode::nfd("\u00E9"), "e\u0301");

  // Order is the code-point order of the NFC forms.
  const struct {
    const char* less;
    const char* greater;
  } orders[] = {
      {"A", "B"},
      {"Z", "a"},
      {"ab", "abc"},
      {"f", "e\u0301"},            // é is U+00E9 once composed, after f
      {"\u00E9", "\u00E9\u0300"},  // a longer text after its prefix
      {"\uFF61", "\U0001F600"},    // code-point order, not UTF-16 order
  };
  for (const auto& o : orders) {
    EXPECT_EQ(Unicode::canonicalCompare(o.less, o.greater), -1) << hexOf(o.less) << " < " << hexOf(o.greater);
    EXPECT_EQ(Unicode::canonicalCompare(o.greater, o.less), 1) << hexOf(o.greater) << " > " << hexOf(o.less);
  }

  // Keyed containers find canonically equivalent spellings.
  std::unordered_map<std::string, int, Unicode::CanonicalHash, Unicode::CanonicalEqual> byHash{{"\u00E9", 1}, {"K", 2}};
  EXPECT_EQ(byHash.count("e\u0301"), 1u);
  EXPECT_EQ(byHash.find(std::string_view("\u212A"))->second, 2);
  EXPECT_FALSE(byHash.emplace("e\u0301", 3).second);
  std::map<std::string, int, Unicode::CanonicalLess> ordered{{"e\u0301", 1}, {"f", 2}, {"d", 3}};
  EXPECT_EQ(ordered.count(std::string_view("\u00E9")), 1u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : ordered) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"d", "f", "e\u0301"}));
}

TEST(Unicode, Graphemes) {
  using Clusters = std::vector<std::string>;
  const struct {
    std::string text;
    Clusters expected;
  } cases[] = {
      {"", {}},
      {"ab\r\nc\n\r", {"a", "b", "\r\n", "c", "\n", "\r"}},
      {"e\u0301x", {"e\u0301", "x"}},
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466!", {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", "!"}},
      {"\U0001F44D\U0001F3FD", {"\U0001F44D\U0001F3FD"}},                                              // skin tone modifier
      {"\U0001F3F3\uFE0F\u200D\U0001F308", {"\U0001F3F3\uFE0F\u200D\U0001F308"}},                      // rainbow flag
      {"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7", {"\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}},  // DE FR
      {"\U0001F1E9\U0001F1EA\U0001F1EB", {"\U0001F1E9\U0001F1EA", "\U0001F1EB"}},
      {"\u1100\u1161\u11A8\uAC00", {"\u1100\u1161\u11A8", "\uAC00"}},
      {"\u0915\u093F", {"\u0915\u093F"}},  // spacing mark stays with its base
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unicode::graphemes(c.text), c.expected) << hexOf(c.text);
    EXPECT_EQ(Unicode::graphemeCount(c.text), c.expected.size()) << hexOf(c.text);
  }
}

TEST(Unicode, GraphemePrefixTakesWholeCharactersWithinCountAndBytes) {
  const std::string family = "👨‍👩‍👧";  // one character of 18 bytes
  const struct {
    std::string text;
    std::size_t count, maxBytes;
    std::string expected;
  } cases[] = {
      {"abc", 2, SIZE_MAX, "ab"},
      {"abc", 5, SIZE_MAX, "abc"},
      {"ab\r\nc", 3, SIZE_MAX, "ab\r\n"},
      {"e\u0301e\u0301x", 2, SIZE_MAX, "e\u0301e\u0301"},
      {"e\u0301e\u0301x", 9, 4, "e\u0301"},  // the second "é" takes bytes 4 to 6
      {"a" + family + "b", 9, 18, "a"},
      {"a" + family + "b", 9, 19, "a" + family},
      {"\u52C7\u8005", 9, 5, "\u52C7"},
      {"\u52C7\u8005", 0, SIZE_MAX, ""},
      {std::string("a\xFF") + "b", 2, SIZE_MAX, "a\uFFFD"},  // bytes that are no UTF-8 are read as U+FFFD
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::graphemePrefix(c.text, c.count, c.maxBytes), c.expected) << hexOf(c.text);
}

TEST(Unicode, VisibleKeyWritesHiddenKeysAsCodePoints) {
  const struct {
    std::string key;
    std::string shown;
  } cases[] = {
      {"A", "A"},
      {"\u00E9", "\u00E9"},
      {"e\u0301", "e\u0301"},  // a combining mark is printable
      {"\U0001F600", "\U0001F600"},
      {"", ""},
      {"\u0007", "U+0007"},  // BEL
      {"\u001B", "U+001B"},  // ESC
      {"\u007F", "U+007F"},
      {"\u009B", "U+009B"},  // C1 CSI
      {"\u200E", "U+200E"},  // left-to-right mark
      {"\u00AD", "U+00AD"},
      {"\U000E0041", "U+E0041"},
      // One hidden scalar shows the whole key, every scalar of it.
      {"\U0001F468\u200D\U0001F469", "U+1F468U+200DU+1F469"},
      {std::string("a\0", 2), "U+0061U+0000"},
      {"\xC3", "\uFFFD"},  // no UTF-8: nothing of it reaches the line raw
      {"\xC2\x9B", "U+009B"},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::visibleKey(c.key), c.shown) << hexOf(c.key);
}

TEST(Unicode, FullCaseMapping) {
  const struct {
    const char* text;
    const char* upper;
    const char* lower;
  } cases[] = {
      {"Hello, World 1!", "HELLO, WORLD 1!", "hello, world 1!"},
      {"stra\u00DFe", "STRASSE", "stra\u00DFe"},
      {"\uFB01x", "FIX", "\uFB01x"},
      {"\u0149", "\u02BCN", "\u0149"},
      {"\u0130", "\u0130", "i\u0307"},  // no Turkish tailoring
      {"i", "I", "i"},
      {"\u039F\u0394\u039F\u03A3", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"\u03A3\u0391", "\u03A3\u0391", "\u03C3\u03B1"},
      {"\u01C5", "\u01C4", "\u01C6"},  // titlecase digraph
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Unicode::uppercased(c.text), c.upper) << hexOf(c.text);
    EXPECT_EQ(Unicode::lowercased(c.text), c.lower) << hexOf(c.text);
  }
}

TEST(Unicode, ServicesAreSafeAcrossThreads) {
  const std::string text = "e\u0301\U0001F1E9\U0001F1EA\U0001F468\u200D\U0001F469\u00DF";
  const std::vector<std::string> clusters = Unicode::graphemes(text);
  const std::string composed = Unicode::nfc(text);
  std::vector<std::thread> threads;
  std::vector<int> failures(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        if (Unicode::graphemes(text) != clusters || Unicode::nfc(text) != composed || !Unicode::canonicallyEqual(text, composed) ||
            Unicode::uppercased(text).empty()) {
          ++failures[t];
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(Unicode, SearchFoldingIgnoresCaseAndDiacritics) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Import Project", "import project"},
      {"\u00C9", "e"},                                 // É
      {"e\u0301", "e"},                                // decomposed é
      {"\u1EC6t\u00E9", "ete"},                        // Ệ carries two marks
      {"Stra\u00DFe", "strasse"},                      // full folding: ß is ss
      {"\uFB01", "fi"},                                // ligature fi
      {"\u0130", "i"},                                 // İ folds to i + dot above, and the dot goes
      {"\u039F\u03A3 \u03C2", "\u03BF\u03C3 \u03C3"},  // both sigmas fold alike
      {"\u1FB3", "\u03B1\u03B9"},                      // ᾳ: the ypogegrammeni folds to iota, a letter
      {"\u212B", "a"},                                 // ANGSTROM SIGN
      {"\u00D8", "\u00F8"},                            // Ø has no decomposition: it stays a letter
      {"\uAC01", "\uAC01"},                            // Hangul syllables come back composed
      {"\u0915\u0902\u093F", "\u0915\u093F"},          // Devanagari: the Mn anusvara goes, the Mc vowel sign stays
      {"\u0301", ""},                                  // a lone mark
      {"x\xFF", "x\uFFFD"},                            // bad bytes read as U+FFFD
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::searchFolded(c.text), c.folded) << hexOf(c.text);

  // Over every scalar: the folded form holds no non-spacing mark, is NFC, and folds to itself.
  std::vector<std::string> wrong;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (!Unicode::isValidScalar(c) || Unicode::generalCategory(c) == GeneralCategory::unassigned) continue;
    const std::string folded = Unicode::searchFolded(Unicode::fromScalar(c));
    bool right = Unicode::nfc(folded) == folded && Unicode::searchFolded(folded) == folded;
    for (char32_t f : Unicode::scalars(folded)) right = right && Unicode::generalCategory(f) != GeneralCategory::nonspacingMark;
    if (!right && wrong.size() < 10) wrong.push_back(hexOf(Unicode::fromScalar(c)));
    // Beside an É the text goes through the whole folding: a scalar folded alone, as most are
    // without it, folds the same.
    if (Unicode::searchFolded(Unicode::fromScalar(c) + "\u00C9") != folded + "e" && wrong.size() < 10)
      wrong.push_back("beside: " + hexOf(Unicode::fromScalar(c)));
  }
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

TEST(Unicode, TrimmingRemovesWhiteSpaceAtBothEnds) {
  const struct {
    const char* text;
    const char* trimmed;
  } cases[] = {
      {"  \t\r\n a  b \u3000\u2028", "a  b"},
      {"\u00A0x\u0085", "x"},              // no-break space and next line are White_Space
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // a zero width space is not
      {" \n ", ""},
      {"", ""},
      {" \xFF ", "\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(Unicode::trimmed(c.text), c.trimmed) << hexOf(c.text);
}
