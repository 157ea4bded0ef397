// 'name' — naming table, format 0: copyright, family and style names, the unique identifier,
// version, PostScript name, designer, URLs and licence, and in a variable build the names of the
// axes and named instances. Each text is written once for Macintosh (Roman) where that character
// set holds it, and once for Windows (UTF-16BE).

#include <algorithm>
#include <map>

#include "fontfile/byte_writer.h"
#include "fontfile/true_type_builder.h"
#include "fontfile/variation_names.h"
#include "platform/numbers.h"
#include "platform/unicode.h"

namespace kadrill {

namespace {

// String offsets are 16-bit: the storage holds at most this many bytes.
constexpr std::size_t storageLimit = 65535;

constexpr std::uint16_t macintoshPlatform = 1;
constexpr std::uint16_t romanEncoding = 0;
constexpr std::uint16_t englishMacintosh = 0;
constexpr std::uint16_t windowsPlatform = 3;
constexpr std::uint16_t unicodeBmpEncoding = 1;
constexpr std::uint16_t englishUnitedStates = 0x0409;

// The Macintosh Roman character set above ASCII, byte 0x80 first, in its current form: 0xDB is
// the euro sign (it was the currency sign ¤ before 1998) and 0xF0 the Apple logo in the private
// use area.
constexpr char32_t macRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,  // 0x80
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,  // 0x90
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,  // 0xA0
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,  // 0xB0
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,  // 0xC0
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,  // 0xD0
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,  // 0xE0
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,  // 0xF0
};

const std::map<char32_t, std::uint8_t>& macRomanEncoder() {
  static const std::map<char32_t, std::uint8_t> table = [] {
    std::map<char32_t, std::uint8_t> built;
    for (std::size_t i = 0; i < 128; ++i) built.emplace(macRomanHigh[i], static_cast<std::uint8_t>(0x80 + i));
    return built;
  }();
  return table;
}

// Accents removed: the canonical decomposition without its non-spacing marks, so "é" is "e".
std::string foldDiacritics(std::string_view text) {
  std::vector<char32_t> kept;
  for (char32_t scalar : Unicode::scalars(Unicode::nfd(text))) {
    if (Unicode::generalCategory(scalar) != Unicode::GeneralCategory::nonspacingMark) kept.push_back(scalar);
  }
  return Unicode::fromScalars(kept);
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) text.replace(at, from.size(), to);
  return text;
}

Bytes utf16BigEndian(std::string_view text) {
  Bytes out;
  for (char32_t scalar : Unicode::scalars(text)) {
    if (scalar < 0x10000) {
      Data::appendBigEndianUInt16(out, static_cast<std::uint16_t>(scalar));
    } else {
      const char32_t offset = scalar - 0x10000;
      Data::appendBigEndianUInt16(out, static_cast<std::uint16_t>(0xD800 + (offset >> 10)));
      Data::appendBigEndianUInt16(out, static_cast<std::uint16_t>(0xDC00 + (offset & 0x3FF)));
    }
  }
  return out;
}

// IDs 1 to 6 name the font itself; they are the last to give way when the storage is full.
bool namesTheFont(std::uint16_t nameID) { return nameID >= 1 && nameID <= 6; }

}  // namespace

bool TrueTypeBuilder::isRibbiStyle(std::string_view style) {
  return style == "Regular" || style == "Italic" || style == "Bold" || style == "Bold Italic";
}

std::string TrueTypeBuilder::postScriptCharacters(std::string_view text) {
  std::string out;
  for (char32_t scalar : Unicode::scalars(text)) {
    const bool letter = (scalar >= U'A' && scalar <= U'Z') || (scalar >= U'a' && scalar <= U'z');
    const bool digit = scalar >= U'0' && scalar <= U'9';
    if (letter || digit) out.push_back(static_cast<char>(scalar));
  }
  return out;
}

std::string TrueTypeBuilder::postScriptName() const {
  const std::string style = replaceAll(styleName(), " ", "");
  // The whole name stays within 63 characters, the most some PostScript consumers accept.
  const std::int64_t room = std::max<std::int64_t>(1, 62 - static_cast<std::int64_t>(style.size()));
  std::string family = postScriptCharacters(foldDiacritics(replaceAll(familyName, "ß", "ss")));
  if (family.empty()) family = "Kadrill";
  if (static_cast<std::int64_t>(family.size()) > room) family.resize(static_cast<std::size_t>(room));
  return family + "-" + style;
}

std::string TrueTypeBuilder::uniqueID() const {
  std::string id = Numbers::format("%.5f", fontVersion()) + ";KADR;" + postScriptName() + ";" + doc.id.string();
  if (testBuild) id += Numbers::format(";t%lld", static_cast<long long>(*testBuild));
  return id;
}

