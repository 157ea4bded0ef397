/*
 * Turns a colour's four bytes into hex text or JSON and back. Reading hex narrows the text in
 * stages: decode to scalars, trim, drop one "#", check the length, then read what is left as a
 * single number whose bytes are the components. Text from hexString parses back to an equal colour
 * with a new id, because the alpha it leaves out is the constructor's default of 255.
 */
#include "model/pixel_color.h"

#include <nlohmann/json.hpp>

#include "platform/numbers.h"
#include "platform/unicode.h"

namespace kadrill {

namespace {

// Spaces and tabs in the Unicode sense: the space separators and U+0009. Line breaks stay.
bool isTrimmedSpace(char32_t c) { return c == U'\t' || Unicode::generalCategory(c) == Unicode::GeneralCategory::spaceSeparator; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// An unsigned 32-bit hexadecimal number as the platform's integer reading takes it: one
// leading sign is allowed; after "-" only zeros can be read (the value 0).
std::optional<std::uint32_t> parseHexNumber(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // 64 bits leave room for one step past the limit: 0xFFFFFFFF * 16 + 15 still fits, so the range
  // check below sees the true value and not a wrapped one.
  std::uint64_t value = 0;
  for (char c : text) {
    int digit = hexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFFFFFFu) return std::nullopt;
  }
  if (negative && value != 0) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

}  // namespace

std::string PixelColor::hexString() const {
  std::string text = Numbers::format("#%02X%02X%02X", red, green, blue);
  if (alpha != 255) text += Numbers::format("%02X", alpha);
  return text;
}

std::optional<PixelColor> PixelColor::parseHex(std::string_view text) {
  std::vector<char32_t> scalars = Unicode::scalars(text);
  std::size_t begin = 0;
  std::size_t end = scalars.size();
  while (begin < end && isTrimmedSpace(scalars[begin])) ++begin;
  while (end > begin && isTrimmedSpace(scalars[end - 1])) --end;
  // Trimming comes first and is not repeated, so a space after the "#" stays in the text and makes
  // it fail.
  if (begin < end && scalars[begin] == U'#') ++begin;
  std::size_t length = end - begin;
  if (length != 6 && length != 8) return std::nullopt;
  std::string digits;
  for (std::size_t i = begin; i < end; ++i) {
    if (scalars[i] > 0x7F) return std::nullopt;  // never a digit or sign
    digits.push_back(static_cast<char>(scalars[i]));
  }
  std::optional<std::uint32_t> number = parseHexNumber(digits);
  if (!number) return std::nullopt;
  std::uint32_t v = *number;
  // Each cast keeps the low byte of the shifted number. 0x0900FF gives 0x09, then 0x0900 cut to
  // 0x00, then 0xFF.
  if (length == 6) return PixelColor(static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v));
  return PixelColor(static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
                    static_cast<std::uint8_t>(v));
}

const std::vector<PixelColor>& PixelColor::defaultPalette() {
  // Built on the first call and kept, so these two colours have the same ids for the rest of the
  // run. The dereferences rely on both literals being valid hex; an edited literal must stay so.
  static const std::vector<PixelColor> palette = {*parseHex("#0900FF"), *parseHex("#FF3B30")};
  return palette;
}

Json::OrderedValue PixelColor::toJson() const {
  Json::OrderedValue object = Json::OrderedValue::object();
  object["red"] = red;
  object["green"] = green;
  object["blue"] = blue;
  object["alpha"] = alpha;
  return object;
}

PixelColor PixelColor::fromJson(const Json::Reader& reader) {
  std::uint8_t r = reader.intAt<std::uint8_t>("red");
  std::uint8_t g = reader.intAt<std::uint8_t>("green");
  std::uint8_t b = reader.intAt<std::uint8_t>("blue");
  std::uint8_t a = reader.intAt<std::uint8_t>("alpha");
  return PixelColor(r, g, b, a);
}

}  // namespace kadrill
