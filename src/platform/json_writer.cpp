/*
 * Builds JSON text by appending to out_ as calls arrive. empty_ holds one flag per open container:
 * its size is the indentation depth, and its last flag tells whether a comma is due. Values pass
 * through beforeValue(), which places the comma and line break, except after key(), which has
 * already placed them and says so through afterKey_. The caller keeps the order: a key before each
 * member's value, and an end call of the matching kind for each begin.
 */
#include "platform/json_writer.h"

#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/json.h"
#include "platform/memory_advice.h"

namespace kadrill::Json {
namespace {

// The length of the UTF-8 sequence at the start of the text, or 0 when none starts there:
// no overlong forms, no surrogates, nothing above U+10FFFF.
std::size_t sequenceLength(std::string_view text) {
  // Reading past the end gives 0, which is no continuation byte, so a sequence cut short is
  // refused without an overrun.
  const auto byte = [&text](std::size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
  const auto continuation = [&byte](std::size_t i, unsigned low = 0x80, unsigned high = 0xBF) { return byte(i) >= low && byte(i) <= high; };
  const unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // The second byte carries the limits: E0 A0 80 is U+0800, the first code point that needs
    // three bytes, and ED 9F BF is U+D7FF, the last before the surrogates.
    const unsigned low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // Likewise F0 90 80 80 is U+10000 and F4 8F BF BF is U+10FFFF.
    const unsigned low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

}  // namespace

void TextWriter::reserve(std::size_t bytes) {
  out_.reserve(bytes);
  MemoryAdvice::preferLargePages(out_.data(), out_.capacity());
}

void TextWriter::newLine() {
  if (compact_) return;
  out_ += '\n';
  out_.append(2 * empty_.size(), ' ');
}

void TextWriter::beforeValue() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (empty_.empty()) return;  // the top level
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  newLine();
}

void TextWriter::key(std::string_view key) {
  if (!empty_.back()) out_ += ',';
  empty_.back() = false;
  newLine();
  quoted(key);
  out_ += compact_ ? ":" : ": ";
  afterKey_ = true;
}

void TextWriter::beginObject() {
  beforeValue();
  out_ += '{';
  empty_.push_back(true);
}

void TextWriter::endObject() {
  // The flag is read before the pop, and the line break comes after it, so the brace is indented
  // like the line that opened the object. An object without members stays "{}".
  const bool wasEmpty = empty_.back();
  empty_.pop_back();
  if (!wasEmpty) newLine();
  out_ += '}';
}

void TextWriter::beginArray() {
  beforeValue();
  out_ += '[';
  empty_.push_back(true);
}

void TextWriter::endArray() {
  const bool wasEmpty = empty_.back();
  empty_.pop_back();
  if (!wasEmpty) newLine();
  out_ += ']';
}

void TextWriter::quoted(std::string_view text) {
  out_ += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // A run that needs no escape goes in one piece.
    std::size_t run = i;
    while (run < text.size()) {
      const auto c = static_cast<unsigned char>(text[run]);
      if (c < 0x20 || c == '"' || c == '\\') break;
      if (c < 0x80) {
        ++run;
        continue;
      }
      const std::size_t length = sequenceLength(text.substr(run));
      if (length == 0) throw EncodeError("Unable to encode a text that is not valid UTF-8.");
      run += length;
    }
    out_.append(text.data() + i, run - i);
    if (run == text.size()) break;
    const auto c = static_cast<unsigned char>(text[run]);
    switch (c) {
      case '"':
        out_ += "\\\"";
        break;
      case '\\':
        out_ += "\\\\";
        break;
      case '\b':
        out_ += "\\b";
        break;
      case '\f':
        out_ += "\\f";
        break;
      case '\n':
        out_ += "\\n";
        break;
      case '\r':
        out_ += "\\r";
        break;
      case '\t':
        out_ += "\\t";
        break;
      default: {
        static constexpr char hex[] = "0123456789abcdef";
        out_ += "\\u00";
        out_ += hex[c >> 4];
        out_ += hex[c & 0xF];
      }
    }
    i = run + 1;
  }
  out_ += '"';
}

void TextWriter::string(std::string_view text) {
  beforeValue();
  quoted(text);
}

void TextWriter::integer(std::int64_t value) {
  beforeValue();
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void TextWriter::unsignedInteger(std::uint64_t value) {
  beforeValue();
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out_.append(digits, end);
}

void TextWriter::number(double value) {
  // Checked before beforeValue(), so a refused number leaves the text as it was; dump() would
  // write null for it.
  if (!std::isfinite(value)) throw EncodeError("Unable to encode a number that is not finite.");
  beforeValue();
  // nlohmann-json's own form of a double, so that both writers agree to the byte; documents hold
  // few doubles.
  out_ += Value(value).dump();
}

void TextWriter::boolean(bool value) {
  beforeValue();
  out_ += value ? "true" : "false";
}

void TextWriter::null() {
  beforeValue();
  out_ += "null";
}

}  // namespace kadrill::Json