std::optional<Bytes> TrueTypeBuilder::macRomanBytes(std::string_view text) {
  // A decomposed accent is the same text as the composed letter the character set holds.
  Bytes out;
  for (char32_t scalar : Unicode::scalars(Unicode::nfc(text))) {
    if (scalar < 0x80) {
      out.push_back(static_cast<std::uint8_t>(scalar));
      continue;
    }
    const auto found = macRomanEncoder().find(scalar);
    if (found == macRomanEncoder().end()) return std::nullopt;
    out.push_back(found->second);
  }
  return out;
}

std::vector<std::pair<std::uint16_t, std::string>> TrueTypeBuilder::nameList() const {
  const std::string style = styleName();
  const bool ribbi = isRibbiStyle(style);
  std::vector<std::pair<std::uint16_t, std::string>> names;
  names.emplace_back(0, doc.copyrightNotice.empty() ? "Created with Kadrill Lab" : doc.copyrightNotice);  // copyright
  names.emplace_back(1, ribbi ? familyName : familyName + " " + style);                                   // family
  names.emplace_back(2, ribbi ? style : (italic ? "Italic" : "Regular"));                                 // subfamily
  names.emplace_back(3, uniqueID());                                                                      // unique identifier
  names.emplace_back(4, style == "Regular" ? familyName : familyName + " " + style);                      // full name
  names.emplace_back(5, Numbers::format("Version %.5f", fontVersion()));                                  // version string
  names.emplace_back(6, postScriptName());                                                                // PostScript name
  if (!ribbi) {
    names.emplace_back(16, familyName);  // typographic family
    names.emplace_back(17, style);       // typographic subfamily
  }
  if (!doc.designer.empty()) {
    names.emplace_back(8, doc.designer);  // manufacturer
    names.emplace_back(9, doc.designer);  // designer
  }
  if (!doc.designerURL.empty()) {
    names.emplace_back(11, doc.designerURL);  // vendor URL
    names.emplace_back(12, doc.designerURL);  // designer URL
  }
  if (!doc.license.empty()) names.emplace_back(13, doc.license);        // licence description
  if (!doc.licenseURL.empty()) names.emplace_back(14, doc.licenseURL);  // licence URL
  if (variable) {
    // The axis and instance names that fvar and STAT refer to.
    for (const VariationNames::Name& name : VariationNames::all) names.emplace_back(name.id, std::string(name.text));
  }
  return names;
}

std::vector<TrueTypeBuilder::Record> TrueTypeBuilder::nameRecords() const {
  const auto names = nameList();
  std::vector<Record> records;
  for (const auto& [nameID, text] : names) {
    if (text.empty()) continue;
    if (auto bytes = macRomanBytes(text); bytes && !bytes->empty())
      records.push_back({macintoshPlatform, romanEncoding, englishMacintosh, nameID, std::move(*bytes)});
  }
  for (const auto& [nameID, text] : names)
    records.push_back({windowsPlatform, unicodeBmpEncoding, englishUnitedStates, nameID, utf16BigEndian(text)});
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    return std::tie(a.platform, a.encoding, a.language, a.nameID) < std::tie(b.platform, b.encoding, b.language, b.nameID);
  });

  // The font's own names claim the storage first, then the rest in order while they fit.
  std::vector<bool> keep(records.size(), false);
  std::size_t total = 0;
  for (bool ownNames : {true, false}) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (namesTheFont(records[i].nameID) != ownNames) continue;
      const std::size_t length = records[i].bytes.size();
      if (length > storageLimit || total + length > storageLimit) continue;
      keep[i] = true;
      total += length;
    }
  }
  std::vector<Record> kept;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (keep[i]) kept.push_back(std::move(records[i]));
  }
  return kept;
}

Bytes TrueTypeBuilder::writeNameTable() const {
  const std::vector<Record> records = nameRecords();
  const auto count = static_cast<std::uint16_t>(records.size());
  Bytes out;
  Data::appendBigEndianUInt16(out, 0);                                           // format
  Data::appendBigEndianUInt16(out, count);                                       // count
  Data::appendBigEndianUInt16(out, static_cast<std::uint16_t>(6 + 12 * count));  // stringOffset
  std::size_t offset = 0;
  for (const Record& record : records) {
    Data::appendBigEndianUInt16(out, record.platform);                                  // platformID
    Data::appendBigEndianUInt16(out, record.encoding);                                  // encodingID
    Data::appendBigEndianUInt16(out, record.language);                                  // languageID
    Data::appendBigEndianUInt16(out, record.nameID);                                    // nameID
    Data::appendBigEndianUInt16(out, static_cast<std::uint16_t>(record.bytes.size()));  // length
    Data::appendBigEndianUInt16(out, static_cast<std::uint16_t>(offset));               // offset into the string storage
    offset += record.bytes.size();
  }
  // The string storage: every record its own copy, in record order.
  for (const Record& record : records) Data::appendBytes(out, record.bytes);
  return out;
}

}  // namespace kadrill
