#include "tool/arguments.h"

#include "model/cli_error.h"
#include "platform/numbers.h"

namespace kadrill {
namespace {

bool startsWithTwoDashes(std::string_view text) { return text.size() >= 2 && text[0] == '-' && text[1] == '-'; }

bool isCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::string_view trimSpacesAndTabs(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Length in bytes of the UTF-8 sequence that starts at `i`; a malformed byte counts alone.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (i + length > text.size()) return 1;
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  }
  return length;
}

}  // namespace

std::optional<std::string> ParsedArguments::stringOption(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return found->second;
}

std::optional<std::int64_t> ParsedArguments::intOption(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return readDecimalInteger(found->second);
}

std::optional<double> ParsedArguments::doubleOption(const std::string& name) const {
  auto found = options.find(name);
  if (found == options.end()) return std::nullopt;
  return readDouble(found->second);
}

ParsedArguments parseArguments(const std::vector<std::string>& arguments) {
  ParsedArguments parsed;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (!startsWithTwoDashes(argument)) {
      parsed.positionals.push_back(argument);
      continue;
    }
    std::string name = argument.substr(2);
    if (i + 1 < arguments.size() && !startsWithTwoDashes(arguments[i + 1])) {
      parsed.options[name] = arguments[i + 1];
      ++i;
    } else {
      parsed.flags.insert(name);
    }
  }
  return parsed;
}

std::optional<std::int64_t> readDecimalInteger(std::string_view text) {
  std::size_t digitsStart = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  if (digitsStart == text.size()) return std::nullopt;
  for (std::size_t i = digitsStart; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  return Numbers::parseInt(text);  // refuses what does not fit 64 bits
}

std::optional<double> readDouble(std::string_view text) {
  if (text.empty() || isCSpace(text.front())) return std::nullopt;
  return Numbers::parseDouble(text);
}

std::pair<std::int64_t, std::int64_t> parseCellPoint(std::string_view text, std::string_view label) {
  std::vector<std::int64_t> numbers;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view piece = trimSpacesAndTabs(text.substr(start, comma - start));
    if (!piece.empty()) {
      if (auto number = readDecimalInteger(piece)) numbers.push_back(*number);
    }
    start = comma + 1;
  }
  if (numbers.size() != 2) throw CLIError(std::string(label) + " erwartet x,y");
  return {numbers[0], numbers[1]};
}

std::vector<std::string> parseCellSize(std::string_view text, std::size_t maxSplits, bool omittingEmpty) {
  std::vector<std::string> pieces;
  std::size_t pieceStart = 0;
  auto append = [&](std::size_t end) {
    if (pieceStart == end && omittingEmpty) return false;
    pieces.emplace_back(text.substr(pieceStart, end - pieceStart));
    return true;
  };
  if (maxSplits == 0 || text.empty()) {
    append(text.size());
    return pieces;
  }
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t length = sequenceLength(text, i);
    std::string_view character = text.substr(i, length);
    if (character == "x" || character == "\u00D7") {
      bool appended = append(i);
      i += length;
      pieceStart = i;
      if (appended && pieces.size() == maxSplits) break;
      continue;
    }
    i += length;
  }
  if (pieceStart != text.size() || !omittingEmpty) pieces.emplace_back(text.substr(pieceStart));
  return pieces;
}

}  // namespace kadrill
